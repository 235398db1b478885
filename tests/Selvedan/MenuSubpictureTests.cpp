// The spumux description and the three masks of a menu page: rectangles mapped from the menu
// canvas to the coded frame, carved apart where buttons overlap, and cleared in the masks
// exactly where the description puts them.
#include "DiscBuilders.h"

#include "Core/GraphicsContext.h"
#include "DVDLibrary/DVDMenuImageDrawing.h"
#include "DVDLibrary/DVDMenuImageGenerator.h"
#include "DVDLibrary/DVDMenuMake.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace {

std::shared_ptr<DVDLibrary> library(int64_t format, const std::vector<pf::ObjectRef>& menus)
{
    auto dvd = std::make_shared<DVDLibrary>();
    dvd->setFormat(format);
    dvd->setMenus(menus);
    return dvd;
}

struct ButtonLine {
    QString name;
    QRect rect; // top-left pixels, x1/y1 exclusive as spumux reads them
};

std::vector<ButtonLine> parseButtons(const QString& xml)
{
    std::vector<ButtonLine> out;
    static const QRegularExpression re(
        QStringLiteral("<button name=\"(b\\d+)\" x0=\"(\\d+)\" y0=\"(\\d+)\" x1=\"(\\d+)\" y1=\"(\\d+)\" />\n"));
    for (auto it = re.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        const int x0 = m.captured(2).toInt(), y0 = m.captured(3).toInt(), x1 = m.captured(4).toInt(), y1 = m.captured(5).toInt();
        out.push_back({m.captured(1), QRect(x0, y0, x1 - x0, y1 - y0)});
    }
    return out;
}

std::set<QRgb> colours(const QImage& image)
{
    std::set<QRgb> found;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            found.insert(argb.pixel(x, y));
    return found;
}

} // namespace

TEST(MenuSubpictures, ScaleRectMapsCanvasToCodedFrameWithEvenWholeFigures)
{
    struct Case {
        QRectF rect;
        QSizeF menu, frame;
        QRectF expected;
    };
    const Case cases[] = {
        // 1.125 and 1.2 (a little above in single precision): (112.5, 120.0000048, 225, 60.0000024)
        // -> integral (112, 120, 226, 61) -> even (112, 120, 226, 60).
        {QRectF(100, 100, 200, 50), QSizeF(640, 480), QSizeF(720, 576), QRectF(112, 120, 226, 60)},
        // Reaching outside the canvas: clipped to the frame before the even rounding.
        // (675, 450)-(720, 480) once clipped: 675 and 45 each lose one.
        {QRectF(600, 450, 100, 100), QSizeF(640, 480), QSizeF(720, 480), QRectF(674, 450, 44, 30)},
        {QRectF(-20, -10, 100, 40), QSizeF(640, 480), QSizeF(720, 480), QRectF(0, 0, 90, 30)},
        // Odd figures lose one: 7 becomes 6.
        {QRectF(7, 7, 7, 7), QSizeF(720, 480), QSizeF(720, 480), QRectF(6, 6, 6, 6)},
        // A canvas below 1 counts as 1 (factors 720 and 480); nothing left on the frame gives
        // the zero rectangle.
        {QRectF(0, 0, 0.5, 0.5), QSizeF(0, 0), QSizeF(720, 480), QRectF(0, 0, 360, 240)},
        {QRectF(2, 2, 4, 4), QSizeF(0, 0), QSizeF(720, 480), QRectF()},
        {QRectF(900, 10, 20, 20), QSizeF(640, 480), QSizeF(720, 480), QRectF()},
    };
    for (const Case& c : cases) {
        const QRectF got = DVDMenuMake::scaleRect(c.rect, c.menu, c.frame);
        EXPECT_EQ(got, c.expected) << c.rect.x() << "," << c.rect.y() << " -> " << got.x() << "," << got.y() << "," << got.width()
                                   << "," << got.height();
    }
}

TEST(MenuSubpictures, RemoveRectKeepsTheLargestStripOutside)
{
    const QRectF from(100, 100, 200, 100);
    // Cut on the right: the left strip remains.
    EXPECT_EQ(DVDMenuMake::removeRect(QRectF(248.5, 100, 51.5, 100), from), QRectF(100, 100, 148.5, 100));
    // Cut at the top (y grows upward): the lower strip... is below, the upper one is empty.
    EXPECT_EQ(DVDMenuMake::removeRect(QRectF(100, 170, 200, 30), from), QRectF(100, 100, 200, 70));
    // A cut in the middle: left and right tie, the earlier (left) wins.
    EXPECT_EQ(DVDMenuMake::removeRect(QRectF(180, 100, 40, 100), from), QRectF(100, 100, 80, 100));
    // Covered whole: nothing remains.
    EXPECT_TRUE(DVDMenuMake::removeRect(QRectF(90, 90, 220, 120), from).isNull());
}

