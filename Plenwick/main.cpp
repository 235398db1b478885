// Plenwick: the DVD-authoring application.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Plenwick"));
    QApplication::setOrganizationDomain(QStringLiteral("plenwick.org"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Plenwick"));
    window.resize(1100, 720);
    window.show();

    // For scripted runs: PLENWICK_QUIT_AFTER_MS quits after that many milliseconds.
    bool ok = false;
    int quitAfter = qEnvironmentVariableIntValue("PLENWICK_QUIT_AFTER_MS", &ok);
    if (ok && quitAfter >= 0)
        QTimer::singleShot(quitAfter, &app, &QApplication::quit);
    return app.exec();
}
