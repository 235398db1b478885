/*
 * Maps trim pieces and the play head between seconds and x positions, and edits the pieces with
 * the mouse. A press runs the hit test, which also sets the selection, then keeps the press point
 * and the piece's two ends; each move works from those kept values. The sheet is held weakly and
 * the piece list is fetched afresh for each operation, with an empty list when the sheet or its
 * media is gone. Neighbours are found by index, so the list has to stay sorted by start time.
 */
#include "View/VideoEditView/VEPlayerProgressBarView.h"

#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/MovieTrimItem.h"
#include "AppExtention/Convert/TQMovie.h"
#include "Controller/VideoEditWindowController.h"

#include "Korrafin/Base/LMFunctions.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

bool inRect(const QPointF& point, const QRectF& rect)
{
    // All four edges count as inside, and a rectangle of zero width still takes a point on its
    // line, which QRectF::contains would refuse.
    return point.x() >= rect.left() && point.x() <= rect.right() && point.y() >= rect.top()
        && point.y() <= rect.bottom();
}

double secondsOf(fftime time)
{
    return lm_ff_time_to_double(time);
}

} // namespace

VEPlayerProgressBarView::VEPlayerProgressBarView(QWidget* parent)
    : TrimProgressView(parent)
{
}

VEPlayerProgressBarView::~VEPlayerProgressBarView() = default;

void VEPlayerProgressBarView::setController(const std::shared_ptr<VideoEditWindowController>& controller)
{
    // This pointer does not keep the sheet alive; controller() answers null once the sheet is
    // gone, so callers check it each time.
    m_controller = controller;
    setDelegate(controller);
}

std::shared_ptr<MediaData> VEPlayerProgressBarView::currentMediaData() const
{
    auto owner = controller();
    return owner ? owner->media() : nullptr;
}

std::shared_ptr<TQMovie> VEPlayerProgressBarView::trimItem() const
{
    auto media = currentMediaData();
    return media ? media->tqmovie() : nullptr;
}

std::vector<std::shared_ptr<MovieTrimItem>> VEPlayerProgressBarView::trims() const
{
    auto movie = trimItem();
    return movie ? movie->trimArray() : std::vector<std::shared_ptr<MovieTrimItem>> {};
}

void VEPlayerProgressBarView::pause()
{
    if (auto owner = controller())
        owner->pause();
}

float VEPlayerProgressBarView::barHeight() const
{
    return float(namedImage(QStringLiteral("player_progress_bar_background")).height());
}

float VEPlayerProgressBarView::xOfSeconds(double seconds) const
{
    return timeToPoint(MovieTrimItem::fftimeFromSeconds(seconds));
}

float VEPlayerProgressBarView::minTrimWidth() const
{
    // The floor of one second also keeps a zero duration from dividing by zero. A bar of 600
    // points gives 5 points for a 120 s clip and 600 for one of 0.5 s.
    return float(contentRect().width() / std::max(secondsOf(m_duration), 1.0));
}

// The handles hang under the bar band.
QRectF VEPlayerProgressBarView::leftTrimButtonRect(float x) const
{
    const QSizeF size = namedImage(QStringLiteral("player_trim_left")).size();
    // This handle ends at x and the right one begins at its x, so both lie outside the piece and
    // do not cover each other however short the piece is.
    return QRectF(QPointF(x - size.width(), contentRect().center().y() + barHeight() / 2), size);
}

QRectF VEPlayerProgressBarView::rightTrimButtonRect(float x) const
{
    const QSizeF size = namedImage(QStringLiteral("player_trim_right")).size();
    return QRectF(QPointF(x, contentRect().center().y() + barHeight() / 2), size);
}

QRectF VEPlayerProgressBarView::centerTrimRect(float x1, float x2) const
{
    const double h = barHeight();
    return QRectF(x1, contentRect().center().y() - h / 2, x2 - x1, h);
}

void VEPlayerProgressBarView::tellSelectionChanged()
{
    if (auto owner = controller()) {
        owner->flushProgressTimeLabel();
        owner->flushPlayerProgress();
    }
}

