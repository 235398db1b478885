/*
 * Checks how a menu page and its items look, where the items lead and what an archive of them
 * keeps, largely by drawing them and reading pixels. Menu points count from the lower left while
 * picture rows count from the top, so a helper converts between them. Test pictures are plain
 * colours and the test video is a grey clock, so one pixel can tell which item lies on top or
 * which second is shown. The page takes its size and aspect from the disc, which some tests
 * change. Items are drawn through a page or alone, at a still time or a running one.
 */
#include "AppExtention/Convert/BackgroundRenderData.h"
#include "AppExtention/Convert/ButtonType.h"
#include "AppExtention/Convert/CustomButtonImageResource.h"
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/MediaSectionItem.h"
#include "AppExtention/Convert/MenuBackVideoData.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "ControllerFunction.h"
#include "DVDProduction/SegmentsMovie.h"
#include "View/MenuEditView/VideoEditTextView/EffectTextImage.h"

#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Media/LMFFMediaStream.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMFFMovieEffector.h"

#include "DVDLibrary/DVDLibraryButtonResource.h"
#include "DVDLibrary/DVDLibraryFrameResource.h"
#include "DVDLibrary/DVDLibraryResource.h"
#include "DVDLibrary/DVDMenuBackgroundResource.h"

#include "Core/GeometryText.h"
#include "Core/GraphicsContext.h"
#include "Core/KeyedArchive.h"

#include "ArchiveLayout.h"
#include "ProjectModelFixtures.h"

using namespace modelfixtures;

namespace {

// The pixel at a menu point (origin lower left) of a picture.
QColor at(const QImage& picture, double x, double y)
{
    // In a 480-high picture the menu point y = 5 is row 474. Fractions are cut off, so a point
    // names the pixel that contains it.
    return picture.pixelColor(int(x), picture.height() - 1 - int(y));
}

QString solidPicture(const QTemporaryDir& dir, const QString& name, QSize size, QColor color)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(color);
    const QString path = dir.filePath(name);
    EXPECT_TRUE(picture.save(path));
    return path;
}

QImage solid(QSize size, QColor color)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(color);
    return picture;
}

// 4 s of 64x48 grey at 5 frames a second whose luma tells the time: 16 + 40 per second.
QString greyClock()
{
    return testsupport::ffmpegFixture(QStringLiteral("menu_item_grey_clock.mkv"),
        { "-f", "lavfi", "-i", "color=c=black:s=64x48:r=5:d=4,format=yuv420p,geq=lum='16+40*T':cb=128:cr=128", "-c:v",
            "ffv1" });
}

// The time a frame of greyClock shows, read from the middle of a picture of it.
double shownSecond(const QImage& picture)
{
    // One second is 255 * 40 / 219, about 46.6 grey levels, so a red of 70 reads as 1.5 s.
    return qRed(picture.pixel(picture.width() / 2, picture.height() / 2)) / (255.0 * 40 / 219);
}

// Switches off the frame and the shadow, so what is drawn is the item's content and a test can
// turn on the one thing it examines. The type stays at its default of 1.
std::shared_ptr<DVDPageItem> titleItem(const QRectF& frame)
{
    auto item = std::make_shared<DVDPageItem>();
    item->setFrame(frame);
    item->setUseFrame(false);
    item->setHasShadow(false);
    return item;
}

using MenuPage = ProjectModelTest;
using MenuPageItem = ProjectModelTest;

} // namespace

