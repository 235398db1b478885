// The application's log file, "app.file.log" in the application-support folder: its path, the
// "Show Log File" command that reveals it in the file browser, and the logging into it. Every
// message of the Qt logging system (and FFmpeg's, routed into it) is appended to the file and
// still printed on standard error.
#pragma once

#include <QString>

class FileLogger {
public:
    // Larger logs are deleted when the log is opened.
    static constexpr double kMaximumSizeMiB = 5.0;

    static FileLogger& share();

    static QString loggerPath();
    bool isLoggerAllowed() const { return true; }
    // Selects the log file in the file browser, whether or not it exists.
    void showLoggerFile() const;

    // Starts logging into the file (once): a log over the size limit is deleted first, the file
    // is opened for appending, owner-only, and the free space and system version are logged.
    // Answers whether the file is being written.
    bool openLogger();
    // Stops writing into the file and restores the previous message handler.
    void closeLogger();
    bool isOpen() const;

    // Logs the end of a child process.
    static void taskDidTerminateNotification(
        const QString& launchPath, int terminationStatus, int64_t terminationReason, const QString& userInfo = {});

    // How the file browser is asked to show a file; a test may replace it. Answers whether
    // the request was made.
    using RevealHandler = bool (*)(const QString& path);
    static void setRevealHandler(RevealHandler handler);

private:
    FileLogger() = default;
};
