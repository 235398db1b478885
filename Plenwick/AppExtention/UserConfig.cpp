/*
 * Keeps the user's settings and answers questions about output formats from two property-list
 * tables among the resources. The helpers at the top answer a shared nil or empty container for
 * whatever is absent, so the queries can chain lookups without checks. A chosen format travels as
 * a dictionary of shown texts, taken from the stored setting or from the table's defaults. It is
 * later turned into values, by looking texts up among the choices of a setting or by reading the
 * number in them.
 */
#include "AppExtention/UserConfig.h"

#include "AppExtention/Function/FileManagerExtention.h"
#include "AppExtention/Function/SlicedImage.h"

#include "Core/Application.h"
#include "Core/PropertyList.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcUserConfig, "plenwick.userconfig")

const QString kVersionKey = QStringLiteral("version");
const QString kDefaultFormatKey = QStringLiteral("defaultFormat");

// The category names of the format list.
const QString kCommonAudio = QStringLiteral("CommonAudio");
const QString kCommonVideo = QStringLiteral("CommonVideo");
const QString kDevices = QStringLiteral("Devices");

const QStringList kVideoSettings = { QStringLiteral("VideoCodec"), QStringLiteral("FrameRate"),
    QStringLiteral("Resolution"), QStringLiteral("VideoBitRate") };
const QStringList kAudioSettings
    = { QStringLiteral("Codec"), QStringLiteral("SampleRate"), QStringLiteral("Channel"), QStringLiteral("BitRate") };

// Answers a reference into the dictionary, or to one shared nil, so the dictionary must outlive
// the result. A missing key and a stored nil look the same to the caller.
const pf::Value& member(const pf::ValueDictionary& dictionary, const QString& key)
{
    static const pf::Value nil;
    const auto found = dictionary.find(key);
    return found == dictionary.end() ? nil : found->second;
}

// The result may refer into the value, so the value must live as long as the result is used. A
// value of another kind reads as empty.
const pf::ValueDictionary& dictionaryOf(const pf::Value& value)
{
    static const pf::ValueDictionary empty;
    bool ok = false;
    const pf::ValueDictionary& dictionary = value.toDictionary(&ok);
    return ok ? dictionary : empty;
}

const pf::ValueArray& arrayOf(const pf::Value& value)
{
    static const pf::ValueArray empty;
    bool ok = false;
    const pf::ValueArray& array = value.toArray(&ok);
    return ok ? array : empty;
}

// Answers a null string, not an empty one, when the value does not convert. Callers test isNull()
// to tell a missing setting from an empty text.
QString stringOf(const pf::Value& value)
{
    bool ok = false;
    const QString string = value.toString(&ok);
    return ok ? string : QString();
}

pf::ValueDictionary resourceTable(const QString& name)
{
    const QString path = pf::Application::resourcesPath() + QLatin1Char('/') + name + QStringLiteral(".plist");
    bool ok = false;
    pf::ValueDictionary table = pf::readPropertyListDictionary(path, &ok);
    if (!ok)
        qCWarning(lcUserConfig).noquote() << "no format table" << path;
    return table;
}

// The text before the first blank.
QString firstWord(const QString& text)
{
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    return blank < 0 ? text : text.left(blank);
}

} // namespace

const pf::KeyTable& UserConfig::staticKeyTable()
{
    // Built once and chained onto the base class's table. The names "version" and "defaultFormat"
    // must stay equal to the strings that allCoderKeys() lists, or those keys would no longer
    // match their accessors.
    static const pf::KeyTable table
        = pf::KeyTableBuilder<UserConfig>(Super::staticKeyTable())
              .property("version", &UserConfig::version, &UserConfig::setVersion)
              .property("defaultFormat", &UserConfig::defaultFormat, &UserConfig::setDefaultFormat)
              .property("recentUsedFormat", &UserConfig::recentUsedFormat, &UserConfig::setRecentUsedFormat)
              .property("recordSources", &UserConfig::recordSources, &UserConfig::setRecordSources)
              .property("autoFilter", &UserConfig::autoFilter, &UserConfig::setAutoFilter)
              .property("defaultFilterSeconds", &UserConfig::defaultFilterSeconds, &UserConfig::setDefaultFilterSeconds)
              .property(
                  "defaultOutputVideoPath", &UserConfig::defaultOutputVideoPath, &UserConfig::setDefaultOutputVideoPath)
              .property(
                  "defaultScreenshotPath", &UserConfig::defaultScreenshotPath, &UserConfig::setDefaultScreenshotPath)
              .property("showScreenshot", &UserConfig::showScreenshot, &UserConfig::setShowScreenshot)
              .property("showOutputedFile", &UserConfig::showOutputedFile, &UserConfig::setShowOutputedFile)
              .property("maxConvertCount", &UserConfig::maxConvertCount, &UserConfig::setMaxConvertCount)
              .property("formatList", &UserConfig::formatList, &UserConfig::setFormatList)
              .property("formatData", &UserConfig::formatData, &UserConfig::setFormatData)
              .build();
    return table;
}