TEST(MenuSubpictures, DescriptionNamesButtonsByPageAndItemAndCarvesOverlaps)
{
    // The worked example on PAL: one button line 112, 396, 338, 456.
    {
        auto item = titleItem(QRectF(100, 100, 200, 50));
        auto p = page({item});
        auto dvd = library(1, {p});
        EXPECT_EQ(DVDMenuMake().xmlConfigForMenu(p, dvd),
                  QStringLiteral("<subpictures><stream><spu start=\"00:00:00.00\" highlight=\"menu_highlight.png\" "
                                 "select=\"menu_select.png\" image=\"menu_image.png\" force=\"yes\" >\n"
                                 "<button name=\"b00\" x0=\"112\" y0=\"396\" x1=\"338\" y1=\"456\" />\n"
                                 "</spu></stream></subpictures>"));
    }
    // Second page; a static text counts in the item index; overlapping buttons: the later keeps
    // its rectangle, the earlier gives way by 1.5 canvas units.
    {
        auto first = page({});
        auto text = staticText();
        auto a = titleItem(QRectF(100, 100, 200, 100));
        auto b = titleItem(QRectF(250, 100, 200, 100));
        auto p = page({text, a, b});
        auto dvd = library(0, {first, p});
        const auto buttons = parseButtons(DVDMenuMake().xmlConfigForMenu(p, dvd));
        ASSERT_EQ(buttons.size(), 2u);
        EXPECT_EQ(buttons[0].name, QStringLiteral("b11"));
        EXPECT_EQ(buttons[1].name, QStringLiteral("b12"));
        // a keeps (100, 100, 148.5, 100) -> x 112.5..279.5 -> 112..280 -> even 112 + 168.
        EXPECT_EQ(buttons[0].rect, QRect(112, 280, 168, 100));
        EXPECT_EQ(buttons[1].rect, QRect(280, 280, 226, 100));
        EXPECT_FALSE(buttons[0].rect.intersects(buttons[1].rect));
    }
    // Equal frames: the earlier has no strip left and falls back to its whole frame.
    {
        auto a = titleItem(QRectF(100, 100, 200, 100));
        auto b = titleItem(QRectF(100, 100, 200, 100));
        auto p = page({a, b});
        const auto buttons = parseButtons(DVDMenuMake().xmlConfigForMenu(p, library(0, {p})));
        ASSERT_EQ(buttons.size(), 2u);
        EXPECT_EQ(buttons[0].rect, buttons[1].rect);
    }
    // Items without a jump give no button lines.
    {
        auto p = page({staticText(), button(QStringLiteral("arrow-next"))});
        EXPECT_TRUE(parseButtons(DVDMenuMake().xmlConfigForMenu(p, library(0, {p}))).empty());
    }
}

