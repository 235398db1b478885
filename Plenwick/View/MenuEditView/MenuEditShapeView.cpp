/*
 * Turns mouse input into a selection of menu items and paints that selection over the page. A
 * press is mapped to page units and tried on the selected items' handles and bodies, then on the
 * page's items. It ends as a drag kind, which sends later moves to dragTo() and the release to
 * endDrag(), or as a rubber band, which reselects at each move. Painting reads the same selection
 * through the same canvas transform.
 */
#include "View/MenuEditView/MenuEditShapeView.h"

#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Function/CommonFunction.h"
#include "Controller/MenuEditViewController.h"
#include "ControllerFunction.h"
#include "View/MenuEditView/MenuEditCanvasView.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Half-open, as the design's hit tests count a rectangle's far edges out.
// Whether the band and the frame overlap by more than an edge.
bool overlaps(const QRectF& a, const QRectF& b)
{
    // Strict comparisons leave out frames that only touch: a band ending at 100 and a frame
    // starting at 100 do not overlap. A band without width still counts inside a frame, which
    // QRectF::intersects() would deny.
    return a.left() + a.width() > b.left() && b.left() + b.width() > a.left() && a.top() + a.height() > b.top()
        && b.top() + b.height() > a.top();
}

QRectF outset(const QRectF& rect, double by)
{
    return rect.adjusted(-by, -by, by, by);
}

// The handle picture: a light square with a dark rim, 12 points in page units.
QImage handlePicture()
{
    QImage picture(24, 24, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 3));
    painter.setBrush(QColor(250, 250, 250));
    // With its 3-pixel pen the square covers pixels 2 to 22, so the rim is not cut off at the
    // picture's edge.
    painter.drawRect(QRectF(3.5, 3.5, 17, 17));
    return picture;
}

} // namespace

MenuEditShapeView::MenuEditShapeView(MenuEditCanvasView* canvas)
    : QWidget(canvas)
    , m_canvas(canvas)
{
    setObjectName(QStringLiteral("menuShapeView"));
    setFocusPolicy(Qt::ClickFocus);
    m_dragD = handlePicture();
    // Single shot, because clearKeyForDrawLine() starts it again itself while the guides have to
    // stay.
    m_clearLineTimer.setSingleShot(true);
    m_clearLineTimer.setInterval(100);
    connect(&m_clearLineTimer, &QTimer::timeout, this, &MenuEditShapeView::clearKeyForDrawLine);
}

void MenuEditShapeView::setSelectionRect(const QRectF& rect)
{
    m_selectionRect = rect;
    update();
}

// Replaces the selection without calling selectionUpdate(), unlike the mouse paths.
void MenuEditShapeView::setSelectedItemArray(ItemList items)
{
    m_selectedItemArray = std::move(items);
    update();
}

MenuEditShapeView::ItemList MenuEditShapeView::itemsArray()
{
    auto controller = ControllerFunction::menuEditController();
    return controller ? controller->sourceArray() : ItemList();
}

void MenuEditShapeView::selectionUpdate()
{
    if (auto controller = ControllerFunction::menuEditController())
        controller->shapeViewSelectionUpdate();
}

bool MenuEditShapeView::isSelected(const std::shared_ptr<DVDPageItem>& item) const
{
    // Compares pointers: two items with equal contents are still different items.
    return std::find(m_selectedItemArray.begin(), m_selectedItemArray.end(), item) != m_selectedItemArray.end();
}

// The argument must not refer to an element of m_selectedItemArray, because clear() would destroy
// it before it is added again.
void MenuEditShapeView::selectOnly(const std::shared_ptr<DVDPageItem>& item)
{
    m_selectedItemArray.clear();
    m_selectedItemArray.push_back(item);
}

QPointF MenuEditShapeView::pagePointFromView(const QPointF& point) const
{
    return m_canvas->pageToView().inverted().map(point);
}

QPointF MenuEditShapeView::viewPointFromPage(const QPointF& point) const
{
    return m_canvas->pageToView().map(point);
}

QPointF MenuEditShapeView::dragTypeCenterPoint(unsigned kind, const QRectF& frame)
{
    // The handles sit on the outline, two points out from the frame.
    return CropRect::borderPoint(kind, outset(frame, 2));
}

