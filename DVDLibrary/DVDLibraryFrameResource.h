// A template picture frame with its mask (opaque where the content is cut away), by their
// paths relative to the template folder. The pictures are read once and kept.
#pragma once

#include "DVDLibrary/DVDLibraryResourceCoder.h"

#include <QImage>

#include <mutex>

class __attribute__((visibility("default"))) DVDLibraryFrameResource : public DVDLibraryResourceCoder {
    PF_OBJECT(DVDLibraryFrameResource, DVDLibraryResourceCoder)

public:
    DVDLibraryFrameResource();
    ~DVDLibraryFrameResource() override;

    QStringList allCoderKeys() const override;

    QString frame() const { return m_frame; }
    void setFrame(const QString& frame);
    QString mask() const { return m_mask; }
    void setMask(const QString& mask);
    QString path() const override { return m_frame; }

    QImage frameImage() const;
    QImage maskImage() const;
    bool isEqualToResource(const pf::ObjectRef& other) const;

private:
    QString m_frame;
    QString m_mask;
    // Rendering runs on background threads too.
    mutable std::mutex m_cacheMutex;
    mutable QImage m_frameImageCache;
    mutable QImage m_maskImageCache;
};