// A new page already owns three navigation buttons though its item list is empty, so showing one
// means putting it in the list, as other tests do.
TEST_F(MenuPage, NewPageDefaults)
{
    auto page = std::make_shared<DVDPage>();
    EXPECT_FALSE(page->isSubPage());
    EXPECT_TRUE(page->itemArray().empty());
    EXPECT_DOUBLE_EQ(page->menuDuration(), 15.0);
    EXPECT_FALSE(page->music() || page->menu_drawer() || page->videoBackData());
    EXPECT_FALSE(page->use_menu_drawer() || page->use_back_video());
    const struct {
        std::shared_ptr<DVDPageItem> item;
        int64_t type;
        QRectF frame;
    } buttons[] = { { page->playButtonItem(), 11, { 450, 10, 80, 70 } },
        { page->preButtonItem(), 12, { 300, 10, 80, 70 } }, { page->nextButtonItem(), 13, { 600, 10, 80, 70 } } };
    for (const auto& b : buttons) {
        ASSERT_TRUE(b.item);
        EXPECT_EQ(b.item->type(), b.type);
        EXPECT_EQ(b.item->frame(), b.frame);
        EXPECT_EQ(ButtonType::type(b.item->buttonResource()), b.type);
    }
    auto background = page->backgourndPictureResource();
    ASSERT_TRUE(background);
    EXPECT_EQ(background->name(), QStringLiteral("AColor_01"));
    EXPECT_EQ(page->imageCanvasRect(),
        ControllerFunction::imageCanvasWithMax16_9RectWithImage(background->backgroundImage()));
    EXPECT_EQ(page->imageCropRect(), page->imageCanvasRect());
    EXPECT_EQ(page->menuSize(), QSizeF(854, 480));
    // The page follows the disc at once: changing the disc's aspect takes the width from 854 to
    // 640, while the height stays at 480.
    m_delegate->dvd()->setAspectType(0);
    EXPECT_EQ(page->menuSize(), QSizeF(640, 480));
    EXPECT_EQ(page->aspectType(), 0);

    const auto backgrounds = DVDLibraryResource::share()->backgrounds();
    ASSERT_GT(backgrounds.size(), 1u);
    // A name that is not in the list falls back to the first entry; an empty list has no first
    // entry and gives null.
    EXPECT_EQ(DVDPage::findDVDResources(backgrounds, QStringLiteral("No Such Picture")), backgrounds.front());
    EXPECT_EQ(DVDPage::findDVDResources(backgrounds, backgrounds[1]->name()), backgrounds[1]);
    EXPECT_EQ(DVDPage::findDVDResources(std::vector<std::shared_ptr<DVDMenuBackgroundResource>>(), QString()), nullptr);
}

TEST_F(MenuPage, CropFollowsTheDiscAspect)
{
    // Aspect 1 widens the crop to 16:9 and 0 narrows it to 4:3, keeping the height and, where
    // there is room, the centre. For { 100, 50, 400, 300 } the width becomes 533.3 around x = 300,
    // so the crop starts at 33.3. For { 0, 0, 400, 300 } it would start at -66.7 and is held at 0
    // instead. A crop that already has the disc's aspect stays as it is.
    const struct {
        int64_t aspect;
        QRectF before;
        QRectF after;
    } cases[] = {
        { 1, { 100, 50, 400, 300 }, { 300 - 400.0 * 16 / 12 / 2, 50, 400.0 * 16 / 12, 300 } },
        { 1, { 0, 0, 400, 300 }, { 0, 0, 400.0 * 16 / 12, 300 } },
        { 0, { 0, 0, 1600, 900 }, { 200, 0, 1200, 900 } },
        { 0, { 0, 0, 400, 300 }, { 0, 0, 400, 300 } },
    };
    auto page = std::make_shared<DVDPage>();
    for (const auto& c : cases) {
        m_delegate->dvd()->setAspectType(c.aspect);
        page->setImageCropRect(c.before);
        page->changedBackgroundImageCropRectIfAspectChanged();
        const QRectF crop = page->imageCropRect();
        EXPECT_NEAR(crop.x(), c.after.x(), 1e-9);
        EXPECT_NEAR(crop.y(), c.after.y(), 1e-9);
        EXPECT_NEAR(crop.width(), c.after.width(), 1e-9);
        EXPECT_NEAR(crop.height(), c.after.height(), 1e-9);
    }
}

