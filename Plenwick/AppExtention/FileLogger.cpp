/*
 * Routes Qt and FFmpeg messages through one handler that appends a line to the log file and then
 * passes the message on. openLogger prepares the file, publishes its descriptor and installs the
 * handler; closeLogger undoes this in reverse. The descriptor and the previous handler are
 * process-wide state guarded by one lock, so the handler sees both set or both cleared.
 */
#include "AppExtention/FileLogger.h"

#include "AppExtention/Function/FileManagerExtention.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStorageInfo>
#include <QSysInfo>
#include <QUrl>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

namespace {

Q_LOGGING_CATEGORY(lcLogger, "plenwick.logger")
Q_LOGGING_CATEGORY(lcFFmpeg, "ffmpeg")

std::mutex g_lock;
// Below 0 means no log file is open; isOpen, closeLogger and the handler test this.
int g_fd = -1;
// Handler to pass messages on to and to reinstall on closing; guarded by g_lock like the
// descriptor.
QtMessageHandler g_previous = nullptr;
// Null selects revealInFileBrowser.
std::atomic<FileLogger::RevealHandler> g_reveal { nullptr };

const char* typeName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "";
}

// A write may take only part of the bytes, so the loop goes on from where it stopped. An
// interrupted call is tried again; after another error the rest of the line is dropped without a
// message, since logging from here would re-enter the handler.
void writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        left -= n;
    }
}

void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    QtMessageHandler previous = nullptr;
    {
        std::lock_guard lock(g_lock);
        // Copied under the lock but called after its release, so other threads can log while the
        // previous handler prints.
        previous = g_previous;
        if (g_fd >= 0) {
            // The last arg call fills three places at once, so a "%1" inside the message text is
            // kept as text and not taken for a place marker.
            const QString line = QStringLiteral("%1 %2[%3] %4 %5\n")
                                     .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs))
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(QString::fromLatin1(context.category ? context.category : "default"),
                                         QString::fromLatin1(typeName(type)), message);
            writeAll(g_fd, line.toUtf8());
        }
    }
    if (previous)
        previous(type, context, message);
    else
        fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// FFmpeg's messages join ours, at the level FFmpeg itself is set to print.
void ffmpegLog(void* object, int level, const char* format, va_list arguments)
{
    // FFmpeg's levels fall as severity rises, so a larger number is a less important message.
    if (level > av_log_get_level())
        return;
    // Longer messages are cut to fit, with room kept for the closing zero.
    char line[1024];
    // Set anew on each call, so the text starts with the name of the FFmpeg object it came from,
    // if there is one.
    int prefix = 1;
    av_log_format_line2(object, level, format, arguments, line, sizeof line, &prefix);
    QString text = QString::fromUtf8(line).trimmed();
    if (text.isEmpty())
        return;
    // Fatal and panic levels lie below AV_LOG_ERROR and are logged as warnings too; a Qt fatal
    // message would end the process.
    if (level <= AV_LOG_ERROR)
        qCWarning(lcFFmpeg).noquote() << text;
    else
        qCInfo(lcFFmpeg).noquote() << text;
}

double mebibytes(double bytes)
{
    return bytes / 1024 / 1024;
}

bool revealInFileBrowser(const QString& path)
{
    // The file manager's own interface selects the file; without one, its folder is opened.
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    call << QStringList { QUrl::fromLocalFile(path).toString() } << QString();
    // Waits at most three seconds for the answer. An error reply or a timeout is not a
    // ReplyMessage and leads to the folder fallback below.
    if (QDBusConnection::sessionBus().isConnected()
        && QDBusConnection::sessionBus().call(call, QDBus::Block, 3000).type() == QDBusMessage::ReplyMessage)
        return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

} // namespace

FileLogger& FileLogger::share()
{
    static FileLogger logger;
    return logger;
}

QString FileLogger::loggerPath()
{
    return FileManagerExtention::applicationSupportPath() + QStringLiteral("/app.file.log");
}

void FileLogger::showLoggerFile() const
{
    // Loaded once, so the handler that is tested is also the one that is called.
    const RevealHandler handler = g_reveal.load();
    if (!(handler ? handler : &revealInFileBrowser)(loggerPath()))
        qCWarning(lcLogger).noquote() << "cannot show" << loggerPath();
}

void FileLogger::setRevealHandler(RevealHandler handler)
{
    g_reveal = handler;
}

bool FileLogger::isOpen() const
{
    std::lock_guard lock(g_lock);
    return g_fd >= 0;
}

bool FileLogger::openLogger()
{
    if (isOpen())
        return true;
    const QString path = loggerPath();
    const QByteArray native = QFile::encodeName(path);

    // A missing file counts as size 0. This line is logged before the handler is installed, so it
    // does not reach the file being opened.
    const double size = mebibytes(double(QFileInfo(path).size()));
    qCInfo(lcLogger).noquote() << QString::asprintf("disk:%f M", size);
    // Exactly 5 MiB (5242880 bytes) is kept; one byte more removes the log.
    if (size > kMaximumSizeMiB)
        QFile::remove(path);
    FileManagerExtention::createDirectoryAtPathIfCan(QFileInfo(path).absolutePath());

    // The log tells what the user did: only the user may read it.
    const int fd = ::open(native.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        qCWarning(lcLogger).noquote() << "cannot open" << path << ":" << strerror(errno);
        return false;
    }
    struct stat st { };
    // The checks use the open descriptor, so they concern the very file that will be written. The
    // mode given to open applies only to a newly created file; fchmod brings an existing one to
    // owner-only as well.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fchmod(fd, 0600) != 0) {
        qCWarning(lcLogger).noquote() << "refusing" << path << "as the log file";
        ::close(fd);
        return false;
    }
    {
        // Once installed, the handler can run on another thread at once; it waits on this lock
        // until the descriptor and the previous handler are both set.
        std::lock_guard lock(g_lock);
        g_fd = fd;
        g_previous = qInstallMessageHandler(&messageHandler);
    }
    av_log_set_callback(&ffmpegLog);

    const QStorageInfo storage(QFileInfo(path).absolutePath());
    // The same label as the size line above, but here the number is the free space on the log's
    // volume, and it goes into the file.
    qCInfo(lcLogger).noquote() << QString::asprintf("disk:%f M", mebibytes(double(storage.bytesAvailable())));
    qCInfo(lcLogger).noquote() << QStringLiteral("SystemVersion %1 (%2 %3)")
                                      .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(),
                                          QSysInfo::kernelVersion());
    return true;
}

void FileLogger::closeLogger()
{
    std::lock_guard lock(g_lock);
    if (g_fd < 0)
        return;
    // FFmpeg is detached first and the Qt handler next, before the descriptor is closed. A message
    // already waiting for the lock then finds no file and no previous handler, and goes to
    // standard error.
    av_log_set_callback(&av_log_default_callback);
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;
    ::close(g_fd);
    g_fd = -1;
}

void FileLogger::taskDidTerminateNotification(
    const QString& launchPath, int terminationStatus, int64_t terminationReason, const QString& userInfo)
{
    // Only the last part of the path is logged: "/usr/bin/tool" appears as "tool".
    qCInfo(lcLogger).noquote() << QStringLiteral("task name %1 %2").arg(QFileInfo(launchPath).fileName(), userInfo);
    qCInfo(lcLogger).noquote() << QString::asprintf("task exit %d %ld", terminationStatus, long(terminationReason));
}
