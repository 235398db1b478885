/*
 * Builds message boxes whose buttons carry an index, and runs them without blocking. When a box
 * finishes, the index of the clicked button selects an operation from the caller's list and the
 * main queue gets it. The box is owned by a unique pointer until it is shown; from then on it
 * deletes itself.
 */
#include "AppExtention/Function/AlertPrivate.h"

#include "Core/SerialQueue.h"

#include <QApplication>
#include <QMainWindow>
#include <QPushButton>

namespace {

// Which operation a button starts.
const char* const kActionIndex = "kzActionIndex";
// The values are also positions in the actions list, so callers must give their operations in this
// order.
enum ActionIndex { DefaultButton = 0, AlternateButton = 1, OtherButton = 2 };

void addButton(QMessageBox& alert, const QString& title, QMessageBox::ButtonRole role, ActionIndex index)
{
    // A button without a title would be a blank button.
    if (title.isEmpty())
        return;
    // The message box owns the button; the index travels as a property because clickedButton
    // returns only the button.
    QPushButton* button = alert.addButton(title, role);
    button->setProperty(kActionIndex, int(index));
    if (index == DefaultButton)
        alert.setDefaultButton(button);
}

std::unique_ptr<QMessageBox> makeAlert(const QString& message, const QString& informative, const QString& defaultTitle,
    const QString& alternateTitle, const QString& otherTitle)
{
    auto alert = std::make_unique<QMessageBox>();
    alert->setText(message);
    alert->setInformativeText(informative);
    addButton(*alert, defaultTitle, QMessageBox::AcceptRole, DefaultButton);
    addButton(*alert, alternateTitle, QMessageBox::DestructiveRole, AlternateButton);
    addButton(*alert, otherTitle, QMessageBox::RejectRole, OtherButton);
    return alert;
}

QWidget* mainWindow()
{
    // The first visible main window wins. Without one the active window is used, which may be null
    // and then makes the alert application-modal.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(widget) && widget->isVisible())
            return widget;
    }
    return QApplication::activeWindow();
}

} // namespace

std::unique_ptr<QMessageBox> AlertPrivate::saveAlert()
{
    return makeAlert(tr("Do you want to save the changes you made in the Document?"), QString(), tr("Save"),
        tr("Don't Save"), tr("Cancel"));
}

std::unique_ptr<QMessageBox> AlertPrivate::alertWarnBrokenFiles()
{
    return makeAlert(tr("The Follow files in your project can not be opened."),
        tr("please make sure the file were not changed."), tr("Continue"), QString(), tr("Cancel"));
}

void AlertPrivate::beginSheetModalForWindow(
    std::unique_ptr<QMessageBox> alert, QWidget* window, std::vector<pf::OperationRef> actions)
{
    if (!alert)
        return;
    // Ownership passes to the finished handler below, which must run to free the box.
    QMessageBox* box = alert.release();
    if (window) {
        // Passing the flags on keeps the box a window of its own; setParent without them would
        // turn it into a plain child widget.
        box->setParent(window->window(), box->windowFlags());
        box->setWindowModality(Qt::WindowModal);
    } else {
        box->setWindowModality(Qt::ApplicationModal);
    }
    QObject::connect(box, &QDialog::finished, box, [box, actions = std::move(actions)] {
        // Stays at the other button's index when no button was clicked or the button carries no
        // index.
        int index = OtherButton;
        if (QAbstractButton* button = box->clickedButton()) {
            bool ok = false;
            const int tagged = button->property(kActionIndex).toInt(&ok);
            if (ok)
                index = tagged;
        }
        // A short list or an empty reference means that the button just closes the alert.
        if (size_t(index) < actions.size() && actions[size_t(index)])
            pf::SerialQueue::mainQueue().addOperationWithDependency(actions[size_t(index)]);
        // Deferred, because the box is still sending the signal that runs this code.
        box->deleteLater();
    });
    // Returns at once, so code after the call runs while the alert is still up.
    box->QDialog::open();
}

void AlertPrivate::beginSheetWithAction(std::unique_ptr<QMessageBox> alert, std::vector<pf::OperationRef> actions)
{
    beginSheetModalForWindow(std::move(alert), mainWindow(), std::move(actions));
}

void AlertPrivate::beginSheet(std::unique_ptr<QMessageBox> alert)
{
    beginSheetWithAction(std::move(alert), {});
}