TEST_F(MenuPage, DrawsStaticTextsOnTopAndFitsButtonsInTheirFrames)
{
    auto page = std::make_shared<DVDPage>();
    // A slideshow background without a slideshow: nothing behind the items, not even the picture.
    page->setUse_menu_drawer(true);

    auto text = std::make_shared<EffectTextImage>();
    text->setBackgroundType(1);
    // A filled background makes the static text a solid blue block, so one pixel can tell it from
    // the red title under it.
    text->setBackgroundColor(Qt::blue);
    auto caption = std::make_shared<DVDPageItem>();
    caption->setType(DVDPageItem::StaticText);
    caption->setTextSource(text);
    caption->setHasShadow(false);
    caption->setFrame(QRectF(150, 120, 100, 50));
    auto title = titleItem(QRectF(100, 100, 200, 100));
    title->setMenuStaticImage(solid({ 200, 100 }, Qt::red));
    title->setUseStaticImage(true);
    auto play = page->playButtonItem();
    play->setButtonResource(CustomButtonImageResource::createCustomButtonResourceWithPath(
        solidPicture(m_dir, QStringLiteral("square.png"), { 50, 50 }, Qt::green)));
    play->setHasShadow(false);
    play->setFrame(QRectF(400, 20, 80, 70));
    page->setItemArray({ caption, title, play });

    // The page picture starts black, as the encoder takes it.
    const QImage picture = page->imageAtTime(DVDPage::kStillTime);
    ASSERT_EQ(picture.size(), QSize(854, 480));
    EXPECT_EQ(at(picture, 5, 5), QColor(Qt::black));
    EXPECT_EQ(at(picture, 120, 110), QColor(Qt::red));
    // The static text comes first in the list but lies on top.
    EXPECT_EQ(at(picture, 200, 145), QColor(Qt::blue));
    // The square button is 70 x 70, centred in its 80 x 70 frame.
    EXPECT_EQ(at(picture, 406, 55), QColor(Qt::green));
    // The button spans x from 405 to 475, so 406 and 473 are just inside and 403 and 477 just
    // outside.
    EXPECT_EQ(at(picture, 473, 55), QColor(Qt::green));
    EXPECT_EQ(at(picture, 403, 55), QColor(Qt::black));
    EXPECT_EQ(at(picture, 477, 55), QColor(Qt::black));

    // With neither slideshow nor video, the still picture fills the page.
    page->setUse_menu_drawer(false);
    EXPECT_NE(at(page->imageAtTime(DVDPage::kStillTime), 5, 5), QColor(Qt::black));
}

// Two ways of drawing must agree: the canvas draws the background video and then the items over
// it, while imageAtTime makes the whole page in one call. A change of order or background in one
// of them shows as differing pixels.
TEST_F(MenuPage, CanvasOrderDrawsThePagePicture)
{
    auto page = std::make_shared<DVDPage>();
    auto video = MenuBackVideoData::videoDataWithPath(framesClip(30));
    ASSERT_TRUE(video);
    page->setVideoBackData(video);
    page->setUse_back_video(true);
    auto title = titleItem(QRectF(60, 60, 160, 90));
    title->setMenuStaticImage(solid({ 16, 9 }, Qt::yellow));
    title->setUseStaticImage(true);
    title->setHasShadow(true);
    page->setItemArray({ title, page->nextButtonItem() });

    QImage canvas(854, 480, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    {
        pf::GraphicsContext::Focus focus(canvas);
        video->drawInRect(page->menuRect(), DVDPage::kStillTime);
        page->drawDVDPageInDVDRectWithImage(DVDPage::kStillTime);
    }
    const QImage picture = page->imageAtTime(DVDPage::kStillTime);
    // Pixel by pixel: the two pictures differ in their colour space tags only.
    const QImage drawnPage = picture.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 854; ++x)
            differing += drawnPage.pixel(x, y) != canvas.pixel(x, y);
    }
    EXPECT_EQ(differing, 0);
    // The middle of the title, which rules out that the two pictures agree merely because neither
    // drew it.
    EXPECT_EQ(at(picture, 140, 105), QColor(Qt::yellow));
}

