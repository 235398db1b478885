// The questions the project commands put to the user: the save prompt, the open and save
// panels and alerts. The application uses the standard dialogs; tests install their own answers.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QWidget;

class ProjectDialogs {
public:
    // The save prompt's answers, as its end call-back's return codes.
    static constexpr int kSave = 1;
    static constexpr int kDontSave = 0;
    static constexpr int kCancel = -1;

    virtual ~ProjectDialogs();

    // "Do you want to save the changes made to the document?" with "Save", "Don't Save" and
    // "Cancel", as a sheet on the window: answered is called with the answer once it is given,
    // which may be before this returns.
    virtual void askToSaveChanges(QWidget* window, std::function<void(int answer)> answered) = 0;
    // A project folder (or its "project.data") to open; empty when cancelled.
    virtual QString chooseProjectToOpen(QWidget* window) = 0;
    // Where to save, offered as the name; empty when cancelled.
    virtual QString chooseProjectToSave(QWidget* window, const QString& name) = 0;
    // Shown without waiting for it to be dismissed.
    virtual void alert(QWidget* window, const QString& message, const QString& informative) = 0;

    // Window-modal message boxes and file dialogs.
    static std::shared_ptr<ProjectDialogs> standard();
};
