#include "Controller/PlayModeWindowController.h"

#include "Controller/MenuSheetWindow.h"

#include <QDialog>

PlayModeWindowController::~PlayModeWindowController()
{
    delete m_window.data();
}

QDialog* PlayModeWindowController::window()
{
    if (!m_window)
        m_window = MenuSheetWindow::make(QStringLiteral("PlayModeWindowController"), QDialog::tr("Play Setting"));
    return m_window;
}

void PlayModeWindowController::showWindowInModel()
{
    MenuSheetWindow::open(window());
}
