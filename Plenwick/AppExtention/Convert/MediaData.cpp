/*
 * Holds the movie and edits of one entry in the disc list and carries them through saving, loading
 * and copying. Saving flattens the live movie and its subtitle into movieAttributes before the
 * base class writes the keys. Loading from a project builds a new movie from the section item's
 * resource, applies the stored edits to it, then selects the audio track and opens the subtitle. A
 * clip owns its chapters, while a chapter refers back to its clip weakly. The two flush methods
 * switch an entry between being a clip of a title and a chapter of a clip.
 */
#include "AppExtention/Convert/MediaData.h"

#include "AppExtention/Convert/DVDFileSource.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/MediaSectionItem.h"
#include "AppExtention/Convert/MovieAttributes.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "AppExtention/Convert/SubtitleFile.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AppExtention/Function/CommonFunction.h"
#include "View/ListEditView/ListRowViews.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Movie/LMFFMovie.h"

#include "Core/LockedProperty.h"

#include <algorithm>

PF_REGISTER_CLASS(MediaData)

namespace {
// The subtitle's keys of the stored edits: the chosen file and encoding, and the kept UTF-8 copy
// with the encoding that read the file (added later; older projects hold only the first two).
const QString kSubtitlePath = QStringLiteral("subtitlePath");
const QString kSubtitleEncoding = QStringLiteral("subtitleEncoding");
const QString kSubtitleCopy = QStringLiteral("subtitleCopy");
const QString kSubtitleFileEncoding = QStringLiteral("subtitleFileEncoding");
} // namespace

const pf::KeyTable& MediaData::staticKeyTable()
{
    static const pf::KeyTable table = [] {
        pf::KeyTableBuilder<MediaData> b(Super::staticKeyTable());
        b.property("superTitleData", &MediaData::superTitleData, &MediaData::setSuperTitleData)
            .property("isImageData", &MediaData::isImageData, &MediaData::setIsImageData)
            .property("imageDataDuration", &MediaData::imageDataDuration, &MediaData::setImageDataDuration)
            .property("path", &MediaData::path, &MediaData::setPath)
            .property("name", &MediaData::name, &MediaData::setName)
            .property("previewImage", &MediaData::previewImage, &MediaData::setPreviewImage)
            .property("tqmovie", &MediaData::tqmovie, &MediaData::setTqmovie)
            .property("sectionItem", &MediaData::sectionItem, &MediaData::setSectionItem)
            .property("mediaDataView", &MediaData::mediaDataView, &MediaData::setMediaDataView)
            .property("hasSubMedia", &MediaData::hasSubMedia, &MediaData::setHasSubMedia)
            .property("subMediaArray", &MediaData::subMediaArray, &MediaData::setSubMediaArray)
            .property("isSubMedia", &MediaData::isSubMedia, &MediaData::setIsSubMedia)
            .property("superMediaData", &MediaData::superMediaData, &MediaData::setSuperMediaData)
            .property("isTitle", &MediaData::isTitle, &MediaData::setIsTitle)
            .property("menuItem", &MediaData::menuItem, &MediaData::setMenuItem)
            .property("movieAttributes", &MediaData::movieAttributes, &MediaData::setMovieAttributes)
            .property("audioTreamTag", &MediaData::audioTreamTag, &MediaData::setAudioTreamTag);
        return b.build();
    }();
    return table;
}

MediaData::MediaData() = default;
MediaData::~MediaData() = default;

QStringList MediaData::allCoderKeys() const
{
    // tqmovie and mediaDataView have keys in the table above but are left out here: the movie is
    // built anew on loading, and the view belongs to the running list. A new property that should
    // be saved needs its key in both places.
    return {QStringLiteral("superTitleData"), QStringLiteral("isImageData"), QStringLiteral("imageDataDuration"),
        QStringLiteral("path"), QStringLiteral("name"), QStringLiteral("previewImage"), QStringLiteral("sectionItem"),
        QStringLiteral("hasSubMedia"), QStringLiteral("subMediaArray"), QStringLiteral("isSubMedia"),
        QStringLiteral("superMediaData"), QStringLiteral("isTitle"), QStringLiteral("menuItem"),
        QStringLiteral("movieAttributes"), QStringLiteral("audioTreamTag")};
}

void MediaData::encodeWithCoder(pf::KeyedArchiver& coder) const
{
    // The base class writes movieAttributes along with the other keys, so the dictionary has to be
    // refreshed before it runs.
    newMediaEditDic();
    CodingBase::encodeWithCoder(coder);
}