UserConfig::UserConfig()
{
    m_version = QStringLiteral("1");
    m_autoFilter = true;
    m_defaultFilterSeconds = 10;
    m_showScreenshot = true;
    m_showOutputedFile = true;
    m_maxConvertCount = 1;
    m_defaultOutputVideoPath = FileManagerExtention::defaultOutputVideoPath();
    // The names cross over here: the category list comes from "FormatData", while the settings of
    // each format come from "FormatInfo".
    m_formatList = resourceTable(QStringLiteral("FormatData"));
    m_formatData = resourceTable(QStringLiteral("FormatInfo"));
    // Reading the file comes last, since the defaults set above would otherwise overwrite the
    // stored version.
    load();
}

UserConfig::~UserConfig() = default;

std::shared_ptr<UserConfig> UserConfig::share()
{
    static const std::shared_ptr<UserConfig> shared = std::make_shared<UserConfig>();
    return shared;
}

QStringList UserConfig::allCoderKeys() const
{
    return { kVersionKey, kDefaultFormatKey };
}

pf::Value UserConfig::valueForUndefinedKey(const QString&) const
{
    return {};
}

// Nil is accepted and means that the built-in default applies again. Another value that is not a
// dictionary is logged and dropped, leaving the earlier format in place.
void UserConfig::setDefaultFormat(pf::Value format)
{
    bool isDictionary = false;
    format.toDictionary(&isDictionary);
    if (!format.isNil() && !isDictionary) {
        qCWarning(lcUserConfig).noquote() << "a default format must be a dictionary, not" << format.debugString();
        return;
    }
    m_defaultFormat = std::move(format);
}

void UserConfig::load()
{
    // A damaged file must not leave half of its keys behind.
    const QString version = m_version;
    // Both keys from allCoderKeys() are kept here and put back on failure; a key added there needs
    // the same treatment.
    const pf::Value format = m_defaultFormat;
    if (!loadWithContentsOfFile(savePath())) {
        m_version = version;
        m_defaultFormat = format;
    }
}

bool UserConfig::save() const
{
    const bool written = writeToFile(savePath(), true);
    if (!written)
        qCWarning(lcUserConfig).noquote() << "the settings were not saved to" << savePath();
    return written;
}

QString UserConfig::savePath()
{
    return FileManagerExtention::applicationSupportPath() + QStringLiteral("/user.config");
}

// Only nil brings in the default. A stored empty dictionary counts as a choice and is returned
// empty, without a name or settings.
pf::ValueDictionary UserConfig::defaultFormatDic() const
{
    if (m_defaultFormat.isNil())
        return getFormatDicWithdefaultFormat(QString::fromLatin1(kDefaultFormatName));
    return dictionaryOf(m_defaultFormat);
}

void UserConfig::setDefaultFormatDic(const pf::ValueDictionary& format)
{
    setDefaultFormat(pf::Value(format));
}

pf::ValueDictionary UserConfig::getFormatDicWithdefaultFormat(const QString& name) const
{
    // A name that is not in the table yields the shared empty entry, so the lookups below find
    // nothing and only "FormatName" is set.
    const pf::ValueDictionary& entry = dictionaryOf(member(m_formatData, name));
    pf::ValueDictionary format;
    format[QStringLiteral("FormatName")] = name;
    const pf::Value& extension = member(entry, QStringLiteral("PathExtention"));
    if (!extension.isNil())
        format[QStringLiteral("OutputPathExtention")] = extension;
    auto takeDefault = [&](const QString& key) {
        const pf::Value& shown = member(dictionaryOf(member(entry, key)), QStringLiteral("Default"));
        if (!shown.isNil())
            format[key] = shown;
    };
    // The kind is read from the entry's "IsVideo" flag here, whereas
    // getFormatValueDicWithdefaultFormatDic() goes by the "CommonAudio" category of the list.
    if (member(entry, QStringLiteral("IsVideo")).toBool()) {
        for (const QString& key : kVideoSettings)
            takeDefault(key);
    }
    for (const QString& key : kAudioSettings)
        takeDefault(key);
    return format;
}

