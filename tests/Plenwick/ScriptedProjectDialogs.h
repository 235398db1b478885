// Answers the project commands' save prompt, open and save panels and alerts from a test's
// script, and records what was asked.
#pragma once

#include "ProjectDialogs.h"

#include <QStringList>

#include <functional>

namespace projectdialogs {

class ScriptedDialogs : public ProjectDialogs {
public:
    void askToSaveChanges(QWidget* window, std::function<void(int)> answered) override
    {
        ++prompts;
        promptedOn = window;
        answered(answer);
    }
    QString chooseProjectToOpen(QWidget*) override { return openPaths.isEmpty() ? QString() : openPaths.takeFirst(); }
    QString chooseProjectToSave(QWidget*, const QString& name) override
    {
        offeredNames.append(name);
        return savePaths.isEmpty() ? QString() : savePaths.takeFirst();
    }
    void alert(QWidget*, const QString& message, const QString& informative) override
    {
        alerts.append(message + QLatin1Char('\n') + informative);
    }

    int answer = kSave;
    int prompts = 0;
    QWidget* promptedOn = nullptr;
    QStringList openPaths;
    QStringList savePaths;
    QStringList offeredNames;
    QStringList alerts;
};

} // namespace projectdialogs