// Saves an edited page, compares the stored keys with the declared ones, and draws the loaded page
// against a picture taken before saving. Values that the picture may not show, such as the
// duration, are checked one by one.
TEST_F(MenuPage, ArchivesSixteenKeysAndDrawsTheSameAfterLoading)
{
    auto page = std::make_shared<DVDPage>();
    auto title = titleItem(QRectF(100, 100, 200, 100));
    title->setTitleLocalImage(solid({ 20, 10 }, Qt::magenta));
    title->setTitleUseImageFrom(2);
    title->setTitleRoundValue(0.3);
    auto text = std::make_shared<DVDPageItem>();
    text->setType(DVDPageItem::TextTitle);
    text->setTextSource(std::make_shared<EffectTextImage>());
    text->setFrame(QRectF(300, 300, 200, 60));
    auto next = page->nextButtonItem();
    next->setButtonUseType(1);
    next->setTextSource(std::make_shared<EffectTextImage>());
    page->setItemArray({ title, text, next });
    page->setImageCropRect(QRectF(10, 20, 300, 200));
    page->setMenuDuration(21.5);
    page->setMenu_drawer(BackgroundRenderData::defaultMenuDrawer());
    const QImage before = page->imageAtTime(DVDPage::kStillTime);

    QString error;
    const QByteArray archive = pf::KeyedArchiver::archivedData(pf::Value(page), &error);
    ASSERT_FALSE(archive.isEmpty()) << error.toStdString();
    const auto pageLayout = archivelayout::layoutOf(archive, QStringLiteral("DVDPage"));
    QStringList pageKeys = page->allCoderKeys();
    pageKeys.sort();
    EXPECT_EQ(pageLayout.entriesWith(QStringLiteral("backgourndPictureResource")).at(0), pageKeys);
    QStringList itemKeys = title->allCoderKeys();
    // The count is checked on its own, because the next comparison would still hold if a key were
    // dropped from the declared list and the archive alike.
    EXPECT_EQ(itemKeys.size(), 26);
    itemKeys.sort();
    EXPECT_EQ(pageLayout.entriesWith(QStringLiteral("itemFrame")).at(0), itemKeys);
    EXPECT_TRUE(archive.contains("{{100, 100}, {200, 100}}"));

    auto loaded = pf::KeyedUnarchiver::unarchivedObject<DVDPage>(archive, &error);
    ASSERT_TRUE(loaded) << error.toStdString();
    ASSERT_EQ(loaded->itemArray().size(), 3u);
    EXPECT_EQ(loaded->imageCropRect(), QRectF(10, 20, 300, 200));
    EXPECT_DOUBLE_EQ(loaded->menuDuration(), 21.5);
    EXPECT_TRUE(loaded->menu_drawer());
    EXPECT_EQ(loaded->backgourndPictureResource()->name(), QStringLiteral("AColor_01"));
    // The same object, not an equal copy: an item the page refers to twice, as a button and in the
    // list, must be joined up again on loading, or edits to one would not reach the other.
    EXPECT_EQ(loaded->nextButtonItem(), loaded->itemArray()[2]);
    for (const auto& item : loaded->itemArray())
        item->updateAllEditToItem();
    EXPECT_TRUE(loaded->nextButtonItem()->useTextSource());
    EXPECT_EQ(loaded->imageAtTime(DVDPage::kStillTime), before);
}

