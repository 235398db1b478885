/*
 * Checks view helpers against live widgets, a painted image and a drag item. The widget tests
 * cover keyboard focus and the conversion of screen points, which needs a shown window at a known
 * position. The gradient is judged by sampling single pixels, and the drag item by the formats and
 * data it offers.
 */
#include "AppExtention/Function/CommonFunction.h"
#include "AppExtention/Function/ViewDraggingItem.h"
#include "AppExtention/Function/ViewExtention.h"
#include "support/TestSupport.h"

#include <QCursor>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

TEST(ViewExtention, FirstResponderIsTheWindowsFocus)
{
    QWidget window;
    QLineEdit a(&window);
    QLineEdit b(&window);
    window.show();
    ViewExtention::makeFirstResponder(&b);
    EXPECT_TRUE(ViewExtention::isFirstResponder(&b));
    EXPECT_FALSE(ViewExtention::isFirstResponder(&a));
    // Focus is exclusive within the window, so giving it to one field must take it from the other.
    ViewExtention::makeFirstResponder(&a);
    EXPECT_TRUE(ViewExtention::isFirstResponder(&a));
    EXPECT_FALSE(ViewExtention::isFirstResponder(&b));
    EXPECT_FALSE(ViewExtention::isFirstResponder(nullptr));
}

TEST(ViewExtention, ScreenPointsIntoWindowAndView)
{
    QWidget window;
    window.setGeometry(100, 100, 200, 150);
    QWidget view(&window);
    view.setGeometry(10, 20, 50, 50);

    // Not shown yet: no window to convert into.
    EXPECT_EQ(ViewExtention::convertScreenPointToBasePoint(&window, QPointF(130, 150)), QPointF(0, 0));
    EXPECT_EQ(ViewExtention::convertScreenPointToBasePoint(&view, QPointF(130, 150)), QPointF(0, 0));
    EXPECT_EQ(ViewExtention::convertScreenPointToBasePoint(nullptr, QPointF(130, 150)), QPointF(0, 0));

    window.show();
    // A window system may place the window some time after show(), and the sums below hold only
    // once it stands at (100, 100).
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return window.geometry().topLeft() == QPoint(100, 100); }));
    // The result is in the window's coordinates even though a child is passed: 130 - 100 and 150 -
    // 100 give (30, 50), without taking off the child's offset.
    EXPECT_EQ(ViewExtention::convertScreenPointToBasePoint(&view, QPointF(130, 150)), QPointF(30, 50));

    QCursor::setPos(130, 150);
    // Stops the test where the platform does not let the cursor be moved, since the next results
    // depend on it.
    ASSERT_EQ(QCursor::pos(), QPoint(130, 150));
    // Here the view's own offset does count: (30, 50) less (10, 20) gives (20, 30).
    EXPECT_EQ(ViewExtention::currentScreenPoint(&view), QPointF(20, 30));
    EXPECT_EQ(CommonFunction::eventMousePointInView(&view), QPointF(20, 30));
    EXPECT_EQ(CommonFunction::eventMousePointInView(&window), QPointF(30, 50));
}

TEST(ViewExtention, TimelineGradientHasRoundedCorners)
{
    QImage image(100, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is read.
        QPainter painter(&image);
        // The first colour goes to the middle and the second to the top and bottom edges.
        ViewExtention::drawTimelineMediaViewGradient(painter, QRectF(0, 0, 100, 40), Qt::red, Qt::blue);
    }
    // Corners cut off, the sides' middles painted.
    for (const QPoint p : { QPoint(0, 0), QPoint(99, 0), QPoint(0, 39), QPoint(99, 39) })
        EXPECT_EQ(qAlpha(image.pixel(p)), 0) << p.x() << "," << p.y();
    for (const QPoint p : { QPoint(0, 20), QPoint(99, 20), QPoint(50, 0), QPoint(50, 39) })
        EXPECT_EQ(qAlpha(image.pixel(p)), 255) << p.x() << "," << p.y();
    // Edge colour at top and bottom, middle colour across the centre.
    EXPECT_GT(qBlue(image.pixel(50, 0)), 230);
    EXPECT_GT(qBlue(image.pixel(50, 39)), 230);
    EXPECT_GT(qRed(image.pixel(50, 20)), 230);
    EXPECT_LT(qBlue(image.pixel(50, 20)), 25);

    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        ViewExtention::drawTimelineMediaViewGradient(painter, QRectF(0, 0, 100, 40));
    }
    const QColor edge = image.pixelColor(50, 0);
    // Without colours given, the defaults apply; the tolerance of 3 allows for pixels sampled
    // slightly off the gradient's stops.
    EXPECT_NEAR(edge.red(), 153, 3);
    EXPECT_NEAR(edge.blue(), 175, 3);
    const QColor middle = image.pixelColor(50, 20);
    EXPECT_NEAR(middle.red(), 105, 3);
    EXPECT_NEAR(middle.blue(), 115, 3);
}

TEST(ViewDraggingItem, OffersItsOneType)
{
    const QString type = QStringLiteral("application/x-plenwick-media-row");
    const auto item = ViewDraggingItem::draggingItemWithType(type, QStringLiteral("row 3"));
    EXPECT_EQ(item->formats(), QStringList { type });
    EXPECT_TRUE(item->hasFormat(type));
    // Receivers have to ask this before reading, because data() does not refuse a foreign type.
    EXPECT_FALSE(item->hasFormat(QStringLiteral("text/plain")));
    EXPECT_EQ(item->dragType(), type);
    EXPECT_EQ(item->dragItem(), QVariant(QStringLiteral("row 3")));
    EXPECT_EQ(item->data(type), QByteArray("row 3"));
    // Whatever type is asked for, the one item.
    EXPECT_EQ(item->data(QStringLiteral("text/plain")), QByteArray("row 3"));
}
