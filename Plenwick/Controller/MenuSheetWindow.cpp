/*
 * Makes plain sheets and shows them in one of two ways: open() attaches the sheet to the main
 * window and returns at once, while runModal() blocks the whole application until the dialog
 * closes. Both ignore a null or already visible dialog.
 */
#include "Controller/MenuSheetWindow.h"

#include "Controller/MainWindowController.h"
#include "ControllerFunction.h"
#include "HelperExtention.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace MenuSheetWindow {

// The sheet has no parent yet, so the caller owns it until open() gives it one.
QDialog* make(const QString& name, const QString& title)
{
    auto* sheet = new QDialog;
    sheet->setObjectName(name);
    sheet->setWindowTitle(title);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->resize(480, 320);
    auto* column = new QVBoxLayout(sheet);
    column->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, sheet);
    column->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, sheet, &QDialog::reject);
    HelperExtention::centreOnScreen(sheet);
    return sheet;
}

void open(QDialog* sheet)
{
    if (!sheet || sheet->isVisible())
        return;
    if (auto main = ControllerFunction::mainController()) {
        // Passing the window flags along keeps the sheet a window of its own; setParent() without
        // them would embed it in the host.
        if (QWidget* host = main->window(); host && sheet->parentWidget() != host)
            sheet->setParent(host, sheet->windowFlags() | Qt::Sheet);
    }
    // Reparenting can drop the modality; a sheet blocks its window alone.
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}

void runModal(QDialog* window)
{
    if (!window || window->isVisible())
        return;
    window->setWindowModality(Qt::ApplicationModal);
    window->exec();
}

} // namespace MenuSheetWindow
