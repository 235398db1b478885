/*
 * Presents a menu page as a movie: pictures come from drawing the page at a given time, the clock
 * from the audio movie alone, and sound from that movie plus the page's background video.
 * pagePicture() and dropAhead() share one slot for a picture drawn ahead on a queue, together with
 * the last time asked for, both under m_aheadLock. Seeks, flushes, a change of page and a change
 * of export mode empty that slot first, because the queue may still be drawing the same page. For
 * preview, updatePlayerPlaySegment() maps the clock into the current repetition of the music,
 * while musicTqMovies() lays the repetitions out as separate records.
 */
#include "DVDProduction/DVDMenuVideo.h"

#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/ImageCachedMovieImage.h"
#include "AppExtention/Convert/MenuBackVideoData.h"
#include "AppExtention/Convert/MusicData.h"

#include "Korrafin/Base/LMFunctions.h"

#include "Core/LockedProperty.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Page seconds in engine time, truncated; a length that is not a number or negative is none.
fftime engineTime(double seconds)
{
    const double ticks = seconds * double(lm_default_time_base());
    // Written as a negated comparison so that NaN, which compares false with everything, also
    // gives 0.
    if (!(ticks > 0))
        return 0;
    // Beyond this the conversion would be undefined.
    if (ticks >= 9.2e18)
        return std::numeric_limits<fftime>::max() / 2;
    return fftime(ticks);
}

fftime halfSecond()
{
    return fftime(0.5 * double(lm_default_time_base()));
}

// The page's background video while the page shows one.
std::shared_ptr<MenuBackVideoData> backVideo(const std::shared_ptr<DVDPage>& page)
{
    return page && page->use_back_video() ? page->videoBackData() : nullptr;
}

std::shared_ptr<LMFFMovieInterface> backVideoMovie(const std::shared_ptr<DVDPage>& page)
{
    const auto video = backVideo(page);
    return video ? video->ffmovie() : nullptr;
}

DVDPage::ItemList pageItems(const std::shared_ptr<DVDPage>& page)
{
    // Without a page an empty list stands in, so the loops over the items need no check of their
    // own.
    return page ? page->itemArray() : DVDPage::ItemList();
}

} // namespace

DVDMenuVideo::DVDMenuVideo()
{
    // The record's movie is the object itself. The pointer shares no ownership: a record that
    // owned itself would never be released.
    setFf_movie(std::shared_ptr<LMFFMovieInterface>(
        std::shared_ptr<LMFFMovieInterface>(), static_cast<LMFFMovieInterface*>(this)));
}

DVDMenuVideo::~DVDMenuVideo()
{
    // A drawing still under way on the queue is finished before the members go.
    dropAhead();
}

PF_LOCKED_GETTER(DVDMenuVideo, std::shared_ptr<DVDPage>, menu, m_menu)

void DVDMenuVideo::setMenu(std::shared_ptr<DVDPage> menu)
{
    // The picture ahead shows the old page, so it must not survive into the new one.
    dropAhead();
    {
        // The block ends the lock before duration() reads the page back through its locked getter.
        std::lock_guard lock(m_lock);
        m_menu = std::move(menu);
    }
    setTrimStart(0);
    setTrimStop(duration());
}

PF_LOCKED_PROPERTY(DVDMenuVideo, std::shared_ptr<TQMovie>, audioMovie, setAudioMovie, m_audioMovie)

std::shared_ptr<LMFFMovieInterface> DVDMenuVideo::audio() const
{
    const auto movie = audioMovie();
    return movie ? movie->movie() : nullptr;
}

std::shared_ptr<TQMovie> DVDMenuVideo::menuMusicMovie() const
{
    const auto page = menu();
    const auto music = page ? page->music() : nullptr;
    return music ? music->tqmovie() : nullptr;
}

std::shared_ptr<LMFFMovieInterface> DVDMenuVideo::menuMusic() const
{
    const auto movie = menuMusicMovie();
    return movie ? movie->movie() : nullptr;
}

// Timeline.

fftime DVDMenuVideo::duration() const
{
    const auto page = menu();
    return page ? engineTime(page->duration()) : 0;
}

fftime DVDMenuVideo::currentTime() const
{
    const auto movie = audio();
    return movie ? movie->currentTime() : 0;
}

void DVDMenuVideo::setCurrentTime(fftime time)
{
    // A jump also breaks the run of steady steps: the last time asked for is forgotten, so the
    // next picture has step 0 and drawing ahead resumes only from the second one.
    dropAhead();
    if (const auto movie = audio())
        movie->setCurrentTime(time);
    const auto page = menu();
    if (const auto video = backVideo(page))
        video->setVideoDataTime(time);
    for (const auto& item : pageItems(page)) {
        if (item)
            item->setCurrentTime(time);
    }
}

fftime DVDMenuVideo::currentVideoMediaMaxTime() const
{
    return fftime(3600) * lm_default_time_base();
}

QSizeF DVDMenuVideo::videoOutputSize() const
{
    const auto page = menu();
    return page ? page->menuSize() : QSizeF();
}

