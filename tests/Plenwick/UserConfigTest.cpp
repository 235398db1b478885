// The user's settings over the application's own format tables, and their file.
#include "AppExtention/UserConfig.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// These display names are also the keys of the format tables and the text stored under FormatName,
// so they must match the tables character for character.
const QString kMp4 = QStringLiteral("MPEG-4 Movie(*.mp4)");
const QString kMpg = QStringLiteral("MPEG-2 Movie(*.mpg)");
const QString kMp3 = QStringLiteral("MP3 Audio(*.mp3)");

// Points the user's folders at a temporary home for the object's life.
class PrivateHome {
public:
    // The old values are saved before the first change, because the destructor can only put back
    // what was read here.
    PrivateHome()
    {
        // qgetenv returns a null array for a variable that is not set and an empty one for a
        // variable set to nothing; the destructor relies on that difference.
        for (const char* name : { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME" })
            m_saved.emplace_back(name, qgetenv(name));
        qputenv("HOME", QFile::encodeName(m_dir.path()));
        // The two XDG variables take precedence over HOME when they are set, so changing HOME
        // alone could leave the tests using the real user's folders.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral(".local/share"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral(".config"))));
    }
    // The body runs before the members are destroyed, so the environment is restored first and the
    // temporary folder is deleted after that.
    ~PrivateHome()
    {
        for (const auto& [name, value] : m_saved) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }
    QString path(const QString& relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
    // The names are string literals, so keeping bare pointers to them is enough.
    std::vector<std::pair<const char*, QByteArray>> m_saved;
};

// A missing key gives a null string, so the comparison fails with both texts shown, where at()
// would throw.
QString text(const pf::ValueDictionary& dictionary, const char* key)
{
    const auto found = dictionary.find(QString::fromLatin1(key));
    return found == dictionary.end() ? QString() : found->second.toString();
}

// Sorted, so the expected lists do not depend on the order in which the dictionary is walked.
QStringList keysOf(const pf::ValueDictionary& dictionary)
{
    QStringList keys;
    for (const auto& entry : dictionary)
        keys.append(entry.first);
    keys.sort();
    return keys;
}

} // namespace

TEST(UserConfig, FormatQueriesOverTheApplicationsTables)
{
    // Must come before the UserConfig, which already creates the output folder when it is
    // constructed.
    PrivateHome home;
    UserConfig config;
    ASSERT_FALSE(config.formatList().empty());
    ASSERT_FALSE(config.formatData().empty());

    // Without a stored format the default is the MP4 movie, with each setting's shown default.
    const pf::ValueDictionary format = config.defaultFormatDic();
    EXPECT_EQ(format, config.getFormatDicWithdefaultFormat(kMp4));
    EXPECT_EQ(text(format, "FormatName"), kMp4);
    EXPECT_EQ(text(format, "OutputPathExtention"), QStringLiteral("mp4"));
    EXPECT_EQ(text(format, "FrameRate"), QStringLiteral("29.97 fps"));
    EXPECT_EQ(text(format, "VideoBitRate"), QStringLiteral("4000 kbps"));

    // The same format as values instead of shown texts: "29.97 fps" becomes 29.97 and "4000 kbps"
    // becomes 4000, and the name moves from FormatName to OutputFormat.
    const pf::ValueDictionary values = config.getFormatValueDicWithdefaultFormatDic();
    EXPECT_EQ(text(values, "OutputFormat"), kMp4);
    EXPECT_EQ(text(values, "VideoCodec"), QStringLiteral("libx264"));
    // Compared in single precision, so the result may have been held as a float on the way.
    EXPECT_FLOAT_EQ(float(values.at(QStringLiteral("FrameRate")).toDouble()), 29.97f);
    EXPECT_EQ(values.at(QStringLiteral("VideoBitRate")).toInt64(), 4000);
    EXPECT_EQ(values.at(QStringLiteral("SampleRate")).toInt64(), 44100);
    EXPECT_EQ(text(values, "Resolution"), QStringLiteral("1280x720"));

    // A music format has no video keys, neither shown nor as values.
    const pf::ValueDictionary music = config.getFormatDicWithdefaultFormat(kMp3);
    EXPECT_EQ(keysOf(music),
        (QStringList { "BitRate", "Channel", "Codec", "FormatName", "OutputPathExtention", "SampleRate" }));
    // The value query takes no format and reads the default one, so the music format has to be
    // made the default first.
    config.setDefaultFormatDic(music);
    EXPECT_EQ(keysOf(config.getFormatValueDicWithdefaultFormatDic()),
        (QStringList { "BitRate", "Channel", "Codec", "OutputFormat", "OutputPathExtention", "SampleRate" }));
    EXPECT_EQ(config.getFormatValueDicWithdefaultFormatDic().at(QStringLiteral("BitRate")).toInt64(), 192000);

    // Three ways for a lookup to miss: no text, a text the setting does not list, and a format the
    // tables do not have. Each gives nil.
    EXPECT_TRUE(config.getValueWithString(QString(), QStringLiteral("Codec"), kMp3).isNil());
    EXPECT_TRUE(config.getValueWithString(QStringLiteral("999 kbps"), QStringLiteral("BitRate"), kMp3).isNil());
    EXPECT_TRUE(
        config.getValueWithString(QStringLiteral("MP3"), QStringLiteral("Codec"), QStringLiteral("none")).isNil());

    // The three answers are independent: the MPEG-2 movie has a picture but is in neither common
    // list, while MP3 is in both. An unknown name gives no for all three.
    const struct {
        QString name;
        bool common;
        bool music;
        bool picture;
    } items[] = {
        { kMp4, true, false, true },
        { kMpg, false, false, true },
        { kMp3, true, true, true },
        { QStringLiteral("Portable Player Video(*.mp4)"), true, false, true },
        { QStringLiteral("Unknown(*.xyz)"), false, false, false },
    };
    for (const auto& item : items) {
        SCOPED_TRACE(item.name.toStdString());
        EXPECT_EQ(config.isACommonItem(item.name), item.common);
        EXPECT_EQ(config.isACommonMusicItem(item.name), item.music);
        EXPECT_EQ(!config.getDefualtFormatImage(item.name).isNull(), item.picture);
    }
}

TEST(UserConfig, DefaultsKeysByNameAndTheFileRoundTrip)
{
    PrivateHome home;
    UserConfig config;
    EXPECT_EQ(config.version(), QStringLiteral("1"));
    EXPECT_TRUE(config.defaultFormat().isNil());
    // These are the only keys that go into the file, which is why maxConvertCount is back at 1
    // after the reread below although it was set to 4.
    EXPECT_EQ(config.allCoderKeys(), (QStringList { "version", "defaultFormat" }));
    EXPECT_EQ(config.valueForKey(QStringLiteral("defaultFilterSeconds")).toInt64(), 10);
    EXPECT_EQ(config.valueForKey(QStringLiteral("maxConvertCount")).toInt64(), 1);
    EXPECT_TRUE(config.valueForKey(QStringLiteral("autoFilter")).toBool());
    EXPECT_TRUE(config.valueForKey(QStringLiteral("noSuchKey")).isNil());
    EXPECT_TRUE(QFileInfo(config.defaultOutputVideoPath()).isDir()) << "made with the settings";
    // Also shows that the temporary home took effect before the settings looked for their folders.
    EXPECT_TRUE(config.defaultOutputVideoPath().startsWith(home.path(QString())));
    EXPECT_FALSE(QFileInfo::exists(UserConfig::savePath())) << "nothing is written until save";

    // A stored format comes back; run-time settings are not kept.
    config.setDefaultFormatDic(config.getFormatDicWithdefaultFormat(kMpg));
    config.setMaxConvertCount(4);
    ASSERT_TRUE(config.save());
    // A second object reads the file as it is constructed; there is no separate load call.
    UserConfig reread;
    EXPECT_EQ(text(reread.defaultFormatDic(), "FormatName"), kMpg);
    EXPECT_EQ(reread.maxConvertCount(), 1);

    // A damaged file leaves every default, and the next save replaces it.
    QFile damaged(UserConfig::savePath());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The text begins like a binary property list but has no valid body. The space after \x03 ends
    // the escape; without it the d and a that follow would be read as more hex digits.
    damaged.write("bplist00\x01\x02\x03 damaged");
    // Closed before the next UserConfig is made, so the bytes have left the buffer and are in the
    // file it reads.
    damaged.close();
    UserConfig fresh;
    EXPECT_EQ(fresh.version(), QStringLiteral("1"));
    // The MPEG-2 format saved earlier must not survive from the damaged file.
    EXPECT_TRUE(fresh.defaultFormat().isNil());
    ASSERT_TRUE(fresh.save());
    UserConfig again;
    EXPECT_EQ(again.version(), QStringLiteral("1"));
    // No format was chosen before this save, so the MP4 movie is the default again.
    EXPECT_EQ(text(again.defaultFormatDic(), "FormatName"), kMp4);
}
