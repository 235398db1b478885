// A menu page's background slideshow: its pictures, its period and phases, drawn offscreen,
// the transition library it draws its changes with, and the menu editor it asks for a size.
#include "ArchiveLayout.h"
#include "ProjectModelFixtures.h"

#include "AppExtention/Convert/BackPictureItem.h"
#include "AppExtention/Convert/BackgroundRenderData.h"
#include "AppExtention/Convert/DVDPage.h"
#include "Controller/MenuEditViewController.h"
#include "ControllerFunction.h"
#include "KZ/Model/Render/KZTransitionRender.h"
#include "KZ/Model/Transition/TransitionManager.h"

#include "Core/GraphicsContext.h"
#include "Core/KeyedArchive.h"
#include "Core/MainThread.h"
#include "Korrafin/Image/LMBitmapImage.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace {

using modelfixtures::ProjectModelTest;

// The largest time value marks the still picture: drawInRect() treats it as 0 s and not as a
// moment far ahead, which the last check of the first test compares image for image.
constexpr int64_t kStillTime = std::numeric_limits<int64_t>::max();
const QSizeF kCanvas(854, 480);

// A 4:3 preview: its upper half in the colour, its lower half grey, so that a flipped or
// stretched drawing shows. Fitted into the 854 x 480 canvas it covers x 107 ... 747.
QImage preview(const QColor& color)
{
    // Premultiplied ARGB is also the format of the canvases and of the archive checks, which
    // convert to it before comparing whole images with preview().
    QImage image(120, 90, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(64, 64, 64));
    // The temporary painter ends with this statement, so the image is no longer being painted on
    // when it is returned. Rows 0 to 44 take the colour, rows 45 to 89 keep the grey.
    QPainter(&image).fillRect(QRect(0, 0, 120, 45), color);
    return image;
}

std::shared_ptr<BackPictureItem> picture(const QColor& color)
{
    auto item = std::make_shared<BackPictureItem>();
    // The path only identifies the picture, for example /photos/#dc1414.png for kRed. Drawing goes
    // by the preview images: a later test draws items that have no path at all.
    item->setPath(QStringLiteral("/photos/%1.png").arg(color.name()));
    item->setPreviewImage16_9(preview(color));
    // The 4:3 preview is a darker version of the colour, so a test can tell which of the two
    // previews was used, though both have the same 120 x 90 pixels.
    item->setPreviewImage4_3(preview(color.darker()));
    return item;
}

std::shared_ptr<BackgroundRenderData> slideshow(
    const std::vector<QColor>& colors, double image = 3.0, double render = 0.8)
{
    // The default drawer brings the transition name, so only durations and pictures are replaced
    // here.
    auto data = BackgroundRenderData::defaultMenuDrawer();
    data->setEveryImageDuration(image);
    data->setEveryRenderDuration(render);
    BackgroundRenderData::PictureList pictures;
    for (const QColor& color : colors)
        pictures.push_back(picture(color));
    data->setImageItemArray(pictures);
    // Makes the renderer for the transition phase from the name and the current menu size. Without
    // a renderer the pictures still show, but the transitions stay empty.
    data->b_updateCurrentRenderWithNameOrSizeChanged();
    return data;
}

