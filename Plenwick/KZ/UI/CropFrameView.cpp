/*
 * Turns mouse drags, arrow keys and preset ratios into changes of one rectangle, the frame, and
 * paints the crop rectangle that lies kMargin inside it. A press is sorted into a move or a resize
 * and records the starting frame; the mouse moves that follow go to the base class or to
 * resizeViewWithOffset, and the release clears the drag state. Preset ratios go through
 * resizeSelfWithNewRatio, which works from the current frame and needs no press. Coordinates run y
 * up, so QRectF's top() is the lower edge on screen.
 */
#include "KZ/UI/CropFrameView.h"

#include "KZ/UI/SlideshowWindowImages.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace {

constexpr double kMinFrame = CropFrameView::kMinSide + 2 * CropFrameView::kMargin;

QPen dashedWhite()
{
    QPen pen(Qt::white, 1);
    pen.setDashPattern({ 5, 3 });
    return pen;
}

QCursor imageCursor(const QString& name, Qt::CursorShape fallback)
{
    const QImage image = SlideshowWindowImages::image(name);
    if (image.isNull())
        return QCursor(fallback);
    return QCursor(QPixmap::fromImage(image), image.width() / 2, image.height() / 2);
}

} // namespace

CropFrameViewDelegate::~CropFrameViewDelegate() = default;

CropFrameView::CropFrameView(QWidget* parent)
    : LimitedDraggingView(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Click focus lets the arrow keys arrive after a press; tracking delivers moves with no button
    // down, which the hover cursor depends on.
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
}

CropFrameView::~CropFrameView() = default;

void CropFrameView::setLimitedRect(const QRectF& rect)
{
    LimitedDraggingView::setLimitedRect(rect.adjusted(-kMargin, -kMargin, kMargin, kMargin));
}

void CropFrameView::setDisplayRect(const QRectF& rect)
{
    m_cropRatio = rect.width() / rect.height();
    setFrame(rect.adjusted(-kMargin, -kMargin, kMargin, kMargin));
}

