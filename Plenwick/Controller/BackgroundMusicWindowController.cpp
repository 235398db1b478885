#include "Controller/BackgroundMusicWindowController.h"

#include "Controller/MenuSheetWindow.h"

#include <QDialog>

BackgroundMusicWindowController::~BackgroundMusicWindowController()
{
    delete m_window.data();
}

QDialog* BackgroundMusicWindowController::window()
{
    if (!m_window)
        m_window
            = MenuSheetWindow::make(QStringLiteral("BackgroundMusicWindowController"), QDialog::tr("Background Music"));
    return m_window;
}

void BackgroundMusicWindowController::showWindowInModel()
{
    MenuSheetWindow::open(window());
}
