// Menu pages and elements drawn on pixels. Menu points have the origin at the lower left, so
// a menu rectangle (x, y, w, h) lands at device row (H - y - h).
#include "DiscBuilders.h"
#include "TemplateFolder.h"

#include "DVDLibrary/DVDMenuBackgroundResource.h"

#include <gtest/gtest.h>

namespace {

QImage solid(const QColor& c, int w, int h)
{
    return TemplateFolder::solid(w, h, c);
}

// Only the picture is set, without a name, a path or the resource flag, so the page draws straight
// from these pixels in memory.
std::shared_ptr<DVDMenuBackgroundResource> userBackground(const QImage& image)
{
    auto background = std::make_shared<DVDMenuBackgroundResource>();
    background->setImage(image);
    return background;
}

// A frame item whose content is a still picture.
std::shared_ptr<DVDMenuItem> stillItem(const QRectF& frame, const QColor& colour)
{
    // The still is one flat colour, so scaling it from 16 by 16 to the frame does not change the
    // colour the tests read.
    auto item = titleItem(frame);
    item->setUseStaticImage(true);
    item->setMenuStaticImage(solid(colour, 16, 16));
    return item;
}

// Compares the channels one by one, alpha included, and a difference equal to the tolerance still
// passes: with the default 8, a red of 247 matches 255 and 246 does not.
bool near(const QColor& a, const QColor& b, int tolerance = 8)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

} // namespace

TEST(MenuDrawing, ItemsBehindShowOnlyThroughTheBackground)
{
    // White background with a transparent hole in its upper-left quarter.
    QImage bg = solid(Qt::white, 100, 100);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            bg.setPixelColor(x, y, Qt::transparent);
    // Menu y 50 with height 50 lands at row 100 - 50 - 50 = 0, right under the hole; behindHidden
    // at y 0 lands at row 50, under solid white.
    auto behindInHole = stillItem(QRectF(0, 50, 50, 50), Qt::red);
    // Level -100 is the highest that counts as behind; at -99 the item would belong to the front.
    behindInHole->setLevel(-100);
    auto behindHidden = stillItem(QRectF(50, 0, 50, 50), Qt::red);
    behindHidden->setLevel(-100);
    auto front = stillItem(QRectF(50, 50, 50, 50), Qt::green);
    auto m = page({front, behindInHole, behindHidden});
    m->setMenuSize(QSizeF(100, 100));
    m->setBackgroundImageDrawMode(2);
    m->setBackgroundResource(userBackground(bg));

    const QImage image = m->imageAtTime(0);
    ASSERT_EQ(image.size(), QSize(100, 100));
    EXPECT_EQ(image.pixelColor(25, 25), QColor(Qt::red)) << "behind, seen through the hole";
    EXPECT_EQ(image.pixelColor(75, 75), QColor(Qt::white)) << "behind, under opaque background";
    EXPECT_EQ(image.pixelColor(75, 25), QColor(Qt::green)) << "in front";
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::black)) << "the hole outside the item's inset shows the black fill";

    // With the drawer on, it draws the background, and gets the time.
    auto drawer = std::make_shared<DrawerDouble>();
    m->setMenu_drawer(drawer);
    EXPECT_EQ(m->imageAtTime(77).pixelColor(75, 75), QColor(Qt::white)) << "drawer set but not in use";
    // The drawer and this switch are both needed. Its blue takes the place of the background and
    // its hole, so the red at (25, 25) disappears, while the front item is drawn later and stays
    // green.
    m->setUse_menu_drawer(true);
    const QImage drawn = m->imageAtTime(77);
    EXPECT_EQ(drawer->lastTime, 77);
    EXPECT_EQ(drawn.pixelColor(75, 75), QColor(Qt::blue));
    EXPECT_EQ(drawn.pixelColor(25, 25), QColor(Qt::blue)) << "the drawer covers the items behind";
    EXPECT_EQ(drawn.pixelColor(75, 25), QColor(Qt::green));

    // The cache holds the picture until it is cleared.
    m->setUse_menu_drawer(false);
    // Changing the picture inside the resource does not reach a page that has already been drawn:
    // the next read is still white, and the yellow appears only after updateBackgroundImage().
    m->backgroundResource()->setImage(solid(Qt::yellow, 10, 10));
    EXPECT_EQ(m->imageAtTime(0).pixelColor(75, 75), QColor(Qt::white));
    m->updateBackgroundImage();
    EXPECT_EQ(m->imageAtTime(0).pixelColor(75, 75), QColor(Qt::yellow));
}