// The canvas drawn by the slideshow at an engine time, on a plain (top-down) painter.
QImage drawnAt(BackgroundRenderData& data, int64_t time)
{
    QImage canvas(kCanvas.toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels. Clearing it makes "nothing drawn" mean alpha 0 and lets
    // two canvases be compared as whole images.
    canvas.fill(Qt::transparent);
    pf::GraphicsContext::Focus focus(canvas);
    data.drawInRect(QRectF(QPointF(0, 0), kCanvas), time);
    return canvas;
}

// Engine time counts a million units to the second, so 3.4 s is 3400000. Rounding matters because
// a product just below a whole number would lose a unit in a plain cast, enough to move a time
// across a phase boundary.
int64_t engineTime(double seconds)
{
    return int64_t(std::llround(seconds * 1000000));
}

// The expected colour of a dissolve, channel by channel: kRed to kGreen at 0.5 gives (120, 110,
// 30). Alpha is left out, so the result is opaque.
QColor mix(const QColor& a, const QColor& b, double progress)
{
    auto channel = [&](int x, int y) { return int(std::lround(x * (1 - progress) + y * progress)); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

::testing::AssertionResult near(const QColor& actual, const QColor& expected, int tolerance = 3)
{
    // Alpha counts too, so a clear pixel does not pass for opaque black. The tolerance applies to
    // each channel by itself and leaves room for rounding in scaling and mixing.
    const bool close = std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance
        && std::abs(actual.alpha() - expected.alpha()) <= tolerance;
    if (close)
        return ::testing::AssertionSuccess();
    // The message includes alpha, which separates an undrawn pixel from a black one.
    return ::testing::AssertionFailure() << "got " << actual.name(QColor::HexArgb).toStdString() << ", expected "
                                         << expected.name(QColor::HexArgb).toStdString();
}

// The three colours lie much further apart than near()'s tolerance, so a wrong picture cannot pass
// for the expected one.
const QColor kRed(220, 20, 20);
const QColor kGreen(20, 200, 40);
const QColor kBlue(30, 40, 210);
// Must stay the grey that preview() fills with, since the checks of the lower half compare against
// it.
const QColor kGrey(64, 64, 64);

// Samples: the middle of the picture's upper half, of its lower half, and the clear side band.
const QPoint kUpper(427, 120);
const QPoint kLower(427, 360);
// The fitted picture is 640 wide and starts at x (854 - 640) / 2 = 107, so x 50 lies well inside
// the left band.
const QPoint kSide(50, 240);

// Looks at alpha alone and stops at the first pixel that is not fully clear. An image without
// pixels counts as blank, because the loops never run.
bool blank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
        }
    }
    return true;
}

// An editor without a window: the test chooses its page, and each redraw is counted instead of
// drawn. The counters are atomic because the redraw test asks for redraws from a worker thread
// while it reads them on the main thread.
class StandInMenuEditor : public MenuEditViewController {
public:
    std::shared_ptr<DVDPage> currentMenu() const override { return page; }
    void displayCanvasView() override
    {
        // Stored before the count goes up, so a test that has seen the new count also reads the
        // thread flag belonging to that redraw.
        onMainThread = pf::MainThread::isMainThread();
        ++redraws;
    }

    std::shared_ptr<DVDPage> page;
    std::atomic<int> redraws { 0 };
    std::atomic<bool> onMainThread { false };
};

} // namespace