QRectF MenuEditShapeView::makeRectForDragType(unsigned kind, const QRectF& frame)
{
    if (kind == Body)
        return frame;
    // A frame whose left edge is at 100 has its left handles centred at 98, covering 92 to 104, so
    // a handle also takes presses up to 4 points inside the frame.
    const QPointF centre = dragTypeCenterPoint(kind, frame);
    return QRectF(centre.x() - 6, centre.y() - 6, 12, 12);
}

// Tests only the items already selected, in selection order, and the first one hit decides.
// Returns None when the point is on none of them.
unsigned MenuEditShapeView::pointHitDragType(const QPointF& point)
{
    // A copy: a handle hit replaces the selection.
    const ItemList selected = m_selectedItemArray;
    for (const auto& item : selected) {
        const QRectF frame = item->frame();
        const bool isText = item->type() == DVDPageItem::StaticText;
        const bool cornersOnly = item->useFrame() && !isText;
        unsigned hit = None;
        // Relies on the order of the kinds: corners, then edges, then Body. The body comes last so
        // that a handle wins where it overlaps the frame.
        for (unsigned kind = TopLeft; kind <= Body; ++kind) {
            if (cornersOnly && kind >= Left && kind <= Bottom)
                continue;
            if (CommonFunction::pointInRect(point, makeRectForDragType(kind, frame))) {
                hit = kind;
                break;
            }
        }
        if (hit == None)
            continue;
        // Static texts are never resized: any part of them moves them.
        if (isText)
            return Body;
        // A resize in dragTo() gives the same rectangle to every item of the snapshot, so the
        // selection must shrink to this item first.
        if (hit != Body)
            selectOnly(item);
        return hit;
    }
    return None;
}

// Text items are tried before the others, and the others from the end of their array. Frames are
// widened by 4 points, so a near miss still selects.
bool MenuEditShapeView::isMouseHitMedia(const QPointF& point)
{
    std::shared_ptr<DVDPageItem> hit;
    auto controller = ControllerFunction::menuEditController();
    if (controller) {
        for (const auto& text : controller->textItemArray()) {
            if (CommonFunction::pointInRect(point, outset(text->frame(), 4))) {
                hit = text;
                break;
            }
        }
    }
    if (!hit) {
        const ItemList items = itemsArray();
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            if (CommonFunction::pointInRect(point, outset((*it)->frame(), 4))) {
                hit = *it;
                break;
            }
        }
    }
    if (hit) {
        // A member of a multiple selection keeps the selection so that all of it can be dragged.
        if (!isSelected(hit))
            selectOnly(hit);
    } else {
        m_selectedItemArray.clear();
        setFocus(Qt::MouseFocusReason);
    }
    update();
    selectionUpdate();
    return bool(hit);
}

QRectF MenuEditShapeView::boundInCanvasLimit(const QRectF& rect) const
{
    const QRectF canvas = m_canvas->menuCanvasRect();
    const double width = std::min(rect.width(), canvas.width());
    const double height = std::min(rect.height(), canvas.height());
    // The range allowed for the centre. On a 640-point page a 100-point wide rectangle centred at
    // 650 is moved to 590 and so spans 540 to 640. One wider than the page is cut to 640, which
    // leaves 320 as the only centre.
    const QRectF inset = canvas.adjusted(width / 2, height / 2, -width / 2, -height / 2);
    QPointF centre = rect.center();
    centre.setX(std::max(std::min(centre.x(), inset.right()), inset.left()));
    centre.setY(std::max(std::min(centre.y(), inset.bottom()), inset.top()));
    return CommonFunction::rectForCenter(centre, QSizeF(width, height));
}

void MenuEditShapeView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Focus first, so that the arrow keys reach the overlay.
    setFocus(Qt::MouseFocusReason);
    // Cleared for every left press, so a press with the modifier, which sets neither, is followed
    // by no drag and no band.
    m_dragKind = None;
    m_rubberBand = false;
    const QPointF point = pagePointFromView(event->position());
    // On macOS Qt reports the Command key as ControlModifier.
    if (event->modifiers() & Qt::ControlModifier)
        mouseDownWithCommand(point);
    else
        mouseDownWithNoCommand(point);
}

