// One burn of an image file onto a held drive, as a disc-recording service reports it: a main
// thread timer polls libburn and turns its drive states into a few phases, and a verify
// (which libburn does not offer) reads the written range back in slices between turns of the
// event loop. The status handler runs on the main thread after every poll.
#pragma once

#include "Burn/Drive.h"

#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

// libburn declares its types in namespace burn when compiled as C++.
namespace burn {
struct burn_disc;
struct burn_session;
struct burn_source;
struct burn_track;
struct burn_write_opts;
} // namespace burn

namespace pf::burn {

enum class Phase { None, TrackWrite, SessionClose, Verifying, Done, Failed };

struct Status {
    Phase phase = Phase::None;
    // 0..1 of the current phase; -1 when unknown.
    double percentComplete = -1;
    int64_t sector = 0;
    int64_t sectors = 0;
    // Why a burn failed, in words.
    QString error;
};

QString phaseName(Phase phase);

class __attribute__((visibility("default"))) Burn {
public:
    explicit Burn(std::shared_ptr<Drive> drive);
    ~Burn();
    Burn(const Burn&) = delete;
    Burn& operator=(const Burn&) = delete;

    const std::shared_ptr<Drive>& drive() const { return m_drive; }
    bool verify() const { return m_verify; }
    void setVerify(bool verify) { m_verify = verify; }
    // Write speed in kB/s; 0 is the drive's best.
    void setSpeed(int kilobytesPerSecond) { m_speed = kilobytesPerSecond; }

    // Starts writing a regular, readable image file; false (nothing started) otherwise.
    bool writeImage(const QString& path);
    void abort();
    bool isRunning() const { return m_running; }
    Status status() const { return m_status; }

    void setStatusHandler(std::function<void(const Status&)> handler) { m_handler = std::move(handler); }

private:
    void poll();
    void verifySlice();
    void report(const Status& status);
    void finish(bool ok, const QString& error);
    void freeWrite();

    std::shared_ptr<Drive> m_drive;
    bool m_verify = false;
    int m_speed = 0;
    bool m_running = false;
    bool m_aborted = false;
    bool m_sawClose = false;
    bool m_verifying = false;
    QString m_path;
    int64_t m_size = 0;
    int64_t m_verified = 0;
    Status m_status;
    std::function<void(const Status&)> m_handler;
    QTimer m_timer;

    ::burn::burn_source* m_file = nullptr;
    ::burn::burn_source* m_fifo = nullptr;
    ::burn::burn_track* m_track = nullptr;
    ::burn::burn_session* m_session = nullptr;
    ::burn::burn_disc* m_disc = nullptr;
    ::burn::burn_write_opts* m_options = nullptr;
};

} // namespace pf::burn
