/*
 * Checks that pf::PictureReader::read returns pictures turned upright and gives a null image for
 * whatever it cannot or will not read. Pictures are written to a temporary folder, either as real
 * images or as files whose header merely claims a size. Since each failure looks the same to the
 * caller, the tests tell the causes apart by the logged text.
 */
#include "Core/PictureReader.h"

#include "support/PictureFixtures.h"

#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The suffix in name selects the format. For TIFF the transformation is stored as an orientation
// tag beside unturned pixels, so the reader has to apply it. A failed write is reported, but the
// path is still returned.
QString writePicture(const QTemporaryDir& dir, const QString& name, const QImage& picture,
    QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone)
{
    const QString path = dir.filePath(name);
    QImageWriter writer(path);
    writer.setTransformation(transformation);
    EXPECT_TRUE(writer.write(picture)) << writer.errorString().toStdString();
    return path;
}

} // namespace

TEST(PictureReader, ReadsPicturesUpright)
{
    QTemporaryDir dir;
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // The temporary painter ends with this statement, so the picture is free to be written
    // afterwards.
    QPainter(&picture).fillRect(0, 0, 20, 20, Qt::red); // left half

    struct Case {
        const char* name;
        QImageIOHandler::Transformations transformation;
        QSize size;
    };
    const Case cases[] = {
        { "plain.png", QImageIOHandler::TransformationNone, { 40, 20 } },
        { "plain.tif", QImageIOHandler::TransformationNone, { 40, 20 } },
        { "turned.tif", QImageIOHandler::TransformationRotate90, { 20, 40 } },
    };
    for (const Case& c : cases) {
        const QImage read
            = pf::PictureReader::read(writePicture(dir, QString::fromLatin1(c.name), picture, c.transformation));
        EXPECT_EQ(read.size(), c.size) << c.name;
        // The size is tested again because y = 35 lies outside a picture that stayed 20 high.
        if (c.transformation == QImageIOHandler::TransformationRotate90 && read.size() == c.size) {
            // Turned clockwise, the left half becomes the top half.
            EXPECT_GT(read.pixelColor(10, 5).red(), 200) << c.name;
            EXPECT_GT(read.pixelColor(10, 35).blue(), 200) << c.name;
        }
    }
}

TEST(PictureReader, RefusesFromTheHeaderPicturesAboveTheCap)
{
    QTemporaryDir dir;
    struct Case {
        uint32_t width, height;
        bool refusedBySize;
    };
    // 10000 x 10000 is the cap itself: only the missing pixels make that one unreadable, and
    // Qt's allocation limit, raised to the cap, lets it through to the decoder.
    const Case cases[] = { { 40000, 40000, true }, { 10000, 10001, true }, { 10000, 10000, false } };
    for (const Case& c : cases) {
        const QString path = testsupport::writeFile(dir, QStringLiteral("claims-%1x%2.png").arg(c.width).arg(c.height),
            testsupport::pngClaimingSize(c.width, c.height));
        // A new log for each case keeps one refusal from counting for the next.
        testsupport::MessageLog log;
        EXPECT_TRUE(pf::PictureReader::read(path).isNull()) << c.width << " x " << c.height;
        const QString text = log.text();
        const QString refusal
            = QStringLiteral("picture refused: %1 is %2 x %3 pixels").arg(path).arg(c.width).arg(c.height);
        EXPECT_EQ(text.contains(refusal), c.refusedBySize) << text.toStdString();
        // Refused before the decoder allocated anything (Qt's own limit never had to step in).
        EXPECT_FALSE(text.contains(QStringLiteral("allocation limit"))) << text.toStdString();
    }
}

TEST(PictureReader, AnythingElseIsNoPicture)
{
    QTemporaryDir dir;
    const QString text = testsupport::writeFile(dir, QStringLiteral("notes.png"), QByteArray("just some words\n"));
    // Twenty bytes end inside the PNG header chunk, so the size cannot be read in full.
    const QString truncated
        = testsupport::writeFile(dir, QStringLiteral("cut.png"), testsupport::pngClaimingSize(64, 64).left(20));
    for (const QString& path : { text, truncated, dir.filePath(QStringLiteral("missing.png")), QString() }) {
        testsupport::MessageLog log;
        EXPECT_TRUE(pf::PictureReader::read(path).isNull()) << path.toStdString();
        EXPECT_TRUE(log.text().contains(QStringLiteral("not a picture"))) << log.text().toStdString();
    }
}
