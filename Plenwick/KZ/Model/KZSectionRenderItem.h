// One photo slideshow made from a set of photos: what a photo import holds as its source. The
// slideshow engine fills in its timeline; until then a section knows its photos and has no
// length.
#pragma once

#include "AppExtention/Convert/ProjectSource.h"

#include "Core/Object.h"

#include <QStringList>

#include <memory>
#include <mutex>

class KZSectionRenderItem : public pf::Object, public ProjectSource {
    PF_OBJECT(KZSectionRenderItem, pf::Object)

public:
    KZSectionRenderItem();
    ~KZSectionRenderItem() override;

    // A section over the photos that can be read, in order; nil when none can.
    static std::shared_ptr<KZSectionRenderItem> itemOf(const QStringList& photoPaths);

    QStringList photoPaths() const;
    void setPhotoPaths(QStringList paths);

    // The length of the slideshow in seconds.
    virtual float duration() const;

    bool saveSourceAtPath(const QString& folder, QString* problem = nullptr) const override;
    void loadSourceAtPath(const QString& folder) override;

    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    bool initWithCoder(pf::KeyedUnarchiver& coder) override;

private:
    mutable std::mutex m_lock;
    QStringList m_photoPaths;
};
