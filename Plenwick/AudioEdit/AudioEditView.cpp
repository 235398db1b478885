/*
 * Tracks selection, card dragging and file drops on the strip, and hands each resulting change to
 * the controller, which alters the list and rebuilds the cards. Both kinds of drag share
 * m_insertPos for the target gap and m_dragItem for whether the red marker shows. A card drag runs
 * from press through move to release, while a file drag runs from enter through move to leave or
 * drop. The strip does not reorder or delete cards itself.
 */
#include "AudioEdit/AudioEditView.h"

#include "AudioEdit/AudioEditItemView.h"
#include "AudioEdit/AudioLineCtrl.h"

#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QUrl>

#include <cmath>

namespace {

// URLs that are not local files are left out, so an empty result means that there is nothing here
// to import.
QStringList urlPaths(const QMimeData* data)
{
    QStringList paths;
    if (!data)
        return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

} // namespace

AudioEditView::AudioEditView(QWidget* parent)
    : QWidget(parent)
{
    setAcceptDrops(true);
    setFocusPolicy(Qt::ClickFocus);
}

AudioEditView::~AudioEditView() = default;

QList<AudioEditItemView*> AudioEditView::cards() const
{
    QList<AudioEditItemView*> list;
    // raise() moves a widget to the end of its parent's children, and the controller relies on
    // that to make this order match its list.
    for (QObject* child : children()) {
        if (auto* card = qobject_cast<AudioEditItemView*>(child))
            list << card;
    }
    return list;
}

QList<AudioEditItemView*> AudioEditView::selectedItems() const
{
    QList<AudioEditItemView*> list;
    // The selection holds weak pointers, so cards deleted since they were selected read as null
    // and are skipped.
    for (const auto& card : m_selectedItems) {
        if (card)
            list << card;
    }
    return list;
}

AudioEditItemView* AudioEditView::selectedAudioItemView() const
{
    const auto list = selectedItems();
    // With several cards selected, the one added last counts as the selected card for deleting and
    // moving.
    return list.isEmpty() ? nullptr : list.last();
}

AudioEditItemView* AudioEditView::hitAudioItemView(const QPointF& point) const
{
    for (AudioEditItemView* card : cards()) {
        if (QRectF(card->geometry()).contains(point))
            return card;
    }
    return nullptr;
}

void AudioEditView::updateSelectedViews(const QList<AudioEditItemView*>& views)
{
    for (const auto& card : m_selectedItems) {
        if (card)
            card->setIsSelected(false);
    }
    m_selectedItems.clear();
    for (AudioEditItemView* card : views) {
        // A card taken out of the strip may still be alive, waiting for its deferred deletion, so
        // a null test alone would keep it selected. The parent test drops it.
        if (card && card->parentWidget() == this) {
            card->setIsSelected(true);
            m_selectedItems << card;
        }
    }
    update();
}

void AudioEditView::updateSelectedViews()
{
    updateSelectedViews(selectedItems());
}

void AudioEditView::updateInsertAudioPositionAtPoint(double x)
{
    // Gap k is centred at 10 + 348 k. An x of 500 gives 490 / 348 = 1.41, so gap 1; with three
    // cards, an x of 1400 gives 4 and is cut to 3, after the last card. There is no lower limit:
    // an x of -164 or less gives a negative gap, which endCardDrag() treats as no move.
    const double r = std::round((x - 10) / kStep); // halves away from zero
    m_insertPos = std::min<int64_t>(int64_t(r), cards().size());
}

void AudioEditView::deleteSelected()
{
    if (!m_delegate)
        return;
    AudioEditItemView* card = selectedAudioItemView();
    // With nothing selected this passes null, which the controller ignores. Deleting changes just
    // the list, so the reload below is what removes the card.
    m_delegate->deleteAudioItemFromList(card ? card->audioItem() : nullptr);
    m_delegate->loadAudioItemsToView();
}

void AudioEditView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_cardDragging && !m_dragSnapshot.isNull()) {
        p.setOpacity(0.6);
        p.drawImage(m_dragPoint - m_pressOffset, m_dragSnapshot);
        p.setOpacity(1);
    }
    if (m_dragItem) {
        // The marker is six wide and centred on the gap. Gap 1 puts it at 355 to 361, between the
        // first card's right edge at 350 and the second card's left edge at 368.
        const double x = kStep * double(m_insertPos) + 7;
        p.fillRect(QRectF(x, 30, 6, height() - 60), Qt::red);
    }
}

