/*
 * Carries frames from a movie to a delegate. A main-thread tick corrects the play position, sets
 * the volume and asks the movie for a frame; the decode action stores that frame in the shared
 * part and posts one main-thread call, which reaches the delegate. The delegate then pulls its own
 * reference through currentMovieImage(). Two locks divide the state: one for the segment and
 * delegate, one in the shared part for the kept frame, which the decode queue also writes.
 */
#include "Korrafin/Movie/LMMoviePlayer.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Movie/LMFFMovieInterface.h"
#include "Korrafin/Movie/LMMovieImage.h"
#include "Korrafin/Movie/LMMoviePlayerDelegate.h"
#include "Korrafin/Movie/LMSegmentMovie.h"

#include "Core/MainThread.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace {
std::atomic<int32_t> g_playerCounter { 0 };
} // namespace

// The player, the decode action and posted calls each hold a reference, so a decode that finishes
// after the player is gone still writes to live memory.
struct LMMoviePlayer::Shared {
    // The player, valid only while `context` is alive; both are checked on the main thread.
    LMMoviePlayer* owner = nullptr;
    QPointer<QObject> context;
    // Cleared first thing when the player goes.
    std::atomic<bool> alive { true };

    std::mutex imageLock;
    std::shared_ptr<LMMovieImageInterface> image;
    // Set on the decode queue, cleared on the main thread.
    std::atomic<bool> pending { false };

    // On the decode queue: refill the kept frame object when both are engine images, so the
    // same object is reused; otherwise keep the new one.
    void take(const std::shared_ptr<LMMovieImageInterface>& frame)
    {
        // Held through the whole refill, so currentMovieImage() cannot take a reference to a
        // half-loaded frame.
        std::lock_guard guard(imageLock);
        // Either cast gives null for another image type or for no image, and the incoming pointer
        // is then kept as it is.
        const auto kept = std::dynamic_pointer_cast<LMMovieImage>(image);
        const auto incoming = std::dynamic_pointer_cast<LMMovieImage>(frame);
        if (kept && incoming)
            kept->loadReferencedMovieImage(*incoming);
        else
            image = frame;
    }

    void notifyFromAnyThread(const std::shared_ptr<Shared>& self)
    {
        // Merges bursts: if three frames arrive before the main thread runs, the first posts and
        // the other two return. The one call still shows the newest frame, because the image is
        // read at delivery.
        if (pending.exchange(true))
            return;
        // A copy of the guard, never a new one made from the raw object here: the player may
        // be going away on the main thread right now.
        QPointer<QObject> guard = context;
        pf::MainThread::post([guard, self] {
            // Both tests are needed: after destruction off the main thread the context lives on
            // until its deferred delete runs, while the player is already gone.
            if (guard && self->alive)
                self->owner->imageDidFlushInPlayer();
        });
    }
};

LMMoviePlayer::LMMoviePlayer()
    : m_playerId(++g_playerCounter)
    , m_shared(std::make_shared<Shared>())
{
    m_context = new QObject;
    m_shared->owner = this;
    m_shared->context = m_context;
    m_timer = new QTimer(m_context);
    m_timer->setInterval(kTickMilliseconds);
    QObject::connect(m_timer, &QTimer::timeout, m_context, [this] { timerUpdateImageMethod(); });
    QCoreApplication* app = QCoreApplication::instance();
    // A QTimer must be started from the thread it lives in. Moving the context takes its child
    // timer along, and the queued call starts it there.
    if (app && !pf::MainThread::isMainThread()) {
        m_context->moveToThread(app->thread());
        QMetaObject::invokeMethod(m_timer, qOverload<>(&QTimer::start), Qt::QueuedConnection);
    } else {
        m_timer->start();
    }
}

LMMoviePlayer::~LMMoviePlayer()
{
    m_shared->alive = false;
    // The timer first, so no tick reaches a half-destroyed player; deleting the context also
    // drops every notification still queued for this player.
    if (pf::MainThread::isMainThread()) {
        m_timer->stop();
        delete m_context;
    } else {
        // The context is deleted later on its own thread, so the tick is disconnected now; its
        // handler uses the raw player pointer.
        QObject::disconnect(m_timer, nullptr, m_context, nullptr);
        m_context->deleteLater();
    }
    m_timer = nullptr;
    m_context = nullptr;
    std::lock_guard guard(m_lock);
    m_delegate.reset();
    m_segmentMovie.reset();
}

// Accessors.

std::shared_ptr<LMSegmentMovie> LMMoviePlayer::segmentMovie() const
{
    std::lock_guard guard(m_lock);
    return m_segmentMovie;
}

void LMMoviePlayer::setSegmentMovie(std::shared_ptr<LMSegmentMovie> movie)
{
    std::lock_guard guard(m_lock);
    m_segmentMovie = std::move(movie);
}

std::shared_ptr<LMMoviePlayerDelegate> LMMoviePlayer::delegate() const
{
    std::lock_guard guard(m_lock);
    // Null once the delegate has been destroyed, since the player does not own it.
    return m_delegate.lock();
}

void LMMoviePlayer::setDelegate(std::weak_ptr<LMMoviePlayerDelegate> delegate)
{
    std::lock_guard guard(m_lock);
    m_delegate = std::move(delegate);
}

std::shared_ptr<LMMovieImageInterface> LMMoviePlayer::movie_image() const
{
    std::lock_guard guard(m_shared->imageLock);
    return m_shared->image;
}

void LMMoviePlayer::setMovie_image(std::shared_ptr<LMMovieImageInterface> image)
{
    std::lock_guard guard(m_shared->imageLock);
    m_shared->image = std::move(image);
}

