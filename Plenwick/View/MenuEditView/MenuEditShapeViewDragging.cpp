// Moving, resizing, snapping and nudging the selected items of the menu page overlay.
#include "View/MenuEditView/MenuEditShapeView.h"

#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Function/CommonFunction.h"
#include "Controller/MainWindowController.h"
#include "Controller/MenuEditViewController.h"
#include "Controller/TitleTextEditWindowController.h"
#include "ControllerFunction.h"
#include "View/MenuEditView/MenuEditCanvasView.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>

namespace {

// These distances are in page units, so the reach on screen changes with the size of the canvas.
constexpr float kSnapDistance = 10;
constexpr float kDragGuideDistance = 1;
// Nudges go in steps of one point, so while an edge passes a line, some step lands within half a
// point of it.
constexpr float kNudgeGuideDistance = 0.5f;
constexpr float kMinSide = 30;
constexpr double kNudgeGuideSeconds = 1;

// Page rectangles keep y up: top() is the smallest y.
std::array<float, 3> verticalLines(const QRectF& r)
{
    // Low, centre, high: snappedOrigin() depends on this order to know which line it is placing.
    return { float(r.left()), float(r.center().x()), float(r.right()) };
}

std::array<float, 3> horizontalLines(const QRectF& r)
{
    return { float(r.top()), float(r.center().y()), float(r.bottom()) };
}

struct Nearest {
    float line;
    float distance;
};

// The line of the other item nearest to any line of the moving one; ties keep the earlier.
Nearest nearestLine(const std::array<float, 3>& other, const std::array<float, 3>& moving)
{
    Nearest best { other[0], std::numeric_limits<float>::infinity() };
    for (float line : other) {
        float distance = std::numeric_limits<float>::infinity();
        for (float own : moving)
            distance = std::min(distance, std::fabs(line - own));
        if (distance < best.distance)
            best = { line, distance };
    }
    return best;
}

// Where the moving item's origin goes to put one of its lines on the other's line: the first of
// its lines, low edge, centre, high edge, that lay within reach at the start.
double snappedOrigin(float line, const std::array<float, 3>& start, double origin, double size)
{
    if (std::fabs(line - start[0]) <= kSnapDistance)
        return line;
    if (std::fabs(line - start[1]) <= kSnapDistance)
        return line - size / 2;
    if (std::fabs(line - start[2]) <= kSnapDistance)
        return line - size;
    return origin;
}

} // namespace

