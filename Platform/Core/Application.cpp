/*
 * Keeps the process's identifier and resource override behind one mutex, and works out its folders
 * from those two, the environment and the executable's location. The work folder's path is built
 * anew on each call from the current identifier, so a later setIdentifier changes the answer.
 * Building the path creates nothing; ensurePrivateFolder makes a folder or checks the one already
 * there.
 */
#include "Core/Application.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace pf::Application {

namespace {
QMutex g_mutex;
QString g_identifier = QString::fromLatin1(kIdentifier);
QString g_resources;
} // namespace

QString identifier()
{
    QMutexLocker lock(&g_mutex);
    return g_identifier;
}

void setIdentifier(const QString& id)
{
    QMutexLocker lock(&g_mutex);
    g_identifier = id;
}

QString workFolderPath()
{
    // identifier() takes g_mutex itself and the mutex is not recursive, so it must not be held
    // here. With the default identifier, user 1000 and /tmp this gives
    // "/tmp/org.plenwick.Plenwick-1000".
    return QDir::tempPath() + QLatin1Char('/') + identifier() + QLatin1Char('-') + QString::number(getuid());
}

bool ensurePrivateFolder(const QString& path, QString* error)
{
    auto refuse = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        return false;
    };
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // lstat looks at the path itself; stat would follow a link and the symbolic link test below
    // could never succeed.
    if (lstat(native.constData(), &st) != 0) {
        if (errno != ENOENT)
            return refuse(QString::fromLocal8Bit(strerror(errno)));
        QFileInfo info(path);
        if (!QDir().mkpath(info.absolutePath()))
            return refuse(QStringLiteral("its parent folder cannot be made"));
        // EEXIST is let through because another process may have made the folder since the lstat
        // above; the second lstat and the checks below then judge whatever is there.
        if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return refuse(QString::fromLocal8Bit(strerror(errno)));
        if (lstat(native.constData(), &st) != 0)
            return refuse(QString::fromLocal8Bit(strerror(errno)));
    }
    if (S_ISLNK(st.st_mode))
        return refuse(QStringLiteral("it is a symbolic link"));
    if (!S_ISDIR(st.st_mode))
        return refuse(QStringLiteral("it is not a folder"));
    if (st.st_uid != getuid())
        return refuse(QStringLiteral("it belongs to another user"));
    // 0077 covers the rights of group and others: mode 0755 leaves 0055, so the folder is narrowed
    // to 0700, and only a failing chmod refuses it.
    if ((st.st_mode & 0077) != 0 && chmod(native.constData(), 0700) != 0)
        return refuse(QStringLiteral("it is open to other users"));
    return true;
}

QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString runtimeFolderPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

QString resourcesPath()
{
    {
        // The inner scope drops the lock before the environment and the disk are consulted.
        QMutexLocker lock(&g_mutex);
        if (!g_resources.isEmpty())
            return g_resources;
    }
    const QByteArray env = qgetenv("PLENWICK_RESOURCES");
    if (!env.isEmpty())
        return QFile::decodeName(env);
    // Found from the executable, never from where the build happened to be: <build>/Resources
    // beside a build folder's programs, share/plenwick of an install (the executable lives in
    // bin or lib/plenwick).
    const QString appDir = executableFolder();
    if (appDir.isEmpty())
        return {};
    // The first folder that exists wins. From /usr/bin the third entry leads to
    // /usr/share/plenwick; from /usr/lib/plenwick the fourth one does.
    for (const char* relative : { "../Resources", "Resources", "../share/plenwick", "../../share/plenwick" }) {
        const QString candidate = appDir + QLatin1Char('/') + QLatin1String(relative);
        if (QFileInfo(candidate).isDir())
            return QDir(candidate).canonicalPath();
    }
    return {};
}

void setResourcesPath(const QString& path)
{
    // An empty path removes the override, and resourcesPath goes back to searching.
    QMutexLocker lock(&g_mutex);
    g_resources = path;
}

} // namespace pf::Application
