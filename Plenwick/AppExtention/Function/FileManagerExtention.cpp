/*
 * Finds and makes the folders the program writes to, hands out temporary and unused file names,
 * and copies or links files. Temporary files live in sub-folders of one work folder, whose
 * ownership is tested before it is used or emptied; output folders sit under the user's standard
 * locations and are made when asked for. Much of the code uses lstat rather than QFileInfo,
 * because it must see a symbolic link itself and not what the link points at.
 */
#include "AppExtention/Function/FileManagerExtention.h"

#include "Core/Application.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcFiles, "plenwick.files")

QString joined(const QString& folder, const QString& component)
{
    return folder + QLatin1Char('/') + component;
}

// A link counts as an item even when its target is gone.
bool itemExists(const QString& path)
{
    struct stat st {};
    return lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Removes a file, a link (not its target) or a folder with its contents; errors ignored.
void removeItem(const QString& path)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (lstat(native.constData(), &st) != 0)
        return;
    // The lstat above makes a link to a folder take the unlink branch, so the folder it points at
    // keeps its contents.
    if (S_ISDIR(st.st_mode))
        QDir(path).removeRecursively(); // does not descend into links
    else
        ::unlink(native.constData());
}

// The work folder exists as a real folder of ours; what is inside is then ours to remove.
bool workFolderIsOurs(const QString& path)
{
    struct stat st {};
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid();
}

// Makes the program's folder in the standard location and returns it with links resolved.
// canonicalFilePath is empty when the folder could not be made; the plain path is returned then.
QString outputFolder(QStandardPaths::StandardLocation location)
{
    const QString path = joined(QStandardPaths::writableLocation(location), pf::Application::identifier());
    FileManagerExtention::createDirectoryAtPathIfCan(path);
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? path : resolved;
}

} // namespace

