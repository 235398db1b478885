#include "Controller/VideoEditWindowController.h"
#include "HelperExtention.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

VideoEditWindowController::VideoEditWindowController() = default;

VideoEditWindowController::~VideoEditWindowController()
{
    delete m_window.data();
}

QDialog* VideoEditWindowController::window()
{
    if (!m_window) {
        m_window = new QDialog;
        m_window->setWindowTitle(QDialog::tr("Edit Video"));
        m_window->resize(640, 480);
        HelperExtention::centreOnScreen(m_window);
    }
    return m_window;
}
