/*
 * Draws the chapter timeline and turns mouse input on it into seeks and marker moves. Geometry
 * starts from contentRect: pointToTime and timeToPoint convert along its width, and the strip,
 * play-head zone and flags are placed from its middle. A press is classed by drayTypeAtPoint,
 * which also selects a hit marker; the press handler then records the type, point and marker time
 * that later moves work from. Marker changes and seeks go to the sheet controller, which is held
 * weakly and locked at each use.
 */
#include "View/ClipEditView/ClipEditPlayerProgressView.h"

#include "AppExtention/Function/CommonFunction.h"
#include "Controller/ClipEditWindowController.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

const QColor kFlagPole = QColor(205, 205, 205);
const QColor kFlag = QColor(58, 142, 230);
const QColor kFlagSelected = QColor(240, 160, 48);

QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before anything is painted on it.
    image.fill(Qt::transparent);
    return image;
}

// A pole on the marker's time with a pennant low enough to be grabbed below the play-head zone.
QImage flagImage(const QColor& colour)
{
    QImage image = blank(10, 16);
    QPainter painter(&image);
    painter.fillRect(QRectF(0, 0, 2, 16), kFlagPole);
    // The flag hangs from 3 below the strip's middle and the play-head zone ends 9 below it, so
    // the zone covers the flag's top 6 rows. Starting at row 7 keeps the whole pennant outside the
    // zone.
    painter.fillRect(QRectF(0, 7, 10, 9), colour);
    return image;
}

QImage stripImage()
{
    QImage image = blank(100, 6);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, 6);
    gradient.setColorAt(0, QColor(150, 150, 150));
    gradient.setColorAt(1, QColor(95, 95, 95));
    painter.fillRect(image.rect(), gradient);
    return image;
}

// A white wedge pointing down at the strip.
QImage playPointImage()
{
    QImage image = blank(13, 13);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath wedge;
    wedge.moveTo(0.5, 1);
    wedge.lineTo(12.5, 1);
    wedge.lineTo(6.5, 12.5);
    wedge.closeSubpath();
    painter.setPen(QPen(QColor(40, 40, 40), 1));
    painter.setBrush(Qt::white);
    painter.drawPath(wedge);
    return image;
}

} // namespace

QImage ClipEditPlayerProgressView::namedImage(const QString& name)
{
    // Drawn once; the timeline is a main-thread view.
    static const QHash<QString, QImage> images {
        { QStringLiteral("Clip_PlayBack"), stripImage() },
        { QStringLiteral("Clip_ChapterImage2"), flagImage(kFlag) },
        { QStringLiteral("Clip_ChapterImage"), flagImage(kFlagSelected) },
        { QStringLiteral("Clip_PlayPoint"), playPointImage() },
    };
    // An unknown name gives a null image, which drawProgressPointImage checks for before drawing.
    return images.value(name);
}

ClipEditPlayerProgressView::ClipEditPlayerProgressView(QWidget* parent)
    : QWidget(parent)
    , m_backgroundImage(namedImage(QStringLiteral("Clip_PlayBack")))
    , m_markerImage(namedImage(QStringLiteral("Clip_ChapterImage2")))
    , m_markerSelectImage(namedImage(QStringLiteral("Clip_ChapterImage")))
{
}

ClipEditPlayerProgressView::~ClipEditPlayerProgressView() = default;

QRectF ClipEditPlayerProgressView::contentRect() const
{
    return QRectF(rect()).adjusted(10, 5, -10, -5);
}

// With content from x 10 to 210 and a duration of 1000, x 60 gives 250, while x 0 gives -50.
fftime ClipEditPlayerProgressView::pointToTime(float x) const
{
    const QRectF content = contentRect();
    return fftime(std::trunc((double(x) - content.x()) / content.width() * double(m_duration)));
}

float ClipEditPlayerProgressView::timeToPoint(fftime time) const
{
    const QRectF content = contentRect();
    // A time past the end is drawn at the end. The divisor is at least 1, so a zero duration puts
    // time 0 at the left edge instead of dividing by zero.
    const double shown = double(std::min(time, m_duration));
    return float(content.x() + content.width() * shown / double(std::max<fftime>(m_duration, 1)));
}

void ClipEditPlayerProgressView::seek(fftime time)
{
    if (auto sheet = controller())
        sheet->seek(time);
}

QRectF ClipEditPlayerProgressView::stripRect() const
{
    const QRectF content = contentRect();
    const double height = m_backgroundImage.height();
    return QRectF(content.x(), content.center().y() - height / 2, content.width(), height);
}

QRectF ClipEditPlayerProgressView::playHeadZone() const
{
    const QRectF content = contentRect();
    const double strip = m_backgroundImage.height();
    return QRectF(content.x() - 5, content.center().y() - 2.5 * strip, content.width() + 10, 4 * strip);
}

QPointF ClipEditPlayerProgressView::playHeadCenter() const
{
    // With the strip 6 high the centre lies 8.4 above the middle. The 13-high wedge then ends 1.9
    // above the middle, so its tip reaches into the strip, whose top is 3 above.
    return QPointF(timeToPoint(m_currentTime), contentRect().center().y() - 1.4 * m_backgroundImage.height());
}