double MenuEditShapeView::nowSeconds()
{
    using namespace std::chrono;
    // The steady clock never jumps when the system time is set, so the guides' pause keeps its
    // length.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void MenuEditShapeView::markDocumentEdited()
{
    if (auto main = ControllerFunction::mainController())
        main->setDocumentEdited(true);
}

QRectF MenuEditShapeView::getValidSelectedItemLargeRect() const
{
    if (m_selectedItemArray.empty())
        return QRectF();
    double minX = std::numeric_limits<double>::max(), minY = minX;
    // lowest() and not min(), which for a double is the smallest positive value and would be wrong
    // for negative coordinates.
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
    for (const auto& item : m_selectedItemArray) {
        const QRectF frame = item->frame();
        minX = std::min(minX, frame.left());
        minY = std::min(minY, frame.top());
        maxX = std::max(maxX, frame.right());
        maxY = std::max(maxY, frame.bottom());
    }
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

// Needs the snapshot and scale limits from beginDrag(). A move shifts the union, whereas a resize
// uses the frame of the last snapshot entry, the single item being resized.
QRectF MenuEditShapeView::doDragAction(unsigned kind, const QPointF& from, const QPointF& to, const QRectF& rect) const
{
    if (kind == Body)
        return rect.translated(to - from);
    const QRectF old = m_oldSelectedItemRects.empty() ? QRectF() : m_oldSelectedItemRects.back().oldFrame;
    const float width = float(old.width());
    // Framed items have corner handles only; an item without width has nothing to scale.
    if (kind < TopLeft || kind > BottomRight || !(width > 0))
        return old;
    const float dx = float(to.x() - from.x());
    const bool leftCorner = kind == TopLeft || kind == BottomLeft;
    // The centre stays put, so a corner moved by dx changes the width by twice that: at width 100,
    // a right corner dragged by 10 gives 1.2 and a left corner dragged by -10 the same. Vertical
    // movement is ignored. Dragging a corner past the centre makes the scale negative, which the
    // minimum below raises again.
    float scale = leftCorner ? (width - 2 * dx) / width : (width + 2 * dx) / width;
    // When the limits cross, the minimum wins.
    if (scale < m_oldMinScale)
        scale = m_oldMinScale;
    else if (scale > m_oldMaxScale)
        scale = m_oldMaxScale;
    return CommonFunction::rectForCenter(old.center(), CommonFunction::convertSize(old.size(), scale));
}

QRectF MenuEditShapeView::doDragActionNotKeep(
    unsigned kind, const QPointF& from, const QPointF& to, const QRectF& rect) const
{
    if (kind == Body)
        return rect.translated(to - from);
    const QRectF old = m_oldSelectedItemRects.empty() ? QRectF() : m_oldSelectedItemRects.back().oldFrame;
    const QRectF canvas = m_canvas->menuCanvasRect();
    const float dx = float(to.x() - from.x()), dy = float(to.y() - from.y());
    // With y up, y0 is the lower edge on the page although QRectF calls it top(). The Bottom kinds
    // therefore move y0 and the Top kinds y1.
    float x0 = float(old.left()), y0 = float(old.top()), x1 = float(old.right()), y1 = float(old.bottom());
    const bool left = kind == TopLeft || kind == BottomLeft || kind == Left;
    const bool right = kind == TopRight || kind == BottomRight || kind == Right;
    const bool top = kind == TopLeft || kind == TopRight || kind == Top;
    const bool bottom = kind == BottomLeft || kind == BottomRight || kind == Bottom;
    // Each side keeps 30 points unless the page edge is nearer: the page bound comes last.
    const float newX0 = std::max(std::min(x0 + dx, x1 - kMinSide), float(canvas.left()));
    // For an item from 100 to 200, dragging the right edge by -90 would give 110, but the minimum
    // side holds it at 130. With the left edge at 620 on a 640-point page the minimum asks for
    // 650, and the page edge cuts it to 640, leaving 20 points.
    const float newX1 = std::min(std::max(x1 + dx, x0 + kMinSide), float(canvas.right()));
    const float newY0 = std::max(std::min(y0 + dy, y1 - kMinSide), float(canvas.top()));
    const float newY1 = std::min(std::max(y1 + dy, y0 + kMinSide), float(canvas.bottom()));
    if (left)
        x0 = newX0;
    if (right)
        x1 = newX1;
    if (bottom)
        y0 = newY0;
    if (top)
        y1 = newY1;
    return CommonFunction::rectForPoint(QPointF(x0, y0), QPointF(x1, y1));
}

std::vector<QRectF> MenuEditShapeView::unselectedFrames() const
{
    std::vector<QRectF> frames;
    for (const auto& item : itemsArray()) {
        if (!isSelected(item))
            frames.push_back(item->frame());
    }
    return frames;
}

// Handles each axis on its own. The other items are tried in page order, and the first to come
// within reach ends the search, even if a later one is closer.
QRectF MenuEditShapeView::checkForDrawAuxiliaryLine(QRectF rect)
{
    const std::vector<QRectF> others = unselectedFrames();
    const auto startV = verticalLines(rect);
    const auto startH = horizontalLines(rect);

    for (const QRectF& other : others) {
        const auto lines = verticalLines(other);
        const Nearest nearest = nearestLine(lines, verticalLines(rect));
        rect.moveLeft(snappedOrigin(nearest.line, startV, rect.left(), rect.width()));
        // Measured again because the snap has moved the rectangle: the guide marks the line that
        // matches now. After a snap the distance is practically zero, so the loop ends.
        const Nearest after = nearestLine(lines, verticalLines(rect));
        if (after.distance <= kDragGuideDistance) {
            m_drawMediaLine = true;
            // The guide runs from the lower end of the two items to the higher one, so it visibly
            // joins them.
            m_mediaPoint1 = QPointF(after.line, std::min(other.top(), rect.top()));
            m_mediaPoint2 = QPointF(after.line, std::max(rect.bottom(), other.bottom()));
            break;
        }
        m_drawMediaLine = false;
    }
    // The rectangle already has its snapped x here, so the horizontal guide reaches to its final
    // left and right edges.
    for (const QRectF& other : others) {
        const auto lines = horizontalLines(other);
        const Nearest nearest = nearestLine(lines, horizontalLines(rect));
        rect.moveTop(snappedOrigin(nearest.line, startH, rect.top(), rect.height()));
        const Nearest after = nearestLine(lines, horizontalLines(rect));
        if (after.distance <= kDragGuideDistance) {
            m_drawMediaHLine = true;
            m_mediaHPoint1 = QPointF(std::min(rect.left(), other.left()), after.line);
            m_mediaHPoint2 = QPointF(std::max(rect.right(), other.right()), after.line);
            break;
        }
        m_drawMediaHLine = false;
    }
    return rect;
}

// Only looks for matches and leaves the rectangle alone; snapping would pull an item back to the
// line at each small step and hold it there.
void MenuEditShapeView::checkForDrawAuxiliaryLineForKeyEvent(const QRectF& rect)
{
    const std::vector<QRectF> others = unselectedFrames();
    for (const QRectF& other : others) {
        const Nearest nearest = nearestLine(verticalLines(other), verticalLines(rect));
        if (nearest.distance <= kNudgeGuideDistance) {
            m_drawMediaLine = true;
            m_mediaPoint1 = QPointF(nearest.line, std::min(other.top(), rect.top()));
            m_mediaPoint2 = QPointF(nearest.line, std::max(rect.bottom(), other.bottom()));
            break;
        }
        m_drawMediaLine = false;
    }
    for (const QRectF& other : others) {
        const Nearest nearest = nearestLine(horizontalLines(other), horizontalLines(rect));
        if (nearest.distance <= kNudgeGuideDistance) {
            m_drawMediaHLine = true;
            m_mediaHPoint1 = QPointF(std::min(rect.left(), other.left()), nearest.line);
            m_mediaHPoint2 = QPointF(std::max(rect.right(), other.right()), nearest.line);
            break;
        }
        m_drawMediaHLine = false;
    }
    if (m_drawMediaLine || m_drawMediaHLine) {
        m_keyForDrawLine = true;
        // Each matching nudge restarts the pause. A timer already running is left to fire and then
        // finds the newer time.
        m_jiangeTime = nowSeconds();
        if (!m_clearLineTimer.isActive())
            m_clearLineTimer.start();
    }
}

void MenuEditShapeView::clearKeyForDrawLine()
{
    // For a nudge at 5.0 seconds, checks follow about every 0.1 seconds, and the first one later
    // than 6.0 hides the guides.
    if (nowSeconds() - m_jiangeTime > kNudgeGuideSeconds) {
        m_keyForDrawLine = false;
        m_drawMediaHLine = false;
        m_drawMediaLine = false;
    } else {
        m_clearLineTimer.start();
    }
    update();
}

void MenuEditShapeView::takeSnapshot()
{
    // The entries share ownership of the items, which therefore live at least until the next
    // snapshot.
    m_oldSelectedItemRects.clear();
    for (const auto& item : m_selectedItemArray)
        m_oldSelectedItemRects.push_back({ item->frame(), item });
}

void MenuEditShapeView::beginDrag()
{
    takeSnapshot();
    // The union is kept from the press, as dragTo() measures the offset of every step against it.
    m_dragStartRect = getValidSelectedItemLargeRect();
    m_isKeepPorportion = false;
    // These limits leave growth practically unbounded and apply when there is no text edit
    // controller to supply others.
    m_oldMinScale = 0;
    m_oldMaxScale = std::numeric_limits<float>::max();
    if (m_selectedItemArray.empty())
        return;
    // For a resize this is the only selected item. For a move the choice made from it has no
    // effect, since both drag functions shift the union alike.
    const auto& last = m_selectedItemArray.back();
    m_isKeepPorportion = last->useFrame();
    if (auto editor = ControllerFunction::titleTextEditController()) {
        m_oldMinScale = editor->getMinZoomWithMedia(last);
        m_oldMaxScale = editor->getMaxZoomWithMedia(last);
    }
}

void MenuEditShapeView::dragTo(const QPointF& point)
{
    const unsigned kind = m_dragKind;
    QRectF rect = m_isKeepPorportion ? doDragAction(kind, m_pressPoint, point, m_dragStartRect)
                                     : doDragActionNotKeep(kind, m_pressPoint, point, m_dragStartRect);
    // The limit applies to the union, so a group stops at the page edge as a whole and keeps its
    // spacing. A union from 500 to 600 dragged 80 to the right on a 640-point page ends at 540 to
    // 640, an offset of 40 for every item.
    rect = boundInCanvasLimit(rect);
    const QPointF offset = rect.topLeft() - m_dragStartRect.topLeft();
    const bool single = isSelectedOne();
    for (const OldItemRect& old : m_oldSelectedItemRects) {
        if (kind != Body) {
            // One rectangle for every entry is right only because pointHitDragType() reduced the
            // selection to one item when the handle was hit.
            old.menuItem->setFrame(rect);
            continue;
        }
        QRectF frame = old.oldFrame.translated(offset);
        // Only a lone item snaps; the snap may take it up to 10 points past the page edge.
        if (single)
            frame = checkForDrawAuxiliaryLine(frame);
        old.menuItem->setFrame(frame);
    }
    selectionUpdate();
    update();
}

void MenuEditShapeView::endDrag()
{
    m_drawMediaLine = false;
    m_drawMediaHLine = false;
    selectionUpdate();
    update();
    // The steps have already set the frames, so nothing is left to apply; the document is marked
    // once per drag.
    markDocumentEdited();
}

void MenuEditShapeView::nudge(const QPointF& by)
{
    // Each key press is a complete move of its own, so it takes a new snapshot and needs no
    // beginDrag() or endDrag().
    takeSnapshot();
    const QRectF start = getValidSelectedItemLargeRect();
    // At the right edge a nudge to the right is taken back in full and the offset becomes 0. An
    // item that a snap left at -4 returns to 0 with the next nudge, whatever its direction along
    // that axis.
    const QRectF moved = boundInCanvasLimit(start.translated(by));
    const QPointF offset = moved.topLeft() - start.topLeft();
    const bool single = isSelectedOne();
    for (const OldItemRect& old : m_oldSelectedItemRects) {
        const QRectF frame = old.oldFrame.translated(offset);
        old.menuItem->setFrame(frame);
        if (single)
            checkForDrawAuxiliaryLineForKeyEvent(frame);
    }
    update();
    selectionUpdate();
    if (auto controller = ControllerFunction::menuEditController())
        controller->displayCanvasView();
    markDocumentEdited();
}

void MenuEditShapeView::keyPressEvent(QKeyEvent* event)
{
    // A key that is no nudge goes to the base class, which ignores the event so that the parent
    // widget gets it.
    if (!nudgeForKey(event))
        QWidget::keyPressEvent(event);
}

void MenuEditShapeView::drawYellowAuxiliaryLines(QPainter& painter)
{
    // The flags alone decide what is drawn; the points keep their last values after a guide is
    // hidden.
    if (m_drawMediaLine)
        drawLineWithPoints(painter, m_mediaPoint1, m_mediaPoint2);
    if (m_drawMediaHLine)
        drawLineWithPoints(painter, m_mediaHPoint1, m_mediaHPoint2);
}

void MenuEditShapeView::drawLineWithPoints(QPainter& painter, const QPointF& point1, const QPointF& point2)
{
    QColor yellow(Qt::yellow);
    yellow.setAlphaF(0.8f);
    QPen pen(yellow, 2);
    // Qt counts dashes in pen widths: 6 on and 3 off in page points.
    pen.setDashPattern({ 3, 1.5 });
    pen.setDashOffset(0);
    // QPen's default square cap would lengthen each dash by a point at both ends, turning 6 on and
    // 3 off into 8 on and 1 off.
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(point1, point2);
}