namespace FileManagerExtention {

void createDirectoryAtPathIfCan(const QString& path)
{
    // exists() follows links and is false for a dangling one, so the link test is needed as well
    // to leave such a path alone.
    if (path.isEmpty() || QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return;
    // Makes missing parents too. The result is dropped, so a caller learns of a failure when it
    // uses the folder.
    QDir().mkpath(path);
}

QString tempUsedFileDirectory()
{
    return pf::Application::workFolderPath();
}

QString tempFileDirectory(const QString& name)
{
    return joined(tempUsedFileDirectory(), name);
}

// Creates an empty file with a unique name in the sub-folder and returns its path, or an empty
// string on failure. The file stays until the caller, removeTempFile or removeTempFiles removes
// it.
QString tempFilePath(const QString& name, const QString& extension)
{
    QString reason;
    if (!pf::Application::ensurePrivateFolder(tempUsedFileDirectory(), &reason)) {
        qCWarning(lcFiles).noquote() << "temporary work folder refused:" << reason;
        return {};
    }
    const QString folder = tempFileDirectory(name);
    createDirectoryAtPathIfCan(folder);

    const QByteArray pattern = QFile::encodeName(folder + QStringLiteral("/XXXXXXXX.") + extension);
    const QByteArray suffix = QFile::encodeName(extension);
    // mkstemps writes the chosen name into its argument, so it needs a writable copy; the zero
    // fill ends the string.
    std::vector<char> buffer(2048, '\0');
    if (pattern.size() > int(buffer.size()) - 2) {
        qCWarning(lcFiles) << "temporary file name too long in" << folder;
        return {};
    }
    std::memcpy(buffer.data(), pattern.constData(), size_t(pattern.size()));
    // The suffix is counted in bytes, the dot included.
    const int fd = mkstemps(buffer.data(), int(suffix.size()) + 1);
    if (fd < 0) {
        qCWarning(lcFiles) << "temporary file not made in" << folder << ":" << strerror(errno);
        return {};
    }
    ::close(fd);
    // The file stays on disk after the close and so keeps its name taken.
    return QFile::decodeName(buffer.data());
}

void removeTempFiles()
{
    const QString folder = tempUsedFileDirectory();
    struct stat st {};
    // A link in the folder's place is not a directory, so it passes this test and removeItem
    // removes just the link.
    if (lstat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid != getuid()) {
        qCWarning(lcFiles) << "temporary work folder belongs to another user, left alone:" << folder;
        return;
    }
    removeItem(folder);
}

void removeTempFile(const QString& name)
{
    // With a link or another user's folder in this place, the path below could lead to files that
    // are not ours.
    if (!workFolderIsOurs(tempUsedFileDirectory()))
        return;
    removeItem(tempFileDirectory(name));
}

// Clears whatever is at the path, a folder with its contents included, then makes the parent
// folder so that a new file can be created there.
void prepareForCreateFilePath(const QString& path)
{
    removeItem(path);
    createDirectoryAtPathIfCan(QFileInfo(path).path());
}

QString defaultOutputPath()
{
    return outputFolder(QStandardPaths::MoviesLocation);
}

QString defaultOutputVideoPath()
{
    return outputFolder(QStandardPaths::MoviesLocation);
}

QString defaultOutputMusicPath()
{
    return outputFolder(QStandardPaths::MusicLocation);
}

QString defaultOutputScreenshotPath()
{
    return outputFolder(QStandardPaths::PicturesLocation);
}

QString defaultRecordPath()
{
    // The name is fixed, so each call gives the same path; the folder is made, the file is not.
    return joined(defaultOutputPath(), QStringLiteral("RecordWavePath.mov"));
}

// Documents share the folder of video output; projectPath and libraryPath make their sub-folders
// inside it.
QString defaultSaveDocumentPath()
{
    return outputFolder(QStandardPaths::MoviesLocation);
}

QString projectPath()
{
    const QString path = joined(defaultSaveDocumentPath(), QStringLiteral("project"));
    createDirectoryAtPathIfCan(path);
    return path;
}

QString libraryPath()
{
    const QString path = joined(defaultSaveDocumentPath(), QStringLiteral("library"));
    createDirectoryAtPathIfCan(path);
    return path;
}

QString applicationSupportPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// If "/a/clip.mov" is taken, tries "/a/clip1.mov", then "/a/clip2.mov", until a name is free. A
// name without a suffix first gets ".mov", and "a.b.mov" counts up as "a.b1.mov" because the stem
// runs to the last dot.
QString fullPathWithNumberIncreaseIfExist(const QString& path)
{
    QString base = path;
    if (QFileInfo(base).suffix().isEmpty())
        base += QStringLiteral(".mov");
    const int slash = base.lastIndexOf(QLatin1Char('/'));
    const QString folder = base.left(slash + 1);
    const QFileInfo name(base.mid(slash + 1));
    const QString stem = name.completeBaseName();
    const QString extension = name.suffix();
    QString candidate = base;
    // A dangling link counts as taken: writing there would follow it.
    for (int counter = 1; itemExists(candidate); ++counter)
        candidate = folder + stem + QString::number(counter) + QLatin1Char('.') + extension;
    return candidate;
}

bool isDirectoryAtPath(const QString& path)
{
    // isDir follows links, so a link to a folder answers true here and in isSymbolicLinkFileAtPath
    // as well.
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool isSymbolicLinkFileAtPath(const QString& path)
{
    struct stat st {};
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISLNK(st.st_mode);
}

// Copies from the handles' current positions to the end of the input and leaves both open for the
// caller to close. An empty input succeeds.
bool copyOpenFile(int from, int to)
{
    std::vector<char> buffer(size_t(1) << 20);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0;
        // write may take less than it is given: if 600 of 1000 bytes go out, the next round writes
        // the other 400 from offset 600.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer.data() + done, size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false;
            done += put;
        }
    }
}

// Returns the first link met on the way down from the folder to the path, or a null string if
// there is none. The folder itself is not tested. For "/p" and "/p/a/c.mov" it looks at "/p/a" and
// then "/p/a/c.mov". A path outside the folder is returned itself, so that callers do not take it
// for one without links.
QString symbolicLinkBelow(const QString& folder, const QString& path)
{
    const QString relative = QDir(folder).relativeFilePath(path);
    if (folder.isEmpty() || relative.isEmpty() || relative == QLatin1String("..")
        || relative.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(relative))
        return path;
    QString step = QDir::cleanPath(folder);
    for (const QString& name : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        step = joined(step, name);
        struct stat st { };
        // Once a step cannot be read, the walk ends with no link found; this covers a path whose
        // last parts do not exist yet.
        if (lstat(QFile::encodeName(step).constData(), &st) != 0)
            return {};
        if (S_ISLNK(st.st_mode))
            return step;
    }
    return {};
}

QString symbolicLinkProblem(const QString& name, const QString& folder, const QString& path)
{
    // An empty folder turns the check off.
    if (folder.isEmpty())
        return {};
    const QString link = symbolicLinkBelow(folder, path);
    if (link.isNull())
        return {};
    return QStringLiteral("%1: %2 in the project is a symbolic link; it is not followed").arg(name, link);
}

} // namespace FileManagerExtention