TEST_F(MenuPageItem, NewItemDefaultsAndWhereItLeads)
{
    auto item = std::make_shared<DVDPageItem>();
    EXPECT_EQ(item->type(), 1);
    ASSERT_TRUE(item->frameResource());
    EXPECT_EQ(item->frameResource()->name(), QStringLiteral("01"));
    EXPECT_EQ(item->buttonResource(), DVDLibraryResource::share()->buttons().front());
    EXPECT_TRUE(item->useFrame());
    EXPECT_EQ(item->titleUseType(), 1);
    EXPECT_EQ(item->titleUseImageFrom(), 0);
    EXPECT_EQ(item->titleVideoImageTime(), 5500000);
    EXPECT_DOUBLE_EQ(item->titleRoundValue(), 0.1);
    EXPECT_EQ(item->level(), 1);
    EXPECT_TRUE(item->highlightModeEmptyInDVD());

    // Rounding: none in a frame; a fraction of the width otherwise.
    item->setFrame(QRectF(0, 0, 200, 100));
    // With the default fraction of 0.1, a 200 x 100 item gets a radius of 10 without a frame, and
    // 0 for the same fraction in one.
    EXPECT_EQ(item->roundValue(), 0.0);
    item->setUseFrame(false);
    EXPECT_DOUBLE_EQ(item->roundValue(), 10.0);

    // The shadow: black at half strength, offset 3 along the angle.
    auto shadow = item->getItemShadow();
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->color(), QColor::fromRgbF(0, 0, 0, 0.5));
    EXPECT_DOUBLE_EQ(shadow->blurRadius(), 10);
    // Angle 0 points to the right, so the whole offset is in the width; 90 degrees moves it to the
    // height.
    EXPECT_NEAR(shadow->offset().width(), 3, 1e-9);
    item->setShadowAngleValue(90);
    EXPECT_NEAR(item->getItemShadow()->offset().width(), 0, 1e-9);
    EXPECT_NEAR(item->getItemShadow()->offset().height(), 3, 1e-9);
    item->setHasShadow(false);
    EXPECT_FALSE(item->getItemShadow());

    auto page = std::make_shared<DVDPage>();
    // Builds a bare item of the given type and names what its jump() gives. One page serves as
    // both jump menu and sub page, so the answer alone does not tell which was taken; the table's
    // inputs do.
    const auto jumpOf = [&](int64_t type, bool withJumpMenu, bool withSubPage) {
        auto element = std::make_shared<DVDPageItem>();
        element->setType(type);
        if (withJumpMenu)
            element->setJumpMenu(page);
        if (withSubPage) {
            element->setHasSubPage(true);
            element->setSubPage(page);
        }
        const pf::ObjectRef target = element->jump();
        return target == element ? QStringLiteral("self")
            : target == page     ? QStringLiteral("page")
            : target             ? QStringLiteral("other")
                                 : QStringLiteral("none");
    };
    // Types 11, 12 and 13 are the play, previous and next buttons. Without a jump menu the play
    // button leads to itself, while the other two lead nowhere. Type 1 leads to its sub page if it
    // has one and otherwise to itself; type 2 leads nowhere even with both targets set.
    const struct {
        int64_t type;
        bool jumpMenu;
        bool subPage;
        const char* target;
    } cases[] = {
        { 2, true, true, "none" },
        { 1, false, false, "self" },
        { 1, false, true, "page" },
        { 4, false, false, "self" },
        { 11, false, false, "self" },
        { 11, true, false, "page" },
        { 12, false, false, "none" },
        { 13, false, false, "none" },
        { 13, true, false, "page" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(jumpOf(c.type, c.jumpMenu, c.subPage), QLatin1String(c.target)) << c.type << c.jumpMenu << c.subPage;
}

TEST_F(MenuPageItem, RoundedAndFramedPictures)
{
    auto rounded = titleItem(QRectF(0, 0, 200, 100));
    rounded->setMenuStaticImage(solid({ 200, 100 }, Qt::red));
    rounded->setUseStaticImage(true);
    QImage picture = rounded->imageAtTime(0);
    ASSERT_EQ(picture.size(), QSize(200, 100));
    // Radius 10: the corner is clear, the edge beside it is not.
    EXPECT_EQ(at(picture, 0, 0).alpha(), 0);
    // This pixel is about 12 from the centre of the corner's circle at 10, 10, so it lies outside
    // the radius of 10.
    EXPECT_EQ(at(picture, 1, 1).alpha(), 0);
    EXPECT_EQ(at(picture, 100, 0), QColor(Qt::red));
    EXPECT_EQ(at(picture, 0, 50), QColor(Qt::red));
    EXPECT_EQ(at(picture, 199, 99).alpha(), 0);

    // In a frame: the content shows only in the window 5 points in, where the mask is clear;
    // the frame lies on top.
    auto framed = titleItem(QRectF(0, 0, 200, 100));
    framed->setUseFrame(true);
    framed->setMenuStaticImage(solid({ 200, 100 }, Qt::red));
    framed->setUseStaticImage(true);
    picture = framed->imageAtTime(0);
    const auto resource = framed->frameResource();
    ASSERT_TRUE(resource);
    // Stretched to the item's size, so that a position here is the same position in the drawn
    // item.
    const QImage mask = resource->maskImage().scaled(200, 100).convertToFormat(QImage::Format_ARGB32);
    const QImage frame = resource->frameImage().scaled(200, 100).convertToFormat(QImage::Format_ARGB32);
    // Pixels well inside the mask's and the frame's solid or clear areas (the stretched
    // pictures blend at their edges).
    const auto alphaAround = [](const QImage& image, int x, int y) {
        int low = 255, high = 0;
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const int a = qAlpha(image.pixel(x + dx, y + dy));
                low = std::min(low, a);
                high = std::max(high, a);
            }
        }
        return std::pair(low, high);
    };
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3
            && std::abs(qBlue(a) - qBlue(b)) <= 3 && std::abs(qAlpha(a) - qAlpha(b)) <= 3;
    };
    int erased = 0, shown = 0, framedPixels = 0;
    for (int y = 3; y < 97; ++y) {
        for (int x = 3; x < 197; ++x) {
            const auto [maskLow, maskHigh] = alphaAround(mask, x, y);
            const auto [frameLow, frameHigh] = alphaAround(frame, x, y);
            const QRgb drawn = picture.pixel(x, y);
            // The content window starts 5 points in; 2 more are left out so that pixels on its
            // edge are not judged.
            const bool window = x >= 7 && x < 193 && y >= 7 && y < 93;
            const bool outside
                = x < 3 || x >= 197 || y < 3 || y >= 97 || (x >= 3 && x < 5) || (x >= 195) || y < 5 || y >= 95;
            // A pixel meets at most one case: mask solid and no frame, mask clear and no frame, or
            // frame solid. Others, such as those near blended edges, go unchecked.
            if (maskLow == 255 && frameHigh == 0) {
                EXPECT_EQ(qAlpha(drawn), 0) << x << "," << y;
                ++erased;
            } else if (maskHigh == 0 && frameHigh == 0 && (window || outside)) {
                EXPECT_TRUE(near(drawn, window ? qRgba(255, 0, 0, 255) : 0)) << x << "," << y;
                shown += window;
            } else if (frameLow == 255) {
                EXPECT_TRUE(near(drawn, frame.pixel(x, y))) << x << "," << y;
                ++framedPixels;
            }
        }
    }
    // Without these counts the loop would also pass for a mask or frame that no pixel matched.
    EXPECT_GT(shown, 1000);
    EXPECT_GT(framedPixels, 100);
    // A side below one point gives no picture.
    framed->setFrame(QRectF(0, 0, 0.5, 100));
    EXPECT_TRUE(framed->imageAtTime(0).isNull());
}

