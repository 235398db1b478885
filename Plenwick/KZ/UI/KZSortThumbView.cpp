/*
 * Draws a rounded thumbnail cell and carries drags from it to the grid around it. A left press
 * inside the outline goes to the owner's callback, and moves of a chosen cell go to the drag
 * callback until beginDraggingSession creates a session; after that, moves and the release drive
 * the session. The session finds the grid as the cell's parent, calls its drag methods directly
 * instead of starting a QDrag, and slides a translucent picture layer along. The release ends it
 * through finishAt, which may run the grid's drop callback.
 */
#include "KZ/UI/KZSortThumbView.h"

#include "KZ/UI/KZDropShadow.h"
#include "KZ/UI/KZSortBackView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace {

// The dragged pictures, drawn where the pointer has carried them; it never takes the mouse.
class DragImageLayer : public QWidget {
public:
    explicit DragImageLayer(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(parent->rect());
        raise();
        // A child created under an already visible parent stays hidden until shown.
        show();
    }

    void setPictures(std::vector<std::pair<QRectF, QImage>> pictures)
    {
        m_pictures = std::move(pictures);
        update();
    }
    void setOffset(const QPointF& offset)
    {
        m_offset = offset;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(0.7);
        for (const auto& [frame, image] : m_pictures)
            painter.drawImage(frame.translated(m_offset), image);
    }

private:
    std::vector<std::pair<QRectF, QImage>> m_pictures;
    QPointF m_offset;
};

} // namespace

KZSortThumbView::KZSortThumbView(const QString& hashID, const QImage& image, QWidget* parent)
    : QWidget(parent)
    , m_strID(hashID)
    , m_imgThumb(image)
{
}

KZSortThumbView::~KZSortThumbView() = default;

KZSortThumbView* KZSortThumbView::thumbViewOf(const QString& hashID, const QImage& image, QWidget* parent)
{
    if (image.isNull())
        return nullptr;
    return new KZSortThumbView(hashID, image, parent);
}

void KZSortThumbView::setClColor(const QColor& color)
{
    m_clColor = color;
    update();
}

void KZSortThumbView::setBIsChoosen(bool chosen)
{
    if (chosen == m_bIsChoosen)
        return;
    m_bIsChoosen = chosen;
    update();
}

void KZSortThumbView::setupMouseDown(MouseBlock down, MouseBlock drag)
{
    m_blkDown = std::move(down);
    m_blkDrag = std::move(drag);
}

QRectF KZSortThumbView::p_displayFrame() const
{
    if (m_imgThumb.isNull() || m_imgThumb.height() == 0)
        return {};
    const float aspect = float(m_imgThumb.width()) / float(m_imgThumb.height());
    const QRectF inside = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    if (inside.width() <= 0 || inside.height() <= 0)
        return {};
    QSizeF size;
    // A 400 x 300 photo in a 120 x 90 cell: the inside is 110 x 80 with ratio 1.375, above 1.333,
    // so the height rules and the picture is 106.7 x 80.
    if (float(inside.width()) / float(inside.height()) < aspect)
        size = QSizeF(inside.width(), inside.width() / aspect);
    else
        size = QSizeF(inside.height() * aspect, inside.height());
    const double dx = (inside.width() - size.width()) / 2;
    const double dy = (inside.height() - size.height()) / 2;
    return QRectF(inside.x() + dx, inside.y() + dy, size.width(), size.height());
}

// Empty when the picture has no area; then paintEvent draws nothing and a press never hits.
QPainterPath KZSortThumbView::p_outline() const
{
    QPainterPath path;
    const QRectF picture = p_displayFrame();
    if (!picture.isEmpty())
        path.addRoundedRect(picture, kCornerRadius, kCornerRadius);
    return path;
}

Qt::DropActions KZSortThumbView::sourceOperationMask(bool withinApplication)
{
    return withinApplication ? Qt::MoveAction : Qt::IgnoreAction;
}

void KZSortThumbView::beginDraggingSession(std::vector<KZSortDraggingItem> items, const QStringList& types)
{
    // Replaces any earlier session, whose destructor removes its layer.
    m_session = std::make_unique<KZSortDragSession>(this, std::move(items), types);
}