TEST_F(ProjectModelTest, SlideshowPhasesOverItsPeriod)
{
    auto data = slideshow({ kRed, kGreen, kBlue });
    // Each picture stands for 3.0 s and then changes for 0.8 s: 3 x 3.8 = 11.4. The sum is not
    // exact in binary, hence the small tolerance.
    EXPECT_NEAR(data->p_totalTime(), 11.4, 1e-12);

    struct Case {
        double seconds;
        QColor upper;
        const char* what;
        bool transition = false;
    };
    // A step is 3.8 s long. 7.0 s lies 3.2 s into the second step, so its transition has run 0.2
    // of 0.8 s, a quarter. 11.0 s lies 3.4 s into the third step, which is half way back to the
    // first picture. At exactly 3.0 s the transition has not yet begun.
    const std::vector<Case> cases = {
        { 0.0, kRed, "first picture" },
        { 2.0, kRed, "first picture" },
        { 3.0, kRed, "the boundary belongs to the picture" },
        { 3.4, mix(kRed, kGreen, 0.5), "first into second, half way", true },
        { 5.0, kGreen, "second picture" },
        { 7.0, mix(kGreen, kBlue, 0.25), "second into third, a quarter", true },
        { 11.0, mix(kBlue, kRed, 0.5), "third back into the first, half way", true },
        { 12.0, kRed, "0.6 s into the next period" },
        { 11.4 * 3 + 5.0, kGreen, "three periods on" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s: " << c.what);
        const QImage canvas = drawnAt(*data, engineTime(c.seconds));
        EXPECT_TRUE(near(canvas.pixelColor(kUpper), c.upper));
        // Every picture has the same lower half, so it stays grey through a transition as well.
        // Colour here would mean that the drawing is upside down.
        EXPECT_TRUE(near(canvas.pixelColor(kLower), kGrey));
        // A picture is fitted, not stretched: beside it the canvas stays clear, or during a
        // transition shows the composition's black ground (the frame has the 16:9 menu's size).
        EXPECT_EQ(canvas.pixelColor(kSide), c.transition ? QColor(Qt::black) : QColor(Qt::transparent));
    }

    // The still time draws the first picture, like time 0.
    EXPECT_EQ(drawnAt(*data, kStillTime), drawnAt(*data, 0));
}

// Draws the same moments through LMBitmapImage and through a plain QImage. The two may differ in
// their vertical direction, and a flip in either would swap the coloured half with the grey one.
TEST_F(ProjectModelTest, SlideshowDrawsUprightOnTheEngineBitmapToo)
{
    auto data = slideshow({ kRed, kGreen, kBlue });
    // One time from each phase: 2.0 s draws a picture directly, 3.4 s draws a frame made by the
    // renderer. The two take different ways to the canvas, so each needs its own check for being
    // upright.
    for (double seconds : { 2.0, 3.4 }) {
        SCOPED_TRACE(seconds);
        auto bitmap = LMBitmapImage::imageWithSize(kCanvas);
        ASSERT_TRUE(bitmap);
        bitmap->drawInImage([&] { data->drawInRect(QRectF(QPointF(0, 0), kCanvas), engineTime(seconds)); });
        // Brought to the canvas format, so that both images are sampled alike.
        const QImage engine = bitmap->getNSImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage plain = drawnAt(*data, engineTime(seconds));
        EXPECT_TRUE(near(engine.pixelColor(kUpper), plain.pixelColor(kUpper)));
        EXPECT_TRUE(near(engine.pixelColor(kLower), kGrey));
    }
}

TEST_F(ProjectModelTest, SlideshowIntoASmallerRectangleIsFittedAndCentred)
{
    auto data = slideshow({ kRed });
    QImage canvas(kCanvas.toSize(), QImage::Format_ARGB32_Premultiplied);
    // The clear ground is what the three alpha checks at the end rely on.
    canvas.fill(Qt::transparent);
    {
        // The inner block ends the focus before any pixel is read.
        pf::GraphicsContext::Focus focus(canvas);
        // 400 x 150 at (100, 50) from the lower left: the 4:3 picture becomes 200 x 150 at x 200.
        data->drawImageAtTime(1.0, QRectF(100, 50, 400, 150));
    }
    // Device rows: the rectangle spans 280 ... 430 from the top.
    EXPECT_TRUE(near(canvas.pixelColor(300, 300), kRed));
    // The picture covers rows 280 to 430 with its middle at 355, so row 300 falls in the coloured
    // half and row 420 in the grey one.
    EXPECT_TRUE(near(canvas.pixelColor(300, 420), kGrey));
    // Row 270 is just above the rectangle. The next two samples are inside the rectangle, which
    // spans x 100 to 500, but beside the fitted picture at x 200 to 400, so they show that it is
    // centred and not stretched.
    EXPECT_EQ(canvas.pixelColor(300, 270).alpha(), 0);
    EXPECT_EQ(canvas.pixelColor(190, 350).alpha(), 0);
    EXPECT_EQ(canvas.pixelColor(410, 350).alpha(), 0);
}

TEST_F(ProjectModelTest, ShortSlideshowPastItsLastPictureShowsTheLastIntoTheFirst)
{
    // 2 × 0.3 s + 2 × 0.2 s: a period of exactly 1 s is never wrapped, so later times count
    // steps past the last picture.
    auto data = slideshow({ kRed, kGreen }, 0.3, 0.2);
    EXPECT_DOUBLE_EQ(data->p_totalTime(), 1.0);
    struct Case {
        double seconds;
        QColor upper;
    };
    // Steps are 0.5 s long. 1.1 s is step 2 plus 0.1 s and 25.05 s is step 50 plus 0.05 s. Both
    // are picture phases and show the last picture, where wrapping at 1 s would give the first
    // one. At 1.4 s the transition has run 0.1 of 0.2 s.
    const std::vector<Case> cases = {
        { 0.1, kRed }, { 0.6, kGreen }, { 1.1, kGreen }, // step 2: the last picture
        { 1.4, mix(kGreen, kRed, 0.5) }, // step 2's transition: the last into the first
        { 25.05, kGreen }, // step 50
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_TRUE(near(drawnAt(*data, engineTime(c.seconds)).pixelColor(kUpper), c.upper));
    }
}

// Goes through the ways a slideshow can have no valid moment: no pictures, a period that is zero,
// negative or no number, or a time outside the usable range. In each case the canvas must stay
// untouched.
TEST_F(ProjectModelTest, SlideshowsThatHaveNothingToShowDrawNothing)
{
    struct Case {
        const char* what;
        std::vector<QColor> colors;
        double image, render;
        double seconds;
        // Whether the still time (0 s) draws nothing as well.
        bool stillToo;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The last three rows have sound pictures and durations, and only their time is unusable. The
    // still time would rightly draw their first picture, so stillToo is false for them. -3.8 s is
    // exactly one step before the start.
    const std::vector<Case> cases = {
        { "no pictures", {}, 3.0, 0.8, 0.0, true },
        { "both durations 0", { kRed, kGreen }, 0.0, 0.0, 0.0, true },
        { "both durations 0, later", { kRed, kGreen }, 0.0, 0.0, 5.0, true },
        { "durations summing below 0", { kRed }, -1.0, 0.5, 0.2, true },
        { "durations not numbers", { kRed }, nan, 0.8, 1.0, true },
        { "a negative time", { kRed, kGreen }, 3.0, 0.8, -3.8, false },
        { "a time that is no number", { kRed, kGreen }, 3.0, 0.8, nan, false },
        { "an endless time", { kRed, kGreen }, 3.0, 0.8, inf, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto data = slideshow(c.colors, c.image, c.render);
        QImage canvas(kCanvas.toSize(), QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        {
            // Up to three calls draw on the same canvas, so the one blank() check afterwards
            // covers them all.
            pf::GraphicsContext::Focus focus(canvas);
            // Takes seconds directly. Going through engineTime() would not do here, as NaN and
            // infinity have no defined whole-number value.
            data->drawImageAtTime(c.seconds, QRectF(QPointF(0, 0), kCanvas));
            if (c.stillToo)
                data->drawInRect(QRectF(QPointF(0, 0), kCanvas), kStillTime);
            // Called without a time, it must draw nothing either, even in the rows whose still
            // time would show a picture.
            data->drawInRect(QRectF(QPointF(0, 0), kCanvas));
        }
        EXPECT_TRUE(blank(canvas));
    }
    // Without pictures there are no steps, so the period is 0 although the durations are set.
    EXPECT_EQ(slideshow({})->p_totalTime(), 0);
}

TEST_F(ProjectModelTest, WithoutARendererOnlyThePicturePhaseDraws)
{
    auto data = slideshow({ kRed, kGreen });
    // Takes away the renderer that slideshow() has just made. 2.0 s lies in the picture phase,
    // which does without it, and 3.4 s in the transition phase, which cannot.
    data->setCurrentRender(nullptr);
    EXPECT_TRUE(near(drawnAt(*data, engineTime(2.0)).pixelColor(kUpper), kRed));
    EXPECT_TRUE(blank(drawnAt(*data, engineTime(3.4))));

    // A name the library does not hold gives no renderer: the transition phase stays empty.
    data->setRenderName(QStringLiteral("No Such Transition"));
    // Renaming alone is followed by this call because it is the update that looks the name up
    // again and replaces the renderer, here with null.
    data->b_updateCurrentRenderWithNameOrSizeChanged();
    EXPECT_EQ(data->currentRender(), nullptr);
    EXPECT_TRUE(near(drawnAt(*data, engineTime(2.0)).pixelColor(kUpper), kRed));
    EXPECT_TRUE(blank(drawnAt(*data, engineTime(3.4))));
}

TEST_F(ProjectModelTest, PreviewFollowsTheDiscAspectAtTheMomentOfTheCall)
{
    auto item = picture(kRed);
    struct Case {
        int64_t aspect;
        QImage expected;
    };
    // The aspect goes 1, 0, 2, so the expected preview changes at every step and an answer kept
    // from the call before would fail. 0 stands for 4:3, 1 and 2 give the 16:9 preview.
    for (const Case& c : { Case { 1, item->previewImage16_9() }, Case { 0, item->previewImage4_3() },
             Case { 2, item->previewImage16_9() } }) {
        SCOPED_TRACE(c.aspect);
        m_delegate->dvd()->setAspectType(c.aspect);
        EXPECT_EQ(item->previewImage(), c.expected);
    }
    // With no disc to ask, previewImage() must still answer, and falls back to 4:3.
    m_delegate->setDvd(nullptr);
    EXPECT_EQ(item->previewImage(), item->previewImage4_3()) << "no disc counts as 4:3";
}

TEST_F(ProjectModelTest, PicturesAndSlideshowKeepTheirKeysThroughArchiveAndCopy)
{
    // 2.5 and 1.25 are exact in binary, so the values read back can be compared with == and need
    // no tolerance.
    auto data = slideshow({ kRed, kGreen }, 2.5, 1.25);
    data->setUseRenderDurAsMenuDur(false);
    // Set on purpose before archiving: the later check that the restored item has no drag image
    // would prove nothing if there had been none.
    data->imageItemArray()[0]->setDraggedImage(preview(kBlue));
    // These names are the keys the slideshow is stored under. Renaming one would leave archives
    // written earlier without a matching value.
    EXPECT_EQ(data->allCoderKeys(),
        (QStringList { QStringLiteral("renderName"), QStringLiteral("everyImageDuration"),
            QStringLiteral("everyRenderDuration"), QStringLiteral("useRenderDurAsMenuDur"),
            QStringLiteral("imageItemArray") }));
    EXPECT_EQ(data->imageItemArray()[0]->allCoderKeys(),
        (QStringList {
            QStringLiteral("path"), QStringLiteral("previewImage16_9"), QStringLiteral("previewImage4_3") }));

    QString error;
    const QByteArray archive = pf::KeyedArchiver::archivedData(pf::Value(data), &error);
    ASSERT_FALSE(archive.isEmpty()) << error.toStdString();
    auto back = pf::KeyedUnarchiver::unarchivedObject<BackgroundRenderData>(archive, &error);
    ASSERT_TRUE(back) << error.toStdString();
    // The copy is made from the live object and not from the archive, so both ways of duplicating
    // are checked against the same expectations below.
    auto copy = data->copyAs<BackgroundRenderData>();
    ASSERT_TRUE(copy);

    // Looks at the stored form itself, beyond the round trip: class names and keys could change on
    // both the writing and the reading side and still restore correctly, yet no longer fit
    // existing archives.
    const auto layout = archivelayout::layoutOf(archive, QStringLiteral("BackgroundRenderData"));
    EXPECT_EQ(layout.classChain,
        (QStringList {
            QStringLiteral("BackgroundRenderData"), QStringLiteral("CodingBase"), QStringLiteral("NSObject") }));
    const auto slideshowEntries = layout.entriesWith(QStringLiteral("renderName"));
    ASSERT_EQ(slideshowEntries.size(), 1u);
    // The layout is expected with its keys in alphabetical order, while allCoderKeys() has its own
    // order.
    EXPECT_EQ(slideshowEntries[0],
        (QStringList { QStringLiteral("everyImageDuration"), QStringLiteral("everyRenderDuration"),
            QStringLiteral("imageItemArray"), QStringLiteral("renderName"), QStringLiteral("useRenderDurAsMenuDur") }));
    const auto pictureEntries = layout.entriesWith(QStringLiteral("path"));
    ASSERT_EQ(pictureEntries.size(), 2u);
    for (const QStringList& keys : pictureEntries) {
        EXPECT_EQ(keys,
            (QStringList {
                QStringLiteral("path"), QStringLiteral("previewImage16_9"), QStringLiteral("previewImage4_3") }));
    }
    EXPECT_EQ(archivelayout::layoutOf(archive, QStringLiteral("BackPictureItem")).classChain,
        (QStringList { QStringLiteral("BackPictureItem"), QStringLiteral("CodingBase"), QStringLiteral("NSObject") }));

    for (const auto& [how, other] : { std::pair { "archive", back }, std::pair { "copy", copy } }) {
        SCOPED_TRACE(how);
        EXPECT_EQ(other->renderName(), QStringLiteral("Dissolve"));
        EXPECT_EQ(other->everyImageDuration(), 2.5);
        EXPECT_EQ(other->everyRenderDuration(), 1.25);
        EXPECT_FALSE(other->useRenderDurAsMenuDur());
        // Whoever restores or copies a slideshow has to rebuild the renderer before drawing
        // transitions, as is done at the end of this test.
        EXPECT_EQ(other->currentRender(), nullptr) << "the renderer is not archived";
        ASSERT_EQ(other->imageItemArray().size(), 2u);
        const auto first = other->imageItemArray()[0];
        EXPECT_EQ(first->path(), data->imageItemArray()[0]->path());
        // QImage's comparison also looks at the format, and a decoded image may come back in
        // another one, hence the conversion before comparing.
        EXPECT_EQ(first->previewImage16_9().convertToFormat(QImage::Format_ARGB32_Premultiplied), preview(kRed));
        EXPECT_EQ(
            first->previewImage4_3().convertToFormat(QImage::Format_ARGB32_Premultiplied), preview(kRed.darker()));
    }
    EXPECT_TRUE(back->imageItemArray()[0]->draggedImage().isNull()) << "the drag image is not archived";

    // Restored, it draws as before once its renderer is rebuilt.
    back->b_updateCurrentRenderWithNameOrSizeChanged();
    // 1.0 s is in the picture phase. 3.0 s is in the transition, (3.0 - 2.5) / 1.25 = 0.4 of the
    // way, and so needs the rebuilt renderer.
    for (double seconds : { 1.0, 3.0 }) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(drawnAt(*back, engineTime(seconds)), drawnAt(*data, engineTime(seconds)));
    }
}

// A plainly constructed object has zero durations and no transition name, so it can show nothing
// until it is filled in. defaultMenuDrawer() is the way to get usable settings, though still
// without pictures.
TEST(BackgroundRenderData, NewSlideshowsStartEmptyAndTheDefaultDrawerHasTheDesignedSettings)
{
    BackgroundRenderData fresh;
    EXPECT_EQ(fresh.renderName(), QString());
    EXPECT_EQ(fresh.everyImageDuration(), 0);
    EXPECT_EQ(fresh.everyRenderDuration(), 0);
    EXPECT_FALSE(fresh.useRenderDurAsMenuDur());
    EXPECT_TRUE(fresh.imageItemArray().empty());
    EXPECT_EQ(fresh.currentRender(), nullptr);

    auto drawer = BackgroundRenderData::defaultMenuDrawer();
    EXPECT_EQ(drawer->renderName(), TransitionManager::manager()->allCompositionNamesResort().value(0));
    // value(0) of an empty list is an empty string, so the comparison above would also hold for an
    // empty library. This check rules that out.
    EXPECT_FALSE(drawer->renderName().isEmpty());
    EXPECT_EQ(drawer->everyImageDuration(), 3.0);
    EXPECT_EQ(drawer->everyRenderDuration(), 0.8);
    EXPECT_TRUE(drawer->useRenderDurAsMenuDur());
    EXPECT_TRUE(drawer->imageItemArray().empty());
    EXPECT_EQ(drawer->p_totalTime(), 0);
}

TEST(TransitionLibrary, AnswersItsCompositionsByName)
{
    auto manager = TransitionManager::manager();
    // The manager is shared: asking twice gives the same object.
    EXPECT_EQ(manager, TransitionManager::manager());
    const QStringList names = manager->allCompositionNamesResort();
    // With no names the loop below would check nothing and pass.
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names)
        EXPECT_TRUE(manager->compositionForName(name)) << name.toStdString();
    // Unknown and empty names give null and no substitute, which is why a slideshow with such a
    // name ends up without a renderer.
    EXPECT_EQ(manager->compositionForName(QStringLiteral("No Such Transition")), nullptr);
    EXPECT_EQ(manager->compositionForName(QString()), nullptr);
}

// Exercises the renderer by itself, without a slideshow: it takes two pictures and a progress from
// 0 to 1 and returns the mixed frame at its own size.
TEST(TransitionLibrary, DissolveRendererMixesItsTwoPicturesByProgress)
{
    auto dissolve = TransitionManager::manager()->compositionForName(QStringLiteral("Dissolve"));
    ASSERT_TRUE(dissolve);
    // Type 1 is always 120 x 90; type 3 is not sharpened, so its mix is exact.
    auto preview = KZTransitionRender::initWithSize(QSizeF(640, 480), 1, QStringLiteral("Dissolve"), dissolve);
    ASSERT_TRUE(preview);
    // The 640 x 480 asked for is ignored for this type.
    EXPECT_EQ(preview->szSize(), QSizeF(120, 90));
    auto render = KZTransitionRender::initWithSize(QSizeF(160, 90), 3, QStringLiteral("Dissolve"), dissolve);
    ASSERT_TRUE(render);
    EXPECT_EQ(render->enType(), 3);
    EXPECT_EQ(render->strName(), QStringLiteral("Dissolve"));
    EXPECT_FALSE(render->bHasImageA());

    QImage a(160, 90, QImage::Format_ARGB32_Premultiplied);
    a.fill(QColor(200, 0, 0));
    QImage b(160, 90, QImage::Format_ARGB32_Premultiplied);
    b.fill(QColor(0, 100, 240));
    render->updateImageA(pf::image::Image::fromQImage(a));
    render->updateImageB(pf::image::Image::fromQImage(b));
    EXPECT_TRUE(render->bHasImageA());
    EXPECT_TRUE(render->bHasImageB());
    struct Case {
        float time;
        QColor expected;
    };
    // A quarter of the way gives 200 x 0.75 = 150, 100 x 0.25 = 25 and 240 x 0.25 = 60. Progress
    // below 0 or above 1 is held at the ends, so -1 shows the first picture alone and 2 the
    // second.
    for (const Case& c : { Case { 0, QColor(200, 0, 0) }, Case { 0.25f, QColor(150, 25, 60) },
             Case { 1, QColor(0, 100, 240) }, Case { -1, QColor(200, 0, 0) }, Case { 2, QColor(0, 100, 240) } }) {
        SCOPED_TRACE(c.time);
        const pf::image::Image frame = render->snapshotCIImageAt(c.time);
        ASSERT_FALSE(frame.isNull());
        EXPECT_EQ(frame.extent(), QRectF(0, 0, 160, 90));
        const QImage pixels = frame.render(frame.extent()).convertToFormat(QImage::Format_ARGB32);
        EXPECT_TRUE(near(pixels.pixelColor(80, 45), c.expected, 1));
    }
    // An empty image removes the second picture. Half way, the red of the first is then mixed with
    // black: 200 x 0.5 = 100.
    render->updateImageB({});
    EXPECT_FALSE(render->bHasImageB());
    const QImage half
        = render->snapshotCIImageAt(0.5).render(QRectF(0, 0, 160, 90)).convertToFormat(QImage::Format_ARGB32);
    EXPECT_TRUE(near(half.pixelColor(80, 45), QColor(100, 0, 0), 1)) << "a missing picture shows the black ground";

    // Without a composition no renderer is made at all, and callers get null.
    EXPECT_EQ(KZTransitionRender::initWithSize(QSizeF(160, 90), 2, QStringLiteral("x"), nullptr), nullptr);
}

TEST_F(ProjectModelTest, BackgroundSlideshowMixesWithDissolveAtHalfWay)
{
    // Two flat pictures: half way through the transition every pixel of the picture's area is
    // their even mix, up to its edges.
    auto data = slideshow({}, 3.0, 0.8);
    // The expected colours below hold for a plain dissolve, so another default transition should
    // stop the test here and not fail at the pixels.
    ASSERT_EQ(data->renderName(), QStringLiteral("Dissolve"));
    BackgroundRenderData::PictureList pictures;
    for (const QColor& color : { kRed, kBlue }) {
        // One colour throughout, unlike preview(), so the same mix is expected at any point of the
        // picture.
        QImage flat(120, 90, QImage::Format_ARGB32_Premultiplied);
        flat.fill(color);
        auto item = std::make_shared<BackPictureItem>();
        item->setPreviewImage16_9(flat);
        item->setPreviewImage4_3(flat);
        pictures.push_back(item);
    }
    data->setImageItemArray(pictures);
    data->b_updateCurrentRenderWithNameOrSizeChanged();
    ASSERT_TRUE(data->currentRender());

    const QImage canvas = drawnAt(*data, engineTime(3.4));
    const QColor even = mix(kRed, kBlue, 0.5);
    // The picture covers x 107 to 747. Two of the points lie 5 pixels inside its left and right
    // edges and close to its top and bottom, where blending with the ground outside would show
    // first.
    for (const QPoint& point : { kUpper, kLower, QPoint(112, 5), QPoint(742, 474), QPoint(427, 240) }) {
        SCOPED_TRACE(testing::Message() << point.x() << ", " << point.y());
        EXPECT_TRUE(near(canvas.pixelColor(point), even));
    }
    EXPECT_EQ(canvas.pixelColor(kSide), QColor(Qt::black)) << "the composition's ground beside the fitted pictures";
}

// The renderer's size is settled when it is rebuilt, so every change of aspect or editor here is
// followed by that call before the size is read.
TEST_F(ProjectModelTest, RendererTakesTheMenuSizeOfTheEditorsPageOrElseTheDiscs)
{
    auto data = slideshow({ kRed });
    m_delegate->dvd()->setAspectType(0);
    data->b_updateCurrentRenderWithNameOrSizeChanged();
    ASSERT_TRUE(data->currentRender());
    EXPECT_EQ(data->currentRender()->szSize(), QSizeF(640, 480)) << "no editor: the disc's canvas";
    // The slideshow uses type 2, neither the fixed-size type 1 nor the type 3 of the test above.
    EXPECT_EQ(data->currentRender()->enType(), 2);
    EXPECT_EQ(data->currentRender()->strName(), QStringLiteral("Dissolve"));

    auto editor = std::make_shared<StandInMenuEditor>();
    editor->page = std::make_shared<DVDPage>();
    MenuEditViewController::setShared(editor);
    EXPECT_EQ(MenuEditViewController::shared(), editor);
    m_delegate->dvd()->setAspectType(1);
    data->b_updateCurrentRenderWithNameOrSizeChanged();
    EXPECT_EQ(data->currentRender()->szSize(), QSizeF(854, 480));
    m_delegate->dvd()->setAspectType(0);
    data->b_updateCurrentRenderWithNameOrSizeChanged();
    EXPECT_EQ(data->currentRender()->szSize(), QSizeF(640, 480));
    MenuEditViewController::setShared(nullptr);
}

TEST(MenuEditViewController, RedrawIsPostedToTheMainThreadAndNothingHappensWithoutAnEditor)
{
    EXPECT_EQ(MenuEditViewController::editorCurrentMenu(), nullptr);
    // Without an editor, a redraw request from either thread must pass without effect. The short
    // run of the event loop gives the worker's posted request time to arrive and find nobody.
    MenuEditViewController::redrawEditorCanvas();
    std::thread([] { MenuEditViewController::redrawEditorCanvas(); }).join();
    testsupport::processEventsFor(std::chrono::milliseconds(20));

    auto editor = std::make_shared<StandInMenuEditor>();
    editor->page = std::make_shared<DVDPage>();
    MenuEditViewController::setShared(editor);
    EXPECT_EQ(MenuEditViewController::editorCurrentMenu(), editor->page);

    MenuEditViewController::redrawEditorCanvas();
    EXPECT_EQ(editor->redraws, 1) << "at once on the main thread";

    std::thread([] { MenuEditViewController::redrawEditorCanvas(); }).join();
    // The worker has finished by now, but its request is still waiting: the main thread has not
    // processed events since, so the count stays at 1 until the loop runs below.
    EXPECT_EQ(editor->redraws, 1) << "not on the worker";
    EXPECT_TRUE(testsupport::processEventsUntil([&] { return editor->redraws == 2; }));
    EXPECT_TRUE(editor->onMainThread);

    // The editor holds itself; once it is gone there is nothing to redraw.
    MenuEditViewController::setShared(nullptr);
    // The release has to be explicit, as dropping the test's own pointer alone would leave the
    // shared one in place.
    EXPECT_EQ(MenuEditViewController::shared(), nullptr);
    editor.reset();
}