bool MediaData::initWithCoder(pf::KeyedUnarchiver& coder)
{
    if (!CodingBase::initWithCoder(coder))
        return false;
    // A section item does not archive its link to the entry, so the link is set again once the
    // item has been decoded. shared_from_this needs a shared_ptr that already owns this entry.
    if (auto item = sectionItem())
        item->setAssociatedMedia(std::static_pointer_cast<MediaData>(shared_from_this()));
    return true;
}

// --- movie and edits

QStringList MediaData::movieAttributesKeys() const
{
    return MovieAttributes::engineMovieKeys();
}

QStringList MediaData::movieEffectorAttributesKeys() const
{
    return MovieAttributes::effectorKeys();
}

QStringList MediaData::tqmovieAttributesKeys() const
{
    return MovieAttributes::tqmovieKeys();
}

std::shared_ptr<LMFFMovieInterface> MediaData::ffmovie() const
{
    auto movie = tqmovie();
    return movie ? movie->movie() : nullptr;
}

// Replaces the stored edits as a whole with those of the live movie. Without a movie, or when
// flatten gives nothing, the stored edits stay and are archived again, so saving an entry whose
// movie was not loaded does not lose them.
void MediaData::newMediaEditDic() const
{
    auto movie = tqmovie();
    if (!movie)
        return;
    auto attributes = MovieAttributes::flatten(*movie, MovieAttributes::keyGroupsOf(*this));
    if (!attributes)
        return;
    // The chosen subtitle is part of the user's edits: without it a reopened project would
    // burn without subtitles.
    const QString subtitle = movie->subtitlePath();
    // With no subtitle chosen, none of its keys is added. As the whole dictionary is replaced, a
    // subtitle removed by the user also disappears from the stored edits.
    if (!subtitle.isEmpty()) {
        (*attributes)[kSubtitlePath] = subtitle;
        (*attributes)[kSubtitleEncoding] = pf::Value::unsignedInteger(movie->subtitleEncoding());
        // The copy and its encoding are written together or not at all. When the copy's key is
        // absent, loadTQMovieFromProject reads the chosen file again.
        if (auto copy = movie->subtitleCopy()) {
            (*attributes)[kSubtitleCopy] = pf::Value(copy);
            (*attributes)[kSubtitleFileEncoding] = pf::Value::unsignedInteger(movie->subtitleFileEncoding());
        }
    }
    std::lock_guard lock(m_lock);
    m_movieAttributes = std::move(*attributes);
}

void MediaData::updateMovieAttributesToMovie()
{
    auto movie = tqmovie();
    if (!movie || !movie->movie())
        return;
    // The dictionary is not optional here, so an empty one is passed on too, where FileMovieData
    // would stop for lack of edits.
    MovieAttributes::apply(*movie, movieAttributes(), MovieAttributes::keyGroupsOf(*this));
}

void MediaData::loadTQMovie()
{
    auto item = sectionItem();
    // Replaces the current movie without flattening it first. Changes made since the last
    // newMediaEditDic are not in movieAttributes and go with the old movie.
    setTqmovie(SectionDataResource::createTqmovieWithSectionDataSource(item ? item->superResource() : nullptr));
}

