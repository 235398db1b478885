/*
 * Maps between source times and horizontal positions on a bar, and turns mouse input into
 * play-head and trim changes. A press is classified by what lies under it and its starting state
 * is stored; later moves either scrub or drag one trim handle from that state. Both paths store
 * the new play head and then go through seek, which tells the delegate and redraws. Painting reads
 * the trim range from the movie afresh, so nothing here has to be kept in step with it.
 */
#include "View/MenuSheets/TrimProgressView.h"

#include "View/MenuSheets/MenuSheetLook.h"

#include "AppExtention/Convert/FileMovieData.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AppExtention/Function/CommonFunction.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Movie/LMFFMovieInterface.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

QImage barImage(const QColor& top, const QColor& bottom)
{
    // The picture is drawn at its own height of 8 and stretched only sideways, so the vertical
    // gradient keeps its shape at any bar length.
    QImage image = MenuSheetLook::transparentImage(100, 8);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, image.height());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(image.rect(), gradient);
    return image;
}

QImage pointImage()
{
    QImage image = MenuSheetLook::transparentImage(14, 14);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 1));
    painter.setBrush(QColor(245, 245, 245));
    // The half-pixel inset keeps the one-wide outline, which is centred on the path, inside the 14
    // by 14 image.
    painter.drawEllipse(QRectF(0.5, 0.5, 13, 13));
    return image;
}

// A tab hanging under the bar whose pointed upper corner sits on the trim point: at the right
// for the start handle, at the left for the stop handle.
QImage trimHandleImage(bool start)
{
    QImage image = MenuSheetLook::transparentImage(9, 16);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tab;
    // For the start handle the corners are (9,0), (9,16), (0,16) and (0,7), so the top edge slopes
    // up to the trim point; the stop handle is the mirror image.
    const double edge = start ? 9 : 0;
    const double far = start ? 0 : 9;
    tab.moveTo(edge, 0);
    tab.lineTo(edge, 16);
    tab.lineTo(far, 16);
    tab.lineTo(far, 7);
    tab.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(240, 190, 60));
    painter.drawPath(tab);
    return image;
}

} // namespace

TrimProgressDelegate::~TrimProgressDelegate() = default;

QImage TrimProgressView::namedImage(const QString& name)
{
    // Drawn once; the bars are main-thread views.
    static const QHash<QString, QImage> images {
        { QStringLiteral("player_progress_bar_background"), barImage(QColor(70, 70, 70), QColor(40, 40, 40)) },
        { QStringLiteral("player_progress_bar_segment"), barImage(QColor(96, 168, 240), QColor(46, 112, 196)) },
        { QStringLiteral("player_progress_point"), pointImage() },
        { QStringLiteral("player_trim_left"), trimHandleImage(true) },
        { QStringLiteral("player_trim_right"), trimHandleImage(false) },
    };
    // An unknown name gives a null image, which both drawing helpers below skip.
    return images.value(name);
}

TrimProgressView::TrimProgressView(QWidget* parent)
    : QWidget(parent)
{
}

TrimProgressView::~TrimProgressView() = default;

std::shared_ptr<TQMovie> TrimProgressView::trimItem() const
{
    auto media = currentMedia();
    return media ? media->tqmovie() : nullptr;
}

fftime TrimProgressView::duration() const
{
    // Without a record the scale is 100, so positions can still be worked out; a record without a
    // movie has length 0 instead.
    if (!currentMedia())
        return 100;
    auto item = trimItem();
    auto movie = item ? item->movie() : nullptr;
    return movie ? movie->duration() : 0;
}

QRectF TrimProgressView::contentRect() const
{
    // The side margin of 10 leaves room for the 9-wide handles, which lie outside the bar when the
    // trim points are at its ends.
    return QRectF(rect()).adjusted(10, 5, -10, -5);
}

