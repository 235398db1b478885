// The menu editor's button panel.
// For now a stand-in window: the pane loads it at start and opens it over the main window.
#pragma once

#include <QPointer>

class QDialog;

class ButtonEditWindowController {
public:
    virtual ~ButtonEditWindowController();

    // Made, named after the controller and centred on first use.
    QDialog* window();

private:
    QPointer<QDialog> m_window;
};
