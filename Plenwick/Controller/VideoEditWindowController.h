// The video edit sheet of the main window.
// Only what the main window and the controller registry use is declared so far.
#pragma once

#include <QPointer>

class QDialog;

class VideoEditWindowController {
public:
    VideoEditWindowController();
    virtual ~VideoEditWindowController();

    // The sheet's window, made and centred on the screen on first use.
    QDialog* window();

private:
    QPointer<QDialog> m_window;
};