fftime TrimProgressView::pointToTime(float x) const
{
    const QRectF content = contentRect();
    // With a widget 220 wide the content starts at 10 and is 200 wide, so in a source of length
    // 1000 x = 60 gives 50 / 200 * 1000 = 250. Positions left of the content give negative times,
    // which is why seekToPoint clamps the result.
    return fftime(std::trunc((double(x) - content.x()) / content.width() * double(duration())));
}

float TrimProgressView::timeToPoint(fftime time) const
{
    const QRectF content = contentRect();
    const fftime length = duration();
    // The divisor is at least 1 so that a source of length 0 does not divide by zero; positive
    // times are then cut to 0 and land on the left end.
    return float(content.x() + double(std::min(time, length)) / double(std::max<fftime>(length, 1)) * content.width());
}

void TrimProgressView::seek(fftime time)
{
    // The owner is held weakly, so it may be gone by now; the bar still redraws then.
    if (auto owner = delegate())
        owner->seek(time);
    update();
}

void TrimProgressView::seekToPoint(const QPointF& point)
{
    // The upper bound is kept at 0 or more because std::clamp needs its low bound not to exceed
    // its high one.
    const fftime time = std::clamp<fftime>(pointToTime(float(point.x())), 0, std::max<fftime>(duration(), 0));
    // Stored here because seek only passes the time on and does not move the play head itself.
    m_currentTime = time;
    seek(time);
}

QRectF TrimProgressView::leftTrimIconRect() const
{
    auto item = trimItem();
    const QSizeF size = namedImage(QStringLiteral("player_trim_left")).size();
    const double x = timeToPoint(item ? item->trimStart() : 0);
    // Shifted left by the picture's width so that its right edge, where the point is, meets the
    // trim start.
    return QRectF(QPointF(x - size.width(), contentRect().center().y() + 5), size);
}

QRectF TrimProgressView::rightTrimIconRect() const
{
    auto item = trimItem();
    const QSizeF size = namedImage(QStringLiteral("player_trim_right")).size();
    const double x = timeToPoint(item ? item->trimStop() : 0);
    return QRectF(QPointF(x, contentRect().center().y() + 5), size);
}

TrimProgressView::DragType TrimProgressView::drayTypeAtPoint(const QPointF& point) const
{
    // The handles must be tested before the strip because they overlap it: they begin 5 below the
    // middle line and the strip reaches 7 below it.
    if (CommonFunction::pointInRect(point, leftTrimIconRect()))
        return DragTrimStart;
    if (CommonFunction::pointInRect(point, rightTrimIconRect()))
        return DragTrimStop;
    const QRectF content = contentRect();
    // The strip is 5 wider than the bar at each end, so the very first and last times are easy to
    // hit; seekToPoint clamps the excess.
    const QRectF strip(content.left() - 5, content.center().y() - 7, content.width() + 10, 14);
    if (CommonFunction::pointInRect(point, strip))
        return DragBar;
    return DragElsewhere;
}

void TrimProgressView::actionForType(
    DragType type, const QPointF& last, const QPointF& mouse, float originStartX, float originEndX)
{
    auto item = trimItem();
    if ((type != DragTrimStart && type != DragTrimStop) || !item) {
        update();
        return;
    }
    // Measured from the press, not from the previous step.
    const double dx = mouse.x() - last.x();
    // The time base is the number of time units in one second. A ten-second source on a bar 200
    // wide gives a minimum gap of 200 / 10 = 20.
    const fftime second = lm_default_time_base();
    // One second of the bar, or all of it for a source shorter than that.
    const double minimumWidth
        = double(second) / double(std::max(duration(), second)) * contentRect().width();
    double x = 0;
    // The bar's ends win over the one-second gap.
    if (type == DragTrimStart) {
        // The order matters. With the bar starting at 10, a gap of 20 and the stop handle at 25,
        // the start is first held to 5 and then raised to 10, which leaves a gap of only 15.
        x = std::min(originStartX + dx, originEndX - minimumWidth);
        x = std::max(x, double(timeToPoint(0)));
        item->setTrimStart(pointToTime(float(x)));
    } else {
        // The mirror case: the start position seen at the press sets the lower limit, and the
        // bar's right end is applied last.
        x = std::max(originEndX + dx, originStartX + minimumWidth);
        x = std::min(x, double(timeToPoint(duration())));
        item->setTrimStop(pointToTime(float(x)));
    }
    // The play head follows the handle, so the owner is sent to the new trim point at each step.
    m_currentTime = pointToTime(float(x));
    seek(m_currentTime);
    // Called once the movie holds the new trim and the delegate has been told, so an override sees
    // both in place.
    trimDidChangeByDrag();
    update();
}

