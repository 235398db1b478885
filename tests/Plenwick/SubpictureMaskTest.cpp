// The application's button masks: rings in the disc's border look with each button's own
// rounding, solid shapes for the select mask, one faint pixel for the image mask, and spumux
// taking the result.
#include "AppExtention/Convert/DVDResource.h"
#include "DVDLibrary/DVDLibrary.h"
#include "DVDLibrary/DVDLibraryButtonResource.h"
#include "DVDLibrary/DVDMenu.h"
#include "DVDLibrary/DVDMenuItem.h"
#include "DVDLibrary/DVDMenuMake.h"
#include "DVDProduction/DVDMenuImageGeneratorCustomImage.h"
#include "DVDProduction/ProductionProject.h"
#include "View/MenuEditView/VideoEditTextView/EffectTextImage.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

// Supplies the disc whose border width and colours the masks are drawn with. The disc is a public
// member, so a test can change it while the project is installed.
class StandInProject : public production::ProjectReader {
public:
    std::shared_ptr<DVDResource> disc = std::make_shared<DVDResource>();
    std::shared_ptr<DVDResource> dvd() const override { return disc; }
};

// Installs a stand-in project for the test's length.
struct ProjectScope {
    // Initialised before the constructor body runs, so a complete project is installed. The
    // destructor installs none instead of restoring an earlier one, so these scopes are not meant
    // to be nested.
    std::shared_ptr<StandInProject> project = std::make_shared<StandInProject>();
    ProjectScope() { production::ProjectReader::setCurrent(project); }
    ~ProjectScope() { production::ProjectReader::setCurrent(nullptr); }
};

// Puts the items on a page and gives each button among them a jump, which leads back to the page
// itself. Items that are not buttons stay as they are.
std::shared_ptr<DVDMenu> canvasPage(const std::vector<pf::ObjectRef>& items)
{
    auto page = std::make_shared<DVDMenu>();
    // The coded NTSC size, so that frames map onto the masks unscaled.
    page->setMenuSize(QSizeF(720, 480));
    page->setDuration(15);
    page->setItems(items);
    // Jumps are held weakly: the buttons lead back to their own page.
    for (const auto& item : items)
        if (auto menuItem = std::dynamic_pointer_cast<DVDMenuItem>(item); menuItem && menuItem->isButtonItem())
            menuItem->setJump(page);
    return page;
}

// A jumping button; its frame is grown by a pixel on every side in the masks.
std::shared_ptr<DVDMenuItem> button(const QRectF& frame, double roundValue = 0)
{
    auto item = std::make_shared<DVDMenuItem>();
    // The button resource sets these items apart from the plain decoration used below, which is
    // given none.
    item->setButtonResource(std::make_shared<DVDLibraryButtonResource>());
    item->setFrame(frame);
    item->setRoundValue(roundValue);
    return item;
}

// The round value of 100 is there to be ignored. If the masks used it, a 30 pixel high shape would
// get corners of 15 instead of those its background radius asks for.
std::shared_ptr<DVDMenuItem> textButton(const QRectF& frame, float backgroundRadius)
{
    auto item = button(frame, 100);
    auto text = std::make_shared<EffectTextImage>();
    text->setBackgroundRadius(backgroundRadius);
    item->setTextSource(text);
    item->setIs_text_item(true);
    return item;
}

// Builds the generator the way the application obtains it, through create(), and gives it the page
// together with a library that holds just that page.
std::shared_ptr<DVDMenuImageGenerator> generatorFor(const std::shared_ptr<DVDMenu>& page)
{
    auto generator = DVDMenuImageGenerator::create();
    auto dvd = std::make_shared<DVDLibrary>();
    dvd->setFormat(0);
    dvd->setMenus({ page });
    generator->setMenu(page);
    generator->setDvd(dvd);
    return generator;
}

// A pixel counted from the lower left.
QRgb at(const QImage& mask, int x, int y)
{
    // Image rows count from the top, so the height is turned round: in a mask of 480 rows, y = 99
    // is row 480 - 1 - 99 = 380.
    return mask.pixel(x, mask.height() - 1 - y);
}