std::shared_ptr<LMFFMovieInterface> LMMoviePlayer::ffmovie() const
{
    const auto segment = segmentMovie();
    return segment ? segment->ff_movie() : nullptr;
}

std::shared_ptr<LMMovieImageInterface> LMMoviePlayer::currentMovieImage() const
{
    std::lock_guard guard(m_shared->imageLock);
    const auto& image = m_shared->image;
    if (!image)
        return nullptr;
    // Runs under the image lock, so the decode queue cannot refill the kept frame during the copy.
    // Other image types skip this step.
    if (m_copyMovieImageData) {
        if (const auto own = std::dynamic_pointer_cast<LMMovieImage>(image))
            own->cache_data_image_from_referenced();
    }
    return image->getReferencedMovieImage();
}

// Playback.

void LMMoviePlayer::play()
{
    const auto segment = segmentMovie();
    if (!segment)
        return;
    // Claims the segment for this player. If player 2 calls play() on a segment that player 1
    // started, isPlay() turns false for player 1.
    segment->setPlayer_id(m_playerId);
    if (const auto movie = segment->ff_movie())
        movie->play();
}

bool LMMoviePlayer::isPlay() const
{
    const auto segment = segmentMovie();
    if (!segment)
        return false;
    const auto movie = segment->ff_movie();
    return movie && movie->isPlay() && segment->player_id() == m_playerId;
}

void LMMoviePlayer::pause()
{
    if (const auto movie = ffmovie())
        movie->pause();
    // While paused, a tick fetches a frame only on request, so this makes the next one show the
    // final position.
    m_needUpdate = true;
}

fftime LMMoviePlayer::duration() const
{
    const auto movie = ffmovie();
    return movie ? movie->duration() : 0;
}

fftime LMMoviePlayer::currentTime() const
{
    const auto movie = ffmovie();
    return movie ? movie->currentTime() : 0;
}

void LMMoviePlayer::setCurrentTime(fftime time)
{
    if (const auto movie = ffmovie())
        movie->setCurrentTime(time);
    m_needUpdate = true;
}

void LMMoviePlayer::clearPlayer()
{
    clearPlayerObjs();
}

void LMMoviePlayer::clearPlayerObjs()
{
    setSegmentMovie(nullptr);
    setMovie_image(nullptr);
}

void LMMoviePlayer::updatePlayerVolume()
{
    const auto segment = segmentMovie();
    const auto movie = segment ? segment->ff_movie() : nullptr;
    if (!movie)
        return;
    double gain = 1.0;
    if (m_isApplyEffect) {
        // NaN is tested first because clamp would pass it through; it becomes silence, and a gain
        // of 1.4 becomes 1.
        gain = segment->audioVolumeAtTime(movie->currentTime());
        gain = std::isnan(gain) ? 0.0 : std::clamp(gain, 0.0, 1.0);
    }
    movie->setPlayVolume(gain);
}

void LMMoviePlayer::updatePlayerPlaySegment()
{
    const auto segment = segmentMovie();
    const auto movie = segment ? segment->ff_movie() : nullptr;
    if (!movie)
        return;
    const fftime t = movie->currentTime();
    if (m_isApplyEffect) {
        // The lower bound has a margin of a tenth of the time base. With start 500 and a base of
        // 100 the limit is 490: 489 jumps to start, 490 plays on. Without it, a seek landing just
        // short of start would be repeated.
        if (t > segment->stop())
            playerIsAfterPreviewTime();
        else if (double(t) < double(segment->start()) - 0.1 * double(lm_default_time_base()))
            playerIsBeforePreviewTime();
    } else if (t > movie->duration()) {
        playerTimeIsToEnd();
    }
}

void LMMoviePlayer::playerTimeIsToEnd()
{
    setCurrentTime(0);
}

void LMMoviePlayer::playerIsAfterPreviewTime()
{
    if (const auto segment = segmentMovie())
        setCurrentTime(segment->start());
}

void LMMoviePlayer::playerIsBeforePreviewTime()
{
    if (const auto segment = segmentMovie())
        setCurrentTime(segment->start());
}

// Frames.

void LMMoviePlayer::timerUpdateImageMethod()
{
    if (isPlay()) {
        // The bounds check comes first, so the volume and the frame are taken after any jump back.
        updatePlayerPlaySegment();
        updatePlayerVolume();
        updateCurrentImage();
    } else if (m_needUpdate) {
        updateCurrentImage();
    }
}

void LMMoviePlayer::updateCurrentImage()
{
    // Cleared before the fetch, so a request made during it survives for the next tick.
    const bool requested = m_needUpdate.exchange(false);
    const auto movie = ffmovie();
    const bool hasVideo = movie && movie->hasVideo();
    if (hasVideo) {
        // The action holds only the shared part, never the player.
        const std::shared_ptr<Shared> shared = m_shared;
        movie->decodeCurrentImageWithAction([shared](const std::shared_ptr<LMMovieImageInterface>& frame) {
            shared->take(frame);
            shared->notifyFromAnyThread(shared);
        });
    } else {
        setMovie_image(nullptr);
    }
    // A requested update is reported even if the movie delivers no frame. Without video the
    // delegate is told too, with the image already null.
    if (requested || !hasVideo)
        imageDidFlushInPlayer();
}

void LMMoviePlayer::imageDidFlushInPlayerInDecodeQueue()
{
    m_shared->notifyFromAnyThread(m_shared);
}

void LMMoviePlayer::imageDidFlushInPlayer()
{
    // Cleared before the delegate is called, so a frame arriving during that call posts a new
    // notification.
    m_shared->pending = false;
    if (const auto target = delegate())
        target->imageDidFlushInPlayer(this);
}
