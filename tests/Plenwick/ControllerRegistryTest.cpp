// The controller registry's walk over the live controllers, and its drawing and picture helpers.
#include "AppDelegate.h"
#include "Controller/BackgroundMusicWindowController.h"
#include "Controller/BackgroundPictureWindowController.h"
#include "Controller/ButtonEditWindowController.h"
#include "Controller/ClipEditWindowController.h"
#include "Controller/ListEditViewController.h"
#include "Controller/MainWindowController.h"
#include "Controller/MenuEditViewController.h"
#include "Controller/PlayModeWindowController.h"
#include "Controller/TitleTextEditWindowController.h"
#include "Controller/VideoEditWindowController.h"
#include "ControllerFunction.h"
#include "KZ/Control/KZRenderEditWCtrl.h"

#include "Core/GraphicsContext.h"

#include <QPainter>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Answers each sub-controller from a public field, so a test can compare the pointer it gets back
// or swap the object behind it.
class StandInMenuEditor : public MenuEditViewController {
public:
    std::shared_ptr<DVDPage> currentMenu() const override { return nullptr; }
    void displayCanvasView() override { }
    std::shared_ptr<BackgroundMusicWindowController> bgMusicController() const override { return music; }
    std::shared_ptr<BackgroundPictureWindowController> bgPictureController() const override { return picture; }
    std::shared_ptr<PlayModeWindowController> playModeController() const override { return playMode; }
    std::shared_ptr<TitleTextEditWindowController> titleTextEditController() const override { return titleText; }
    std::shared_ptr<ButtonEditWindowController> buttonEditController() const override { return button; }

    std::shared_ptr<BackgroundMusicWindowController> music = std::make_shared<BackgroundMusicWindowController>();
    std::shared_ptr<BackgroundPictureWindowController> picture = std::make_shared<BackgroundPictureWindowController>();
    std::shared_ptr<PlayModeWindowController> playMode = std::make_shared<PlayModeWindowController>();
    std::shared_ptr<TitleTextEditWindowController> titleText = std::make_shared<TitleTextEditWindowController>();
    std::shared_ptr<ButtonEditWindowController> button = std::make_shared<ButtonEditWindowController>();
};

// Top of the chain that the registry walks. The accessors return the fields as they are at the
// time of the call, so assigning or resetting a field changes the next answer without telling the
// registry.
class StandInMainController : public MainWindowController {
public:
    QWidget* window() const override { return nullptr; }
    std::shared_ptr<ListEditViewController> listEditController() const override { return list; }
    std::shared_ptr<ClipEditWindowController> clipEditController() const override { return clip; }
    std::shared_ptr<VideoEditWindowController> videoEditController() const override { return video; }
    std::shared_ptr<MenuEditViewController> menuEditController() const override { return menu; }
    std::shared_ptr<KZRenderEditWCtrl> imageEditController() const override { return image; }

    std::shared_ptr<ListEditViewController> list = std::make_shared<ListEditViewController>();
    std::shared_ptr<ClipEditWindowController> clip = std::make_shared<ClipEditWindowController>();
    std::shared_ptr<VideoEditWindowController> video = std::make_shared<VideoEditWindowController>();
    // Held by its concrete type, because links() reads the sub-controller fields that the
    // MenuEditViewController interface does not have.
    std::shared_ptr<StandInMenuEditor> menu = std::make_shared<StandInMenuEditor>();
    std::shared_ptr<KZRenderEditWCtrl> image = std::make_shared<KZRenderEditWCtrl>();
};

// Each accessor with what it should answer for a main controller (nil: none).
struct Link {
    const char* name;
    // Takes no argument: the lookup starts from the shared delegate, so the test must set that up
    // before calling it.
    std::function<const void*()> found;
    std::function<const void*(const StandInMainController*)> expected;
};

const void* raw(const auto& pointer)
{
    return pointer.get();
}

