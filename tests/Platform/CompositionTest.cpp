/*
 * Checks what loads as a composition and how a renderer made from one treats its inputs. The
 * loading test feeds in dictionaries and files and expects a null result for each bad one. The
 * rendering test sets inputs by key, renders, and then reads the frame through both snapshot
 * calls; the inputs stay set from one render to the next.
 */
#include "Composition/Composition.h"
#include "Composition/Renderer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace pf::composition;

namespace {

pf::image::Image flat(const QColor& color, QSize size)
{
    QImage picture(size, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(color);
    return pf::image::Image::fromQImage(picture);
}

std::shared_ptr<const Composition> transition(const QString& effect)
{
    return Composition::compositionWithDictionary(
        {{kCompositionRendererKey, QStringLiteral("Transition")},
         {kCompositionParametersKey, pf::ValueDictionary{{QStringLiteral("Effect"), effect}}}});
}

} // namespace

TEST(CompositionLoading, RefusesWhatNamesNoBuiltInRendererOrDoesNotSuitIt)
{
    QString error;
    EXPECT_TRUE(transition(QStringLiteral("Dissolve")));
    EXPECT_FALSE(transition(QStringLiteral("Melt")));
    EXPECT_FALSE(Composition::compositionWithDictionary({{kCompositionRendererKey, QStringLiteral("Teapot")}}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Teapot"))) << error.toStdString();
    // The parameters must be a dictionary, so a plain string under that key is refused even with a
    // known renderer.
    EXPECT_FALSE(Composition::compositionWithDictionary(
        {{kCompositionRendererKey, QStringLiteral("Transition")}, {kCompositionParametersKey, QStringLiteral("x")}}));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.qtz"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The text stops inside the dict, so the file opens but does not parse; the missing file below
    // fails earlier, at opening.
    file.write("<?xml version=\"1.0\"?><plist><dict><key>Renderer</key>");
    file.close();
    EXPECT_FALSE(Composition::compositionWithFile(path));
    EXPECT_FALSE(Composition::compositionWithFile(dir.filePath(QStringLiteral("missing.qtz"))));
}

TEST(CompositionRenderer, KeepsItsInputsAndDissolvesBetweenTwoPictures)
{
    auto renderer = Renderer::create(QSize(64, 48), transition(QStringLiteral("Dissolve")));
    ASSERT_TRUE(renderer);
    EXPECT_FALSE(Renderer::create(QSize(0, 48), transition(QStringLiteral("Dissolve"))));
    EXPECT_FALSE(Renderer::create(QSize(64, 48), nullptr));

    renderer->setValue(QStringLiteral("ImageA"), QVariant::fromValue(flat(Qt::red, QSize(64, 48))));
    // Half the frame's size but the same shape: drawn unscaled from the origin it would end at
    // column 31 and miss the pixel sampled below.
    renderer->setValue(QStringLiteral("ImageB"), QVariant::fromValue(flat(Qt::blue, QSize(32, 24))));
    renderer->setValue(QStringLiteral("Time"), 0.5);
    EXPECT_DOUBLE_EQ(renderer->valueForInputKey(QStringLiteral("Time")).toDouble(), 0.5);
    ASSERT_TRUE(renderer->renderAtTime(0));
    const QColor mid = renderer->snapshotQImage().pixelColor(32, 24);
    EXPECT_NEAR(mid.red(), 128, 2);
    EXPECT_NEAR(mid.blue(), 128, 2);
    EXPECT_EQ(renderer->snapshotImage().render(QRectF(0, 0, 64, 48)).pixelColor(32, 24), mid);

    // An invalid QVariant clears the input, and a transition without Time draws as at 0, which is
    // ImageA alone.
    renderer->setValue(QStringLiteral("Time"), QVariant());
    EXPECT_FALSE(renderer->valueForInputKey(QStringLiteral("Time")).isValid());
    ASSERT_TRUE(renderer->renderAtTime(0));
    EXPECT_EQ(renderer->snapshotQImage().pixelColor(32, 24), QColor(Qt::red));
}
