/*
 * Builds the standard message boxes and file panels behind the ProjectDialogs interface. The save
 * prompt and the alerts are opened without waiting and delete themselves when closed, the prompt
 * handing its answer to a call-back. The two file panels instead run until dismissed and return a
 * path, empty when there is none. No state is kept between calls.
 */
#include "ProjectDialogs.h"

#include "Core/Application.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

ProjectDialogs::~ProjectDialogs() = default;

namespace {

class StandardProjectDialogs : public ProjectDialogs {
public:
    void askToSaveChanges(QWidget* window, std::function<void(int)> answered) override
    {
        // A sheet: the window's close must return before the answer comes.
        auto* box = new QMessageBox(window);
        box->setIcon(QMessageBox::Warning);
        // With no window there is nothing for a window-modal box to block, so it then blocks the
        // whole application.
        box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setText(QStringLiteral("Do you want to save the changes made to the document?"));
        box->setInformativeText(QStringLiteral("Your changes will be lost if you don’t save them."));
        QPushButton* save = box->addButton(QStringLiteral("Save"), QMessageBox::AcceptRole);
        QPushButton* dontSave = box->addButton(QStringLiteral("Don't Save"), QMessageBox::DestructiveRole);
        QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        box->setDefaultButton(save);
        // Makes the Escape key count as a press of Cancel.
        box->setEscapeButton(cancel);
        // The call-back is copied into the connection because this method returns before the
        // answer comes. Whatever is neither Save nor Don't Save, no button at all included, is
        // told as kCancel, so an unclear end does not discard the changes.
        QObject::connect(box, &QMessageBox::finished, box, [box, save, dontSave, answered] {
            const QAbstractButton* pressed = box->clickedButton();
            answered(pressed == save ? kSave : pressed == dontSave ? kDontSave : kCancel);
        });
        box->open();
    }

    QString chooseProjectToOpen(QWidget* window) override
    {
        // A project is a folder; its "project.data" may be picked as well.
        QFileDialog panel(window, QStringLiteral("Open"));
        // Set before exec, which would otherwise make the panel block the whole application.
        panel.setWindowModality(Qt::WindowModal);
        panel.setFileMode(QFileDialog::Directory);
        panel.setLabelText(QFileDialog::Accept, QStringLiteral("Open"));
        panel.setNameFilter(QStringLiteral("Projects (*.%1)").arg(pf::Application::documentExtension()));
        // The list is tested as well because constFirst needs at least one entry.
        if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
            return {};
        return panel.selectedFiles().constFirst();
    }

    QString chooseProjectToSave(QWidget* window, const QString& name) override
    {
        QFileDialog panel(window);
        panel.setWindowModality(Qt::WindowModal);
        panel.setAcceptMode(QFileDialog::AcceptSave);
        // Completes a name typed without an extension; one that has an extension is kept.
        panel.setDefaultSuffix(pf::Application::documentExtension());
        panel.selectFile(name);
        if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
            return {};
        // constFirst refers into a temporary list, and the returned QString is copied from it
        // before that list goes.
        return panel.selectedFiles().constFirst();
    }

    void alert(QWidget* window, const QString& message, const QString& informative) override
    {
        // Not waited for: an alert must not hold a save's or an open's caller in a nested loop
        // that quitting could pull the window out from under.
        auto* box = new QMessageBox(
            QMessageBox::Warning, QCoreApplication::applicationName(), message, QMessageBox::Ok, window);
        box->setInformativeText(informative);
        // Nobody keeps the pointer after open, so the box has to delete itself.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
        box->open();
    }
};

} // namespace

// Each call makes a new object; as it holds no state, callers need not share one.
std::shared_ptr<ProjectDialogs> ProjectDialogs::standard()
{
    return std::make_shared<StandardProjectDialogs>();
}