std::vector<Link> links()
{
    using CF = ControllerFunction;
    using M = const StandInMainController*;
    // The last five entries hang below the menu editor, so their expected value needs both a main
    // controller and its menu; with either one gone, null is expected. The others depend on the
    // main controller alone.
    return {
        { "mainController", [] { return raw(CF::mainController()); }, [](M m) -> const void* { return m; } },
        { "listEditController", [] { return raw(CF::listEditController()); },
            [](M m) { return m ? raw(m->list) : nullptr; } },
        { "clipEditController", [] { return raw(CF::clipEditController()); },
            [](M m) { return m ? raw(m->clip) : nullptr; } },
        { "videoEditController", [] { return raw(CF::videoEditController()); },
            [](M m) { return m ? raw(m->video) : nullptr; } },
        { "menuEditController", [] { return raw(CF::menuEditController()); },
            [](M m) { return m ? raw(m->menu) : nullptr; } },
        { "imageEditController", [] { return raw(CF::imageEditController()); },
            [](M m) { return m ? raw(m->image) : nullptr; } },
        { "bgMusicController", [] { return raw(CF::bgMusicController()); },
            [](M m) { return m && m->menu ? raw(m->menu->music) : nullptr; } },
        { "bgPictureController", [] { return raw(CF::bgPictureController()); },
            [](M m) { return m && m->menu ? raw(m->menu->picture) : nullptr; } },
        { "playModeController", [] { return raw(CF::playModeController()); },
            [](M m) { return m && m->menu ? raw(m->menu->playMode) : nullptr; } },
        { "titleTextEditController", [] { return raw(CF::titleTextEditController()); },
            [](M m) { return m && m->menu ? raw(m->menu->titleText) : nullptr; } },
        { "buttonEditController", [] { return raw(CF::buttonEditController()); },
            [](M m) { return m && m->menu ? raw(m->menu->button) : nullptr; } },
    };
}

// Null for main means that each accessor should answer null. EXPECT instead of ASSERT lets the
// loop go on after a mismatch, and the streamed name tells which accessor failed.
void expectLinks(const StandInMainController* main)
{
    for (const Link& link : links())
        EXPECT_EQ(link.found(), link.expected(main)) << link.name;
}

// The fill is needed because a new QImage has uninitialised pixels; white gives inkOf() a ground
// that does not count as ink.
QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// The bounding box of the pixels darker than half grey.
QRect inkOf(const QImage& image)
{
    // Starts null, and uniting a null rectangle with another yields the other, so the first dark
    // pixel sets the box. Without dark pixels it stays null and isEmpty() holds. Being a QRect,
    // its right() and bottom() are the last dark column and row, not one past them.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

} // namespace

// Goes through the states in order of growing depth: no delegate, a delegate without main
// controller, a full chain, replaced links, a chain without menu editor, and no delegate again.
TEST(ControllerRegistry, WalksTheLiveControllersAndAnswersNilAtAMissingLink)
{
    // Holds only if no earlier test left a shared delegate behind, hence the reset at the end of
    // the tests that set one.
    expectLinks(nullptr);
    EXPECT_EQ(ControllerFunction::appDelegate(), nullptr);

    auto delegate = std::make_shared<AppDelegate>();
    AppDelegate::setShared(delegate);
    EXPECT_EQ(ControllerFunction::appDelegate(), delegate) << "before launch, too";
    expectLinks(nullptr);

    auto main = std::make_shared<StandInMainController>();
    delegate->setMainController(main);
    expectLinks(main.get());

    // Nothing is cached: a replaced controller is found at once, a removed one is nil.
    main->menu = std::make_shared<StandInMenuEditor>();
    // The new menu editor was built before the assignment released the old one, so the two cannot
    // share an address and a remembered pointer would show up as a mismatch.
    expectLinks(main.get());
    // The first main controller is still held by its local variable, so here too a stale answer
    // has a different address.
    auto replacement = std::make_shared<StandInMainController>();
    delegate->setMainController(replacement);
    expectLinks(replacement.get());
    // Cuts the chain in the middle: the menu editor and the five controllers reached through it
    // must turn null, while the list editor, which hangs directly on the main controller, is still
    // found.
    replacement->menu.reset();
    EXPECT_EQ(ControllerFunction::menuEditController(), nullptr);
    EXPECT_EQ(ControllerFunction::bgMusicController(), nullptr);
    EXPECT_EQ(ControllerFunction::bgPictureController(), nullptr);
    EXPECT_EQ(ControllerFunction::playModeController(), nullptr);
    EXPECT_EQ(ControllerFunction::titleTextEditController(), nullptr);
    EXPECT_EQ(ControllerFunction::buttonEditController(), nullptr);
    EXPECT_EQ(ControllerFunction::listEditController(), replacement->list);

    AppDelegate::setShared(nullptr);
    expectLinks(nullptr);
}

