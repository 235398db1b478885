/*
 * Prepares a process for fuzzing: environment defaults come first, then the Qt application, then a
 * handler that clears the folders at exit. Targets ask for a scratch folder, made on first request
 * and shared through g_scratch, and write their input into it with writeBytes.
 */
#include "FuzzTarget.h"

#include "Core/Application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLENWICK_FUZZ_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// Clang answers through __has_feature and GCC through this macro; if both hold, the second
// definition is identical and so allowed.
#define PLENWICK_FUZZ_ASAN 1
#endif

#if defined(PLENWICK_FUZZ_ASAN)
// The same leak suppressions as the tests (Qt's and the system libraries' own caches).
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" PLENWICK_SOURCE_DIR "/tests/sanitizer/lsan.supp:print_suppressions=0";
}
extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
#endif

namespace fuzzsupport {

namespace {

QTemporaryDir* g_scratch = nullptr;

void cleanUp()
{
    if (QCoreApplication::instance())
        QDir(pf::Application::workFolderPath()).removeRecursively();
    // Deleting the QTemporaryDir removes its folder from disk; when no target asked for one, the
    // pointer is null and nothing happens.
    delete g_scratch;
    g_scratch = nullptr;
}

} // namespace

void startApplication(int* argc, char*** argv)
{
    // A repeated call stops here, so cleanUp is registered once.
    if (QCoreApplication::instance())
        return;
    // Qt picks its platform plugin while QApplication is constructed, so this must be set before;
    // a value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    // The readers log every refusal; a fuzzing run makes millions of them.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false;*.warning=false");
    // Lives as long as the process: libFuzzer ends it with exit().
    static int count = argc ? *argc : 0;
    // QApplication keeps a reference to count, which is why that is static.
    new QApplication(count, argv ? *argv : nullptr);
    // The process id keeps fuzzers running side by side from sharing an identifier.
    pf::Application::setIdentifier(QStringLiteral("org.plenwick.fuzz-%1").arg(QCoreApplication::applicationPid()));
    std::atexit(cleanUp);
}

QString scratchFolder()
{
    if (!g_scratch)
        g_scratch = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/plenwick-fuzz-XXXXXX"));
    return g_scratch->path();
}

bool writeBytes(const QString& path, const uint8_t* data, size_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    return writeBytes(path, reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

} // namespace fuzzsupport