QRectF CropFrameView::getDisplayRect() const
{
    return frame().adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

void CropFrameView::setCanDrawCenterLines(bool can)
{
    m_canDrawCenterLines = can;
    update();
}

void CropFrameView::setCanDrawDiagonals(bool can)
{
    m_canDrawDiagonals = can;
    update();
}

void CropFrameView::setCanDrawTrisectionLines(bool can)
{
    m_canDrawTrisectionLines = can;
    update();
}

void CropFrameView::cropRatioFor1_1()
{
    m_cropRatio = 1.0;
    resizeSelfWithNewRatio();
}

void CropFrameView::cropRatioFor4_3()
{
    m_cropRatio = 4.0 / 3.0;
    resizeSelfWithNewRatio();
}

void CropFrameView::cropRatioFor16_9()
{
    m_cropRatio = 16.0 / 9.0;
    resizeSelfWithNewRatio();
}

void CropFrameView::cropRatioFor2_1()
{
    m_cropRatio = 2.0;
    resizeSelfWithNewRatio();
}

void CropFrameView::cropRatioForCustomize()
{
    resizeSelfWithNewRatio();
}

void CropFrameView::displayWithNewCropFrameRatioType(int type)
{
    switch (type) {
    case 0:
        cropRatioFor1_1();
        break;
    case 1:
        cropRatioFor4_3();
        break;
    case 2:
        cropRatioFor16_9();
        break;
    case 3:
        cropRatioFor2_1();
        break;
    case 4:
        cropRatioForCustomize();
        break;
    default:
        break;
    }
}

// Keeps the centre and the longer side, derives the other side from the ratio, then shrinks both
// until the result fits in the photo around that centre. With a photo of 400 x 300 at the origin
// and a crop of 100 x 160 centred at (60, 150), ratio 2 first gives 320 x 160; only 120 fits
// across, so it ends at 120 x 60.
void CropFrameView::resizeSelfWithNewRatio()
{
    const double r = m_cropRatio;
    // Written as a negation so that NaN is refused too; the divisions below need a finite ratio
    // above zero.
    if (!(r > 0) || !std::isfinite(r))
        return;
    const QRectF photo = rctLimitedRect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const QPointF pc = photo.center();
    const QRectF display = getDisplayRect();
    const QPointF fc = display.center();
    double w = display.width();
    double h = display.height();
    // Twice the distance to the nearer photo edge is the widest a rectangle can be without moving
    // its centre.
    const double availW = fc.x() < pc.x() ? 2 * (fc.x() - photo.left()) : 2 * (photo.right() - fc.x());
    const double availH = fc.y() < pc.y() ? 2 * (fc.y() - photo.top()) : 2 * (photo.bottom() - fc.y());
    if (w > h)
        h = w / r;
    else
        w = h * r;
    if (availW < w) {
        w = availW;
        h = w / r;
    }
    if (availH < h) {
        h = availH;
        w = h * r;
    }
    const double fw = w + 2 * kMargin;
    const double fh = h + 2 * kMargin;
    setFrame(QRectF(fc.x() - fw / 2, fc.y() - fh / 2, fw, fh));
    inspectNewFrame(frame());
}

// Expects the offset as growth, positive when the dragged side moves outward, and applies it to
// the recorded frame, so going past a limit and back leaves no drift. The minimum comes first,
// then the horizontal limit, then the vertical one; each step corrects both the size and its
// offset, because the origin is worked out from the offsets at the end.
void CropFrameView::resizeViewWithOffset(QPointF offset)
{
    const double x0 = m_rctLastSelfFrame.x();
    const double y0 = m_rctLastSelfFrame.y();
    const double w0 = m_rctLastSelfFrame.width();
    const double h0 = m_rctLastSelfFrame.height();
    const QRectF limit = rctLimitedRect();
    const bool kept = !m_customized;
    const double r = m_cropRatio;
    double ox = offset.x();
    double oy = offset.y();
    // Offsets, not frame sides, are tied by the ratio, since the fixed margin cancels out of them.
    // The horizontal offset leads and the passed vertical one is dropped: at ratio 2, growing 20
    // in width gives 10 in height.
    if (kept)
        oy = ox / r;
    double w = w0 + ox;
    double h = h0 + oy;

    // With a kept ratio one offset follows the other, keeping or flipping its sign.
    auto yFromX = [&] {
        oy = ox * oy > 0 ? ox / r : -ox / r;
        h = h0 + oy;
    };
    auto xFromY = [&] {
        ox = ox * oy > 0 ? oy * r : -oy * r;
        w = w0 + ox;
    };

    // Take a frame of 100 x 56 at a kept ratio of 2 and an offset of -80: the width stops at 36
    // and ox becomes -64, so oy is -32 and the height 24. That is below 36 as well, so oy becomes
    // -20, ox -40, and the frame ends at 60 x 36, a crop of 48 x 24.
    if (w < kMinFrame) {
        ox += kMinFrame - w;
        w = kMinFrame;
        if (kept)
            yFromX();
    }
    if (h < kMinFrame) {
        oy += kMinFrame - h;
        h = kMinFrame;
        if (kept)
            xFromY();
    }

    // The stationary corner names the sides that stay; the origin is the bottom left, so it shifts
    // only when the left or bottom side moves.
    const bool leftMoves = m_enumStationaryPointType == TopRight || m_enumStationaryPointType == BottomRight;
    const bool bottomMoves = m_enumStationaryPointType == TopLeft || m_enumStationaryPointType == TopRight;
    auto originX = [&] { return leftMoves ? x0 - ox : x0; };
    auto originY = [&] { return bottomMoves ? y0 - oy : y0; };

    // The sides that move stop at the limit; the other offset follows when the ratio is kept.
    if (leftMoves) {
        // With x0 = 10, w0 = 100 and a left limit of 0, an offset of 30 puts the origin at -20;
        // the width drops from 130 to 110, ox to 10, and the origin lands on 0.
        if (originX() < limit.left()) {
            w -= limit.left() - originX();
            ox = w - w0;
            if (kept)
                yFromX();
        }
    } else if (x0 + w > limit.right()) {
        w = limit.right() - x0;
        ox = w - w0;
        if (kept)
            yFromX();
    }
    // Checked after the width, so with a kept ratio a vertical stop shrinks the width once more.
    if (bottomMoves) {
        if (originY() < limit.top()) {
            h -= limit.top() - originY();
            oy = h - h0;
            if (kept)
                xFromY();
        }
    } else if (y0 + h > limit.bottom()) {
        h = limit.bottom() - y0;
        oy = h - h0;
        if (kept)
            xFromY();
    }
    setFrame(QRectF(originX(), originY(), w, h));
}

void CropFrameView::transformViewWithOffset(QPointF offset)
{
    inspectNewFrame(frame().translated(offset));
}

QCursor CropFrameView::cursorAt(const QPointF& local) const
{
    if (m_isDragging && m_enumMouseDragType == DragMove)
        return QCursor(Qt::ClosedHandCursor);
    const double w = frame().width();
    const double h = frame().height();
    const bool left = local.x() < kHandle;
    const bool right = local.x() > w - kHandle;
    const bool bottom = local.y() < kHandle;
    const bool top = local.y() > h - kHandle;
    // Corners go first, because a corner point also passes the edge tests below.
    if ((left && bottom) || (right && top))
        return imageCursor(QStringLiteral("Crop_Resize_Cursor_L.png"), Qt::SizeBDiagCursor);
    if ((left && top) || (right && bottom))
        return imageCursor(QStringLiteral("Crop_Resize_Cursor_R.png"), Qt::SizeFDiagCursor);
    if (left || right)
        return QCursor(Qt::SizeHorCursor);
    if (top || bottom)
        return QCursor(Qt::SizeVerCursor);
    return QCursor(Qt::ArrowCursor);
}

void CropFrameView::resetCursorRects(const QPointF& local)
{
    setCursor(cursorAt(local));
}

bool CropFrameView::showsVerticalCentreLine() const
{
    if (m_canDrawCenterLines)
        return true;
    // The margin is equal on both sides, so the limit's centre is the photo's; it is moved into
    // view coordinates and must lie less than 1 pt from the middle of the frame. Limit centre 206,
    // frame x 100 and width 212.5 compare 106 with 106.25, so the guide shows.
    const double photoX = rctLimitedRect().center().x() - frame().x();
    return std::abs(photoX - frame().width() / 2) < 1;
}

bool CropFrameView::showsHorizontalCentreLine() const
{
    if (m_canDrawCenterLines)
        return true;
    const double photoY = rctLimitedRect().center().y() - frame().y();
    return std::abs(photoY - frame().height() / 2) < 1;
}

void CropFrameView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_isDragging = true;
    // Stays fixed until release, so each resize step measures the total distance from the press,
    // matching the recorded frame.
    m_pntLastPointInWindow = windowPoint(event);
    m_rctLastSelfFrame = frame();
    m_pntLastViewOriginInWindow = m_pntLastPointInWindow - localPoint(event);
    m_pntOffsetToBoundary = QPointF();
    const QPointF p = localPoint(event);
    const double x = p.x();
    const double y = p.y();
    const double w = frame().width();
    const double h = frame().height();
    // The handle band is 12 pt wide: the 6 pt margin plus 6 pt of the crop rectangle. A frame at
    // the 36 pt minimum still leaves 12 x 12 pt for moving.
    const QRectF inner(kHandle, kHandle, w - 2 * kHandle, h - 2 * kHandle);
    if (inner.contains(p)) {
        m_enumMouseDragType = DragMove;
        if (bCanDragNow())
            beginMove(event);
    } else {
        m_enumMouseDragType = DragResize;
        const bool nearX = x < kHandle || x > w - kHandle;
        const bool nearY = y < kHandle || y > h - kHandle;
        const double toX = x < kHandle ? -x : w - x;
        const double toY = y < kHandle ? -y : h - y;
        if (nearX && nearY) {
            m_enumResizeType = ResizeCorner;
            m_pntOffsetToBoundary = QPointF(toX, toY);
        } else if (nearX) {
            m_enumResizeType = ResizeLeftRight;
            m_pntOffsetToBoundary = QPointF(toX, 0);
        } else {
            m_enumResizeType = ResizeTopBottom;
            m_pntOffsetToBoundary = QPointF(0, toY);
        }
        // The corner opposite the pressed quarter stays put. For an edge this matters as well:
        // dragging the left edge with a kept ratio also changes the height, and the half pressed
        // decides whether the top or the bottom gives way.
        if (x <= w / 2 && y <= h / 2)
            m_enumStationaryPointType = TopRight;
        else if (x <= w / 2 && y >= h / 2)
            m_enumStationaryPointType = BottomRight;
        else if (x >= w / 2 && y >= h / 2)
            m_enumStationaryPointType = BottomLeft;
        else
            m_enumStationaryPointType = TopLeft;
    }
    resetCursorRects(p);
    update();
}