::testing::AssertionResult near(QRgb actual, QColor expected)
{
    const QRgb e = expected.rgba();
    // The largest difference in any one channel decides, alpha included. Up to 2 of 255 is allowed
    // for the rounding between fractional colours and 8-bit pixels.
    const int d = std::max({ std::abs(qRed(actual) - qRed(e)), std::abs(qGreen(actual) - qGreen(e)),
        std::abs(qBlue(actual) - qBlue(e)), std::abs(qAlpha(actual) - qAlpha(e)) });
    if (d <= 2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rgba(" << qRed(actual) << ", " << qGreen(actual) << ", " << qBlue(actual)
                                         << ", " << qAlpha(actual) << ") is not rgba(" << qRed(e) << ", " << qGreen(e)
                                         << ", " << qBlue(e) << ", " << qAlpha(e) << ")";
}

// Gathers the distinct colours of an image. Every pixel with zero alpha counts as the same clear
// colour, whatever its other channels hold, and that clear colour is part of the count.
std::set<QRgb> colours(const QImage& image)
{
    std::set<QRgb> found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            found.insert(qAlpha(image.pixel(x, y)) ? image.pixel(x, y) : 0u);
    return found;
}

// An image without pixels has no colours at all, not even the clear one, so a mask that failed to
// be made does not pass as transparent.
bool transparent(const QImage& image)
{
    return colours(image) == std::set<QRgb> { 0u };
}

// Ring and fill differ in each channel by far more than near() tolerates, so one cannot be taken
// for the other. Both are partly transparent, which lets the checks cover alpha too.
const QColor kBorder = QColor::fromRgbF(0.9f, 0.5f, 0.1f, 0.8f);
const QColor kFill = QColor::fromRgbF(0.1f, 0.6f, 0.3f, 0.4f);
const QColor kClear = QColor(0, 0, 0, 0);

} // namespace

TEST(SubpictureMask, TheApplicationsGeneratorIsInstalledWhenItsCodeLoads)
{
    // The temporary generator lives until the end of the whole expression, so the cast pointer is
    // still valid when it is compared.
    EXPECT_NE(dynamic_cast<DVDMenuImageGeneratorCustomImage*>(DVDMenuImageGenerator::create().get()), nullptr);
    DVDMenuImageGeneratorCustomImage generator;
    EXPECT_TRUE(generator.getMenuItemImageDrawUseFill());
}

TEST(SubpictureMask, PagesWithoutValidButtonsGiveTransparentMasksAndTheImageMaskIsOnePixel)
{
    ProjectScope scope;
    // A border with a real width, so that the clear masks come from the items and not from a ring
    // of no thickness.
    scope.project->disc->setBorderWidth(4);
    auto disabled = button(QRectF(100, 100, 200, 100));
    disabled->setDisabled(true);
    auto decoration = std::make_shared<DVDMenuItem>(); // neither button nor video: static
    decoration->setFrame(QRectF(300, 250, 200, 100));
    auto empty = generatorFor(canvasPage({ disabled, decoration }));
    EXPECT_TRUE(transparent(empty->generatorImageForName(QStringLiteral("menu_highlight"))));
    EXPECT_TRUE(transparent(empty->generatorImageForName(QStringLiteral("menu_select"))));
    EXPECT_TRUE(transparent(empty->generatorImageForName(QStringLiteral("menu_other"))));

    // The image mask does not depend on the buttons: a page without valid ones and a page with two
    // give the same picture.
    const QImage lone = empty->generatorImageForName(QStringLiteral("menu_image"));
    auto busy = generatorFor(
        canvasPage({ button(QRectF(150, 150, 200, 200), 30), textButton(QRectF(400, 50, 100, 40), 0.5f) }));
    const QImage withButtons = busy->generatorImageForName(QStringLiteral("menu_image"));
    EXPECT_EQ(lone, withButtons);
    ASSERT_EQ(lone.size(), QSize(720, 480));
    // An alpha of 0.07 is about 18 of 255, faint but well outside the tolerance, so a clear pixel
    // would fail here.
    EXPECT_TRUE(near(at(lone, 200, 200), QColor::fromRgbF(1, 1, 1, 0.07f)));
    EXPECT_EQ(colours(lone).size(), 2u);
}

// Pixels of the highlight and select masks, counted from the lower left of the coded frame.
TEST(SubpictureMask, RingsFollowTheBorderWidthAndEachButtonsRounding)
{
    struct Probe {
        int x, y;
        QColor highlight; // the select mask holds its colour wherever this is not clear
    };
    // The item is a function, so each case makes its own button when its turn comes.
    struct Case {
        const char* what;
        double borderWidth;
        std::function<std::shared_ptr<DVDMenuItem>()> item;
        std::vector<Probe> probes;
    };
    // The probes sit on both sides of each edge. In the first case the 20 columns from 99 to 118
    // divide into 6 of border, 8 of fill and 6 of border, so 104 is border, 105 and 112 are fill,
    // and 113 is border again. The 40 rows divide into 6, 28 and 6 in the same way. Columns 98 and
    // 119 lie just outside and must be clear.
    const std::vector<Case> cases = {
        // 18 x 38 grows to the 20 x 40 shape at (99, 99): 0.3 x 20 = 6.
        { "a border of 10 on a 20 pixel button is 6 wide", 10, [] { return button(QRectF(100, 100, 18, 38)); },
            { { 99, 99, kBorder }, { 104, 120, kBorder }, { 105, 120, kFill }, { 112, 120, kFill },
                { 113, 120, kBorder }, { 118, 120, kBorder }, { 119, 120, kClear }, { 98, 120, kClear },
                { 110, 104, kBorder }, { 110, 105, kFill }, { 110, 132, kFill }, { 110, 133, kBorder },
                { 110, 138, kBorder }, { 110, 139, kClear } } },
        { "a rounding of 0.9 keeps square corners", 4, [] { return button(QRectF(100, 100, 38, 28), 0.9); },
            { { 99, 99, kBorder }, { 138, 128, kBorder }, { 103, 103, kFill } } },
        // 40 x 30: the radius stops at 15 and the inside's at 11.
        { "a rounding of 100 is limited to half the height", 4, [] { return button(QRectF(100, 100, 38, 28), 100); },
            { { 99, 99, kClear }, { 101, 101, kClear }, { 114, 99, kBorder }, { 99, 114, kBorder },
                { 103, 103, kBorder }, { 106, 106, kFill }, { 114, 114, kFill }, { 138, 128, kClear } } },
        // 80 x 30 with a background radius of 0.4: 30 x 0.4 x 0.5 = 6, whatever its roundValue.
        { "a text button rounds by its background", 2, [] { return textButton(QRectF(100, 100, 78, 28), 0.4f); },
            { { 99, 99, kClear }, { 100, 100, kClear }, { 101, 101, kBorder }, { 105, 99, kBorder },
                { 103, 103, kFill }, { 178, 128, kClear }, { 177, 127, kClear }, { 176, 126, kBorder } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new project for each case, so no width or colour carries over.
        ProjectScope scope;
        scope.project->disc->setBorderColor(kBorder);
        scope.project->disc->setFillColor(kFill);
        scope.project->disc->setBorderWidth(c.borderWidth);
        auto generator = generatorFor(canvasPage({ c.item() }));
        const QImage highlight = generator->generatorImageForName(QStringLiteral("menu_highlight"));
        const QImage select = generator->generatorImageForName(QStringLiteral("menu_select"));
        ASSERT_EQ(highlight.size(), QSize(720, 480));
        // A DVD subpicture has four colours at most, the clear one included. Smoothed edges would
        // add shades and break that limit, so the shapes need hard edges.
        EXPECT_LE(colours(highlight).size(), 4u);
        EXPECT_LE(colours(select).size(), 4u);
        // The corners follow from distances between pixel centres. With a radius of 15 the
        // corner's centre is (114, 114). Pixel (101, 101) is 12.5 away on both axes, about 17.7 in
        // all, so it is clear. Pixel (103, 103) is about 14.8 away, beyond the inside's 11 but
        // within 15, so it is border. Pixel (106, 106), about 10.6 away, is fill.
        for (const Probe& p : c.probes) {
            SCOPED_TRACE(testing::Message() << "pixel " << p.x << ", " << p.y);
            EXPECT_TRUE(near(at(highlight, p.x, p.y), p.highlight));
            EXPECT_TRUE(near(at(select, p.x, p.y), p.highlight.alpha() ? QColor::fromRgbF(0, 0, 0, 0.35f) : kClear));
        }
    }
}

TEST(SubpictureMask, WithoutProjectColoursTheRingsTakeTheDefaultAndTheInsideTheRing)
{
    ProjectScope scope;
    scope.project->disc->setBorderWidth(3);
    // A default-constructed QColor is invalid, which is how a missing colour is expressed here.
    scope.project->disc->setBorderColor(QColor());
    scope.project->disc->setFillColor(QColor());
    const QColor fallback = QColor::fromRgbF(0.2f, 0.2f, 0.7f, 0.7f);
    auto generator = generatorFor(canvasPage({ button(QRectF(300, 200, 98, 48)) }));
    const QImage highlight = generator->generatorImageForName(QStringLiteral("menu_highlight"));
    EXPECT_TRUE(near(at(highlight, 299, 199), fallback));
    // This pixel is in the middle of the button while the one before is the corner of its ring;
    // without a fill colour both have the same one.
    EXPECT_TRUE(near(at(highlight, 350, 225), fallback));
    EXPECT_EQ(colours(highlight).size(), 2u);

    // Read through the application delegate, with or without a project, nothing fails.
    production::ProjectReader::setCurrent(nullptr);
    EXPECT_EQ(generator->generatorImageForName(QStringLiteral("menu_highlight")).size(), QSize(720, 480));
}

TEST(SubpictureMask, OverlappingButtonsKeepTheirShapesAndAtMostFourColours)
{
    ProjectScope scope;
    scope.project->disc->setBorderColor(kBorder);
    scope.project->disc->setFillColor(kFill);
    scope.project->disc->setBorderWidth(6);
    // The first two buttons share the area from (250, 150) to (300, 200), and the third stands
    // clear of them.
    auto generator = generatorFor(canvasPage({ button(QRectF(100, 100, 200, 100), 20),
        button(QRectF(250, 150, 200, 100)), textButton(QRectF(100, 300, 300, 60), 1) }));
    const QImage highlight = generator->generatorImageForName(QStringLiteral("menu_highlight"));
    const QImage select = generator->generatorImageForName(QStringLiteral("menu_select"));
    EXPECT_LE(colours(highlight).size(), 4u);
    EXPECT_EQ(colours(select).size(), 2u);
    // Where two buttons overlap the shapes add up rather than cancel out.
    EXPECT_TRUE(near(at(select, 275, 175), QColor::fromRgbF(0, 0, 0, 0.35f)));
    // Both rings, 6 wide, keep to the edges of their shapes and do not reach this point, so it has
    // the fill colour.
    EXPECT_TRUE(near(at(highlight, 275, 175), kFill));
}

TEST(SubpictureMask, SpumuxTakesTheMasksOfAPageWithRoundedAndTextButtons)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    const QString spumux = QStandardPaths::findExecutable(QStringLiteral("spumux"));
    // Both programs are needed for real encoding and muxing, so the test is skipped where either
    // is not installed.
    if (ffmpeg.isEmpty() || spumux.isEmpty())
        GTEST_SKIP() << "needs ffmpeg and spumux";
    ProjectScope scope;
    scope.project->disc->setBorderColor(kBorder);
    scope.project->disc->setFillColor(kFill);
    scope.project->disc->setBorderWidth(5);
    auto page = canvasPage({ button(QRectF(60, 60, 240, 180), 40), textButton(QRectF(400, 300, 200, 60), 0.8f),
        button(QRectF(420, 60, 200, 120)) });
    auto generator = generatorFor(page);

    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString w = work.path();
    // The masks are written as files into the work folder under their own names, where spumux is
    // later started to find them beside its configuration.
    for (const char* name : { "menu_highlight", "menu_select", "menu_image" })
        ASSERT_TRUE(generator->generatorImageForName(
            QLatin1String(name), w + QStringLiteral("/%1.png").arg(QLatin1String(name))));
    DVDMenuMake make;
    const QString xml = make.xmlConfigForMenu(page, generator->dvd());
    // Without a button in the configuration the run below would not exercise what this test is
    // about.
    ASSERT_TRUE(xml.contains(QStringLiteral("<button")));
    QFile xmlFile(w + QStringLiteral("/menu.xml"));
    ASSERT_TRUE(xmlFile.open(QIODevice::WriteOnly));
    xmlFile.write(xml.toUtf8());
    // Closed before spumux starts, so the whole configuration has been written to disk by then.
    xmlFile.close();

    QProcess encode;
    encode.setWorkingDirectory(w);
    // Makes one second of silent test picture in the NTSC DVD format at 720 x 480, the size of the
    // page and its masks, as the stream for the subpicture to go into.
    encode.start(ffmpeg,
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("testsrc=size=720x480:rate=30000/1001:duration=1"),
            QStringLiteral("-target"), QStringLiteral("ntsc-dvd"), QStringLiteral("-an"), QStringLiteral("-y"),
            QStringLiteral("menu.mpg") });
    ASSERT_TRUE(encode.waitForFinished(120000));
    ASSERT_EQ(encode.exitCode(), 0) << encode.readAllStandardError().toStdString();

    QProcess mux;
    mux.setWorkingDirectory(w);
    auto env = QProcessEnvironment::systemEnvironment();
    // Tells spumux the video standard through its environment. The variable is added to the
    // system's environment and not put in its place, so everything else the program relies on is
    // still there.
    env.insert(QStringLiteral("VIDEO_FORMAT"), QStringLiteral("NTSC"));
    mux.setProcessEnvironment(env);
    // spumux reads the video from standard input and writes the result to standard output, so both
    // are tied to files and the log is left on standard error.
    mux.setStandardInputFile(w + QStringLiteral("/menu.mpg"));
    mux.setStandardOutputFile(w + QStringLiteral("/menu.dvd"));
    mux.start(spumux, { QStringLiteral("menu.xml") });
    ASSERT_TRUE(mux.waitForFinished(120000));
    const QString log = QString::fromUtf8(mux.readAllStandardError());
    EXPECT_EQ(mux.exitCode(), 0) << log.toStdString();
    // The masks together make up one subtitle, so a count of one is the sign that spumux accepted
    // them. The exit code and the search for error lines are checked as well, each catching
    // failures the others could miss.
    EXPECT_TRUE(log.contains(QLatin1String("1 subtitles added"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QLatin1String("ERR:"))) << log.toStdString();
    // The output has to be larger than the input, since it carries the same video with the
    // subpicture added.
    EXPECT_GT(QFileInfo(w + QStringLiteral("/menu.dvd")).size(), QFileInfo(w + QStringLiteral("/menu.mpg")).size());
}