namespace {

// Copies a plain file without following a link at the source, through its own handle.
bool copyPlainFile(const QString& source, const QString& destination, QString* reason)
{
    // O_NOFOLLOW makes open fail with ELOOP if the last part of the path is a link; links among
    // its parent folders are still followed.
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) {
        *reason
            = errno == ELOOP ? QStringLiteral("it is a symbolic link") : QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat st { };
    // fstat asks about the opened file, so the answer holds even if the path is changed meanwhile.
    // O_EXCL refuses a destination that already exists.
    const int out = ::fstat(in, &st) == 0 && S_ISREG(st.st_mode)
        ? ::open(QFile::encodeName(destination).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)
        : -1;
    bool copied = out >= 0 && FileManagerExtention::copyOpenFile(in, out);
    ::close(in);
    // Some file systems report a failed write only at close, so its result counts too. A
    // part-written destination is left for the caller to remove.
    if (out >= 0 && ::close(out) != 0)
        copied = false;
    if (!copied)
        *reason = QStringLiteral("it could not be copied");
    return copied;
}

} // namespace

// Puts the source at the destination as a hard link where possible, else as a copy. After a hard
// link both names share one file, so writing in place through one shows in the other. Follow
// resolves links first; the other mode refuses them and anything that is not a regular file. On
// failure it returns false and, if error is given, stores the reason.
bool FileManagerExtention::linkOrCopyFile(
    const QString& source, const QString& destination, QString* error, Links links)
{
    namespace fs = std::filesystem;
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    std::error_code code;
    const fs::path target(QFile::encodeName(destination).toStdString());
    // symlink_status does not follow links, so a dangling link at the destination also counts as
    // taken.
    if (fs::exists(fs::symlink_status(target, code)))
        return fail(QStringLiteral("%1 is already there").arg(destination));
    fs::path from(QFile::encodeName(source).toStdString());
    if (links == Links::Follow) {
        // Resolves links in the whole path and fails if the source does not exist.
        from = fs::canonical(from, code);
        if (code)
            return fail(QString::fromStdString(code.message()));
    } else {
        const fs::file_status status = fs::symlink_status(from, code);
        if (fs::is_symlink(status))
            return fail(QStringLiteral("it is a symbolic link"));
        if (!fs::is_regular_file(status))
            return fail(QStringLiteral("it is no plain file"));
    }
    // A hard link names the file itself, never what a link points at.
    fs::create_hard_link(from, target, code);
    // Failure here is expected, for instance between two file systems, and leads on to the copy.
    if (!code)
        return true;
    // The copy grows under a unique name in the destination's folder, so the rename stays within
    // one file system and the destination does not show up half written.
    const fs::path partial(target.string() + ".partial-" + QUuid::createUuid().toString(QUuid::Id128).toStdString());
    QString reason;
    const bool copied = links == Links::Follow ? fs::copy_file(from, partial, code) && !code
                                               : copyPlainFile(source, QFile::decodeName(partial.c_str()), &reason);
    if (!copied) {
        fs::remove(partial, code);
        return fail(reason.isEmpty() ? QStringLiteral("it could not be copied") : reason);
    }
    fs::rename(partial, target, code);
    if (code) {
        // The message is taken first because remove overwrites code.
        const QString failure = QString::fromStdString(code.message());
        fs::remove(partial, code);
        return fail(failure);
    }
    return true;
}