TEST_F(MenuPageItem, ShadowAtNinetyDegreesFallsAboveTheItem)
{
    auto page = std::make_shared<DVDPage>();
    page->setUse_menu_drawer(true);
    auto title = titleItem(QRectF(100, 100, 100, 50));
    title->setMenuStaticImage(solid({ 100, 50 }, Qt::white));
    title->setUseStaticImage(true);
    title->setHasShadow(true);
    title->setShadowAngleValue(90);
    title->setShadowBlursizeValue(0);
    page->setItemArray({ title });
    // Drawn as the canvas draws it, over nothing.
    QImage picture(854, 480, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        pf::GraphicsContext::Focus focus(picture);
        page->drawDVDPageInDVDRectWithImage(DVDPage::kStillTime);
    }
    // The item reaches from y = 100 to 150 and its shadow, 3 higher and without blur, from 103 to
    // 153. It shows at 151 and 152, and nothing may show at 98, below the item.
    EXPECT_GT(at(picture, 150, 151).alpha(), 0);
    EXPECT_GT(at(picture, 150, 152).alpha(), 0);
    EXPECT_EQ(at(picture, 150, 98).alpha(), 0);
    EXPECT_EQ(at(picture, 150, 125), QColor(Qt::white));
}

// The second shown is the menu time plus 5.5, modulo the clip's 4 s: at 2 s, 7.5 mod 4 gives 3.5.
// At -8 s the sum is -2.5, which is held at the first frame and not wrapped round to 1.5.
TEST_F(MenuPageItem, LiveTitleLoopsItsVideoFromTheChosenOffset)
{
    auto media = importEntry(SectionDataResource::resourceWithPath(greyClock()));
    ASSERT_TRUE(media);
    auto item = titleItem(QRectF(0, 0, 64, 48));
    item->setTitleRoundValue(0);
    item->setMedia(media);

    // 5.5 s into a 4 s video is 1.5 s.
    EXPECT_NEAR(shownSecond(item->imageAtTime(0)), 1.5, 0.15);
    EXPECT_NEAR(shownSecond(item->imageAtTime(2 * kSecond)), 3.5, 0.15);
    // Before the offset brings it past zero: the first frame.
    EXPECT_NEAR(shownSecond(item->imageAtTime(-8 * kSecond)), 0.0, 0.15);
    // Drawing a running time makes the item's movie and setCurrentTime lets it go. The checks
    // after this take its absence as the sign that nothing was decoded.
    EXPECT_TRUE(item->item_segment_movie());
    item->setCurrentTime(0);
    EXPECT_FALSE(item->item_segment_movie());

    // The still time shows the preview and decodes nothing.
    media->setPreviewImage(solid({ 64, 48 }, Qt::magenta));
    EXPECT_EQ(item->imageAtTime(DVDPageItem::kStillTime).pixelColor(32, 24), QColor(Qt::magenta));
    EXPECT_FALSE(item->item_segment_movie());
    item->setTitleVideoImage(solid({ 64, 48 }, Qt::cyan));
    // From here on the chosen picture replaces the video at running times too, so drawing at 0
    // makes no movie.
    item->setTitleUseImageFrom(1);
    EXPECT_EQ(item->imageAtTime(DVDPageItem::kStillTime).pixelColor(32, 24), QColor(Qt::cyan));
    EXPECT_EQ(item->imageAtTime(0).pixelColor(32, 24), QColor(Qt::cyan));
    EXPECT_FALSE(item->item_segment_movie());

    // A title without media draws only its black area.
    auto empty = titleItem(QRectF(0, 0, 64, 48));
    empty->setTitleRoundValue(0);
    EXPECT_EQ(empty->imageAtTime(0).pixelColor(32, 24), QColor(Qt::black));
}

