// The menu pane's page surface: the current menu page fitted into the view with an 8-point
// margin, centred, drawn as it will look on the disc at the editing-still time. The selection
// overlay covers it whole; the space around the page is left unpainted so the panel behind
// shows through.
#pragma once

#include <QPointer>
#include <QRectF>
#include <QTransform>
#include <QWidget>

#include <memory>

class DVDPage;
class MenuEditShapeView;

class MenuEditCanvasView : public QWidget {
public:
    explicit MenuEditCanvasView(QWidget* parent = nullptr);

    MenuEditShapeView* shapeView() const { return m_shapeView; }
    // The pane's page rectangle: (0, 0, 640 or 854, 480); empty without a pane or a disc.
    QRectF menuCanvasRect() const;
    std::shared_ptr<DVDPage> currentMenu() const;

    // Takes off the children but the overlay (a new page), refits the page to the view's size
    // and redraws.
    void updateViewBoundsWhenMenuPageChanged();
    // Takes off every child but the overlay.
    void removeOtherSubViewsExceptShpaeViewAndControlView();

    // The visible page-unit rectangle the view covers (the page centred in it).
    QRectF bounds() const { return m_bounds; }
    // Page units (y up) to widget points (y down).
    QTransform pageToView() const { return m_pageToView; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Fits the page to the view's size and redraws, leaving the children alone.
    void refit();

    QPointer<MenuEditShapeView> m_shapeView;
    QRectF m_bounds;
    QTransform m_pageToView;
};
