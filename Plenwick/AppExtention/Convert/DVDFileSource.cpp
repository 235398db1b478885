/*
 * Follows one imported file from its first location to its copy in a project. Importing fixes the
 * copy's name from a hash of the path, saving links or copies the file under that name, and
 * loading points the source at the copy and remembers the project folder. That folder feeds the
 * symbolic link check, which both path and saving consult. Since the copy's name is joined to a
 * folder, it is checked before saving and again when an archive is read.
 */
#include "AppExtention/Convert/DVDFileSource.h"

#include "AppExtention/Function/CommonFunction.h"
#include "AppExtention/Function/FileManagerExtention.h"

#include "Core/LockedProperty.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcFileSource, "plenwick.filesource")

PF_REGISTER_CLASS(DVDFileSource)

const pf::KeyTable& DVDFileSource::staticKeyTable()
{
    static const pf::KeyTable table = pf::KeyTableBuilder<DVDFileSource>(Super::staticKeyTable())
                                          .property("name", &DVDFileSource::name, &DVDFileSource::setName)
                                          .property("savedFileName", &DVDFileSource::savedFileName,
                                              &DVDFileSource::setSavedFileName)
                                          .property("file_path", &DVDFileSource::file_path, &DVDFileSource::setFile_path)
                                          .readOnly("path", &DVDFileSource::path)
                                          .readOnly("originName", &DVDFileSource::originName)
                                          .build();
    return table;
}

DVDFileSource::DVDFileSource() = default;
DVDFileSource::~DVDFileSource() = default;

std::shared_ptr<DVDFileSource> DVDFileSource::sourceWithPath(const QString& path)
{
    auto source = std::make_shared<DVDFileSource>();
    const QString name = QFileInfo(path).fileName();
    source->setFile_path(path);
    source->setName(name);
    // The extension is what follows the name's last dot; a name without one keeps a lone ".".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "clip.tar.gz" gives "gz". A name whose only dot comes first, such as ".clip", has its dot at
    // 0 and counts as having no extension.
    const QString extension = dot > 0 ? name.mid(dot + 1) : QString();
    // The path is hashed, not the content: equal names from two folders get different copies,
    // while importing the same path again gives the same copy name.
    source->setSavedFileName(QStringLiteral("%1.%2").arg(shaString(path), extension));
    return source;
}

QString DVDFileSource::shaString(const QString& text)
{
    return CommonFunction::shaString(text.isEmpty() ? QStringLiteral("     ") : text);
}

bool DVDFileSource::isValidSavedFileName(const QString& name)
{
    // \A and \z tie the pattern to the whole text; a "$" would also accept a line break at the
    // end. The extension may be empty but holds no slash or null character.
    static const QRegularExpression pattern(QStringLiteral("\\A[0-9a-f]{64}\\.[^/\\x{0}]*\\z"));
    return pattern.match(name).hasMatch();
}

PF_LOCKED_GETTER(DVDFileSource, QString, name, m_name)
PF_LOCKED_SETTER(DVDFileSource, QString, setName, m_name)
PF_LOCKED_GETTER(DVDFileSource, QString, savedFileName, m_savedFileName)
PF_LOCKED_SETTER(DVDFileSource, QString, setSavedFileName, m_savedFileName)
PF_LOCKED_GETTER(DVDFileSource, QString, file_path, m_filePath)
PF_LOCKED_SETTER(DVDFileSource, QString, setFile_path, m_filePath)

QString DVDFileSource::savedFilePathInFolder(const QString& folder) const
{
    return folder + QStringLiteral("/dvd-file/%1").arg(savedFileName());
}

QString DVDFileSource::linkProblem() const
{
    // The folder is copied out first because the getters called below lock too, and a std::mutex
    // must not be locked twice by one thread.
    QString folder;
    {
        std::lock_guard lock(m_lock);
        folder = m_projectFolder;
    }
    return FileManagerExtention::symbolicLinkProblem(originName(), folder, file_path());
}

QString DVDFileSource::path() const
{
    return linkProblem().isNull() ? file_path() : QString();
}

bool DVDFileSource::saveSourceAtPath(const QString& folder, QString* problem) const
{
    const QString source = file_path();
    const QString destination = savedFilePathInFolder(folder);
    // Checked before the destination is used, since setSavedFileName accepts any text.
    if (!isValidSavedFileName(savedFileName())) {
        if (problem)
            *problem = QStringLiteral("%1: its copy has no valid name").arg(originName());
        return false;
    }
    // A project's own copy is kept only as the plain file it is.
    const QString link = linkProblem();
    if (!link.isNull()) {
        if (problem)
            *problem = link;
        return false;
    }
    const QFileInfo sourceInfo(source);
    // Tested before the copy is looked for, so a source that has gone is reported even when its
    // copy exists.
    if (source.isEmpty() || !sourceInfo.exists()) {
        if (problem)
            *problem = QStringLiteral("%1: the file is missing (%2)").arg(originName(), source);
        return false;
    }
    // After loading, source and destination are the same file when saving to the same folder, so
    // this return also keeps a file from being copied onto itself.
    if (QFileInfo::exists(destination))
        return true;

    QDir().mkpath(QFileInfo(destination).absolutePath());
    QString reason;
    const bool inProject = [&] {
        std::lock_guard lock(m_lock);
        return !m_projectFolder.isEmpty();
    }();
    // An import from elsewhere may be reached through a link. Once a project folder is set, the
    // source is a project's copy and links are refused.
    const auto links = inProject ? FileManagerExtention::Links::Refuse : FileManagerExtention::Links::Follow;
    if (FileManagerExtention::linkOrCopyFile(source, destination, &reason, links))
        return true;
    if (problem)
        *problem = QStringLiteral("%1: it could not be kept in the project (%2)").arg(originName(), reason);
    return false;
}

void DVDFileSource::loadSourceAtPath(const QString& folder, QStringList* problems)
{
    // Replaces the archived location, so a project that was moved finds its files. Path and folder
    // are both set before the link check, which reads them; with a problem they stay set and
    // path() answers null.
    setFile_path(savedFilePathInFolder(folder));
    {
        std::lock_guard lock(m_lock);
        m_projectFolder = folder;
    }
    const QString link = linkProblem();
    if (!link.isNull()) {
        qCWarning(lcFileSource).noquote() << link;
        if (problems)
            problems->append(link);
    }
}

QStringList DVDFileSource::allCoderKeys() const
{
    return {QStringLiteral("name"), QStringLiteral("savedFileName"), QStringLiteral("file_path")};
}

bool DVDFileSource::initWithCoder(pf::KeyedUnarchiver& coder)
{
    // The base class reads the archive first, so that the name checked below is the archived one.
    // An empty name fails the check as well.
    if (!CodingBase::initWithCoder(coder))
        return false;
    // The name is joined into a path inside the project folder: nothing else may come in.
    const QString saved = savedFileName();
    if (!isValidSavedFileName(saved)) {
        coder.fail(QStringLiteral("a media file of the project has an invalid copy name \"%1\"").arg(saved));
        return false;
    }
    return true;
}