void TrimProgressView::trimDidChangeByDrag() { }

void TrimProgressView::drawProgressBarImageInCenter(QPainter& painter, const QString& name, const QRectF& rect)
{
    const QImage image = namedImage(name);
    // Only the vertical middle of the given rectangle counts; the height comes from the picture.
    const QRectF target(rect.x(), rect.center().y() - image.height() / 2.0, rect.width(), image.height());
    if (target.width() <= 0 || target.height() <= 0)
        return;
    // The rounded clip has to be undone, or it would also cut off the play head and handles
    // painted afterwards.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(target, 3, 5);
    painter.setClipPath(rounded);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);
    painter.drawImage(target, image);
    painter.restore();
}

void TrimProgressView::drawProgressPointImage(QPainter& painter, const QString& name, const QPointF& point)
{
    const QImage image = namedImage(name);
    if (image.isNull())
        return;
    painter.drawImage(QPointF(point.x() - image.width() / 2.0, point.y() - image.height() / 2.0), image);
}

void TrimProgressView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF content = contentRect();
    drawProgressBarImageInCenter(painter, QStringLiteral("player_progress_bar_background"), content);
    const auto item = trimItem();
    // An empty or reversed range gets no segment, and neither does a missing movie.
    if (item && item->trimStop() > item->trimStart()) {
        const double start = timeToPoint(item->trimStart());
        const double stop = timeToPoint(item->trimStop());
        drawProgressBarImageInCenter(painter, QStringLiteral("player_progress_bar_segment"),
            QRectF(start, content.y(), stop - start, content.height()));
    }
    // Drawn over the bars, and even without a record; the handles need one.
    drawProgressPointImage(
        painter, QStringLiteral("player_progress_point"), QPointF(timeToPoint(m_currentTime), content.center().y()));
    if (currentMedia()) {
        painter.drawImage(leftTrimIconRect(), namedImage(QStringLiteral("player_trim_left")));
        painter.drawImage(rightTrimIconRect(), namedImage(QStringLiteral("player_trim_right")));
    }
}

void TrimProgressView::mousePressEvent(QMouseEvent* event)
{
    // Cleared first so that a refused press, such as another button during a drag, ends the old
    // drag instead of leaving it running.
    m_tracking = false;
    if (event->button() != Qt::LeftButton || !currentMedia())
        return;
    const QPointF point = event->position();
    m_pressType = drayTypeAtPoint(point);
    // A press off the bar and handles does not seek at once; it scrubs only when the mouse moves.
    if (m_pressType == DragBar)
        seekToPoint(point);
    auto item = trimItem();
    // Kept for the whole drag because each step rewrites the movie's trim. Measuring from these
    // fixed positions stops the truncation in pointToTime from adding up over many steps.
    m_originStartX = timeToPoint(item ? item->trimStart() : 0);
    m_originEndX = timeToPoint(item ? item->trimStop() : 0);
    m_pressPoint = point;
    m_tracking = true;
}

void TrimProgressView::mouseMoveEvent(QMouseEvent* event)
{
    // The button state is checked as well, so a drag whose release never arrived does not go on.
    if (!m_tracking || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF point = event->position();
    // A drag that began off the bar still scrubs.
    if (m_pressType == DragBar || m_pressType == DragElsewhere)
        seekToPoint(point);
    else
        actionForType(m_pressType, m_pressPoint, point, m_originStartX, m_originEndX);
}

void TrimProgressView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_tracking = false;
}