TEST(MenuSubpictures, MasksClearTheInsideOfEachButtonRectangleAndKeepFourColoursAtMost)
{
    for (int64_t format : {0, 1}) {
        SCOPED_TRACE(format);
        auto a = titleItem(QRectF(40, 200, 240, 180));
        auto b = titleItem(QRectF(360, 200, 240, 180));
        auto play = button(QStringLiteral("play"), QRectF(500, 20, 80, 50));
        auto target = titleItem();
        play->setJump(target);
        auto p = page({a, b, play});
        auto dvd = library(format, {p});
        const QSize frame = dvd->dvdVideoSize().toSize();
        const auto buttons = parseButtons(DVDMenuMake().xmlConfigForMenu(p, dvd));
        ASSERT_EQ(buttons.size(), 3u);

        auto generator = DVDMenuImageGenerator::create();
        generator->setMenu(p);
        generator->setDvd(dvd);
        QTemporaryDir dir;
        for (const char* name : {"menu_highlight", "menu_select", "menu_image"}) {
            const QString path = dir.filePath(QLatin1String(name) + QStringLiteral(".png"));
            ASSERT_TRUE(generator->generatorImageForName(QLatin1String(name), path));
            const QImage mask(path);
            ASSERT_EQ(mask.size(), frame) << name;
            EXPECT_LE(colours(mask).size(), 4u) << name;
        }
        const QImage highlight = QImage(dir.filePath(QStringLiteral("menu_highlight.png"))).convertToFormat(QImage::Format_ARGB32);
        const QRgb colour = highlight.pixel(0, 0);
        // 0.2, 0.2, 0.7 at 0.7 (through premultiplied pixels).
        EXPECT_NEAR(qAlpha(colour), 179, 1);
        EXPECT_NEAR(qBlue(colour), 179, 1);
        EXPECT_NEAR(qRed(colour), 51, 1);
        // The two framed buttons: everything 10 pixels in is clear, the frame keeps the colour.
        for (size_t i = 0; i < 2; ++i) {
            const QRect r = buttons[i].rect;
            const QRect inside = r.adjusted(10, 10, -10, -10);
            for (int y = r.top() - 1; y <= r.bottom() + 1; ++y)
                for (int x = r.left() - 1; x <= r.right() + 1; ++x) {
                    const bool clear = qAlpha(highlight.pixel(x, y)) == 0;
                    ASSERT_EQ(clear, inside.contains(x, y)) << buttons[i].name.toStdString() << " at " << x << "," << y;
                }
        }
        // A picture button's highlight is filled, not framed.
        const QRect playRect = buttons[2].rect;
        EXPECT_EQ(highlight.pixel(playRect.center()), colour);
        // Nothing else is cleared.
        int cleared = 0;
        for (int y = 0; y < highlight.height(); ++y)
            for (int x = 0; x < highlight.width(); ++x)
                cleared += qAlpha(highlight.pixel(x, y)) == 0;
        EXPECT_EQ(cleared, (buttons[0].rect.width() - 20) * (buttons[0].rect.height() - 20) * 2);
    }
}

namespace {

// The application's own mask drawing: a frame of one colour, then a failure.
class DrawingGenerator : public DVDMenuImageGenerator, public DVDMenuImageDrawing {
public:
    void drawDVDMenuImageSize(const QSizeF& size, const QString& name) override
    {
        lastSize = size;
        lastName = name;
        QPainter* painter = pf::GraphicsContext::current();
        painter->fillRect(QRect(100, 100, 50, 20), QColor(0, 200, 0, 255));
        if (gradient) {
            QLinearGradient g(0, 0, size.width(), 0);
            g.setColorAt(0, Qt::red);
            g.setColorAt(1, Qt::blue);
            painter->fillRect(QRect(0, 300, int(size.width()), 50), g);
        }
        if (fail)
            throw std::runtime_error("drawing failed");
    }
    QSizeF lastSize;
    QString lastName;
    bool fail = true;
    bool gradient = false;
};

} // namespace

TEST(MenuSubpictures, ApplicationDrawingReplacesTheDefaultMasksAndItsFailureIsCaught)
{
    DVDMenuImageGenerator::setFactory([] { return std::make_shared<DrawingGenerator>(); });
    auto generator = DVDMenuImageGenerator::create();
    DVDMenuImageGenerator::setFactory({});
    auto* drawing = dynamic_cast<DrawingGenerator*>(generator.get());
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(dynamic_cast<DrawingGenerator*>(DVDMenuImageGenerator::create().get()), nullptr);

    auto item = titleItem(QRectF(40, 200, 240, 180));
    auto p = page({item});
    generator->setMenu(p);
    generator->setDvd(library(1, {p}));
    const QImage mask = generator->generatorImageForName(QStringLiteral("menu_select"));
    EXPECT_EQ(drawing->lastName, QStringLiteral("menu_select"));
    EXPECT_EQ(drawing->lastSize, QSizeF(720, 576));
    ASSERT_EQ(mask.size(), QSize(720, 576));
    // What it drew before failing stays; nothing of the default mask is drawn.
    EXPECT_EQ(mask.pixel(110, 110), qRgba(0, 200, 0, 255));
    EXPECT_EQ(qAlpha(mask.pixel(0, 0)), 0);
    EXPECT_EQ(colours(mask).size(), 2u);

    // A drawing with many colours is brought down to four.
    drawing->fail = false;
    drawing->gradient = true;
    EXPECT_LE(colours(generator->generatorImageForName(QStringLiteral("menu_highlight"))).size(), 4u);
}
