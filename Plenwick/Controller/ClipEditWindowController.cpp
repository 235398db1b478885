#include "Controller/ClipEditWindowController.h"
#include "HelperExtention.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

ClipEditWindowController::ClipEditWindowController() = default;

ClipEditWindowController::~ClipEditWindowController()
{
    delete m_window.data();
}

QDialog* ClipEditWindowController::window()
{
    if (!m_window) {
        m_window = new QDialog;
        m_window->setWindowTitle(QDialog::tr("Chapters"));
        m_window->resize(640, 480);
        HelperExtention::centreOnScreen(m_window);
    }
    return m_window;
}
