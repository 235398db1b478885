#include "KZ/UI/NoCenterWindow.h"

NoCenterWindow::NoCenterWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
}
