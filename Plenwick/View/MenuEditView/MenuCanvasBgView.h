// The dark panel behind the menu canvas. Files dropped on the menu area are never imported:
// the drop is taken and the menu pane explains where titles are added. While a sheet or a
// modal window is open no drop is offered.
#pragma once

#include <QWidget>

class MenuCanvasBgView : public QWidget {
public:
    explicit MenuCanvasBgView(QWidget* parent = nullptr);

    // Shows the menu pane's explaining alert; the drop posts it so the drag ends first.
    static void showAlertOnMainThread();

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool isBlockedByModalWindow() const;
    // Takes a drag of files as a copy unless a modal window is up; false when it ignored it.
    bool offerCopy(QDropEvent* event) const;
};
