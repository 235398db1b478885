// The line of audio cards in the background-audio window. It selects cards, lets the user drag a
// card into another gap, takes audio files dropped from outside, shows the gap where a card or
// files would land, and passes Delete on to its controller. Its children are exactly the cards,
// in list order; the controller lays them out.
#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <cstdint>

class AudioEditItemView;
class AudioLineCtrl;

class AudioEditView : public QWidget {
    Q_OBJECT

public:
    static constexpr double kStep = 348;

    explicit AudioEditView(QWidget* parent = nullptr);
    ~AudioEditView() override;

    AudioLineCtrl* delegate() const { return m_delegate; }
    void setDelegate(AudioLineCtrl* delegate) { m_delegate = delegate; }
    AudioLineCtrl* audioLineCtrl() const { return m_delegate; }

    // The cards in subview order.
    QList<AudioEditItemView*> cards() const;
    QList<AudioEditItemView*> selectedItems() const;
    AudioEditItemView* selectedAudioItemView() const;
    int64_t insertPos() const { return m_insertPos; }
    bool dragItem() const { return m_dragItem; }

    // The first card whose frame holds the point (widget coordinates), or nil.
    AudioEditItemView* hitAudioItemView(const QPointF& point) const;
    void updateSelectedViews(const QList<AudioEditItemView*>& views);
    void updateSelectedViews();
    // The gap nearest to the x (strip coordinates): round((x - 10) / 348), at most the card count.
    void updateInsertAudioPositionAtPoint(double x);
    void deleteSelected();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void endCardDrag();

    AudioLineCtrl* m_delegate = nullptr;
    QList<QPointer<AudioEditItemView>> m_selectedItems;
    int64_t m_insertPos = -1;
    bool m_dragItem = false;
    // A card pressed and maybe dragged: the drag starts at the first move.
    QPointer<AudioEditItemView> m_pressedCard;
    bool m_cardDragging = false;
    QImage m_dragSnapshot;
    QPointF m_dragPoint;
    QPointF m_pressOffset;
};