// Modes.

void DVDMenuVideo::flushOperation()
{
    // The drawing on the queue may be using the items that are flushed below, so it has to end
    // first.
    dropAhead();
    if (const auto movie = audio())
        movie->flushOperation();
    for (const auto& item : pageItems(menu())) {
        if (item)
            item->flushOperation();
    }
}

void DVDMenuVideo::setExportMovie(bool exportMovie)
{
    dropAhead();
    // pagePicture() draws ahead only while this flag is set; otherwise a picture is drawn when it
    // is asked for.
    m_exporting = exportMovie;
    if (const auto movie = audio())
        movie->setExportMovie(exportMovie);
    const auto page = menu();
    if (const auto video = backVideo(page)) {
        video->setIsExportVideo(exportMovie);
        if (const auto engine = video->ffmovie())
            engine->setExportMovie(exportMovie);
    }
    for (const auto& item : pageItems(page)) {
        if (item)
            item->setExportMovie(exportMovie);
    }
}

void DVDMenuVideo::setDisableVideo(bool)
{
    if (const auto movie = audio())
        movie->setDisableVideo(true);
}

void DVDMenuVideo::configOutputFormat(LMFFAudioFormat format)
{
    if (const auto movie = audio())
        movie->configOutputFormat(format);
}

// Sound.

bool DVDMenuVideo::readSample(float* buffer, int, int frames)
{
    if (!buffer)
        return false;
    // Stereo samples are interleaved, so 1024 frames take 2048 floats. A negative count is raised
    // to 0 before the cast, which would otherwise turn it into a huge size.
    const size_t count = size_t(std::max(frames, 0)) * 2;
    std::fill(buffer, buffer + count, 0.0f);
    bool gave = false;
    if (const auto movie = audio()) {
        gave = movie->readSample(buffer, 0, frames);
        // A failed read may leave anything behind; what follows adds to silence.
        if (!gave)
            std::fill(buffer, buffer + count, 0.0f);
    }
    // Without music the encoder leaves no audio movie: the video's sound must still count,
    // or the page would be written silent.
    const auto video = frames > 0 ? backVideoMovie(menu()) : nullptr;
    // The video is read into a buffer of its own, since reading into the caller's could overwrite
    // the music instead of adding to it. A failed read is left out whole.
    if (video) {
        std::vector<float> mix(count, 0.0f);
        if (video->readSample(mix.data(), 0, frames)) {
            gave = true;
            for (size_t i = 0; i < count; ++i)
                buffer[i] += mix[i];
        }
    }
    // Two sounds within range can add up beyond it: 0.8 + 0.5 = 1.3 is cut to 1.0.
    for (size_t i = 0; i < count; ++i)
        buffer[i] = std::clamp(buffer[i], -1.0f, 1.0f);
    return gave;
}

DVDMenuVideo::MovieList DVDMenuVideo::musicTqMovies() const
{
    MovieList copies;
    const auto music = menuMusicMovie();
    if (!music)
        return copies;
    const auto engine = music->movie();
    const fftime page = duration();
    const fftime length = music->trimDuration();
    const fftime half = halfSecond();
    fftime covered = 0;
    // The test on the music's length keeps the loop finite: a length of 0 would never advance the
    // covered time.
    while (page - covered > half && length > half) {
        auto copy = std::make_shared<TQMovie>();
        // The copies share one engine movie; only the range and the fades belong to each record.
        copy->setMovie(engine);
        copy->setFadeIn(music->fadeIn());
        copy->setFadeOut(music->fadeOut());
        copy->setTrimStart(music->trimStart());
        copy->setTrimStop(music->trimStop());
        covered += length;
        // A page of 100 s with 30 s of music gets four records. The fourth brings the covered time
        // to 120 s, so its stop moves 20 s forward and it plays 10 s.
        if (covered > page)
            copy->setTrimStop(copy->trimStop() - (covered - page));
        copies.push_back(std::move(copy));
    }
    return copies;
}

// Pictures.

void DVDMenuVideo::decodeImageAtTime(fftime time, const LMMovieImageAction& action, bool)
{
    if (time == kLMCurrentTimeMarker)
        time = currentTime();
    auto image = std::make_shared<ImageCachedMovieImage>();
    image->setImage_size(videoOutputSize());
    // Without a page the action still gets an image, only without content, so the request is
    // answered either way.
    if (const auto page = menu())
        image->setContent(pagePicture(page, time));
    if (action)
        action(image);
}

