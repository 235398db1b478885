/*
 * Forwards the parent to QMainWindow; construction neither sizes nor places the window.
 */
#include "KZ/UI/NoCenterWindow.h"

NoCenterWindow::NoCenterWindow(QWidget* parent)
    : QMainWindow(parent)
{
}
