#include "Controller/ButtonEditWindowController.h"

#include "Controller/MenuSheetWindow.h"

#include <QDialog>

ButtonEditWindowController::~ButtonEditWindowController()
{
    delete m_window.data();
}

QDialog* ButtonEditWindowController::window()
{
    if (!m_window)
        m_window = MenuSheetWindow::make(QStringLiteral("ButtonEditWindowController"), QDialog::tr("Button Edit"));
    return m_window;
}

void ButtonEditWindowController::updateButtonAttributes()
{
    window();
}
