/*
 * Marks a range of a source resource and builds the list entry that stands for it. createMediaData
 * makes a movie from the resource, turns down one that is too short or has no video, then links
 * item and entry and fills in the path, name and preview. The item refers to its resource and its
 * entry weakly and under a lock, so either getter can return null once the object is gone.
 */
#include "AppExtention/Convert/MediaSectionItem.h"

#include "AppExtention/Convert/DVDFileSource.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "AppExtention/Convert/TQMovie.h"
#include "KZ/Model/Section/KZSectionRenderItem.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Movie/LMFFMovieInterface.h"

#include <QFileInfo>

PF_REGISTER_CLASS(MediaSectionItem)

const pf::KeyTable& MediaSectionItem::staticKeyTable()
{
    static const pf::KeyTable table = pf::KeyTableBuilder<MediaSectionItem>(Super::staticKeyTable())
                                          .property("superResource", &MediaSectionItem::superResource,
                                              &MediaSectionItem::setSuperResource)
                                          .property("startTimeInMedia", &MediaSectionItem::startTimeInMedia,
                                              &MediaSectionItem::setStartTimeInMedia)
                                          .property("endTimeInMedia", &MediaSectionItem::endTimeInMedia,
                                              &MediaSectionItem::setEndTimeInMedia)
                                          .property("associatedMedia", &MediaSectionItem::associatedMedia,
                                              &MediaSectionItem::setAssociatedMedia)
                                          .build();
    return table;
}

MediaSectionItem::MediaSectionItem() = default;
MediaSectionItem::~MediaSectionItem() = default;

std::shared_ptr<SectionDataResource> MediaSectionItem::superResource() const
{
    std::lock_guard lock(m_lock);
    return m_superResource.lock();
}

void MediaSectionItem::setSuperResource(const std::shared_ptr<SectionDataResource>& resource)
{
    std::lock_guard lock(m_lock);
    m_superResource = resource;
}

std::shared_ptr<MediaData> MediaSectionItem::associatedMedia() const
{
    std::lock_guard lock(m_lock);
    return m_associatedMedia.lock();
}

void MediaSectionItem::setAssociatedMedia(const std::shared_ptr<MediaData>& media)
{
    std::lock_guard lock(m_lock);
    m_associatedMedia = media;
}

std::shared_ptr<MediaData> MediaSectionItem::createMediaData()
{
    auto resource = superResource();
    auto media = std::make_shared<MediaData>();
    auto movie = SectionDataResource::createTqmovieWithSectionDataSource(resource);
    media->setTqmovie(movie);
    auto engine = movie ? movie->movie() : nullptr;
    // Refuses a source that cannot be opened, has no video or is shorter than one second; exactly
    // 1.0 s passes. The test comes before the item is linked, so a refused source leaves the
    // item's link as it was.
    if (!engine || lm_ff_time_to_double(engine->duration()) < 1.0 || !engine->hasVideo())
        return nullptr;

    // The entry owns the item, while the item's link back is weak, so the two do not keep each
    // other alive. shared_from_this needs an item already owned by a shared_ptr.
    media->setSectionItem(std::static_pointer_cast<MediaSectionItem>(shared_from_this()));
    setAssociatedMedia(media);
    media->setIsImageData(false);
    auto imageSource = resource->imageSource();
    if (imageSource) {
        media->setIsImageData(true);
        media->setImageDataDuration(double(imageSource->duration()));
    }
    auto fileSource = resource->fileSource();
    media->setPath(fileSource ? fileSource->path() : QString());
    // A slideshow gets a fixed name. A clip takes its file name up to the last dot, so
    // "trip.part1.mp4" becomes "trip.part1".
    media->setName(imageSource ? QStringLiteral("PhotoSlideshow") : QFileInfo(media->path()).completeBaseName());

    // Comes after the movie, the item and the slideshow flag are set, because the preview is made
    // from the entry's own state. The movie is then given the same picture.
    media->refreshPreviewImage();
    movie->setThumbnailImage(media->previewImage());
    return media;
}

QStringList MediaSectionItem::allCoderKeys() const
{
    // associatedMedia has a key in the table but is left out: the entry archives the item, and
    // MediaData::initWithCoder sets the link back.
    return {QStringLiteral("superResource"), QStringLiteral("startTimeInMedia"), QStringLiteral("endTimeInMedia")};
}
