/*
 * Turns a title's chapters into the list of segments to encode, joining neighbours that run on in
 * the same source. The chapters are narrowed to the application's own class, their movies are laid
 * end to end, and one pass either extends the segment kept last or adds fresh pieces. A join moves
 * nothing but trimStop, so canJoinVideo refuses a pair when an edit it checks differs or would be
 * lost.
 */
#include "DVDProduction/DVDTitleVideo.h"

#include "DVDProduction/DVDChapterVideo.h"

#include "AppExtention/Convert/TQMovie.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Media/LMMediaSource.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMFFMovieEffector.h"

#include "Core/LockedProperty.h"

#include <cmath>
#include <cstdlib>

namespace production {

namespace {

// The path of the source of the engine movie's last media; null when there is none.
QString lastSourcePath(const std::shared_ptr<LMFFMovie>& movie)
{
    // The movie is used without a null test; canJoinVideo has already turned away a missing engine
    // movie on either side.
    const auto medias = movie->medias();
    if (medias.empty() || !medias.back())
        return {};
    const auto source = medias.back()->source();
    return source ? source->path() : QString();
}

// Unset strings never match, as a message to nil answers NO.
bool sameString(const QString& a, const QString& b)
{
    // Qt's == takes a null and an empty string as equal, so the null tests come first; two
    // segments without a known source path therefore never join.
    return !a.isNull() && !b.isNull() && a == b;
}

bool sameEffectName(const QString& a, const QString& b)
{
    // Unlike in sameString, null and empty both count as no effect here, so two segments without
    // one match.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty();
    return a == b;
}

bool hasWatermark(const std::shared_ptr<TQMovie>& movie)
{
    if (!movie->watermark().isNull())
        return true;
    const auto effector = movie->movie_effector();
    return effector && !effector->watermark().isNull();
}

} // namespace

DVDTitleVideo::DVDTitleVideo() = default;
DVDTitleVideo::~DVDTitleVideo() = default;

double DVDTitleVideo::duration() const
{
    double sum = 0;
    for (const auto& chapter : chapters()) {
        // The global name is the protocol, so a foreign chapter that adopts it adds its length
        // here, although chapterVideos drops it and it yields no segments.
        if (const auto* video = dynamic_cast<const ::DVDChapterVideo*>(chapter.get()))
            sum += video->duration();
    }
    return sum;
}

PF_LOCKED_PROPERTY(DVDTitleVideo, std::vector<pf::ObjectRef>, chapters, setChapters, m_chapters)

DVDTitleVideo::ChapterList DVDTitleVideo::chapterVideos() const
{
    ChapterList list;
    for (const auto& chapter : chapters()) {
        if (auto video = std::dynamic_pointer_cast<DVDChapterVideo>(chapter))
            list.push_back(std::move(video));
    }
    return list;
}

DVDTitleVideo::MovieList DVDTitleVideo::tqmovies() const
{
    return tqmoviesForChapters(chapterVideos());
}

DVDTitleVideo::MovieList DVDTitleVideo::tqmoviesForChapters(const std::vector<pf::ObjectRef>& chapters)
{
    ChapterList list;
    for (const auto& chapter : chapters) {
        if (auto video = std::dynamic_pointer_cast<DVDChapterVideo>(chapter))
            list.push_back(std::move(video));
    }
    return tqmoviesForChapters(list);
}

DVDTitleVideo::MovieList DVDTitleVideo::tqmoviesForChapters(const ChapterList& chapters)
{
    MovieList all;
    for (const auto& chapter : chapters) {
        if (!chapter)
            continue;
        const auto movies = chapter->movies();
        all.insert(all.end(), movies.begin(), movies.end());
    }

    MovieList result;
    // Points at the last entry of result, so extending it changes the list in place. With 0 to 10
    // s, 10 to 20 s and 30 to 40 s of one unedited file, the second moves the first's end to 20 s
    // and the third leaves a gap, which gives 0 to 20 s and 30 to 40 s.
    std::shared_ptr<TQMovie> kept;
    for (const auto& movie : all) {
        if (!movie)
            continue;
        if (canJoinVideo(movie, kept)) {
            kept->setTrimStop(movie->trimStop());
            continue;
        }
        // Fresh plain segments, so merging never touches the chapter's own record. Every kept
        // piece of a record with several is encoded; the last one may take followers.
        const auto pieces = movie->validTQMovies();
        // The kept segment stays as it was, so the movie after a record without pieces is still
        // tested against the segment before it.
        if (pieces.empty())
            continue;
        result.insert(result.end(), pieces.begin(), pieces.end());
        kept = pieces.back();
    }
    return result;
}

bool DVDTitleVideo::canJoinVideo(const std::shared_ptr<TQMovie>& next, const std::shared_ptr<TQMovie>& old)
{
    if (!next)
        return false;
    const auto nextMovie = next->engineMovie();
    if (!nextMovie)
        return false;
    if (!old)
        return false;
    const auto oldAny = old->movie();
    const auto* oldObject = dynamic_cast<const pf::Object*>(oldAny.get());
    if (!oldObject || oldObject->className() != nextMovie->className())
        return false;
    const auto oldMovie = old->engineMovie();
    if (!oldMovie)
        return false;
    if (!sameString(lastSourcePath(nextMovie), lastSourcePath(oldMovie)))
        return false;
    if (!next->trimArray().empty() || !old->trimArray().empty())
        return false;
    if (!next->watermark().isNull())
        return false;
    if (nextMovie->subtitle() || oldMovie->subtitle())
        return false;
    // A join would drop the next segment's own fades. The kept one's fade-in is not tested,
    // because its start does not move.
    if (next->fadeIn() > 0 || next->fadeOut() > 0)
        return false;
    // The kept segment's fade-out would move to the joined end and its watermark, which lives
    // on its engine movie, would spread over the appended range.
    if (old->fadeOut() > 0 || hasWatermark(old))
        return false;
    // The tolerance is a hundredth of a second either way: with the kept end at 20 s, a start at
    // 19.995 s or 20.005 s passes and one at 20.02 s does not.
    const double gap = std::fabs(double(next->trimStart() - old->trimStop()));
    if (gap > 0.01 * lm_default_time_base())
        return false;

    const auto nextEdits = next->movie_effector();
    const auto oldEdits = old->movie_effector();
    if (!nextEdits || !oldEdits)
        return false;
    if (nextEdits->hflip() != oldEdits->hflip() || nextEdits->vflip() != oldEdits->vflip())
        return false;
    // Angles are compared as stored, so 0 and 360 count as different.
    if (std::fabs(nextEdits->rotate() - oldEdits->rotate()) > 0.1f)
        return false;
    const auto close = [](float a, float b) { return std::fabs(a - b) <= 0.001f; };
    if (!close(nextEdits->saturation(), oldEdits->saturation())
        || !close(nextEdits->brightness(), oldEdits->brightness())
        || !close(nextEdits->contrast(), oldEdits->contrast()) || !close(nextEdits->hue(), oldEdits->hue()))
        return false;
    if (!sameEffectName(nextEdits->effectName(), oldEdits->effectName()))
        return false;
    if (nextEdits->zoomType() != oldEdits->zoomType())
        return false;

    const auto nextEffector = nextMovie->effector();
    const auto oldEffector = oldMovie->effector();
    if (!nextEffector || !oldEffector)
        return false;
    // Both sides need each string set: a crop or output size that is unset on either one refuses
    // the join.
    return sameString(nextEffector->cropRectString(), oldEffector->cropRectString())
        && sameString(nextEffector->outputVideoSizeString(), oldEffector->outputVideoSizeString());
}

} // namespace production