void KZSortThumbView::paintEvent(QPaintEvent*)
{
    const QPainterPath outline = p_outline();
    if (outline.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (const QRectF picture = p_displayFrame(); picture != m_rctShadowed) {
        m_rctShadowed = picture;
        m_oShadow = KZDropShadow::shadowOf(outline, kShadowBlur);
    }
    painter.save();
    m_oShadow.paint(painter);
    // The black ground shows wherever the thumbnail is transparent.
    painter.fillPath(outline, Qt::black);
    painter.setClipPath(outline);
    painter.drawImage(p_displayFrame(), m_imgThumb);
    // The clip must go before the frame is drawn: half of its 2-wide stroke lies outside the
    // outline and would be cut off.
    painter.restore();
    if (m_bIsChoosen) {
        painter.setPen(QPen(m_clColor, 2.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
    }
}

void KZSortThumbView::mousePressEvent(QMouseEvent* event)
{
    // The press is the cell's either way: a press in the margin is not a press on the grid.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    if (p_outline().contains(event->position()))
        p_mouseDown(event);
}

void KZSortThumbView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (m_session) {
        m_session->moveTo(event->position());
        return;
    }
    if (m_bIsChoosen)
        p_mouseDrag(event);
}

void KZSortThumbView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_session)
        return;
    // The drop may rebuild the grid; the session must not outlive its own finish.
    std::unique_ptr<KZSortDragSession> session = std::move(m_session);
    session->finishAt(event->position());
}

void KZSortThumbView::p_mouseDown(QMouseEvent* event)
{
    if (m_blkDown)
        m_blkDown(this, event);
}

void KZSortThumbView::p_mouseDrag(QMouseEvent* event)
{
    if (m_blkDrag)
        m_blkDrag(this, event);
}

KZSortDragSession::KZSortDragSession(KZSortThumbView* source, std::vector<KZSortDraggingItem> items, QStringList types)
    : m_source(source)
    , m_items(std::move(items))
    , m_types(std::move(types))
{
}

KZSortDragSession::~KZSortDragSession()
{
    // Covers a session dropped before its release; after finishAt the pointer is null and this
    // does nothing.
    delete m_layer;
}

// Looked up on each use; null when the cell's parent is not a grid, which makes moveTo and
// updateLayer return early.
KZSortBackView* KZSortDragSession::destination() const
{
    return m_source ? dynamic_cast<KZSortBackView*>(m_source->parentWidget()) : nullptr;
}

void KZSortDragSession::moveTo(const QPointF& location)
{
    KZSortBackView* grid = destination();
    if (!grid)
        return;
    if (!m_started) {
        // The first location becomes the zero for the pictures' offset, so they do not jump when
        // the layer appears.
        m_started = true;
        m_start = location;
    }
    // mapTo is given a whole point, so the rounding remainder is added back: 10.6 maps as 11, then
    // -0.4 restores it.
    const QPointF point = QPointF(m_source->mapTo(grid, location.toPoint())) + (location - location.toPoint());
    // Only the part of the grid the scroll view shows takes the drag.
    bool inside = grid->rect().contains(point.toPoint());
    if (QWidget* visible = grid->parentWidget())
        inside = inside && visible->rect().contains(grid->mapTo(visible, point.toPoint()));
    if (inside) {
        m_accepted = m_inside ? grid->draggingUpdated(m_types, point) : grid->draggingEntered(m_types, point);
        m_inside = true;
    } else if (m_inside) {
        // m_inside makes this run once per departure, and the next move back in counts as an
        // entry.
        grid->draggingExited();
        m_inside = false;
        m_accepted = false;
    }
    // Runs outside the grid too, so the pictures' offset keeps following the pointer.
    updateLayer(location);
}

bool KZSortDragSession::finishAt(const QPointF& location)
{
    // Brings the drop place up to the release point before performDragOperation reads it.
    moveTo(location);
    // Fetched before the drop, since the drop callback may rebuild the cells; m_source is not read
    // after it.
    KZSortBackView* grid = destination();
    bool performed = false;
    if (grid && m_inside && m_accepted)
        performed = grid->performDragOperation(m_types);
    // Clears the insertion bar even when the drop was refused or the pointer was outside.
    if (grid)
        grid->draggingEnded();
    delete m_layer;
    m_layer = nullptr;
    m_inside = false;
    return performed;
}

void KZSortDragSession::updateLayer(const QPointF& location)
{
    KZSortBackView* grid = destination();
    if (!grid)
        return;
    if (!m_layer) {
        QWidget* host = grid->parentWidget() ? grid->parentWidget() : grid;
        auto* layer = new DragImageLayer(host);
        std::vector<std::pair<QRectF, QImage>> pictures;
        for (const KZSortDraggingItem& item : m_items) {
            // Item frames are in the source cell's coordinates; a frame at (5, 5) in a cell at
            // (130, 100) of the host becomes (135, 105).
            const QPointF origin = QPointF(m_source->mapTo(host, QPoint(0, 0)));
            pictures.emplace_back(item.rctFrame.translated(origin), item.imgThumb);
        }
        layer->setPictures(std::move(pictures));
        m_layer = layer;
    }
    // The cast holds because the only non-null value m_layer gets is the DragImageLayer made
    // above. From (40, 30) to (100, 50) the offset is (60, 20).
    static_cast<DragImageLayer*>(m_layer)->setOffset(location - m_start);
}