pf::ValueDictionary UserConfig::getFormatValueDicWithdefaultFormatDic() const
{
    const pf::ValueDictionary format = defaultFormatDic();
    const QString name = stringOf(member(format, QStringLiteral("FormatName")));
    pf::ValueDictionary values;
    auto put = [&](const QString& key, const pf::Value& value) {
        if (!value.isNil())
            values[key] = value;
    };
    // Turns a shown text into its value: if the setting "Channel" offered a choice with "Show"
    // "Stereo" and "Value" 2, the text "Stereo" would give 2. A text matching no choice gives nil,
    // which put() drops.
    auto valueOf = [&](const QString& key) { return getValueWithString(stringOf(member(format, key)), key, name); };
    put(QStringLiteral("OutputFormat"), member(format, QStringLiteral("FormatName")));
    put(QStringLiteral("OutputPath"), member(format, QStringLiteral("OutputPath")));
    put(QStringLiteral("OutputPathExtention"), member(format, QStringLiteral("OutputPathExtention")));
    // A name in no category counts as not audio, so the video settings are put in for it, also
    // when the list is empty.
    if (!isACommonMusicItem(name)) {
        put(QStringLiteral("VideoCodec"), valueOf(QStringLiteral("VideoCodec")));
        // Frame rate and video bit rate bypass the choices and use the number before the first
        // blank: "30 fps" gives 30. A word that is not a number gives 0, while a missing text
        // leaves the key out.
        const QString frameRate = stringOf(member(format, QStringLiteral("FrameRate")));
        if (!frameRate.isNull())
            put(QStringLiteral("FrameRate"), pf::Value(firstWord(frameRate).toFloat()));
        put(QStringLiteral("Resolution"), member(format, QStringLiteral("Resolution")));
        // The bit rate must be a whole number: "1500 kbps" gives 1500, without scaling by the
        // unit, but "1.5 Mbps" gives 0.
        const QString bitRate = stringOf(member(format, QStringLiteral("VideoBitRate")));
        if (!bitRate.isNull())
            put(QStringLiteral("VideoBitRate"), pf::Value::integer(firstWord(bitRate).toLongLong()));
    }
    for (const QString& key : kAudioSettings)
        put(key, valueOf(key));
    return values;
}

pf::Value UserConfig::getValueWithString(const QString& text, const QString& key, const QString& format) const
{
    // QString treats null and empty as equal in comparisons, so without this test a missing text
    // could match a choice whose "Show" is empty.
    if (text.isNull())
        return {};
    const pf::ValueDictionary& entry = dictionaryOf(member(m_formatData, format));
    const pf::ValueDictionary& setting = dictionaryOf(member(entry, key));
    for (const pf::Value& choice : arrayOf(member(setting, QStringLiteral("ValueArray")))) {
        const pf::ValueDictionary& item = dictionaryOf(choice);
        if (stringOf(member(item, QStringLiteral("Show"))) == text)
            return member(item, QStringLiteral("Value"));
    }
    return {};
}

QImage UserConfig::getDefualtFormatImage(const QString& name) const
{
    for (const auto& [category, items] : m_formatList) {
        for (const pf::Value& item : arrayOf(member(dictionaryOf(items), QStringLiteral("ItemsArray")))) {
            const pf::ValueDictionary& fields = dictionaryOf(item);
            if (stringOf(member(fields, QStringLiteral("Title"))) == name)
                return SlicedImage::named(stringOf(member(fields, QStringLiteral("ImageName"))));
        }
    }
    return {};
}

bool UserConfig::isInCategories(const QString& name, const QStringList& categories) const
{
    // A category absent from the list reads as an empty array, so it is passed over.
    for (const QString& category : categories) {
        for (const pf::Value& item :
            arrayOf(member(dictionaryOf(member(m_formatList, category)), QStringLiteral("ItemsArray")))) {
            if (stringOf(member(dictionaryOf(item), QStringLiteral("Title"))) == name)
                return true;
        }
    }
    return false;
}

bool UserConfig::isACommonItem(const QString& name) const
{
    return isInCategories(name, { kCommonAudio, kCommonVideo, kDevices });
}

bool UserConfig::isACommonMusicItem(const QString& name) const
{
    return isInCategories(name, { kCommonAudio });
}