QRectF ClipEditPlayerProgressView::markerButtonRect(float x) const
{
    const double top = contentRect().center().y() + m_backgroundImage.height() / 2.0;
    return QRectF(QPointF(x, top), QSizeF(m_markerImage.size()));
}

std::vector<std::shared_ptr<ClipMarker>> ClipEditPlayerProgressView::markerArrayForDraw() const
{
    const auto sheet = controller();
    // Without a controller the list is empty, so no flag is drawn or hit.
    return sheet ? sheet->markerArrayWithoutStartEnd() : ClipEditWindowController::MarkerList();
}

ClipEditPlayerProgressView::DragType ClipEditPlayerProgressView::drayTypeAtPoint(const QPointF& point)
{
    // The zone is tested before the flags, so a press on the upper part of a pole scrubs and
    // leaves the selection alone.
    if (CommonFunction::pointInRect(point, playHeadZone()))
        return DragPlayHead;
    const auto markers = markerArrayForDraw();
    // Where flags overlap, the later marker is on top and wins.
    for (auto marker = markers.rbegin(); marker != markers.rend(); ++marker) {
        if (CommonFunction::pointInRect(point, markerButtonRect(timeToPoint((*marker)->markTime())))) {
            if (auto sheet = controller())
                sheet->setSelectedMarker(*marker);
            return DragMarker;
        }
    }
    return DragNothing;
}

void ClipEditPlayerProgressView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawBackgroundImageInCenterWithRect(painter, contentRect());
    drawClipMarker(painter);
    drawProgressPointImage(painter, QStringLiteral("Clip_PlayPoint"), playHeadCenter());
}

void ClipEditPlayerProgressView::drawBackgroundImageInCenterWithRect(QPainter& painter, const QRectF&)
{
    const QRectF strip = stripRect();
    if (strip.isEmpty())
        return;
    // The clip and the antialiasing are for the strip only; restore drops them before the flags
    // and the play head are drawn.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(strip, 3, 5);
    painter.setClipPath(rounded);
    painter.drawImage(strip, m_backgroundImage);
    painter.restore();
}

void ClipEditPlayerProgressView::drawProgressPointImage(QPainter& painter, const QString& name, const QPointF& point)
{
    const QImage image = namedImage(name);
    if (image.isNull())
        return;
    painter.drawImage(QPointF(point.x() - image.width() / 2.0, point.y() - image.height() / 2.0), image);
}

void ClipEditPlayerProgressView::drawClipMarker(QPainter& painter)
{
    const auto sheet = controller();
    const auto selected = sheet ? sheet->selectedMarker() : nullptr;
    for (const auto& marker : markerArrayForDraw()) {
        const QRectF flag = markerButtonRect(timeToPoint(marker->markTime()));
        painter.drawImage(flag, m_markerImage);
        // Markers are compared by pointer, so two markers at the same time are still told apart.
        // The selected picture has the same shape and covers the plain one.
        if (marker == selected)
            painter.drawImage(flag, m_markerSelectImage);
    }
}

void ClipEditPlayerProgressView::movePlayHeadTo(float x)
{
    // The pointer may be dragged beyond either end, so the time is held within 0 and the duration.
    // The upper bound is kept at 0 or more because std::clamp needs its low bound not to exceed
    // the high one.
    const fftime time = std::clamp<fftime>(pointToTime(x), 0, std::max<fftime>(m_duration, 0));
    m_currentTime = time;
    update();
    seek(time);
}

void ClipEditPlayerProgressView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Cleared first, so a press that hits nothing cannot carry on an earlier drag.
    m_tracking = false;
    const QPointF point = event->position();
    const DragType type = drayTypeAtPoint(point);
    if (type == DragNothing)
        return;
    auto sheet = controller();
    if (type == DragPlayHead) {
        movePlayHeadTo(float(point.x()));
    } else if (sheet) {
        sheet->flushSelectionKeys();
        if (auto marker = sheet->selectedMarker()) {
            // Selecting a flag also brings the play head to the marker's time, both here and in
            // the controller.
            m_currentTime = marker->markTime();
            update();
            seek(marker->markTime());
        }
    }
    const auto selected = sheet ? sheet->selectedMarker() : nullptr;
    // The marker's time at the press is the fixed base for the whole drag; mouseMoveEvent adds the
    // pointer's travel to it.
    m_markerStart = selected ? selected->markTime() : 0;
    m_pressType = type;
    m_pressPoint = point;
    m_tracking = true;
}

void ClipEditPlayerProgressView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_tracking || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF point = event->position();
    if (m_pressType == DragPlayHead) {
        movePlayHeadTo(float(point.x()));
        return;
    }
    auto sheet = controller();
    if (!sheet)
        return;
    // Only the horizontal travel since the press counts.
    const fftime offset
        = fftime(std::trunc((point.x() - m_pressPoint.x()) / contentRect().width() * double(m_duration)));
    // With content 200 wide and a duration of 1000, moving 20 to the right adds 100, so a marker
    // pressed at 300 is asked to go to 400. Adding to the time at the press, not to the last
    // position, keeps the truncation from building up over many moves.
    sheet->setSelectedMarkerTime(m_markerStart + offset);
    // The time is read back from the marker, so the seek follows what the controller actually set
    // and not the time asked for.
    if (auto marker = sheet->selectedMarker())
        seek(marker->markTime());
}

void ClipEditPlayerProgressView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_tracking = false;
}