void MenuEditShapeView::mouseDownWithNoCommand(const QPointF& point)
{
    m_pressPoint = point;
    unsigned kind = pointHitDragType(point);
    // Both Body and None go on to the item search: inside a selected item's body another item may
    // lie on top and take the press. A handle skips the search, as it may stick out over a
    // neighbour.
    if (kind < TopLeft || kind > Bottom) {
        if (!isMouseHitMedia(point)) {
            // Empty space: the selection was just emptied; a rubber band follows the mouse.
            m_rubberBand = true;
            return;
        }
        // The hit may have changed the selection.
        kind = pointHitDragType(point);
    }
    // Needed for a handle hit, which can change the selection without passing through
    // isMouseHitMedia().
    selectionUpdate();
    // A press in an item's slack only selects it; anything else starts a drag.
    m_dragKind = kind;
    if (m_dragKind != None)
        beginDrag();
}

// Toggles one item in or out of the selection and leaves the others as they are.
void MenuEditShapeView::mouseDownWithCommand(const QPointF& point)
{
    for (const auto& item : itemsArray()) {
        if (!CommonFunction::pointInRect(point, outset(item->frame(), 4)))
            continue;
        if (isSelected(item))
            std::erase(m_selectedItemArray, item);
        else
            m_selectedItemArray.push_back(item);
        break;
    }
    selectionUpdate();
    update();
}

void MenuEditShapeView::mouseMoveEvent(QMouseEvent* event)
{
    if ((event->buttons() & Qt::LeftButton) && m_dragKind != None) {
        dragTo(pagePointFromView(event->position()));
        return;
    }
    if (!(event->buttons() & Qt::LeftButton) || !m_rubberBand) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Every step from the press: items the band touches are selected, the others not.
    m_selectionRect = CommonFunction::rectForPoint(m_pressPoint, pagePointFromView(event->position()));
    // The loop walks a list of its own, so changing m_selectedItemArray inside it is harmless to
    // the iteration.
    for (const auto& item : itemsArray()) {
        if (!overlaps(m_selectionRect, item->frame()))
            std::erase(m_selectedItemArray, item);
        else if (!isSelected(item))
            m_selectedItemArray.push_back(item);
    }
    selectionUpdate();
    update();
}

void MenuEditShapeView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Read before the reset: only a drag has guides to hide and marks the document edited, a
    // rubber band does not.
    const bool dragged = m_dragKind != None;
    m_rubberBand = false;
    m_dragKind = None;
    m_selectionRect = QRectF();
    if (dragged)
        endDrag();
    update();
}

void MenuEditShapeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // From here on all coordinates are page units, and pen widths scale with the page as well.
    painter.setTransform(m_canvas->pageToView());
    // isNull() needs both sides to be zero, so a perfectly flat band is still drawn.
    if (!m_selectionRect.isNull()) {
        painter.setPen(QPen(Qt::red, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_selectionRect);
    }
    for (const auto& item : m_selectedItemArray) {
        const QRectF frame = item->frame();
        drawDragRect(painter, frame);
        const auto type = item->type();
        if (type != DVDPageItem::StaticText && type != DVDPageItem::TextTitle)
            drawDragPoint(painter, frame, item->useFrame());
    }
    drawYellowAuxiliaryLines(painter);
}

void MenuEditShapeView::drawDragRect(QPainter& painter, const QRectF& frame)
{
    painter.setPen(QPen(QColor::fromRgbF(1.0, 0.5, 0.0), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(outset(frame, 2));
}

void MenuEditShapeView::drawDragPoint(QPainter& painter, const QRectF& frame, bool isItemUseFrame)
{
    for (unsigned kind = TopLeft; kind <= Bottom; ++kind) {
        // The edge kinds follow the corners, so the loop can stop here; pointHitDragType() has to
        // skip them instead, because Body comes after.
        if (isItemUseFrame && kind >= Left)
            break;
        // The picture is symmetric, so the page's upward y needs no turning.
        painter.drawImage(makeRectForDragType(kind, frame), m_dragD);
    }
}