void CropFrameView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_isDragging) {
        resetCursorRects(localPoint(event));
        return;
    }
    if (m_enumMouseDragType == DragMove) {
        continueMove(event);
    } else {
        QPointF d = windowPoint(event) - m_pntLastPointInWindow;
        if (m_enumResizeType == ResizeTopBottom)
            d.setX(0);
        if (m_enumResizeType == ResizeLeftRight)
            d.setY(0);
        const int s = m_enumStationaryPointType;
        // Turns movement into growth: pulling the left side 5 pt to the left is d.x() = -5 and
        // becomes +5.
        const double ox = (s == BottomLeft || s == TopLeft) ? d.x() : -d.x();
        const double oy = (s == BottomLeft || s == BottomRight) ? d.y() : -d.y();
        resizeViewWithOffset(QPointF(ox, oy));
        // A free resize redefines the ratio, so a later switch to a kept ratio starts from the
        // shape the user left.
        if (m_customized)
            m_cropRatio = (frame().width() - 2 * kMargin) / (frame().height() - 2 * kMargin);
    }
    reportStep();
    update();
}

void CropFrameView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_isDragging)
        return;
    // Cleared before the cursor is chosen below, or a finished move would keep the closed hand.
    m_isDragging = false;
    endMove();
    m_pntLastPointInWindow = QPointF();
    m_pntLastViewOriginInWindow = QPointF();
    m_pntOffsetToBoundary = QPointF();
    m_rctLastSelfFrame = frame();
    resetCursorRects(localPoint(event));
    update();
}

