// The composition file object (lazy loading, copies and archives by path) and the offscreen
// renderer with its three kinds of snapshot.
#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Extras/LMQCComposition.h"
#include "Korrafin/Extras/LMQCRender.h"
#include "Korrafin/Image/LMDataImage.h"
#include "support/TestSupport.h"

#include "Core/KeyedArchive.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The effect name is pasted between the tags without XML escaping, so callers must pass plain text
// free of markup characters. It is the one part that varies: "Dissolve" gives a composition that
// loads, "Melt" one that the renderer refuses.
QByteArray transitionPlist(const char* effect)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<plist version=\"1.0\"><dict>"
                      "<key>Renderer</key><string>Transition</string>"
                      "<key>Parameters</key><dict><key>Effect</key><string>")
        + effect + "</string></dict></dict></plist>\n";
}

// Builds an opaque single-colour input whose pixels can be predicted after blending. With alpha at
// 255, premultiplying leaves the channels unchanged, so pure red stays 255, 0, 0.
pf::image::Image flat(const QColor& color, QSize size)
{
    QImage picture(size, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(color);
    return pf::image::Image::fromQImage(picture);
}

} // namespace

// Follows one object through a missing file, a successful load and a change of path. The same
// object is kept throughout, because the test is about what it remembers between calls.
TEST(QCComposition, LoadsOnFirstUseAndTriesAgainAfterAFailure)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dissolve.qtz"));
    auto composition = LMQCComposition::compositionWithFile(path);
    EXPECT_EQ(composition->path(), path);
    // Equality follows the path alone: neither object has read anything, and the file does not
    // exist yet.
    EXPECT_TRUE(composition->isEqual(*LMQCComposition::compositionWithPath(path)));
    EXPECT_FALSE(composition->isEqual(*LMQCComposition::compositionWithPath(path + QStringLiteral("x"))));

    // not there yet: nothing, and no renderer
    EXPECT_FALSE(composition->getComposition());
    EXPECT_FALSE(LMQCRender::renderWithSize(QSizeF(64, 48), composition));

    // Written to the very path the object already holds. The load below succeeds only if the
    // earlier failure was not remembered as a final answer.
    testsupport::writeFile(dir, QStringLiteral("dissolve.qtz"), transitionPlist("Dissolve"));
    const auto loaded = composition->getComposition();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->rendererName(), QStringLiteral("Transition"));
    // Pointer equality shows that a second request returns the object already read instead of
    // parsing the file again.
    EXPECT_EQ(composition->getComposition(), loaded);
    EXPECT_EQ(composition->composition(), loaded);

    // another path forgets what was read
    composition->setPath(dir.filePath(QStringLiteral("other.qtz")));
    // Asked before getComposition(), which would attempt a load of its own. In this order the null
    // result proves that setPath() dropped the old composition, and the next line that the new
    // path, where no file exists, is really tried.
    EXPECT_FALSE(composition->composition());
    EXPECT_FALSE(composition->getComposition());
}

TEST(QCComposition, CopiesAndArchivesOnlyThePath)
{
    QTemporaryDir dir;
    const QString path = testsupport::writeFile(dir, QStringLiteral("wipe.qtz"), transitionPlist("Dissolve"));
    auto composition = LMQCComposition::compositionWithPath(path);
    // The original is loaded first, so that a copy or archive carrying the loaded composition
    // along would be caught below.
    ASSERT_TRUE(composition->getComposition());

    const auto copy = composition->copyAs<LMQCComposition>();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->path(), path);
    // composition() only reports what is held, while getComposition() loads on demand. Swapping
    // these two checks would make this one fail, since the copy would by then have read the file.
    EXPECT_FALSE(copy->composition());
    EXPECT_TRUE(copy->getComposition());

    QString error;
    const QByteArray data
        = pf::KeyedArchiver::archivedData(pf::Value(std::shared_ptr<pf::Object>(composition)), &error);
    ASSERT_FALSE(data.isEmpty()) << error.toStdString();
    const auto back = pf::KeyedUnarchiver::unarchivedObject<LMQCComposition>(data, &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->path(), path);
    // The same order as for the copy: first nothing is held, then the restored path alone is
    // enough to load again, which needs the temporary folder to be still there.
    EXPECT_FALSE(back->composition());
    EXPECT_TRUE(back->getComposition());
}

