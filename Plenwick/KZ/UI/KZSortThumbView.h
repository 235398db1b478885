// One cell of the photo-ordering grid: a photo's thumbnail with a soft shadow and rounded
// corners, a yellow frame while chosen. A press on the picture and a drag of a chosen cell are
// reported to the owner; the cell is also the source of the drag that moves the chosen photos:
// once the owner begins a dragging session on it, the cell's further moves and its release go
// to that session instead.
#pragma once

#include "KZ/UI/KZDropShadow.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class KZSortBackView;
class QMouseEvent;
class QPainterPath;

// One photo carried by a drag: its hash ID, its picture and where that picture stands in the
// coordinates of the cell the drag started from.
struct KZSortDraggingItem {
    QString strID;
    QRectF rctFrame;
    QImage imgThumb;
};

class KZSortDragSession;

class KZSortThumbView : public QWidget {
public:
    using MouseBlock = std::function<void(KZSortThumbView*, QMouseEvent*)>;

    static constexpr double kShadowBlur = 6.5;
    static constexpr double kMargin = 5.0;
    static constexpr double kCornerRadius = 5.0;

    // Nil for a null image.
    static KZSortThumbView* thumbViewOf(const QString& hashID, const QImage& image, QWidget* parent = nullptr);
    ~KZSortThumbView() override;

    QString strID() const { return m_strID; }
    QImage imgThumb() const { return m_imgThumb; }
    QColor clColor() const { return m_clColor; }
    void setClColor(const QColor& color);
    bool bIsChoosen() const { return m_bIsChoosen; }
    void setBIsChoosen(bool chosen);

    void setupMouseDown(MouseBlock down, MouseBlock drag);

    // The picture: the thumbnail fitted, centred, inside the bounds less 5 points a side.
    QRectF hitTestFrame() const { return p_displayFrame(); }
    QRectF p_displayFrame() const;
    // The rounded outline on the picture.
    QPainterPath p_outline() const;

    // As a dragging source: moves inside the application, nothing to outside; modifier keys
    // never change that.
    static Qt::DropActions sourceOperationMask(bool withinApplication);
    static bool ignoreModifierKeys() { return true; }

    // Starts a drag of the items with the pasteboard types; from now until the release the
    // cell's moves drive it. The destination is the grid the cell stands in.
    void beginDraggingSession(std::vector<KZSortDraggingItem> items, const QStringList& types);
    KZSortDragSession* draggingSession() const { return m_session.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    KZSortThumbView(const QString& hashID, const QImage& image, QWidget* parent);
    void p_mouseDown(QMouseEvent* event);
    void p_mouseDrag(QMouseEvent* event);

    QString m_strID;
    QImage m_imgThumb;
    // The shadow blurred for the picture's frame, made again only when that frame changes.
    KZDropShadow::Shadow m_oShadow;
    QRectF m_rctShadowed;
    QColor m_clColor = Qt::yellow;
    bool m_bIsChoosen = false;
    MouseBlock m_blkDown;
    MouseBlock m_blkDrag;
    std::unique_ptr<KZSortDragSession> m_session;
};

// A drag of photos inside the ordering grid. It tells the grid where the pointer is while it is
// over the grid's visible part (the grid answers whether it takes the drag and shows where the
// photos would go), that it left, and at the release whether to perform the drop. The dragged
// pictures follow the pointer on a layer over the grid's visible part.
class KZSortDragSession {
public:
    KZSortDragSession(KZSortThumbView* source, std::vector<KZSortDraggingItem> items, QStringList types);
    ~KZSortDragSession();

    const std::vector<KZSortDraggingItem>& items() const { return m_items; }
    const QStringList& types() const { return m_types; }
    // Whether the pointer is over the grid and the grid takes the drag.
    bool isOverDestination() const { return m_inside && m_accepted; }

    // The pointer in the source cell's coordinates.
    void moveTo(const QPointF& location);
    // Performs the drop when the pointer is over the grid and the grid takes the drag; then
    // ends. Answers whether the drop was performed.
    bool finishAt(const QPointF& location);

private:
    KZSortBackView* destination() const;
    void updateLayer(const QPointF& location);

    KZSortThumbView* m_source;
    std::vector<KZSortDraggingItem> m_items;
    QStringList m_types;
    QPointF m_start;
    bool m_started = false;
    bool m_inside = false;
    bool m_accepted = false;
    QWidget* m_layer = nullptr;
};
