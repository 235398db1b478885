// The menu editor's background-picture panel.
// For now a stand-in window: the pane loads it at start and opens it over the main window.
#pragma once

#include <QPointer>

class QDialog;

class BackgroundPictureWindowController {
public:
    virtual ~BackgroundPictureWindowController();

    // Made, named after the controller and centred on first use.
    QDialog* window();
    // Opens the window window-modally over the main window.
    void showWindowInModel();

private:
    QPointer<QDialog> m_window;
};
