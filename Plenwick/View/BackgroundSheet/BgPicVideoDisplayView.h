// The preview of the background sheet's video tab: the current frame of the sheet's preview
// player, fitted into the view on a dark ground. A video file dropped on it goes to the sheet,
// which takes it as the background video when it can.
#pragma once

#include "View/PlayerFrameView.h"

class BgPicVideoDisplayView : public PlayerFrameView {
    Q_OBJECT

public:
    explicit BgPicVideoDisplayView(QWidget* parent = nullptr);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Drops wait while another sheet or a modal window is up over the sheet.
    bool dropsRefused() const;
};
