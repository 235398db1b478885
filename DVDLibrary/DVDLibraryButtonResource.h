// A template button picture, by its path relative to the template folder.
#pragma once

#include "DVDLibrary/DVDLibraryResourceCoder.h"

#include <QImage>

class __attribute__((visibility("default"))) DVDLibraryButtonResource : public DVDLibraryResourceCoder {
    PF_OBJECT(DVDLibraryButtonResource, DVDLibraryResourceCoder)

public:
    DVDLibraryButtonResource();
    ~DVDLibraryButtonResource() override;

    QStringList allCoderKeys() const override;

    QString path() const override { return m_path; }
    void setPath(const QString& path) { m_path = path; }

    // Read from the shared library's folder on every call. Virtual, like isEqualToResource,
    // so that the application's own button pictures can stand in for template buttons.
    virtual QImage image() const;
    virtual bool isEqualToResource(const pf::ObjectRef& other) const;

private:
    QString m_path;
};