QImage DVDMenuVideo::pagePicture(const std::shared_ptr<DVDPage>& page, fftime time)
{
    // Held through the whole drawing, so that two callers cannot draw the page at once and
    // dropAhead() cannot empty the slot midway.
    std::lock_guard lock(m_aheadLock);
    std::optional<QImage> picture;
    const fftime step = m_lastAsked >= 0 ? time - m_lastAsked : 0;
    if (m_ahead) {
        // The page draws one picture at a time: the one ahead finishes before any other.
        QImage made = m_ahead->picture.get();
        // Frame times are whole microseconds of a fractional rate: steps differ by a rounding.
        // Drawing the picture again for such a time would step the decoders back.
        const fftime off = std::abs(m_ahead->time - time);
        // The picture fits when it is off by at most a hundredth of the step: for a step of 33367
        // that is up to 333. A step backwards is negative and never matches, so the page is drawn
        // anew.
        if (off * 100 <= step)
            picture = std::move(made);
        // Used or not, the slot is emptied: a future gives its value only once.
        m_ahead.reset();
    }
    if (!picture)
        picture = page->imageAtTime(time);
    m_lastAsked = time;
    const fftime next = time + step;
    // Drawing ahead needs a forward step of at most one second and a next time inside the page. A
    // repeated time, a step back or a long jump is no steady run to predict from.
    if (m_exporting && step > 0 && step <= fftime(lm_default_time_base()) && next < duration()) {
        if (!m_aheadQueue)
            m_aheadQueue = std::make_unique<pf::SerialQueue>(QStringLiteral("menu page ahead"));
        auto promise = std::make_shared<std::promise<QImage>>();
        m_ahead = Ahead { next, promise->get_future() };
        // The task must not take m_aheadLock: pagePicture() and dropAhead() wait for its result
        // while holding that lock. It keeps the page alive itself and does not touch this object.
        m_aheadQueue->add([page, next, promise] { promise->set_value(page->imageAtTime(next)); });
    }
    return *picture;
}

void DVDMenuVideo::dropAhead()
{
    std::lock_guard lock(m_aheadLock);
    if (m_ahead && m_ahead->picture.valid())
        m_ahead->picture.wait();
    m_ahead.reset();
    m_lastAsked = -1;
}

void DVDMenuVideo::decodeCurrentImageWithAction(const LMMovieImageAction& action)
{
    decodeImageAtTime(currentTime(), action, true);
}

// Segments.

TQMovie::MovieList DVDMenuVideo::tqmovies()
{
    // The range is read as plain fields by whoever takes the list: follow the page's length.
    setTrimStart(0);
    setTrimStop(duration());
    // Unlike the engine pointer set in the constructor, this one shares ownership, so whoever
    // holds the list keeps the object alive. The object must already be held by a shared pointer.
    return { std::static_pointer_cast<TQMovie>(shared_from_this()) };
}

TQMovie::MovieList DVDMenuVideo::validTQMovies()
{
    return tqmovies();
}

// Preview.

void DVDMenuVideo::play()
{
    if (const auto movie = audio())
        movie->play();
    if (const auto video = backVideoMovie(menu()))
        video->play();
    // Forced, so that the music stands at the clock's place before it starts. When there is
    // nothing to loop the call returns false and no music is started.
    if (updatePlayerPlaySegment(true)) {
        if (const auto music = menuMusic())
            music->play();
    }
}

void DVDMenuVideo::pause()
{
    if (const auto movie = audio())
        movie->pause();
    if (const auto video = backVideoMovie(menu()))
        video->pause();
    if (const auto music = menuMusic())
        music->pause();
}

bool DVDMenuVideo::isPlay() const
{
    const auto movie = audio();
    return movie && movie->isPlay();
}

bool DVDMenuVideo::updatePlayerPlaySegment(bool force)
{
    const auto record = menuMusicMovie();
    const auto music = record ? record->movie() : nullptr;
    const fftime length = record ? record->trimDuration() : 0;
    // Turning away short music also keeps the modulo below from dividing by zero.
    if (!music || length <= halfSecond())
        return false;
    // The position inside the current repetition.
    fftime position = currentTime() % length;
    // The remainder takes the sign of the clock in C++. With music of 30 s a clock of 70 s gives
    // 10 s, and a clock of -5 s gives -5 s, which becomes 25 s.
    if (position < 0)
        position += length;
    // In doubles: absurd trims must not overflow the distances.
    const double p = double(position);
    // Music longer than the page ends with the page, so its fade out is measured from there.
    const double end = std::min(double(length), double(duration()));
    const double remaining = std::trunc(end - p);
    const double fadeIn = double(record->fadeIn());
    const double fadeOut = double(record->fadeOut());
    double volume = 1.0;
    // Where the fades overlap, the fade out wins. With 5 s left of a 10 s fade out the volume is
    // 0.5; 1 s into a 4 s fade in it is 0.25. The divisor of at least 1 rules out a division by
    // zero.
    if (remaining < fadeOut)
        volume = remaining / std::max(fadeOut, 1.0);
    else if (p < fadeIn)
        volume = p / std::max(fadeIn, 1.0);
    volume = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
    music->setPlayVolume(volume);

    const fftime target = record->trimStart() + position;
    const double drift = std::abs(double(music->currentTime()) - double(target));
    // Drift up to 0.2 s is left alone, so ordinary updates do not seek. This test also makes the
    // loop: when a repetition ends, the target falls back to the trim start, the drift grows to
    // about the music's length, and the music is sent back.
    if (force || drift > 0.2 * double(lm_default_time_base()))
        music->setCurrentTime(target);
    return true;
}