VEPlayerProgressBarView::Kind VEPlayerProgressBarView::drayTypeAtPoint(const QPointF& point)
{
    const QRectF content = contentRect();
    const double midY = content.center().y();
    const double h = barHeight();
    const auto list = trims();
    // Tested before the handles, so the bar wins where they overlap. With a bar height of 10 and
    // the middle at 50 the zone runs from 36 to 64, while the handles begin at 55; a press at 60
    // seeks, and one below 64 can take a handle.
    const QRectF barZone(content.left() - 5, midY - 1.4 * h, content.width() + 10, 2.8 * h);
    if (inRect(point, barZone)) {
        for (size_t index = 0; index < list.size(); ++index) {
            const double x1 = xOfSeconds(list[index]->start());
            const double x2 = xOfSeconds(list[index]->stop());
            // The loop stops at the first hit, so where two pieces touch, the earlier one takes
            // the shared edge.
            if (inRect(point, QRectF(x1, midY - 1.4 * h, x2 - x1, 2.8 * h))) {
                m_selectedTrimIndex = int(index);
                break;
            }
            m_selectedTrimIndex = VideoEditWindowController::kNoTrimSelection;
        }
        tellSelectionChanged();
        return KindBar;
    }
    // Handles of close neighbours can overlap; the piece earlier in the list gets the press.
    for (size_t index = 0; index < list.size(); ++index) {
        if (inRect(point, leftTrimButtonRect(xOfSeconds(list[index]->start())))) {
            m_selectedTrimIndex = int(index);
            tellSelectionChanged();
            return KindTrimStart;
        }
        if (inRect(point, rightTrimButtonRect(xOfSeconds(list[index]->stop())))) {
            m_selectedTrimIndex = int(index);
            tellSelectionChanged();
            return KindTrimStop;
        }
    }
    return KindNone;
}

void VEPlayerProgressBarView::actionForType(
    Kind kind, const QPointF& last, const QPointF& mouse, float originStartX, float originEndX)
{
    const auto list = trims();
    // The index is checked against the list fetched just now, since the pieces may have changed
    // after the press.
    if ((kind != KindTrimStart && kind != KindTrimStop) || m_selectedTrimIndex < 0
        || m_selectedTrimIndex >= int(list.size())) {
        update();
        return;
    }
    const size_t index = size_t(m_selectedTrimIndex);
    const auto& trim = list[index];
    // The mouse event handler passes the press point as last, so dx is the whole travel since the
    // press and is added to the ends as they were then. Rounding does not build up over many
    // moves, and a handle held at a limit comes free when the mouse returns.
    const double dx = mouse.x() - last.x();
    const double w1 = minTrimWidth();
    double x = 0;
    // The neighbours win over the one-second minimum: a squeezed piece may get shorter, never
    // overlap.
    if (kind == KindTrimStart) {
        // With ends at 100 and 160 and a second 5 points wide, a drag of +70 asks for 170 and gets
        // 155. A drag of -70 asks for 30 and stops at 40 if the previous piece ends there.
        x = std::min(originStartX + dx, originEndX - w1);
        const double limit = index == 0 ? timeToPoint(0) : xOfSeconds(list[index - 1]->stop());
        x = std::max(x, limit);
        const double start = secondsOf(pointToTime(float(x)));
        trim->setStart(start);
        // Measured from the new start to the end kept at the press, so the right end stays put:
        // moving the start of a 10 to 20 s piece to 12 leaves a duration of 8.
        trim->setDuration(secondsOf(pointToTime(originEndX)) - start);
    } else {
        x = std::max(originEndX + dx, originStartX + w1);
        const double limit = index + 1 < list.size() ? xOfSeconds(list[index + 1]->start()) : timeToPoint(m_duration);
        x = std::min(x, limit);
        trim->setDuration(secondsOf(pointToTime(float(x))) - trim->start());
    }
    // The play head follows the dragged edge. It has to be set before the seek, which reads it
    // back through currentTime().
    setCurrentTime(pointToTime(float(x)));
    pause();
    seek(currentTime());
    if (auto owner = controller())
        owner->flushProgressTimeLabel();
    update();
}

std::shared_ptr<MovieTrimItem> VEPlayerProgressBarView::createTrim() const
{
    // A new piece runs one second from the play head, without fades. Without a sheet its base
    // times keep the defaults of MovieTrimItem.
    auto trim = std::make_shared<MovieTrimItem>();
    if (auto owner = controller()) {
        trim->setBaseStartTime(owner->importMovieStart());
        trim->setBaseStopTime(owner->importMovieStop());
    }
    trim->setStart(secondsOf(currentTime()));
    trim->setDuration(1.0);
    trim->setFadeIn(0);
    trim->setFadeOut(0);
    return trim;
}

void VEPlayerProgressBarView::addTrimAction()
{
    auto movie = trimItem();
    if (!movie)
        return;
    auto list = movie->trimArray();
    if (list.size() >= size_t(VideoEditWindowController::kMaxTrimCount))
        return;
    auto trim = createTrim();
    const double start = trim->start();
    for (const auto& other : list) {
        // Both ends count as taken: with a piece from 10 to 12 s, a play head at 12 adds nothing.
        if (other->start() <= start && start <= other->stop())
            return;
    }
    // Inserting before the first later start keeps the list sorted: a piece at 25 among starts 5,
    // 20 and 40 gets index 2, and one later than all of them goes to the end. The index is worked
    // out before the insertion, which invalidates the iterator.
    auto at = std::find_if(list.begin(), list.end(), [&](const auto& other) { return other->start() > start; });
    m_selectedTrimIndex = int(at - list.begin());
    list.insert(at, trim);
    movie->setTrimArray(list);
    if (auto owner = controller())
        owner->flushProgressTimeLabel();
    update();
}

