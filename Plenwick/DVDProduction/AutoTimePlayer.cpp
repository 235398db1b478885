/*
 * Adds up play time from differences between clock readings; both setters call currentTime()
 * first, which is why the lock is recursive.
 */
#include "DVDProduction/AutoTimePlayer.h"

#include <chrono>

AutoTimePlayer::AutoTimePlayer(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(&AutoTimePlayer::steadySeconds))
{
}

AutoTimePlayer::~AutoTimePlayer() = default;

double AutoTimePlayer::steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double AutoTimePlayer::currentTime()
{
    std::lock_guard lock(m_clockLock);
    const double now = m_clock();
    const double previous = m_lastTime;
    // Stamped even while paused: paused at 10 and resumed at 25, a reading at 27 adds 2, not 17.
    m_lastTime = now;
    if (m_isPlay.load())
        m_currentTime += now - previous;
    return m_currentTime;
}

void AutoTimePlayer::setCurrentTime(double seconds)
{
    std::lock_guard lock(m_clockLock);
    currentTime();
    m_currentTime = seconds;
}

void AutoTimePlayer::setIsPlay(bool play)
{
    std::lock_guard lock(m_clockLock);
    currentTime();
    m_isPlay = play;
}
