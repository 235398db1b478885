// The play clock of a slideshow preview: a position in seconds that runs with the clock only
// while playing. Starts paused at 0 s. A change of state first takes the time passed under the
// old one, so that no interval is lost or counted twice.
//
// The clock is the steady one: a wall clock set back would run the slideshow backwards. Tests
// hand in a clock of their own.
#pragma once

#include "Core/Object.h"

#include <atomic>
#include <functional>
#include <mutex>

class AutoTimePlayer : public pf::Object {
    PF_OBJECT_NO_KEYS(AutoTimePlayer, pf::Object)

public:
    // Seconds from any fixed start; must not run backwards.
    using Clock = std::function<double()>;

    // Nil takes the steady clock.
    explicit AutoTimePlayer(Clock clock = {});
    ~AutoTimePlayer() override;

    // Reads the clock, adds the time since the last reading while playing, and answers the
    // position. The first reading only stamps the clock.
    double currentTime();
    void setCurrentTime(double seconds);
    bool isPlay() const { return m_isPlay.load(); }
    void setIsPlay(bool play);
    void play() { setIsPlay(true); }
    void pause() { setIsPlay(false); }

    static double steadySeconds();

private:
    std::recursive_mutex m_clockLock;
    Clock m_clock;
    double m_lastTime = 0;
    double m_currentTime = 0;
    std::atomic<bool> m_isPlay { false };
};
