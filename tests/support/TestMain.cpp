// One main for every test executable: a Qt application on the offscreen platform, so the
// main-thread queue and widgets work, then GoogleTest.
#include "Core/Application.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>

// Defaults for every test process, whatever runs it; LSAN_OPTIONS and UBSAN_OPTIONS in the
// environment still add to them.
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" PLENWICK_SOURCE_DIR "/tests/sanitizer/lsan.supp:print_suppressions=0";
}
extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
#endif

int main(int argc, char** argv)
{
    // Test discovery runs us without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Windows are laid out on a full-HD screen, the one they are made for, not on the
    // offscreen platform's default square.
    QTemporaryDir screenFolder;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && screenFolder.isValid()) {
        const QString config = screenFolder.filePath(QStringLiteral("screen.json"));
        QFile file(config);
        if (file.open(QIODevice::WriteOnly)
            && file.write(R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": 1920, "height": 1080}]})") > 0) {
            file.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
        }
    }
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    // ctest runs many test processes at once: each gets a work folder of its own, so that one
    // clearing its temporary files never takes another's half-written conversion.
    pf::Application::setIdentifier(QStringLiteral("org.plenwick.test-%1").arg(QCoreApplication::applicationPid()));
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    QDir(pf::Application::workFolderPath()).removeRecursively();
#if defined(__SANITIZE_ADDRESS__)
    // Look for leaks while every thread is still parked. At exit, Qt's pool threads may be
    // tearing down as LeakSanitizer stops the world, which crashes its tracer.
    __lsan_do_leak_check();
#endif
    return result;
}