void AudioEditView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    // Cards have no mouse handlers of their own, so a press on a card's bare face arrives here,
    // while its buttons and menus keep their presses.
    AudioEditItemView* hit = hitAudioItemView(event->position());
    updateSelectedViews(hit ? QList<AudioEditItemView*> { hit } : QList<AudioEditItemView*> {});
    m_pressedCard = hit;
    m_cardDragging = false;
    if (hit) {
        // The picture is taken after the selection changed, so it shows the card highlighted. The
        // offset keeps the same spot of the card under the pointer during the drag.
        m_dragSnapshot = hit->grab().toImage();
        m_pressOffset = event->position() - QPointF(hit->pos());
    }
}

void AudioEditView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressedCard || !(event->buttons() & Qt::LeftButton))
        return;
    if (!m_cardDragging) {
        // A drag begins: no gap is known yet.
        m_cardDragging = true;
        m_insertPos = -1;
        m_dragItem = true;
    }
    m_dragPoint = event->position();
    updateInsertAudioPositionAtPoint(m_dragPoint.x());
    // The nearest enclosing scroll area follows the pointer, with a margin of 20 at the sides, so
    // that a card can be dragged to gaps outside the visible part.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            scroll->ensureVisible(int(m_dragPoint.x()), int(m_dragPoint.y()), 20, 0);
            break;
        }
    }
    update();
}

void AudioEditView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_cardDragging) {
        m_dragPoint = event->position();
        // The gap is worked out again from the release point, which may differ from that of the
        // last move.
        updateInsertAudioPositionAtPoint(m_dragPoint.x());
        endCardDrag();
    }
    m_pressedCard = nullptr;
    m_cardDragging = false;
    m_dragSnapshot = QImage();
}

void AudioEditView::endCardDrag()
{
    m_dragItem = false;
    const auto list = cards();
    // The press made the dragged card the sole selection, so its index is the source. If the card
    // has gone in the meantime, the index is -1 and nothing moves.
    const int64_t from = list.indexOf(selectedAudioItemView());
    // moveItemAt() wants the index after the card has been taken out, so gaps to its right shift
    // down by one. Moving card 0 to gap 3 gives target 2; moving card 3 to gap 1 gives 1. The gaps
    // on either side of the card both give its own index, so the order stays.
    if (from >= 0 && m_insertPos >= 0 && m_delegate)
        m_delegate->moveItemAt(from, from < m_insertPos ? m_insertPos - 1 : m_insertPos);
    update();
}

void AudioEditView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        deleteSelected();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AudioEditView::dragEnterEvent(QDragEnterEvent* event)
{
    // Every drag is accepted on entry so that move events follow; dragMoveEvent() then decides
    // whether it carries local files.
    m_insertPos = -1;
    m_dragItem = true;
    update();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void AudioEditView::dragMoveEvent(QDragMoveEvent* event)
{
    const bool any = !urlPaths(event->mimeData()).isEmpty();
    updateInsertAudioPositionAtPoint(event->position().x());
    if (any) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        // A drag without local files hides the marker, and it stays hidden until another drag
        // enters.
        m_dragItem = false;
        event->ignore();
    }
    update();
}

void AudioEditView::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dragItem = false;
    update();
}

void AudioEditView::dropEvent(QDropEvent* event)
{
    const QStringList paths = urlPaths(event->mimeData());
    // The marker is cleared before either outcome, since no leave event follows a drop.
    m_dragItem = false;
    if (paths.isEmpty()) {
        event->ignore();
        update();
        return;
    }
    if (m_delegate)
        m_delegate->dragAudioPaths(paths, m_insertPos);
    event->setDropAction(Qt::CopyAction);
    event->accept();
    update();
}