TEST(ControllerRegistry, TitlesStartAtTheLeftCentredVerticallyAndAreNeverCut)
{
    const QRectF rect(20, 10, 40, 40); // lower-left: rows 10 to 50 of a 60-pixel picture
    QImage nothing = blank(200, 60);
    {
        // The drawing helpers take no painter; the focused picture is their target. The inner
        // block ends the focus before the pixels are read.
        pf::GraphicsContext::Focus focus(nothing);
        ControllerFunction::drawTitleAtRect(rect, QString(), 14, Qt::black);
        ControllerFunction::drawTitleAtRect(rect, QStringLiteral(""), 14, Qt::black);
    }
    // A null string and an empty one must both leave the picture untouched, pixel for pixel.
    EXPECT_EQ(nothing, blank(200, 60));

    QImage drawn = blank(200, 60);
    {
        pf::GraphicsContext::Focus focus(drawn);
        // The H at both ends puts upright stems at the outer edges of the text, which gives the
        // ink box clear left and right sides.
        ControllerFunction::drawTitleAtRect(
            rect, QStringLiteral("HHHH A title wider than its place HHHH"), 14, Qt::black);
    }
    const QRect ink = inkOf(drawn);
    // Stops here if nothing was drawn, since the edges of an empty box would say nothing about the
    // position.
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.left(), 20, 3) << "from the left edge";
    // The rectangle ends at x = 20 + 40 = 60, so ink beyond 150 shows that the text is neither
    // clipped nor wrapped to that width.
    EXPECT_GT(ink.right(), 150) << "the whole text, past the rectangle";
    EXPECT_NEAR((ink.top() + ink.bottom()) / 2.0, 30, 4) << "centred in the rectangle's height";

    // The button variant centres both ways.
    QImage button = blank(200, 60);
    {
        pf::GraphicsContext::Focus focus(button);
        ControllerFunction::drawBtnTitleAtRect(QRectF(0, 0, 200, 60), QStringLiteral("HH"), 12, Qt::black);
    }
    const QRect centred = inkOf(button);
    EXPECT_NEAR((centred.left() + centred.right()) / 2.0, 100, 3);
    EXPECT_NEAR((centred.top() + centred.bottom()) / 2.0, 30, 3);
}

TEST(ControllerRegistry, ButtonFacesGroundAndTitleByState)
{
    QToolButton button;
    button.resize(100, 80);
    // The call both returns the face and puts it on the button as its icon; the pressed face below
    // goes to the "alternateImage" property instead.
    const QImage selected
        = ControllerFunction::setImageOnButton(&button, QStringLiteral("DefaultImage"), QStringLiteral("Menu"), true);
    const QImage plain
        = ControllerFunction::setImageOnButton(&button, QStringLiteral("DefaultImage"), QStringLiteral("Menu"), false);
    const QImage pressed
        = ControllerFunction::setAlterImageOnButton(&button, QStringLiteral("DefaultImage"), QStringLiteral("Menu"));
    ASSERT_EQ(selected.size(), QSize(100, 80));
    EXPECT_FALSE(button.icon().isNull());
    EXPECT_EQ(button.property("alternateImage").value<QImage>(), pressed);

    // The rounded ground, beside the icon: black at 0.6, none, black at 0.3; nothing in the inset.
    const struct {
        const QImage* face;
        // On the 0 to 255 scale, 0.6 gives 153 and 0.3 gives 76.5, hence the tolerance of 1 in the
        // check. The probe at x = 10 lies between the inset and the icon's left edge at 20, where
        // only the ground can show.
        int alpha;
    } grounds[] = { { &selected, 153 }, { &plain, 0 }, { &pressed, 76 } };
    for (const auto& g : grounds) {
        EXPECT_NEAR(qAlpha(g.face->pixel(10, 40)), g.alpha, 1);
        EXPECT_EQ(qAlpha(g.face->pixel(2, 40)), 0);
    }
    // The icon fills its rectangle (20, 28, 60, 40 from the lower left: rows 12 to 52).
    EXPECT_GT(qAlpha(plain.pixel(50, 30)), 0);
    // Row 8 is above the icon's top row, 80 - 28 - 40 = 12, and the plain face has no ground, so
    // nothing covers this pixel.
    EXPECT_EQ(qAlpha(plain.pixel(50, 8)), 0);

    // The title, in the 20 rows above the bottom 8: white when selected, light grey otherwise.
    auto brightest = [](const QImage& face) {
        // Only fully opaque pixels count, which leaves out the translucent ground and the soft
        // edges of the letters. If no title was drawn the result stays 0 and the lower bounds
        // fail.
        int best = 0;
        for (int y = 52; y < 72; ++y)
            for (int x = 0; x < face.width(); ++x)
                if (qAlpha(face.pixel(x, y)) == 255)
                    best = std::max(best, qGray(face.pixel(x, y)));
        return best;
    };
    EXPECT_GT(brightest(selected), 230);
    EXPECT_GT(brightest(plain), 140);
    // The upper bound separates the grey title from the white one, which must exceed 230.
    EXPECT_LT(brightest(plain), 190);
}

