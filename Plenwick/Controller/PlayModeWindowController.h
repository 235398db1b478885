// The menu editor's play-mode panel.
// For now a stand-in window: the pane loads it at start and opens it over the main window.
#pragma once

#include <QPointer>

class QDialog;

class PlayModeWindowController {
public:
    virtual ~PlayModeWindowController();

    // Made, named after the controller and centred on first use.
    QDialog* window();
    // Opens the window window-modally over the main window.
    void showWindowInModel();

private:
    QPointer<QDialog> m_window;
};
