#include "Controller/BackgroundPictureWindowController.h"

#include "Controller/MenuSheetWindow.h"

#include <QDialog>

BackgroundPictureWindowController::~BackgroundPictureWindowController()
{
    delete m_window.data();
}

QDialog* BackgroundPictureWindowController::window()
{
    if (!m_window)
        m_window = MenuSheetWindow::make(
            QStringLiteral("BackgroundPictureWindowController"), QDialog::tr("Background Picture"));
    return m_window;
}

void BackgroundPictureWindowController::showWindowInModel()
{
    MenuSheetWindow::open(window());
}
