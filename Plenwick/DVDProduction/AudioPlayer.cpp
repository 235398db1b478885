#include "DVDProduction/AudioPlayer.h"

#include "AppExtention/Convert/TQMovie.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Movie/LMFFMovieInterface.h"

#include "Core/MainThread.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// A segment check seeks, and a seek while playing runs the loop again. A movie whose clock
// does not follow its seeks could otherwise recurse through the list; the nested check is
// left to the next run instead.
thread_local bool t_inSegmentCheck = false;

} // namespace

AudioPlayer::AudioPlayer() = default;

AudioPlayer::~AudioPlayer()
{
    clearPlayer();
    if (!m_loopTimer)
        return;
    // The timer lives on the main thread; its runs hold the player weakly, so one that fires
    // before the deferred delete does nothing.
    if (pf::MainThread::isMainThread())
        delete m_loopTimer;
    else
        m_loopTimer->deleteLater();
}

std::shared_ptr<AudioPlayer> AudioPlayer::share()
{
    static auto* const shared = new std::shared_ptr<AudioPlayer>(std::make_shared<AudioPlayer>());
    return *shared;
}

AudioPlayer::MovieList AudioPlayer::play_movies() const
{
    std::lock_guard guard(m_lock);
    return m_playMovies;
}

std::shared_ptr<TQMovie> AudioPlayer::cur_movie() const
{
    std::lock_guard guard(m_lock);
    return m_curMovie;
}

fftime AudioPlayer::cur_movie_offset_time() const
{
    std::lock_guard guard(m_lock);
    return m_curMovieOffsetTime;
}

void AudioPlayer::setCurrent(std::shared_ptr<TQMovie> movie, fftime offset)
{
    std::lock_guard guard(m_lock);
    m_curMovie = std::move(movie);
    m_curMovieOffsetTime = offset;
}

void AudioPlayer::updatePlayMovies(const MovieList& movies)
{
    clearPlayer();
    MovieList list;
    std::copy_if(movies.begin(), movies.end(), std::back_inserter(list), [](const auto& movie) { return movie; });
    // A slideshow without music still gets an entry to play and pause.
    if (list.empty())
        list.push_back(TQMovie::movieWithEmptyFFMovie());
    std::lock_guard guard(m_lock);
    m_playMovies = std::move(list);
}

void AudioPlayer::clearPlayer()
{
    pause();
    std::lock_guard guard(m_lock);
    m_curMovie.reset();
    m_playMovies.clear();
    // With nothing current, the position is the offset: a cleared player reads 0, not where
    // the old list was.
    m_curMovieOffsetTime = 0;
}

void AudioPlayer::seek(fftime time)
{
    const MovieList list = play_movies();
    std::shared_ptr<TQMovie> target;
    fftime sum = 0;
    for (const auto& movie : list) {
        const fftime length = movie->trimDuration();
        if (time < sum + length) {
            target = movie;
            break;
        }
        sum += length;
    }
    if (target) {
        if (const auto movie = target->movie())
            movie->setCurrentTime(target->trimStart() + (time - sum));
    }
    // The offset goes in with the entry, so that the loop run by play already reads the new
    // position.
    if (isPlay()) {
        pause();
        setCurrent(target, sum);
        play();
    } else {
        setCurrent(target, sum);
    }
}

void AudioPlayer::seekPlayTime(double seconds)
{
    double time = seconds * double(lm_default_time_base());
    if (std::isnan(time))
        time = 0;
    // Keeps the truncation defined for absurd inputs.
    time = std::clamp(time, -9.0e18, 9.0e18);
    seek(fftime(time));
}

void AudioPlayer::play()
{
    // The first run sets the fade volume before the sound starts; the second schedules itself.
    updatePlayerPlayLoop();
    const auto current = cur_movie();
    const auto movie = current ? current->movie() : nullptr;
    if (!movie)
        return;
    movie->play();
    updatePlayerPlayLoop();
}

void AudioPlayer::pause()
{
    const auto current = cur_movie();
    if (const auto movie = current ? current->movie() : nullptr)
        movie->pause();
}

bool AudioPlayer::isPlay() const
{
    const auto current = cur_movie();
    const auto movie = current ? current->movie() : nullptr;
    return movie && movie->isPlay();
}

fftime AudioPlayer::currentTime() const
{
    std::shared_ptr<TQMovie> current;
    fftime offset = 0;
    {
        std::lock_guard guard(m_lock);
        current = m_curMovie;
        offset = m_curMovieOffsetTime;
    }
    const auto movie = current ? current->movie() : nullptr;
    if (!movie)
        return offset;
    return movie->currentTime() - current->trimStart() + offset;
}

double AudioPlayer::playTime() const
{
    return double(currentTime()) / double(lm_default_time_base());
}

void AudioPlayer::updatePlayerPlayLoop()
{
    if (!pf::MainThread::isMainThread()) {
        const std::weak_ptr<pf::Object> weak = weak_from_this();
        pf::MainThread::post([weak] {
            if (const auto player = std::static_pointer_cast<AudioPlayer>(weak.lock()))
                player->updatePlayerPlayLoop();
        });
        return;
    }
    updatePlayerPlaySegment();
    updatePlayMovieVolume();
    if (isPlay())
        scheduleNextRun();
    else if (m_loopTimer)
        m_loopTimer->stop();
}

void AudioPlayer::scheduleNextRun()
{
    if (!m_loopTimer) {
        m_loopTimer = new QTimer();
        m_loopTimer->setSingleShot(true);
        m_loopTimer->setInterval(kLoopIntervalMs);
        const std::weak_ptr<pf::Object> weak = weak_from_this();
        QObject::connect(m_loopTimer, &QTimer::timeout, m_loopTimer, [weak] {
            if (const auto player = std::static_pointer_cast<AudioPlayer>(weak.lock()))
                player->updatePlayerPlayLoop();
        });
    }
    // Restarting drops the run that was pending.
    m_loopTimer->start();
}

void AudioPlayer::updatePlayerPlaySegment()
{
    if (t_inSegmentCheck)
        return;
    const auto current = cur_movie();
    const auto movie = current ? current->movie() : nullptr;
    if (!movie || movie->currentTime() <= current->trimStop())
        return;
    t_inSegmentCheck = true;
    seek(currentTime());
    t_inSegmentCheck = false;
}

void AudioPlayer::updatePlayMovieVolume()
{
    const auto current = cur_movie();
    const auto movie = current ? current->movie() : nullptr;
    if (!movie)
        return;
    // In doubles: the distances of absurd trims must not overflow.
    const double now = double(movie->currentTime());
    const double start = double(current->trimStart());
    const double stop = double(current->trimStop());
    const double fadeIn = double(current->fadeIn());
    const double fadeOut = double(current->fadeOut());
    double volume = 1.0;
    if (stop - now < fadeOut)
        volume = (stop - now) / std::max(fadeOut, 1.0);
    // Where the ramps overlap, the fade-in's value stands.
    if (now - start < fadeIn)
        volume = (now - start) / std::max(fadeIn, 1.0);
    volume = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
    movie->setPlayVolume(volume);
}