TEST(QCRender, RendersAtWholePixelsAndHandsOutEachFrameThreeWays)
{
    QTemporaryDir dir;
    const auto composition = LMQCComposition::compositionWithPath(
        testsupport::writeFile(dir, QStringLiteral("dissolve.qtz"), transitionPlist("Dissolve")));
    // Fractions are cut off, not rounded: 720.9 by 480.2 gives 720 by 480 pixels, where rounding
    // would give a width of 721. The requested size is still reported unchanged by size().
    auto renderer = LMQCRender::renderWithSize(QSizeF(720.9, 480.2), composition);
    ASSERT_TRUE(renderer);
    EXPECT_TRUE(renderer->isValid());
    EXPECT_EQ(renderer->size(), QSizeF(720.9, 480.2));
    EXPECT_EQ(renderer->pixelSize(), QSize(720, 480));
    EXPECT_EQ(renderer->composition(), composition);

    EXPECT_TRUE(renderer->setValue(QVariant::fromValue(flat(Qt::red, QSize(720, 480))), QStringLiteral("ImageA")));
    // The second picture has a tenth of the width and height of the output. Pixel (360, 240) lies
    // outside a 72 by 48 picture left in a corner, so the blue expected there depends on how the
    // inputs are fitted to the output.
    EXPECT_TRUE(renderer->setValue(QVariant::fromValue(flat(Qt::blue, QSize(72, 48))), QStringLiteral("ImageB")));
    // Halfway through the dissolve each colour contributes 255 * 0.5 = 127.5, hence the expected
    // 128 with a tolerance of 2 for rounding.
    EXPECT_TRUE(renderer->setValue(0.5, QStringLiteral("Time")));
    EXPECT_FALSE(renderer->setValue(1, QString()));
    EXPECT_DOUBLE_EQ(renderer->valueForInputKey(QStringLiteral("Time")).toDouble(), 0.5);
    EXPECT_FALSE(renderer->valueForOutputKey(QStringLiteral("NoSuchPort")).isValid());
    // A frame has to be rendered before any snapshot is taken. The render time is 0, yet the
    // result is a half blend, so the transition follows the Time input and not this argument.
    ASSERT_TRUE(renderer->renderAtTime(0, {}));

    const QImage picture = renderer->snapshotImage();
    ASSERT_EQ(picture.size(), QSize(720, 480));
    const QColor mid = picture.pixelColor(360, 240);
    EXPECT_NEAR(mid.red(), 128, 2);
    EXPECT_NEAR(mid.blue(), 128, 2);

    const pf::image::Image image = renderer->snapshotCIImage();
    EXPECT_EQ(image.extent(), QRectF(0, 0, 720, 480));
    EXPECT_EQ(image.render(QRectF(0, 0, 720, 480)).pixelColor(360, 240), mid);

    const auto data = renderer->snapshotDataImage();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->width(), 720);
    EXPECT_EQ(data->height(), 480);
    EXPECT_EQ(data->format(), AV_PIX_FMT_RGBA);
    // Rows may carry padding, so 720 * 4 = 2880 bytes is a lower bound. Code walking the pixels
    // must step by bytes_per_row().
    EXPECT_GE(data->bytes_per_row(), 720 * 4);
    EXPECT_EQ(data->cgImageRef().pixelColor(360, 240), mid);

    // a later frame leaves what was handed out as it was
    renderer->setValue(0.0, QStringLiteral("Time"));
    ASSERT_TRUE(renderer->renderAtTime(0, {}));
    // At Time 0 only ImageA is left, so the match is exact. It also proves that the second render
    // changed the picture, without which the two checks below would mean nothing.
    EXPECT_EQ(renderer->snapshotImage().pixelColor(360, 240), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(360, 240), mid);
    EXPECT_EQ(data->cgImageRef().pixelColor(360, 240), mid);
}

TEST(QCRender, RefusesWhatCannotBeLoaded)
{
    QTemporaryDir dir;
    const auto good = LMQCComposition::compositionWithPath(
        testsupport::writeFile(dir, QStringLiteral("good.qtz"), transitionPlist("Dissolve")));
    // A well-formed property list with the same keys as the good one; only the effect name
    // differs.
    const auto unknown = LMQCComposition::compositionWithPath(
        testsupport::writeFile(dir, QStringLiteral("melt.qtz"), transitionPlist("Melt")));
    // Creating the object succeeds even for this content, because nothing is read until a renderer
    // asks for the composition.
    const auto garbage = LMQCComposition::compositionWithPath(
        testsupport::writeFile(dir, QStringLiteral("garbage.qtz"), QByteArray("not a property list")));
    struct Case {
        const char* name;
        QSizeF size;
        std::shared_ptr<LMQCComposition> composition;
    };
    // The size cases all use the good composition, so only the size can cause the refusal. A width
    // of 0.9 is cut to 0 pixels. NaN and 1e12 do not fit an int, and converting them is undefined
    // in C++, so they have to be caught before the cast.
    const Case cases[] = {
        { "no composition", QSizeF(64, 48), nullptr },
        { "unknown effect", QSizeF(64, 48), unknown },
        { "not a composition", QSizeF(64, 48), garbage },
        { "under a pixel wide", QSizeF(0.9, 48), good },
        { "no height", QSizeF(64, 0), good },
        { "negative", QSizeF(-64, 48), good },
        { "not a number", QSizeF(std::nan(""), 48), good },
        { "too large", QSizeF(1e12, 48), good },
    };
    for (const Case& c : cases)
        EXPECT_FALSE(LMQCRender::renderWithSize(c.size, c.composition)) << c.name;
    // The smallest size accepted, and the proof that the good file was not what failed in the
    // cases above.
    EXPECT_TRUE(LMQCRender::renderWithSize(QSizeF(1, 1), good));

    // a renderer that never loaded answers nothing
    LMQCRender unloaded;
    // Without a composition each call answers with the failure value of its own type: false, a
    // null image or a null pointer.
    EXPECT_FALSE(unloaded.isValid());
    EXPECT_FALSE(unloaded.setValue(1, QStringLiteral("Time")));
    EXPECT_FALSE(unloaded.renderAtTime(0));
    EXPECT_TRUE(unloaded.snapshotImage().isNull());
    EXPECT_TRUE(unloaded.snapshotCIImage().isNull());
    EXPECT_FALSE(unloaded.snapshotDataImage());
}
