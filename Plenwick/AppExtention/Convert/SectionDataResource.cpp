/*
 * Holds one imported source, a file reference or a photo slideshow, and builds movies and ranges
 * from it. The factories fill one of the two sources; the movie builder then looks at the file
 * first and at the photos second. A new range is measured on a movie made for that purpose and
 * dropped afterwards, so the resource itself keeps no movie. The range list and both sources are
 * reached through locked accessors.
 */
#include "AppExtention/Convert/SectionDataResource.h"

#include "AppDelegate.h"
#include "AppExtention/Convert/DVDFileSource.h"
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Convert/MediaSectionItem.h"
#include "AppExtention/Convert/TQMovie.h"
#include "ControllerFunction.h"
#include "DVDProduction/ImageRenderVideo.h"
#include "KZ/Model/Section/KZSectionRenderItem.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Media/LMMediaSource.h"
#include "Korrafin/Movie/LMFFMovieEffector.h"

#include "Core/LockedProperty.h"

PF_REGISTER_CLASS(SectionDataResource)

const pf::KeyTable& SectionDataResource::staticKeyTable()
{
    // Built once, on top of the parent's table. allCoderKeys names the same three properties, so a
    // renamed key has to change in both places.
    static const pf::KeyTable table = pf::KeyTableBuilder<SectionDataResource>(Super::staticKeyTable())
                                          .property("mediaSectionArray", &SectionDataResource::mediaSectionArray,
                                              &SectionDataResource::setMediaSectionArray)
                                          .property("fileSource", &SectionDataResource::fileSource,
                                              &SectionDataResource::setFileSource)
                                          .property("imageSource", &SectionDataResource::imageSource,
                                              &SectionDataResource::setImageSource)
                                          .build();
    return table;
}

SectionDataResource::SectionDataResource() = default;
SectionDataResource::~SectionDataResource() = default;

std::shared_ptr<SectionDataResource> SectionDataResource::resourceWithPath(const QString& path)
{
    auto resource = std::make_shared<SectionDataResource>();
    resource->setFileSource(DVDFileSource::sourceWithPath(path));
    return resource;
}

std::shared_ptr<SectionDataResource> SectionDataResource::resourceWithImagePaths(
    const QStringList& paths, const std::function<bool()>& stopped)
{
    auto resource = std::make_shared<SectionDataResource>();
    resource->setImageSource(KZSectionRenderItem::itemOf(paths, stopped));
    return resource;
}

std::shared_ptr<TQMovie> SectionDataResource::createTqmovieWithSectionDataSource(
    const std::shared_ptr<SectionDataResource>& resource)
{
    // Stays nil for a nil resource, for one with neither source, and for a file that is refused
    // below.
    std::shared_ptr<TQMovie> movie;
    if (!resource) {
    } else if (auto file = resource->fileSource()) {
        movie = TQMovie::movieWithSource(LMMediaSource::mediaWithPath(file->path()));
        auto engine = movie ? movie->movie() : nullptr;
        // The limit is inclusive: a video of exactly 0.1 s is refused, as is a file with sound
        // only.
        if (!engine || !movie->hasVideo() || lm_ff_time_to_double(engine->duration()) <= 0.1)
            movie.reset();
        if (movie) {
            if (auto effector = movie->movie_effector())
                effector->setZoomType(2);
        }
    } else if (auto section = resource->imageSource()) {
        movie = std::make_shared<TQMovie>();
        auto video = std::make_shared<ImageRenderVideo>();
        video->setImageRender(section);
        movie->setMovie(video);
        // The slideshow video is wrapped by hand here, so the end of the range has to be set from
        // its duration.
        movie->setTrimStop(video->duration());
    }
    // Reached on every path, so the open disc is also called with a nil movie when the source gave
    // none.
    if (auto delegate = ControllerFunction::appDelegate()) {
        if (auto dvd = delegate->dvd())
            dvd->changeVideoOutputSizeWithTQMovie(movie);
    }
    return movie;
}

std::shared_ptr<MediaSectionItem> SectionDataResource::createMediaSectionItem()
{
    // shared_from_this needs a resource already owned by a shared_ptr, as both factories return
    // it.
    auto self = std::static_pointer_cast<SectionDataResource>(shared_from_this());
    auto movie = createTqmovieWithSectionDataSource(self);
    if (!movie)
        return nullptr;
    auto item = std::make_shared<MediaSectionItem>();
    item->setStartTimeInMedia(0);
    // Only the duration is taken from the movie, which is released on return. The range runs from
    // 0 to that duration.
    item->setEndTimeInMedia(movie->movie()->duration());
    item->setSuperResource(self);
    return item;
}

PF_LOCKED_GETTER(SectionDataResource, SectionDataResource::ItemList, mediaSectionArray, m_items)
PF_LOCKED_SETTER(SectionDataResource, ItemList, setMediaSectionArray, m_items)

void SectionDataResource::appendMediaSectionItem(const std::shared_ptr<MediaSectionItem>& item)
{
    // Adding under the lock keeps two threads from losing an item, which reading the list,
    // extending it and setting it back could do.
    std::lock_guard lock(m_lock);
    m_items.push_back(item);
}

PF_LOCKED_GETTER(SectionDataResource, std::shared_ptr<DVDFileSource>, fileSource, m_fileSource)
PF_LOCKED_SETTER(SectionDataResource, std::shared_ptr<DVDFileSource>, setFileSource, m_fileSource)
PF_LOCKED_GETTER(SectionDataResource, std::shared_ptr<KZSectionRenderItem>, imageSource, m_imageSource)
PF_LOCKED_SETTER(SectionDataResource, std::shared_ptr<KZSectionRenderItem>, setImageSource, m_imageSource)

QStringList SectionDataResource::allCoderKeys() const
{
    return {QStringLiteral("mediaSectionArray"), QStringLiteral("fileSource"), QStringLiteral("imageSource")};
}
