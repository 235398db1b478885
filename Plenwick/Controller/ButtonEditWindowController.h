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
    // Loads the pane's current button item; the stand-in window has nothing to load yet.
    void updateButtonAttributes();

private:
    QPointer<QDialog> m_window;
};
