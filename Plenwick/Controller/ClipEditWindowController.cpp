#include "Controller/ClipEditWindowController.h"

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
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = m_window->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            m_window->move(frame.topLeft());
        }
    }
    return m_window;
}
