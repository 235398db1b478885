// One imported source: a media file (through its file reference) or a photo set (through its
// slideshow section), with the ranges of it that became list entries.
#pragma once

#include "Korrafin/Base/CodingBase.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class DVDFileSource;
class KZSectionRenderItem;
class MediaSectionItem;
class TQMovie;

class SectionDataResource : public CodingBase {
    PF_OBJECT(SectionDataResource, CodingBase)

public:
    using ItemList = std::vector<std::shared_ptr<MediaSectionItem>>;

    SectionDataResource();
    ~SectionDataResource() override;

    static std::shared_ptr<SectionDataResource> resourceWithPath(const QString& path);
    // The resource has no source at all when none of the photos can be used.
    // `stopped` is asked before each photo; once it answers YES the photos left are skipped.
    static std::shared_ptr<SectionDataResource> resourceWithImagePaths(
        const QStringList& paths, const std::function<bool()>& stopped = {});

    // A new range over the whole source, not yet in mediaSectionArray; nil when the source
    // gives no usable movie.
    std::shared_ptr<MediaSectionItem> createMediaSectionItem();
    // A new movie of the source every call, sized for the open disc; nil when the file has no
    // video longer than 0.1 s.
    static std::shared_ptr<TQMovie> createTqmovieWithSectionDataSource(
        const std::shared_ptr<SectionDataResource>& resource);

    ItemList mediaSectionArray() const;
    void setMediaSectionArray(ItemList items);
    void appendMediaSectionItem(const std::shared_ptr<MediaSectionItem>& item);
    std::shared_ptr<DVDFileSource> fileSource() const;
    void setFileSource(std::shared_ptr<DVDFileSource> source);
    std::shared_ptr<KZSectionRenderItem> imageSource() const;
    void setImageSource(std::shared_ptr<KZSectionRenderItem> source);

    QStringList allCoderKeys() const override;

private:
    mutable std::mutex m_lock;
    ItemList m_items;
    std::shared_ptr<DVDFileSource> m_fileSource;
    std::shared_ptr<KZSectionRenderItem> m_imageSource;
};
