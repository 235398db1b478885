// A button picture of the user's own, standing in for a template button: the file (copied
// into the project folder) and the kind of button it replaces. Its name is made from the kind,
// so the kind tests of template buttons work on it too.
#pragma once

#include "DVDLibrary/DVDLibraryButtonResource.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>

class DVDFileSource;

class CustomButtonImageResource : public DVDLibraryButtonResource {
    PF_OBJECT(CustomButtonImageResource, DVDLibraryButtonResource)

public:
    CustomButtonImageResource();
    ~CustomButtonImageResource() override;

    // type stays 0 until the caller sets the kind.
    static std::shared_ptr<CustomButtonImageResource> createCustomButtonResourceWithPath(const QString& path);

    std::shared_ptr<DVDFileSource> fileSource() const;
    void setFileSource(std::shared_ptr<DVDFileSource> source);
    // 1 previous, 2 play, anything else next.
    int64_t type() const;
    void setType(int64_t type);

    // "12-pre", "12-play" or "12-next" by type.
    QString name() const override;
    // Read from the file on every call; null when it cannot be read.
    QImage image() const override;
    // Only the same object.
    bool isEqualToResource(const pf::ObjectRef& other) const override;

    // Replace the template button's keys: no name or path is stored.
    QStringList allCoderKeys() const override;

private:
    mutable std::mutex m_lock;
    std::shared_ptr<DVDFileSource> m_fileSource;
    int64_t m_type = 0;
    // The last picture read and what it was read from.
    mutable QString m_cachedPath;
    mutable QByteArray m_cachedBytes;
    mutable QImage m_cachedImage;
};
