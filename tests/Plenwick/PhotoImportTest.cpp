/*
 * Checks how a picture file becomes a JPEG and, when it is large enough, a smaller preview, and
 * how unusable files are refused. The fixture writes source pictures into a temporary folder and
 * sends the results to a subfolder, so that whatever lies there came from the import. The import
 * asks two callbacks for its target paths, and the tests use the recorded calls to see how far it
 * got. The last test reads pictures through the controller function instead.
 */
#include "AppExtention/Function/ImageHelper.h"
#include "ControllerFunction.h"

#include "Core/PictureReader.h"
#include "support/PictureFixtures.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace {

// 72 dots per inch, as Qt stores it.
constexpr int kDotsPerMeterAt72 = 2835;

// A picture whose top-left quarter is red and the rest blue, so a flip or a turn shows.
QImage quarterPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // The painter is a temporary that ends with this statement, so it has let go of the picture
    // before the return.
    QPainter(&picture).fillRect(0, 0, width / 2, height / 2, Qt::red);
    return picture;
}

// The limits leave room for the small colour shifts of JPEG compression; an exact comparison with
// pure red could fail on a good file.
bool isRed(const QColor& c)
{
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

bool isBlue(const QColor& c)
{
    return c.blue() > 200 && c.red() < 60 && c.green() < 60;
}

// What one import answered and which names it asked for. An empty list means that callback was not
// called; the paths hold the last answer given.
struct ImportRun {
    QSizeF size;
    QStringList sourceNames;
    QStringList previewNames;
    QString jpegPath;
    QString previewPath;
};

class PhotoImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(outFolder()));
    }

    QString outFolder() const { return m_dir.filePath(QStringLiteral("out")); }
    // Hidden files count too, so a leftover temporary file whose name starts with a dot is also
    // found.
    QStringList written() const { return QDir(outFolder()).entryList(QDir::Files | QDir::Hidden); }

    QString save(const QString& name, const QImage& picture, int dotsPerInch = 72)
    {
        QImage stored = picture;
        // Qt stores dots per metre and an inch is 0.0254 m, so 72 becomes 2835 and 144 becomes
        // 5669.
        stored.setDotsPerMeterX(qRound(dotsPerInch / 0.0254));
        stored.setDotsPerMeterY(qRound(dotsPerInch / 0.0254));
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(stored.save(path)) << name.toStdString();
        return path;
    }

    ImportRun import(const QString& path, float compress = 0.5f, QString jpegFolder = {}, QString previewFolder = {})
    {
        ImportRun run;
        // An empty folder means the normal output folder; a test passes another one to make just
        // that write fail.
        jpegFolder = jpegFolder.isEmpty() ? outFolder() : jpegFolder;
        previewFolder = previewFolder.isEmpty() ? outFolder() : previewFolder;
        const auto source = [&](const QString& name) {
            run.sourceNames << name;
            // Stores the path and returns it in one step, so the test later opens exactly the file
            // the import was told to write. The name keeps its suffix, so photo.jpg ends up as
            // photo.jpg.jpg.
            return run.jpegPath = jpegFolder + QLatin1Char('/') + name + QStringLiteral(".jpg");
        };
        const auto preview = [&](const QString& name) {
            run.previewNames << name;
            return run.previewPath = previewFolder + QLatin1Char('/') + name + QStringLiteral("-preview.jpg");
        };
        run.size = ImageHelper::kzValidate(path, source, preview, compress, QSizeF(900, 900));
        return run;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(PhotoImport, WritesTheJpegAtItsPixelSizeAndAPreviewOnlyWhenLargerBothWays)
{
    struct Case {
        const char* file;
        QSize pixels;
        int dotsPerInch;
        std::optional<QSize> preview;
    };
    // The preview fits into 900 x 900 with its proportions kept: 3000 x 2000 shrinks by 0.3 to 900
    // x 600, and 1200 x 1000 by 0.75 to 900 x 750. If either side is 900 or less, there is none.
    const Case cases[] = {
        { "photo.jpg", { 3000, 2000 }, 72, QSize(900, 600) },
        { "wide.png", { 2000, 500 }, 72, std::nullopt }, // not higher than 900
        { "dense.jpg", { 1000, 800 }, 144, std::nullopt }, // its pixels count, not its 500 x 400 points
        { "scan.tif", { 1200, 1000 }, 72, QSize(900, 750) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString name = QString::fromLatin1(c.file);
        const ImportRun run = import(save(name, quarterPicture(c.pixels.width(), c.pixels.height()), c.dotsPerInch));
        EXPECT_EQ(run.size, QSizeF(c.pixels));
        EXPECT_EQ(run.sourceNames, QStringList { name });

        QImageReader jpegReader(run.jpegPath);
        // The format is found from the file's content, so a PNG or TIFF merely copied under a .jpg
        // name would fail.
        EXPECT_EQ(jpegReader.format(), QByteArray("jpeg"));
        const QImage jpeg = jpegReader.read();
        ASSERT_EQ(jpeg.size(), c.pixels);
        EXPECT_EQ(qRound(jpeg.dotsPerMeterX() * 0.0254), 72) << "one point a pixel";
        // An eighth of the way in lies well inside the red quarter and seven eighths well inside
        // the blue, away from the edge where compression mixes the colours.
        EXPECT_TRUE(isRed(jpeg.pixelColor(c.pixels.width() / 8, c.pixels.height() / 8)));
        EXPECT_TRUE(isBlue(jpeg.pixelColor(c.pixels.width() * 7 / 8, c.pixels.height() * 7 / 8)));

        if (c.preview) {
            EXPECT_EQ(run.previewNames, QStringList { name });
            const QImage preview(run.previewPath);
            ASSERT_EQ(preview.size(), *c.preview);
            EXPECT_TRUE(isRed(preview.pixelColor(preview.width() / 8, preview.height() / 8)));
            EXPECT_TRUE(isBlue(preview.pixelColor(preview.width() * 7 / 8, preview.height() * 7 / 8)));
        } else {
            EXPECT_TRUE(run.previewNames.isEmpty()) << "the preview block is not even asked";
        }
        // Empties the output folder, so no case can pass on a file left by the one before.
        for (const QString& file : written())
            QFile::remove(QDir(outFolder()).filePath(file));
    }
}

TEST_F(PhotoImport, QualityIsTheFactorTimesAHundred)
{
    // Pixels that change from one to the next make the quality setting show in the bytes; a plain
    // area would compress much the same at many settings.
    QImage picture(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x)
            picture.setPixelColor(x, y, QColor((x * 37) % 256, (y * 53) % 256, (x * y) % 256));
    }
    const QString path = save(QStringLiteral("noise.png"), picture);
    // The expected bytes start from the stored file read back, with the density set to 72 dots per
    // inch. A JPEG header carries the density, so another value would make the files differ even
    // with equal pixels.
    QImage read = pf::PictureReader::read(path);
    read.setDotsPerMeterX(kDotsPerMeterAt72);
    read.setDotsPerMeterY(kDotsPerMeterAt72);

    // Both ends are covered: factor 0 must give quality 0, not the writer's default, which Qt
    // selects with -1.
    for (const auto& [factor, quality] : { std::pair { 0.0f, 0 }, std::pair { 0.3f, 30 }, std::pair { 1.0f, 100 } }) {
        const ImportRun run = import(path, factor);
        QByteArray expected;
        QBuffer buffer(&expected);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(quality);
        ASSERT_TRUE(writer.write(read));
        QFile written(run.jpegPath);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), expected) << "factor " << factor;
    }
}

