// Plenwick: the DVD-authoring application.
#include "AppDelegate.h"
#include "AppExtention/FileLogger.h"
#include "ApplicationInstance.h"
#include "Controller/MainWindowController.h"
#include "Controller/MainWindowWidgetController.h"

#include <QApplication>
#include <QFileInfo>
#include <QSessionManager>
#include <QTimer>
#include <QWidget>

// Start-up order matters: the single-instance check comes before the logger and the delegate, and
// the signals are connected before documents are opened. The lambdas hold the local delegate by
// reference, which works because it stays set until exec() has returned.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Plenwick"));
    QApplication::setOrganizationDomain(QStringLiteral("plenwick.org"));
    QApplication::setApplicationVersion(QStringLiteral(PLENWICK_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("plenwick"));

    // Documents to open: the arguments that name something on disk (a project is a folder).
    QStringList paths;
    for (const QString& argument : QApplication::arguments().mid(1)) {
        // An argument with a leading dash counts as an option unless a file of that name exists.
        // Paths are made absolute here because the primary process may run in another working
        // folder.
        if (!argument.startsWith(QLatin1Char('-')) || QFileInfo::exists(argument))
            paths.append(QFileInfo(argument).absoluteFilePath());
    }

    // A second launch hands its documents over before it could touch the work folder.
    ApplicationInstance instance;
    if (!instance.tryToBecomePrimary())
        return ApplicationInstance::sendToPrimary(paths) ? 0 : 1;
    instance.listen();
    instance.watchTerminationSignals();

    FileLogger::share().openLogger();

    // Set before the delegate is made and cleared after it is released, so the factory is there
    // for all of the delegate's work in between.
    MainWindowController::setFactory([] { return MainWindowWidgetController::make(); });
    auto delegate = std::make_shared<AppDelegate>();
    AppDelegate::setShared(delegate);
    QObject::connect(&instance, &ApplicationInstance::openRequested, &app,
        [&delegate](const QString& path) { delegate->openFileWhenLaunched(path); });
    QObject::connect(&instance, &ApplicationInstance::activationRequested, &app, [&delegate] {
        // An activation that arrives before launch has finished opens nothing here.
        if (delegate->isLaunched())
            delegate->openMainWindowController();
    });
    QObject::connect(
        &instance, &ApplicationInstance::terminationRequested, &app, [&delegate] { delegate->terminate(); });
    QObject::connect(&app, &QApplication::aboutToQuit, &app, [&delegate] { delegate->applicationWillTerminate(); });
#ifndef QT_NO_SESSIONMANAGER
    // The session ends through the main window too, so that unsaved work is asked about.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [&delegate](QSessionManager& manager) {
        auto controller = delegate->mainController();
        QWidget* window = controller ? controller->window() : nullptr;
        // close() answers false when the window refuses, and that cancels the end of the session.
        // Where the session manager allows no interaction, the window is not asked.
        if (window && manager.allowsInteraction() && !window->close())
            manager.cancel();
    });
#endif

    delegate->applicationWillFinishLaunching();
    for (const QString& path : paths)
        delegate->openFileWhenLaunched(path);
    // A zero timer fires once exec() runs the event loop, so launch finishes after the documents
    // above were passed on.
    QTimer::singleShot(0, &app, [&delegate] {
        delegate->applicationDidFinishLaunching();
        // For scripted runs: PLENWICK_QUIT_AFTER_MS quits that many milliseconds after launch.
        bool ok = false;
        const int quitAfter = qEnvironmentVariableIntValue("PLENWICK_QUIT_AFTER_MS", &ok);
        // An unset or non-numeric variable leaves ok false and a negative one is ignored, while 0
        // quits on a following turn of the loop.
        if (ok && quitAfter >= 0)
            QTimer::singleShot(quitAfter, qApp, [&delegate] { delegate->terminate(); });
    });

    const int result = QApplication::exec();
    // The shared reference goes before the local one, and the log closes last so that the
    // delegate's teardown can still write to it.
    AppDelegate::setShared(nullptr);
    delegate.reset();
    MainWindowController::setFactory(nullptr);
    FileLogger::share().closeLogger();
    return result;
}