TEST(MenuDrawing, BackgroundModesAndSourceRectangle)
{
    auto m = page({});
    m->setBackgroundResource(userBackground(solid(Qt::red, 1920, 1080)));
    m->setBackgroundImageDrawMode(0);
    // The page is 640 by 480. The picture shrinks by 640 / 1920 to 640 by 360, which leaves 60
    // rows free above and below, and row 30 lies in the upper band.
    QImage fit = m->imageAtTime(0);
    EXPECT_EQ(fit.pixelColor(320, 30), QColor(Qt::black)) << "fit leaves bands";
    EXPECT_EQ(fit.pixelColor(320, 240), QColor(Qt::red));
    // Fill takes the larger factor, 480 / 1080, which gives about 853 by 480 with the sides cut
    // off. The kept picture is cleared before the next read so that the fitted one is not what
    // gets tested.
    m->setBackgroundImageDrawMode(1);
    m->updateBackgroundImage();
    EXPECT_EQ(m->imageAtTime(0).pixelColor(320, 30), QColor(Qt::red)) << "fill covers";

    // The source rectangle is in picture points, origin at the lower left: the lower half.
    QImage halves = solid(Qt::blue, 100, 100);
    for (int y = 50; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            halves.setPixelColor(x, y, Qt::green);
    m->setBackgroundResource(userBackground(halves));
    m->updateBackgroundImage();
    m->setBackgroundImageDrawMode(2);
    // Height 50 from the lower edge picks picture rows 50 to 99, the green half; counted from the
    // top it would be the blue one. Green at both row 10 and row 470 also shows the half spread
    // over the full page height.
    m->setBackgroundImageRect(QRectF(0, 0, 100, 50));
    const QImage part = m->imageAtTime(0);
    EXPECT_EQ(part.pixelColor(320, 10), QColor(Qt::green));
    EXPECT_EQ(part.pixelColor(320, 470), QColor(Qt::green));
}

TEST(MenuDrawing, RotationAndShadow)
{
    // The centre is (100, 100), so a quarter turn moves the bar from x 50 to 150, rows 90 to 110,
    // to x 90 to 110, rows 50 to 150. Pixel (100, 70) is red only after the turn, and (60, 100)
    // would be red only without it.
    auto bar = stillItem(QRectF(50, 90, 100, 20), Qt::red);
    bar->setRotation(90);
    // The height of the offset is positive upwards, so -6 moves the shadow down. With no blur its
    // edge is hard and exact black can be compared.
    bar->setShadow(DLShadow(Qt::black, QSizeF(6, -6), 0));
    auto m = page({bar});
    m->setMenuSize(QSizeF(200, 200));
    m->setBackgroundImageDrawMode(2);
    m->setBackgroundResource(userBackground(solid(Qt::white, 4, 4)));
    const QImage image = m->imageAtTime(0);
    EXPECT_EQ(image.pixelColor(100, 70), QColor(Qt::red)) << "the bar stands upright";
    EXPECT_EQ(image.pixelColor(60, 100), QColor(Qt::white));
    // The shadow falls to the lower right on the page, whatever the rotation.
    EXPECT_EQ(image.pixelColor(112, 100), QColor(Qt::black));
    // An offset that turned with the bar would point up and right or down and left. White here
    // rules out the left, and black at row 144 below rules out the upward one.
    EXPECT_EQ(image.pixelColor(88, 100), QColor(Qt::white));
    // The picture is drawn inset in its frame, so the red has ended by row 144, and the shadow,
    // six rows lower, has ended by row 150.
    EXPECT_EQ(image.pixelColor(100, 144), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(100, 150), QColor(Qt::white));
}

TEST(MenuDrawing, FrameMaskCutsAwayAndThumbnailShowsOnlyTheFrame)
{
    TemplateFolder folder;
    // Both file names must match the frame resource that titleItem() carries, whose mask path is
    // frames/01-mask.png.
    folder.writeImage(QStringLiteral("frames/01-frame.png"), TemplateFolder::border(100, 100, 6, Qt::blue));
    // Opaque mask pixels cut and transparent ones keep: the left half of the picture goes and the
    // right half stays.
    QImage mask = solid(Qt::transparent, 100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 50; ++x)
            mask.setPixelColor(x, y, Qt::black);
    folder.writeImage(QStringLiteral("frames/01-mask.png"), mask);

    auto item = titleItem(QRectF(0, 0, 100, 100));
    auto video = std::make_shared<TitleResourceDouble>();
    item->setJump(video);
    item->setUseFrame(true);
    const QImage framed = item->imageAtTime(1000);
    ASSERT_EQ(framed.size(), QSize(100, 100));
    EXPECT_EQ(video->fills, 1);
    EXPECT_EQ(video->lastElement, item) << "the title resource draws for this element";
    EXPECT_EQ(framed.pixelColor(25, 50).alpha(), 0) << "the mask cuts the picture away";
    EXPECT_EQ(framed.pixelColor(75, 50), QColor(Qt::red));
    EXPECT_EQ(framed.pixelColor(97, 50), QColor(Qt::blue)) << "the frame lies on top";
    EXPECT_EQ(framed.pixelColor(3, 50), QColor(Qt::blue)) << "the frame is drawn after the mask";

    // Without the frame: content over the whole canvas, no frame, no mask.
    item->setUseFrame(false);
    const QImage plain = item->imageAtTime(1000);
    EXPECT_EQ(plain.pixelColor(25, 50), QColor(Qt::red));
    EXPECT_EQ(plain.pixelColor(97, 50), QColor(Qt::red));

    // The menu thumbnail: only the frame picture, even for a disabled item.
    item->setDisabled(true);
    EXPECT_TRUE(item->imageAtTime(1000).isNull());
    const QImage thumbnail = item->imageAtTime(DVDMenuItem::kThumbnailTime);
    EXPECT_EQ(video->fills, 2);
    EXPECT_EQ(thumbnail.pixelColor(75, 50).alpha(), 0);
    EXPECT_EQ(thumbnail.pixelColor(3, 50), QColor(Qt::blue));
}

TEST(MenuDrawing, RoundedCorners)
{
    struct Case {
        double roundValue;
        bool cornerCut;
    };
    // A value of 0.9 leaves the corner square, while 20 exceeds half the width of 30 and is held
    // to 15.
    for (const Case c : {Case{0.9, false}, Case{20, true}}) {
        auto item = stillItem(QRectF(0, 0, 30, 100), Qt::red);
        item->setRoundValue(c.roundValue);
        const QImage image = item->imageAtTime(0);
        ASSERT_EQ(image.size(), QSize(30, 100));
        EXPECT_EQ(image.pixelColor(0, 0).alpha() == 0, c.cornerCut) << c.roundValue;
        EXPECT_EQ(image.pixelColor(15, 50), QColor(Qt::red));
        if (c.cornerCut) {
            // Radius 15 (half the width): the corner cut reaches 4 rows down at the edge.
            EXPECT_EQ(image.pixelColor(0, 4).alpha(), 0);
            // Row 15 is level with the centre of the arc, where the outline has reached the left
            // edge.
            EXPECT_EQ(image.pixelColor(0, 15).alpha(), 255);
            EXPECT_TRUE(near(image.pixelColor(15, 0), QColor(Qt::red), 130)) << "the top edge centre is kept";
        }
    }
}

TEST(MenuDrawing, AKeptShadowIsTheShadowMadeAfresh)
{
    // A picture whose coverage is a disc inside its square, in a colour.
    auto disc = [](const QColor& colour, int side) {
        QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(2, 2, side - 4, side - 4));
        return picture;
    };
    const DLShadow soft(QColor(0, 0, 0, 120), QSizeF(4, -3), 7);
    const struct {
        const char* what;
        QImage picture;
        DLShadow shadow;
        QSizeF size;
    } steps[] = {
        { "first picture", disc(Qt::red, 40), soft, { 60.5, 60.5 } },
        { "the same picture again", {}, soft, { 60.5, 60.5 } },
        { "another colour, same coverage", disc(Qt::blue, 40), soft, { 60.5, 60.5 } },
        { "another coverage", disc(Qt::blue, 30), soft, { 60.5, 60.5 } },
        { "another size", disc(Qt::green, 30), soft, { 45, 45 } },
        { "another shadow", disc(Qt::green, 30), DLShadow(Qt::blue, QSizeF(0, 2), 3), { 45, 45 } },
        { "an opaque picture", TemplateFolder::solid(30, 30, Qt::yellow), soft, { 45, 45 } },
        { "an opaque one of another colour", TemplateFolder::solid(30, 30, Qt::cyan), soft, { 45, 45 } },
    };
    // One cache serves the steps in order, so a result kept from an earlier step would show up as
    // a mismatch if a change of coverage, size or shadow went unnoticed.
    DLShadowCache cache;
    QImage previous;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // An empty picture in the table stands for the one of the step before. QImage shares its
        // data on copying, so that step passes the very same pixels again.
        const QImage picture = step.picture.isNull() ? previous : step.picture;
        previous = picture;
        const QImage fresh = step.shadow.shadowImage(picture, step.size);
        ASSERT_FALSE(fresh.isNull());
        EXPECT_EQ(cache.shadowImage(step.shadow, picture, step.size), fresh);
    }

    // Drawn from its image, a shadow lands where drawUnder puts it.
    QImage under(120, 120, QImage::Format_ARGB32_Premultiplied), fromImage = under;
    // A new QImage holds undefined pixels, so both canvases need the same fill before they can be
    // compared.
    under.fill(Qt::white);
    fromImage.fill(Qt::white);
    const QImage picture = disc(Qt::red, 40);
    // The half-pixel position and size make any difference in rounding between the two ways of
    // drawing visible.
    const QRectF target(20.5, 30, 60.5, 60.5);
    {
        // The inner blocks end each painter before its image is compared.
        QPainter p(&under);
        soft.drawUnder(p, picture, target);
    }
    {
        QPainter p(&fromImage);
        soft.drawShadowImage(p, cache.shadowImage(soft, picture, target.size()), target);
    }
    EXPECT_EQ(under, fromImage);
    // A fully transparent colour yields a null image, not an empty picture of the target size.
    EXPECT_TRUE(DLShadow(Qt::transparent, QSizeF(), 3).shadowImage(picture, target.size()).isNull());
}