TEST_F(MenuPageItem, LiveTitlesDecodeThroughTheirOwnEngineMoviesWithTheTitlesEdits)
{
    auto media = importEntry(SectionDataResource::resourceWithPath(greyClock()));
    ASSERT_TRUE(media && media->tqmovie() && media->tqmovie()->engineMovie());
    const auto engine = media->tqmovie()->engineMovie();
    // Edits of the title show in the menu too.
    const auto effector = engine->effector();
    ASSERT_TRUE(effector);
    // Edited before the copies are made, so the copies have to take over the brightness and the
    // crop from the media's engine.
    effector->setBrightness(0.6f);
    effector->setCropRect(QRectF(8, 4, 48, 36));

    auto shared = SegmentsMovie::movieWithMovies(DVDPageItem::getTQMovieForMedias({ media }));
    auto own = SegmentsMovie::movieWithMovies(
        DVDPageItem::moviesWithOwnEngines(DVDPageItem::getTQMovieForMedias({ media })));
    ASSERT_FALSE(own->tqmovies().empty());
    for (const auto& movie : own->tqmovies()) {
        ASSERT_TRUE(movie->engineMovie());
        EXPECT_NE(movie->engineMovie(), engine);
    }
    // The last time goes back from 3.2 s to 0.6 s, so the movies are also compared after a step
    // backwards.
    for (const fftime time : std::initializer_list<fftime> { 0, 1500000, 3200000, 600000 }) {
        SCOPED_TRACE(time);
        const auto a = shared->ciImageAtTime(time);
        const QImage expected = a.render(a.extent());
        const auto b = own->ciImageAtTime(time);
        EXPECT_EQ(b.render(b.extent()), expected);
    }

    auto item = titleItem(QRectF(0, 0, 64, 48));
    item->setMedia(media);
    EXPECT_TRUE(item->drawsOnlyOwnMovies());
    item->imageAtTime(0);
    ASSERT_TRUE(item->item_segment_movie());
    for (const auto& movie : item->item_segment_movie()->tqmovies()) {
        EXPECT_NE(movie->engineMovie(), engine);
        // A page shows every title at once: each small picture decodes on one thread, so a
        // threaded decoder's frames do not pile up with the number of titles.
        int videos = 0;
        for (const auto& copy : movie->engineMovie()->medias())
            for (const auto& stream : copy->streams())
                if (stream->isVideo() && stream->isOpen()) {
                    ++videos;
                    EXPECT_FALSE(stream->holdsDecoderThreads());
                }
        // One open video stream for each copy; without this count, a copy with none would pass the
        // loop unchecked.
        EXPECT_EQ(videos, 1);
    }
}

