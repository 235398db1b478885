// Helpers shared by the test executables: fixture files made by the ffmpeg program,
// running outside tools, and turning the Qt event loop until something happens.
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

class QTemporaryDir;

namespace testsupport {

// Runs a program with an argument list; answers its exit code (-1 when it could not start
// or crashed) and fills the outputs when asked.
int runTool(const QString& program, const QStringList& args, QString* standardOutput = nullptr,
            QString* standardError = nullptr, const QString& workingDirectory = {});

// A media fixture made once per build tree by the ffmpeg program and cached by name.
// The arguments are those between "ffmpeg -y -loglevel error" and the output path.
// Fails the current test (and answers an empty string) when ffmpeg fails.
QString ffmpegFixture(const QString& fileName, const QStringList& args);

// The folder where fixtures are cached.
QString fixtureDirectory();

// Writes the bytes to a file `name` in the folder and answers its path; fails the test when
// the file cannot be written.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);

// Turns the Qt event loop until the predicate holds or the time runs out.
bool processEventsUntil(const std::function<bool()>& predicate,
                        std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Turns the Qt event loop for the given time.
void processEventsFor(std::chrono::milliseconds duration);

// Waits, without the event loop, until the predicate holds or the time runs out: for work on
// other threads or in other processes.
bool waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout = std::chrono::seconds(30));

} // namespace testsupport
