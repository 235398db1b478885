// Two prepared alerts, and running an alert as a sheet whose buttons start operations.
#pragma once

#include "Core/Operation.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <memory>
#include <vector>

class QWidget;

class AlertPrivate {
    Q_DECLARE_TR_FUNCTIONS(AlertPrivate)

public:
    AlertPrivate() = delete;

    // Save, Don't Save, Cancel.
    static std::unique_ptr<QMessageBox> saveAlert();
    // Continue, Cancel; the alternate button has no title, so there is none.
    static std::unique_ptr<QMessageBox> alertWarnBrokenFiles();

    // Runs the alert window-modal on the widget's window (application-modal without one) and
    // frees it when it closes. The pressed button's operation then goes, with its dependencies,
    // to the main queue: the default button's is element 0, the alternate's 1, and anything
    // else (the other button, Escape, closing) element 2. A missing element adds nothing.
    static void beginSheetModalForWindow(
        std::unique_ptr<QMessageBox> alert, QWidget* window, std::vector<pf::OperationRef> actions);
    // The same on the application's main window.
    static void beginSheetWithAction(std::unique_ptr<QMessageBox> alert, std::vector<pf::OperationRef> actions);
    static void beginSheet(std::unique_ptr<QMessageBox> alert);
};