TEST(ControllerRegistry, PictureHelpers)
{
    // The outer margin falls outside: a red frame thinner than the margin disappears.
    QImage framed(200, 150, QImage::Format_ARGB32_Premultiplied);
    framed.fill(Qt::red);
    // The painter is a temporary, so painting ends with this statement, before the image is handed
    // on. The frame left around the blue is 20 wide at the sides, 15 at the top and 25 at the
    // bottom.
    QPainter(&framed).fillRect(QRect(20, 15, 160, 110), Qt::blue);
    const QImage cropped = ControllerFunction::imageFromCGImageRefForQuickTime(framed);
    ASSERT_EQ(cropped.size(), framed.size());
    int red = 0;
    // Counts strongly red pixels instead of comparing whole images, as the kept part is enlarged
    // to the old size. The exact colour is checked at two opposite corners only.
    for (int y = 0; y < cropped.height(); ++y)
        for (int x = 0; x < cropped.width(); ++x)
            red += qRed(cropped.pixel(x, y)) > 128;
    EXPECT_EQ(red, 0);
    EXPECT_EQ(cropped.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(cropped.pixelColor(199, 149), QColor(Qt::blue));

    // Each pixel gets its own colour, with x * 16 up to 240 and y * 32 up to 224, so a lossy
    // encoding, a flip or a shift would break the equality below. The result is converted first
    // because decoding may yield another pixel format.
    QImage gradient(16, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            gradient.setPixelColor(x, y, QColor(x * 16, y * 32, 100, 255));
    const QImage reencoded = ControllerFunction::getNSImageFromErrNSImage(gradient);
    ASSERT_EQ(reencoded.size(), gradient.size());
    EXPECT_EQ(reencoded.convertToFormat(QImage::Format_ARGB32), gradient);
    EXPECT_TRUE(ControllerFunction::getNSImageFromErrNSImage(QImage()).isNull());

    const QImage thumbnail = ControllerFunction::getThumbnailFromPath(QString());
    EXPECT_FALSE(thumbnail.isNull());
    // An empty path and a missing movie must give the same picture; QImage compares contents here,
    // not identity.
    EXPECT_EQ(ControllerFunction::getThumbnailFromPath(QStringLiteral("/no/such/movie.mov")), thumbnail);

    // In Qt a null string equals an empty one, so the comparison in the next line cannot tell them
    // apart; isNull() is the check that does.
    EXPECT_FALSE(ControllerFunction::stringNoneNil(QString()).isNull());
    EXPECT_EQ(ControllerFunction::stringNoneNil(QString()), QStringLiteral(""));
    EXPECT_EQ(ControllerFunction::stringNoneNil(QStringLiteral("x")), QStringLiteral("x"));
}