void MediaData::loadTQMovieFromProject(QStringList* problems)
{
    loadTQMovie();
    auto movie = tqmovie();
    // A movie without an engine counts as failed too. Loading ends here with one problem, instead
    // of a further one for the track and the subtitle.
    if (!movie || !movie->movie()) {
        if (problems)
            problems->append(QStringLiteral("%1: the media cannot be opened").arg(name()));
        return;
    }
    updateMovieAttributesToMovie();

    auto engine = movie->engineMovie();
    // The track the user chose in the video sheet; "All Tracks" keeps the engine's default.
    const int64_t tag = audioTreamTag();
    if (engine && tag != kAllAudioTracks) {
        // The tag is a stream index counted from 0, shown to the user counted from 1. With two
        // streams, 0 and 1 are accepted, while 2 is reported as track 3 and the engine's selection
        // is left alone.
        if (tag >= 0 && tag < engine->audioStreams().size())
            engine->setSelectAudioStreams(std::set<int64_t>{tag});
        else if (problems)
            problems->append(QStringLiteral("%1: its audio track %2 is gone").arg(name()).arg(tag + 1));
    }

    const pf::ValueDictionary attributes = movieAttributes();
    const auto value = [&](const QString& key) {
        auto it = attributes.find(key);
        return it == attributes.end() ? pf::Value() : it->second;
    };
    // An empty path means no subtitle was stored, which is not reported as a problem.
    const QString path = value(kSubtitlePath).toString();
    if (path.isEmpty())
        return;
    // Kept for the next save whether or not the subtitle opens now.
    movie->setSubtitlePath(path);
    movie->setSubtitleEncoding(value(kSubtitleEncoding).toUInt64());
    auto copy = value(kSubtitleCopy).toObject<DVDFileSource>();
    uint64_t fileEncoding = value(kSubtitleFileEncoding).toUInt64();
    // The project's own copy. A project saved before copies were kept names only the chosen
    // file: it is read again in its stored encoding.
    if (!attributes.count(kSubtitleCopy)) {
        // Only an absent key leads here. A copy that is named in the edits but cannot be read back
        // is not made again, and ends as a problem below. If keep fails, copy stays null and is
        // reported in the same way.
        if (auto kept = SubtitleFile::keep(path, movie->subtitleEncoding())) {
            copy = kept->copy;
            fileEncoding = kept->encoding;
        }
    }
    // A copy just made for an older project is put on the movie as well, so the next save writes
    // its keys and later loads need not go back to the chosen file.
    movie->setSubtitleCopy(copy);
    movie->setSubtitleFileEncoding(fileEncoding);
    if (!engine || !copy || !SubtitleFile::open(*engine, copy->path())) {
        if (problems)
            problems->append(QStringLiteral("%1: its subtitle %2 cannot be opened").arg(name(), path));
    }
}

std::shared_ptr<DVDFileSource> MediaData::subtitleCopy() const
{
    // When there is a movie its answer is final, even if it is nil. The stored edits may be older
    // than the movie, so they are read only without one.
    if (auto movie = tqmovie())
        return movie->subtitleCopy();
    const pf::ValueDictionary attributes = movieAttributes();
    auto it = attributes.find(kSubtitleCopy);
    return it == attributes.end() ? nullptr : it->second.toObject<DVDFileSource>();
}

MediaData::MovieList MediaData::segmentMovies() const
{
    auto movie = tqmovie();
    if (!movie)
        return {};
    auto item = sectionItem();
    // Both are 0 without a section item, so an uncut movie then gets an empty range.
    const fftime start = item ? item->startTimeInMedia() : 0;
    const fftime end = item ? item->endTimeInMedia() : 0;
    // Taken from the live movie, because validTQMovies returns a list in either case and the
    // segments alone do not tell whether their ranges were cut by the user.
    const bool trimmed = !movie->trimArray().empty();
    MovieList segments = movie->validTQMovies();
    for (const auto& segment : segments) {
        if (trimmed) {
            // Kept ranges count from the start of the entry, not of the source, so both ends are
            // shifted. For an entry starting at 60 s, a kept range of 5 to 10 s becomes 65 to 70
            // s.
            segment->setTrimStart(segment->trimStart() + start);
            segment->setTrimStop(segment->trimStop() + start);
        } else {
            // With no cuts the segment takes the entry's whole range, which is already in source
            // time and needs no shift.
            segment->setTrimStart(start);
            segment->setTrimStop(end);
        }
    }
    return segments;
}

QImage MediaData::thumbnailForTqMovie(const std::shared_ptr<TQMovie>& movie)
{
    auto engine = movie ? movie->movie() : nullptr;
    if (!engine)
        return {};
    // Goes 5.5 seconds in, past a possible black opening, but no further than the middle of the
    // trimmed range. With 60 s the offset is 5.5 s, with 4 s it is 2 s; the two meet at 11 s.
    const fftime offset = std::min(fftime(5.5 * double(lm_default_time_base())), movie->trimDuration() / 2);
    QSizeF size = engine->videoSize();
    // Only a frame wider than 480 or higher than 320 is scaled. One of 320 by 240 keeps its size
    // and is not enlarged.
    if (size.width() > 480 || size.height() > 320)
        size = CommonFunction::scaleRectIn(QRectF(QPointF(0, 0), size), QRectF(0, 0, 480, 320)).size();
    return engine->thumbnailAtTime(movie->trimStart() + offset, size);
}

QImage MediaData::thumbnailForMovie(const std::shared_ptr<LMFFMovieInterface>& movie)
{
    if (!movie)
        return {};
    // thumbnailForTqMovie takes its time from a trim range, so a temporary record is given one
    // that ends at the movie's full duration. The engine movie itself is shared, not reopened.
    auto record = std::make_shared<TQMovie>();
    record->setMovie(movie);
    record->setTrimStop(movie->duration());
    return thumbnailForTqMovie(record);
}

