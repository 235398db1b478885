// The chapter-marker sheet of the main window's list.
// Only what the main window and the controller registry use is declared so far.
#pragma once

#include <QPointer>

class QDialog;

class ClipEditWindowController {
public:
    ClipEditWindowController();
    virtual ~ClipEditWindowController();

    // The sheet's window, made and centred on the screen on first use.
    QDialog* window();

private:
    QPointer<QDialog> m_window;
};