void CropFrameView::keyPressEvent(QKeyEvent* event)
{
    QPointF offset;
    switch (event->key()) {
    case Qt::Key_Left:
        offset = QPointF(-1, 0);
        break;
    case Qt::Key_Right:
        offset = QPointF(1, 0);
        break;
    case Qt::Key_Down:
        offset = QPointF(0, -1);
        break;
    case Qt::Key_Up:
        offset = QPointF(0, 1);
        break;
    default:
        LimitedDraggingView::keyPressEvent(event);
        return;
    }
    transformViewWithOffset(offset);
    // A nudge is an edit like a drag step: without the report Done would write the old fields back.
    reportStep();
}

void CropFrameView::reportStep()
{
    if (!m_delegate)
        return;
    m_delegate->updateCropRatioRectInformation();
    m_delegate->setCropRectDisplayOnSuperview();
}

void CropFrameView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    flipPainter(p);
    const double W = frame().width();
    const double H = frame().height();
    const QRectF crop(kMargin, kMargin, W - 2 * kMargin, H - 2 * kMargin);

    p.setPen(dashedWhite());
    if (showsVerticalCentreLine())
        p.drawLine(QPointF(W / 2, kMargin), QPointF(W / 2, H - kMargin));
    if (showsHorizontalCentreLine())
        p.drawLine(QPointF(kMargin, H / 2), QPointF(W - kMargin, H / 2));
    if (m_canDrawDiagonals) {
        p.drawLine(crop.topLeft(), crop.bottomRight());
        p.drawLine(crop.bottomLeft(), crop.topRight());
    }
    if (m_canDrawTrisectionLines) {
        for (double f : { 0.333, 0.667 }) {
            const double x = crop.x() + crop.width() * f;
            const double y = crop.y() + crop.height() * f;
            p.drawLine(QPointF(x, crop.top()), QPointF(x, crop.bottom()));
            p.drawLine(QPointF(crop.left(), y), QPointF(crop.right(), y));
        }
    }

    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(crop);

    // One bracket per side, 5 pt out from the crop rectangle and 11 pt long.
    const double hy0 = (H - 11) / 2;
    const double hy1 = (H + 11) / 2;
    const double hx0 = (W - 11) / 2;
    const double hx1 = (W + 11) / 2;
    // A 2 pt pen centred 1 pt from the edge covers 0 to 2, so the strokes are not cut off.
    p.drawPolyline(QPolygonF({ { 6, hy0 }, { 1, hy0 }, { 1, hy1 }, { 6, hy1 } }));
    p.drawPolyline(QPolygonF({ { W - 6, hy0 }, { W - 1, hy0 }, { W - 1, hy1 }, { W - 6, hy1 } }));
    p.drawPolyline(QPolygonF({ { hx0, 6 }, { hx0, 1 }, { hx1, 1 }, { hx1, 6 } }));
    p.drawPolyline(QPolygonF({ { hx0, H - 6 }, { hx0, H - 1 }, { hx1, H - 1 }, { hx1, H - 6 } }));

    // Corner marks, in the order of the stationary-corner numbers.
    const QPointF corners[4] = { { 1, 1 }, { 1, H - 1 }, { W - 1, H - 1 }, { W - 1, 1 } };
    const QPointF dirs[4][2] = { { { 0, 1 }, { 1, 0 } }, { { 0, -1 }, { 1, 0 } }, { { 0, -1 }, { -1, 0 } },
        { { 0, 1 }, { -1, 0 } } };
    const bool resizing = m_isDragging && m_enumMouseDragType == DragResize;
    for (int i = 0; i < 4; ++i) {
        // Works only while the tables keep the enum's order; the fixed corner turns opaque yellow
        // during a resize, the others stay green.
        const bool still = resizing && i == m_enumStationaryPointType;
        p.setPen(QPen(still ? QColor::fromRgbF(1, 1, 0, 1) : QColor::fromRgbF(0, 1, 0, 0.6), 2));
        p.drawLine(corners[i], corners[i] + dirs[i][0] * 10);
        p.drawLine(corners[i], corners[i] + dirs[i][1] * 10);
    }

    p.setPen(Qt::NoPen);
    p.setBrush(Qt::red);
    p.drawEllipse(QPointF(W / 2, H / 2), 4.8, 4.8);
}
