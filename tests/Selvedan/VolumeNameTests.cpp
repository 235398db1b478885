// The ISO image's volume name as readers see it: the name as typed in the UDF volume (what
// players and desktops show), and in the ISO 9660 volume descriptor only the characters that
// standard allows there, so tools that read ISO 9660 alone do not stop at the first space.
#include "MakerSupport.h"

#include "DVDLibrary/DVDImageMake.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Volumes {
    bool opened = false;
    QString iso;
    QString udf;
};

// The two volume names as libdvdread reads them from the image.
Volumes readVolumes(const QString& image)
{
    Volumes volumes;
    dvd_logger_cb logger { makers::quietLog };
    dvd_reader_t* reader = DVDOpen2(nullptr, &logger, QFile::encodeName(image).constData());
    if (!reader)
        return volumes;
    volumes.opened = true;
    char name[33] = {};
    if (DVDISOVolumeInfo(reader, name, sizeof(name), nullptr, 0) == 0)
        volumes.iso = QString::fromLatin1(name).trimmed();
    std::fill(std::begin(name), std::end(name), '\0');
    // The UDF volume holds one byte per character below U+0100.
    if (DVDUDFVolumeInfo(reader, name, sizeof(name), nullptr, 0) == 0)
        volumes.udf = QString::fromLatin1(name);
    if (ifo_handle_t* vmg = ifoOpen(reader, 0))
        ifoClose(vmg);
    else
        volumes.opened = false;
    DVDClose(reader);
    return volumes;
}

} // namespace

TEST(VolumeName, IsoIdentifierKeepsOnlyUpperCaseLettersDigitsAndUnderscores)
{
    const struct {
        const char* typed;
        const char* identifier;
    } cases[] = {
        { "Family Summer", "FAMILY_SUMMER" },
        { "family_summer", "FAMILY_SUMMER" },
        { "  Trip -- 2024!  ", "TRIP_2024" },
        { "Crème brûlée", "CREME_BRULEE" },
        { "My/Disc.Name", "MY_DISC_NAME" },
        { "Summer 日本 2024", "SUMMER_2024" },
        { "日本の夏", "DVD_VIDEO" },
        { "", "DVD_VIDEO" },
        // 32 characters at most, never ending in "_".
        { "A very long name for a summer holiday disc", "A_VERY_LONG_NAME_FOR_A_SUMMER_HO" },
        { "Holidays at the seaside in 2024 x", "HOLIDAYS_AT_THE_SEASIDE_IN_2024" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DVDImageMake::isoVolumeIdentifier(QString::fromUtf8(c.typed)).toStdString(), std::string(c.identifier))
            << c.typed;
}

TEST(VolumeName, UdfNameIsCutBetweenCharactersAt32Bytes)
{
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {
        { "Family Summer", "Family Summer" },
        { "abcdefghijabcdefghijabcdefghijab", "abcdefghijabcdefghijabcdefghijab" },
        { "abcdefghijabcdefghijabcdefghijabc", "abcdefghijabcdefghijabcdefghijab" },
        // Three bytes a character: ten fit, the eleventh would make 33.
        { "日本の夏の思い出ですよ", "日本の夏の思い出です" },
        { "abcdefghijabcdefghijabcdefghija€", "abcdefghijabcdefghijabcdefghija" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DVDImageMake::udfVolumeName(QString::fromUtf8(c.typed)).toStdString(), std::string(c.kept)) << c.typed;
}

TEST(VolumeName, ImageHoldsTheTypedNameInUdfAndTheIdentifierInIso9660)
{
    const QString disc = makers::oneTitleDisc();
    ASSERT_FALSE(disc.isEmpty());
    const struct {
        const char* typed;
        const char* iso;
        // Empty where the name does not fit one byte per character.
        const char* udf;
    } cases[] = {
        { "Family Summer", "FAMILY_SUMMER", "Family Summer" },
        { "Café au lait", "CAFE_AU_LAIT", "Café au lait" },
        { "日本の夏の思い出ですよ", "DVD_VIDEO", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QTemporaryDir work;
        ASSERT_TRUE(work.isValid());
        auto image = std::make_shared<DVDImageMake>();
        image->setInputPath(disc);
        image->volume(QString::fromUtf8(c.typed), work.path());
        ASSERT_TRUE(image->start()) << image->failureText().toStdString();
        const QString iso = work.filePath(QStringLiteral("dvd.iso"));

        // An ISO 9660 reader of its own.
        QString out;
        QString err;
        ASSERT_EQ(testsupport::runTool(QStringLiteral("isoinfo"), { QStringLiteral("-d"), QStringLiteral("-i"), iso }, &out, &err), 0)
            << err.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("\nVolume id: %1\n").arg(QString::fromLatin1(c.iso)))) << out.toStdString();

        // A DVD reader: both names, and the disc still opens.
        const Volumes volumes = readVolumes(iso);
        EXPECT_TRUE(volumes.opened);
        EXPECT_EQ(volumes.iso.toStdString(), std::string(c.iso));
        if (*c.udf)
            EXPECT_EQ(volumes.udf.toStdString(), std::string(c.udf));
    }
}