void VEPlayerProgressBarView::deleteSelectedTrimAction()
{
    auto movie = trimItem();
    if (movie && m_selectedTrimIndex >= 0 && m_selectedTrimIndex < VideoEditWindowController::kMaxTrimCount) {
        // This is a copy of the list, so the removal takes effect through setTrimArray below.
        auto list = movie->trimArray();
        if (size_t(m_selectedTrimIndex) < list.size()) {
            list.erase(list.begin() + m_selectedTrimIndex);
            // After the removal the old index would point at the following piece, and a second
            // delete would take that one too.
            m_selectedTrimIndex = VideoEditWindowController::kNoTrimSelection;
            movie->setTrimArray(list);
        }
    }
    update();
}

void VEPlayerProgressBarView::drawTrim(QPainter& painter, const MovieTrimItem& trim, bool selected)
{
    const float x1 = xOfSeconds(trim.start());
    const float x2 = xOfSeconds(trim.stop());
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);
    painter.drawImage(leftTrimButtonRect(x1), namedImage(QStringLiteral("player_trim_left")));
    painter.drawImage(rightTrimButtonRect(x2), namedImage(QStringLiteral("player_trim_right")));
    const QRectF band = centerTrimRect(x1, x2);
    if (!selected) {
        painter.fillRect(band, Qt::green);
        return;
    }
    QLinearGradient gradient(band.topLeft(), band.topRight());
    gradient.setColorAt(0.0, Qt::yellow);
    gradient.setColorAt(0.5, QColor(255, 128, 0));
    gradient.setColorAt(1.0, Qt::yellow);
    painter.fillRect(band, gradient);
}

void VEPlayerProgressBarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF content = contentRect();
    const QImage point = namedImage(QStringLiteral("player_progress_point"));
    // Reaches half a play head image past either end of the content, so a head centred on the
    // first or last moment still fits inside.
    const QRectF outline(content.left() - point.width() / 2.0, content.center().y() - point.height() / 2.0,
        content.width() + point.width(), point.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::white);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outline, 5, 5);
    painter.restore();

    const auto list = trims();
    for (const auto& trim : list)
        drawTrim(painter, *trim, false);
    // Drawn a second time after the others, so the selected piece's band and handles lie on top of
    // its neighbours.
    if (m_selectedTrimIndex >= 0 && size_t(m_selectedTrimIndex) < list.size())
        drawTrim(painter, *list[size_t(m_selectedTrimIndex)], true);
    drawProgressPointImage(
        painter, QStringLiteral("player_progress_point"), QPointF(timeToPoint(currentTime()), content.center().y()));
}

void VEPlayerProgressBarView::mousePressEvent(QMouseEvent* event)
{
    // Cleared first and set at the very end, so a press that hits nothing or uses another button
    // leaves later moves without effect.
    m_tracking = false;
    if (event->button() != Qt::LeftButton)
        return;
    // The bar takes no focus: a time still being typed goes into its piece before the press
    // changes the selection.
    if (auto owner = controller())
        owner->commitTrimTimeFields();
    const QPointF point = event->position();
    m_pressKind = drayTypeAtPoint(point);
    if (m_pressKind == KindNone)
        return;
    m_pressPoint = point;
    if (m_pressKind == KindBar) {
        seekToPoint(point);
    } else {
        const auto list = trims();
        if (m_selectedTrimIndex < 0 || size_t(m_selectedTrimIndex) >= list.size())
            return;
        const auto& trim = list[size_t(m_selectedTrimIndex)];
        // Both ends are kept because each move changes the piece itself; reading them from it
        // again would add the travel twice.
        m_originStartX = xOfSeconds(trim->start());
        m_originEndX = xOfSeconds(trim->start() + trim->duration());
        if (auto owner = controller())
            owner->flushProgressTimeLabel();
    }
    m_tracking = true;
}

void VEPlayerProgressBarView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_tracking || !(event->buttons() & Qt::LeftButton))
        return;
    if (m_pressKind == KindBar)
        seekToPoint(event->position());
    else
        actionForType(m_pressKind, m_pressPoint, event->position(), m_originStartX, m_originEndX);
}

void VEPlayerProgressBarView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_tracking = false;
}
