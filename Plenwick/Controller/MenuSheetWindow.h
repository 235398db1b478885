// The window of a menu sheet: named after its controller's interface, window-modal and centred
// on the screen when made, opened over the main window.
#pragma once

class QDialog;
class QString;

namespace MenuSheetWindow {

QDialog* make(const QString& name, const QString& title);
// Opens the window as a sheet of the main window (without one, on its own); an open one stays.
void open(QDialog* sheet);
// Runs the window application-modally and returns once it is closed; an open one is left be.
void runModal(QDialog* window);

} // namespace MenuSheetWindow
