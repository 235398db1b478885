// A menu background: a template picture (read again from the template folder) or a user
// picture carried inside the archive.
#pragma once

#include "DVDLibrary/DVDLibraryResourceCoder.h"

#include <QImage>

class __attribute__((visibility("default"))) DVDMenuBackgroundResource : public DVDLibraryResourceCoder {
    PF_OBJECT(DVDMenuBackgroundResource, DVDLibraryResourceCoder)

public:
    DVDMenuBackgroundResource();
    ~DVDMenuBackgroundResource() override;

    // A user background from a picture file; nil when the file is no picture or too large.
    static std::shared_ptr<DVDMenuBackgroundResource> resourceWithPath(const QString& path);

    QStringList allCoderKeys() const override;

    QString path() const override { return m_path; }
    void setPath(const QString& path) { m_path = path; }
    QImage image() const { return m_image; }
    void setImage(const QImage& image) { m_image = image; }
    bool isResource() const { return m_isResource; }
    void setIsResource(bool isResource) { m_isResource = isResource; }

    QImage backgroundImage() const;
    QString fullPath() const { return m_path; }

private:
    QString m_path;
    QImage m_image;
    bool m_isResource = false;
};