TEST_F(PhotoImport, WhatCannotBeUsedAnswersTheZeroSizeAndWritesNothing)
{
    const QString text = testsupport::writeFile(m_dir, QStringLiteral("notes.jpg"), QByteArray("not a picture\n"));
    const QString huge
        = testsupport::writeFile(m_dir, QStringLiteral("huge.png"), testsupport::pngClaimingSize(40000, 40000));
    const QString big = save(QStringLiteral("big.png"), quarterPicture(1000, 1000));
    // This folder is never created, so opening a file for writing inside it fails.
    const QString missing = m_dir.filePath(QStringLiteral("nowhere"));

    struct Case {
        const char* what;
        QString path;
        QString jpegFolder;
        QString previewFolder;
        bool sourceAsked;
    };
    // The first two are refused before any name is asked for. The last two use a good picture and
    // fail only on writing, one at each target.
    const Case cases[] = {
        { "a text file", text, {}, {}, false },
        { "a header claiming 40000 x 40000", huge, {}, {}, false },
        { "an unwritable JPEG", big, missing, {}, true },
        // The JPEG was written; it goes again, as the caller drops the picture.
        { "an unwritable preview", big, {}, missing, true },
    };
    for (const Case& c : cases) {
        const ImportRun run = import(c.path, 0.5f, c.jpegFolder, c.previewFolder);
        EXPECT_EQ(run.size, QSizeF(0, 0)) << c.what;
        EXPECT_EQ(!run.sourceNames.isEmpty(), c.sourceAsked) << c.what;
        if (!c.sourceAsked) {
            EXPECT_TRUE(run.previewNames.isEmpty()) << c.what;
        }
        EXPECT_EQ(written(), QStringList()) << c.what << ": no file, whole or partial";
        // The import must not create the missing folder to make its write succeed.
        EXPECT_EQ(QDir(missing).exists(), false);
    }
}

TEST_F(PhotoImport, ACameraPhotoOf40MegapixelsImports)
{
    const QString photo = testsupport::bigPhotoJpeg();
    ASSERT_FALSE(photo.isEmpty());
    const ImportRun run = import(photo);
    const QSize pixels(testsupport::kBigPhotoWidth, testsupport::kBigPhotoHeight);
    EXPECT_EQ(run.size, QSizeF(pixels));
    // Asking the reader for the size does not need the whole picture decoded, which saves much
    // memory at 40 megapixels.
    EXPECT_EQ(QImageReader(run.jpegPath).size(), pixels);
    EXPECT_EQ(QImageReader(run.previewPath).size(), QSize(900, 600));
}

TEST(ControllerPictures, ReadThroughTheGuardedReader)
{
    QTemporaryDir dir;
    const QString huge
        = testsupport::writeFile(dir, QStringLiteral("huge.png"), testsupport::pngClaimingSize(40000, 40000));
    const QString plain = dir.filePath(QStringLiteral("plain.png"));
    ASSERT_TRUE(quarterPicture(30, 20).save(plain));
    // The log has to exist before the refused read, or the message would be missed. The null image
    // alone would not tell a refusal from a failed read.
    testsupport::MessageLog log;
    EXPECT_TRUE(ControllerFunction::getNSImageFromPath(huge).isNull());
    EXPECT_TRUE(log.text().contains(QStringLiteral("picture refused"))) << log.text().toStdString();
    const QImage read = ControllerFunction::getNSImageFromPath(plain);
    EXPECT_EQ(read.size(), QSize(30, 20));
    EXPECT_EQ(read.format(), QImage::Format_RGB32);
}
