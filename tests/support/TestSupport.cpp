/*
 * Runs outside programs to completion, caches generated media on disk and polls for conditions
 * while tests wait. A fixture request first looks in the cache folder; on a miss it runs ffmpeg
 * through the process runner into a private file and renames that into place, so other processes
 * find only finished files under the final name. The waiting helpers differ in whether the calling
 * thread's Qt events are delivered between checks.
 */
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <thread>

namespace testsupport {

int runTool(const QString& program, const QStringList& args, QString* standardOutput,
            QString* standardError, const QString& workingDirectory)
{
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(program, args);
    if (!process.waitForStarted(10000))
        return -1;
    // With its input closed, a tool that reads standard input sees end of file instead of waiting
    // forever.
    process.closeWriteChannel();
    process.waitForFinished(-1);
    if (standardOutput)
        *standardOutput = QString::fromLocal8Bit(process.readAllStandardOutput());
    if (standardError)
        *standardError = QString::fromLocal8Bit(process.readAllStandardError());
    // The outputs are filled before this check, so a crashed tool's error text still reaches the
    // caller.
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

QString fixtureDirectory()
{
    QString dir = QStringLiteral(PLENWICK_TEST_FIXTURE_DIR);
    QDir().mkpath(dir);
    return dir;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(bytes), bytes.size()) << path.toStdString();
    return path;
}

QString ffmpegFixture(const QString& fileName, const QStringList& args)
{
    const QString path = fixtureDirectory() + QLatin1Char('/') + fileName;
    // The name alone is the cache key: changed arguments need a new file name, or the old file is
    // returned.
    if (QFileInfo::exists(path))
        return path;
    // Several test processes may ask at once: write under a private name, then rename.
    const QFileInfo info(path);
    // For photo.jpg in process 4321 this gives .partial-4321-photo.jpg. The suffix stays last
    // because ffmpeg picks the output format from it, and the same folder keeps the rename within
    // one file system.
    const QString partial = info.absolutePath() + QStringLiteral("/.partial-%1-").arg(QCoreApplication::applicationPid())
        + info.completeBaseName() + QLatin1Char('.') + info.suffix();
    QStringList all{QStringLiteral("-y"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error")};
    all += args;
    if (info.suffix() == QLatin1String("dvd") || info.suffix() == QLatin1String("vob"))
        all += {QStringLiteral("-f"), QStringLiteral("dvd")};
    all += partial;
    QString err;
    const int rc = runTool(QStringLiteral("ffmpeg"), all, nullptr, &err);
    if (rc != 0) {
        ADD_FAILURE() << "ffmpeg failed for " << fileName.toStdString() << ": " << err.toStdString();
        QFile::remove(partial);
        return {};
    }
    // QFile::rename never overwrites, so it fails when another process has already placed the
    // file; that copy is then used.
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial); // another process won the race
        if (!QFileInfo::exists(path)) {
            ADD_FAILURE() << "could not place fixture " << path.toStdString();
            return {};
        }
    }
    return path;
}

bool processEventsUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    while (!predicate()) {
        // The predicate is tested before the clock, so a condition that already holds succeeds
        // even with a zero timeout.
        if (timer.elapsed() > timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents returns at once when nothing is pending; the sleep keeps the loop from
        // spinning.
        QThread::msleep(1);
    }
    return true;
}

void processEventsFor(std::chrono::milliseconds duration)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < duration.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

bool waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace testsupport