TEST_F(MenuPage, ShadowsKeptFromFrameToFrameDrawTheSamePage)
{
    auto media = importEntry(SectionDataResource::resourceWithPath(greyClock()));
    ASSERT_TRUE(media);
    auto makePage = [&] {
        auto page = std::make_shared<DVDPage>();
        page->setUse_menu_drawer(true);
        DVDPage::ItemList items;
        // The second frame has a fractional size, so a kept shadow must also fit an item that does
        // not end on whole pixels.
        for (const QRectF& frame : { QRectF(100, 100, 160, 120), QRectF(400, 200, 120.5, 90.25) }) {
            auto item = titleItem(frame);
            item->setMedia(media);
            item->setTitleRoundValue(0.3);
            item->setHasShadow(true);
            item->setShadowAngleValue(-45);
            item->setShadowOffsetValue(6);
            item->setShadowBlursizeValue(9);
            item->setShadowColor(QColor(0, 0, 0, 160));
            items.push_back(item);
        }
        page->setItemArray(items);
        return page;
    };
    // White behind the page makes the black shadow show as a fall in red, and untouched places
    // stay exactly white.
    auto draw = [](const std::shared_ptr<DVDPage>& page, fftime time) {
        QImage picture(854, 480, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        pf::GraphicsContext::Focus focus(picture);
        page->drawDVDPageInDVDRectWithImage(time);
        return picture;
    };
    // One page goes from frame to frame, keeping its shadows; the other draws each frame first.
    auto running = makePage();
    draw(running, 0);
    // At 1 s the video shows 6.5 mod 4, which is 2.5 s; at 2.6 s it shows 8.1 mod 4, or 0.1 s, so
    // the clip has started again between the two.
    for (const fftime time : std::initializer_list<fftime> { 1000000, 2600000 }) {
        SCOPED_TRACE(time);
        const QImage kept = draw(running, time);
        const QImage fresh = draw(makePage(), time);
        EXPECT_EQ(kept, fresh);
        // The shadow shows beside the item, the video inside it.
        EXPECT_LT(at(kept, 262, 160).red(), 250);
        // The first item ends at x = 260. Its shadow is moved 6 * cos 45, about 4.2, to the right
        // and then blurred, so 262 is darkened and 290 is out of its reach.
        EXPECT_EQ(at(kept, 290, 160), QColor(Qt::white));
        // The video starts 5.5 s into its 4 s.
        EXPECT_NEAR(at(kept, 180, 160).red() / (255.0 * 40 / 219), std::fmod(double(time) / 1000000 + 5.5, 4), 0.3);
    }
}

TEST_F(MenuPageItem, ButtonsTakeTheAspectOfWhatTheyShow)
{
    auto button = std::make_shared<DVDPageItem>();
    button->setType(DVDPageItem::NextButton);
    button->setButtonResource(CustomButtonImageResource::createCustomButtonResourceWithPath(
        solidPicture(m_dir, QStringLiteral("wide.png"), { 100, 50 }, Qt::green)));
    auto text = std::make_shared<EffectTextImage>();
    button->setTextSource(text);
    button->setFrame(QRectF(100, 100, 80, 80));

    button->setButtonUseType(0);
    EXPECT_FALSE(button->isTextItem());
    // The picture is twice as wide as it is high, so the 80 wide frame becomes 40 high around the
    // same centre: 140 - 20 is 120.
    EXPECT_EQ(button->frame(), QRectF(100, 120, 80, 40));
    // The text replaces the picture and the frame is fitted again: the width of 80 stays, the
    // height follows the text and the centre does not move.
    button->setButtonUseType(1);
    EXPECT_TRUE(button->isTextButtonItem());
    const QSizeF textSize = text->textSourceImage().size();
    EXPECT_NEAR(button->frame().height(), 80 * textSize.height() / textSize.width(), 1e-9);
    EXPECT_DOUBLE_EQ(button->frame().width(), 80);
    EXPECT_DOUBLE_EQ(button->frame().center().y(), 140);

    // A static text keeps its frame and its look.
    auto caption = std::make_shared<DVDPageItem>();
    caption->setType(DVDPageItem::StaticText);
    caption->setTextSource(text);
    caption->setFrame(QRectF(0, 0, 10, 10));
    caption->setUseStaticImage(true);
    caption->updateItemImage();
    // For a static text this call must not refit the frame, drop the static picture made just
    // before, or put the text source in use as it does for a button.
    caption->setButtonUseType(1);
    EXPECT_EQ(caption->frame(), QRectF(0, 0, 10, 10));
    EXPECT_TRUE(caption->useStaticImage());
    EXPECT_FALSE(caption->useTextSource());
}
