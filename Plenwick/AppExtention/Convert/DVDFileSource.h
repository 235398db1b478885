// One imported file: its name, where it is now, and the name of its copy inside the project
// folder ("dvd-file/<sha-256 of the import path>.<extension>"). The copy's name is fixed when
// the file is imported, so saving a project again never copies a file twice.
#pragma once

#include "AppExtention/Convert/ProjectSource.h"

#include "Korrafin/Base/CodingBase.h"

#include <QString>

#include <memory>
#include <mutex>

class DVDFileSource : public CodingBase, public ProjectSource {
    PF_OBJECT(DVDFileSource, CodingBase)

public:
    DVDFileSource();
    ~DVDFileSource() override;

    static std::shared_ptr<DVDFileSource> sourceWithPath(const QString& path);
    // SHA-256 of the UTF-8 text as 64 lower-case hex digits; an empty text hashes as five spaces.
    static QString shaString(const QString& text);
    // A copy's name as this class makes it: 64 lower-case hex digits, ".", then an extension
    // that cannot leave the folder. Archives holding anything else are refused.
    static bool isValidSavedFileName(const QString& name);

    QString name() const;
    void setName(QString name);
    QString savedFileName() const;
    void setSavedFileName(QString name);
    QString file_path() const;
    void setFile_path(QString path);
    // Where the file is opened from; null while the project's copy is a symbolic link.
    QString path() const;
    QString originName() const { return name(); }

    // <folder>/dvd-file/<savedFileName>
    QString savedFilePathInFolder(const QString& folder) const;

    // Links the file into the folder's "dvd-file", or copies it when linking fails. Nothing
    // to do when the copy is already there. A missing file is reported, and so is a copy in a
    // project folder that is a symbolic link: what it points at is not read.
    bool saveSourceAtPath(const QString& folder, QString* problem = nullptr) const override;
    void loadSourceAtPath(const QString& folder, QStringList* problems = nullptr) override;

    QStringList allCoderKeys() const override;
    bool initWithCoder(pf::KeyedUnarchiver& coder) override;

private:
    // Why the project's copy is not opened: a symbolic link on its way; null when it may be.
    QString linkProblem() const;

    mutable std::mutex m_lock;
    QString m_name;
    QString m_savedFileName;
    QString m_filePath;
    // The project folder the source points into since it was loaded; not archived.
    QString m_projectFolder;
};