std::shared_ptr<MediaData> MediaData::copyMediaFromMedia(const std::shared_ptr<MediaData>& media)
{
    if (!media)
        return nullptr;
    auto copy = std::make_shared<MediaData>();
    copy->setIsImageData(media->isImageData());
    copy->setImageDataDuration(media->imageDataDuration());
    copy->setPath(media->path());
    copy->setName(media->name());
    copy->setPreviewImage(media->previewImage());
    copy->setTqmovie(media->tqmovie());
    copy->setSubMediaArray(media->subMediaArray());
    copy->setIsSubMedia(media->isSubMedia());
    copy->setHasSubMedia(media->hasSubMedia());
    copy->setSuperMediaData(media->superMediaData());
    copy->setSuperTitleData(media->superTitleData());
    // A clip with chapters gets no section item in its copy, and the item of the original keeps
    // its link.
    if (media->hasSubMedia())
        return copy;
    if (auto item = media->sectionItem()) {
        copy->setSectionItem(item);
        // The item is shared and can point to only one entry, so from here on it leads to the copy
        // and no longer to the original. The link is weak: it becomes null if the copy is dropped.
        item->setAssociatedMedia(copy);
    }
    return copy;
}

void MediaData::copyMediaEditEndWithMedia(const std::shared_ptr<MediaData>& media)
{
    if (!media)
        return;
    // The chapters are the same objects in the original and the copy, so they still point to the
    // earlier clip. This moves their back links to the given one and also clears their title
    // links.
    for (const auto& chapter : media->subMediaArray())
        chapter->flushSuperMediaData(media);
}

void MediaData::flushSuperTitleData(const std::shared_ptr<DVDTitleData>& title)
{
    // An entry hangs under a title or under a clip, so setting one link clears the other. The
    // entry's own chapters are left as they are.
    setSuperTitleData(title);
    setIsSubMedia(false);
    setSuperMediaData(nullptr);
}

void MediaData::flushSuperMediaData(const std::shared_ptr<MediaData>& clip)
{
    setSuperTitleData(nullptr);
    setHasSubMedia(false);
    setIsSubMedia(true);
    // A chapter has no chapters of its own, so the list is emptied along with the hasSubMedia
    // flag.
    setSubMediaArray({});
    setSuperMediaData(clip);
}

// --- properties

PF_LOCKED_WEAK_PROPERTY(MediaData, DVDTitleData, superTitleData, setSuperTitleData, m_superTitleData)
PF_LOCKED_WEAK_PROPERTY(MediaData, MediaData, superMediaData, setSuperMediaData, m_superMediaData)
PF_LOCKED_PROPERTY(MediaData, bool, isImageData, setIsImageData, m_isImageData)
PF_LOCKED_PROPERTY(MediaData, double, imageDataDuration, setImageDataDuration, m_imageDataDuration)
PF_LOCKED_PROPERTY(MediaData, QString, path, setPath, m_path)
PF_LOCKED_PROPERTY(MediaData, QString, name, setName, m_name)
PF_LOCKED_PROPERTY(MediaData, QImage, previewImage, setPreviewImage, m_previewImage)
PF_LOCKED_PROPERTY(MediaData, std::shared_ptr<TQMovie>, tqmovie, setTqmovie, m_tqmovie)
PF_LOCKED_PROPERTY(MediaData, pf::ValueDictionary, movieAttributes, setMovieAttributes, m_movieAttributes)
PF_LOCKED_PROPERTY(MediaData, std::shared_ptr<MediaSectionItem>, sectionItem, setSectionItem, m_sectionItem)
PF_LOCKED_PROPERTY(MediaData, std::shared_ptr<MediaDataView>, mediaDataView, setMediaDataView, m_mediaDataView)
PF_LOCKED_PROPERTY(MediaData, bool, hasSubMedia, setHasSubMedia, m_hasSubMedia)
PF_LOCKED_PROPERTY(MediaData, MediaData::MediaList, subMediaArray, setSubMediaArray, m_subMediaArray)
PF_LOCKED_PROPERTY(MediaData, bool, isSubMedia, setIsSubMedia, m_isSubMedia)
PF_LOCKED_PROPERTY(MediaData, int64_t, audioTreamTag, setAudioTreamTag, m_audioTreamTag)
PF_LOCKED_PROPERTY(MediaData, bool, isTitle, setIsTitle, m_isTitle)
PF_LOCKED_PROPERTY(MediaData, std::shared_ptr<DVDPageItem>, menuItem, setMenuItem, m_menuItem)
