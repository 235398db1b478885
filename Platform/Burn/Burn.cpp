/*
 * Writes an image through libburn and optionally compares the disc with the file afterwards.
 * writeImage() builds the libburn objects, starts the write and returns; from then on the timer
 * drives everything through poll(), and through verifySlice() once the writing is over. Both paths
 * end in finish(), which stops the timer and reports Done or Failed. The burn is counted in Burner
 * from its start to its end, so that no scan invalidates the drive meanwhile.
 */
#include "Burn/Burn.h"

#include "Burn/BurnLog.h"
#include "Burn/Burner.h"

#include <QFile>
#include <QFileInfo>

#include <libburn/libburn.h>

#include <thread>

namespace pf::burn {

namespace {
// A large fifo keeps libburn's writer fed; small ones leave it sleeping most of the time.
constexpr int kFifoBytes = 64 << 20;
constexpr int kPollMilliseconds = 100;
// Bytes read back per turn of the event loop while verifying.
constexpr int64_t kVerifySlice = 8 << 20;
} // namespace

// The switch has no default, so a compiler can warn when a new phase gets no name here.
QString phaseName(Phase phase)
{
    switch (phase) {
    case Phase::None:
        return QStringLiteral("none");
    case Phase::TrackWrite:
        return QStringLiteral("track write");
    case Phase::SessionClose:
        return QStringLiteral("session close");
    case Phase::Verifying:
        return QStringLiteral("verifying");
    case Phase::Done:
        return QStringLiteral("done");
    case Phase::Failed:
        return QStringLiteral("failed");
    }
    // Reached only by a value outside the enumerators, which gets an empty name.
    return {};
}

Burn::Burn(std::shared_ptr<Drive> drive)
    : m_drive(std::move(drive))
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
}

// Blocks until libburn is idle when a write is still going on. No final status is reported, so the
// handler isn't called from here.
Burn::~Burn()
{
    m_timer.stop();
    if (!m_running)
        return;
    if (!m_verifying && m_drive && m_drive->handle()) {
        // libburn's writer thread still reads our source: stop it before freeing anything.
        ::burn::burn_drive_cancel(m_drive->handle());
        while (::burn::burn_drive_get_status(m_drive->handle(), nullptr) != ::burn::BURN_DRIVE_IDLE)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // During a verify the pointers are already null and this does nothing.
    freeWrite();
    // Balances burnStarted(), since finish() did not run for this burn. Without it Burner would
    // skip scans from then on.
    Burner::shared().burnEnded();
}

// Sets up the libburn objects first and touches the burn's own state only once the medium is known
// to take the write. A refusal therefore leaves status() as it was and needs no burnEnded().
bool Burn::writeImage(const QString& path)
{
    if (m_running || !m_drive || !m_drive->handle())
        return false;
    const QFileInfo info(path);
    QFile probe(path);
    if (!info.isFile() || info.size() <= 0 || !probe.open(QIODevice::ReadOnly)) {
        qCWarning(lcBurn) << "not a readable image file:" << path;
        return false;
    }
    probe.close();
    ::burn::burn_drive* drive = m_drive->handle();
    ::burn::burn_drive_set_speed(drive, 0, m_speed);
    // Returning straight after a failure is enough here, as no other libburn object has been
    // created yet.
    m_file = ::burn::burn_file_source_new(QFile::encodeName(path).constData(), nullptr);
    if (!m_file) {
        Burner::shared().drainMessages();
        qCWarning(lcBurn) << "libburn cannot read" << path;
        return false;
    }
    // The fifo is given in chunks of one 2048-byte sector: 64 MiB / 2048 = 32768 chunks. If it
    // can't be created, the track reads the file source directly.
    m_fifo = ::burn::burn_fifo_source_new(m_file, 2048, kFifoBytes / 2048, 0);
    m_disc = ::burn::burn_disc_create();
    m_session = ::burn::burn_session_create();
    ::burn::burn_disc_add_session(m_disc, m_session, BURN_POS_END);
    // Mode 1 data with padding switched on: an image that doesn't end on a sector boundary has its
    // last sector filled up with zeros.
    m_track = ::burn::burn_track_create();
    ::burn::burn_track_define_data(m_track, 0, 0, 1, BURN_MODE1);
    ::burn::burn_track_set_source(m_track, m_fifo ? m_fifo : m_file);
    ::burn::burn_session_add_track(m_session, m_track, BURN_POS_END);
    m_options = ::burn::burn_write_opts_new(drive);
    ::burn::burn_write_opts_set_perform_opc(m_options, 0);
    ::burn::burn_write_opts_set_multi(m_options, 0);
    ::burn::burn_write_opts_set_underrun_proof(m_options, 1);
    // libburn picks the write type for this medium and disc layout, and explains in this buffer
    // why none fits.
    char reasons[BURN_REASONS_LEN] = {};
    if (::burn::burn_write_opts_auto_write_type(m_options, m_disc, reasons, 0) == ::burn::BURN_WRITE_NONE) {
        Burner::shared().drainMessages();
        qCWarning(lcBurn) << "the medium takes no write:" << reasons;
        freeWrite();
        return false;
    }

    m_path = path;
    m_size = info.size();
    m_verified = 0;
    m_aborted = false;
    m_sawClose = false;
    m_verifying = false;
    // Back to Phase::None, which poll() relies on to tell that no writing has been reported yet.
    m_status = Status {};
    m_running = true;
    // Counted before the write starts, so isBurning() already holds when libburn takes the drive.
    Burner::shared().burnStarted();
    ::burn::burn_disc_write(m_options, m_disc);
    Burner::shared().drainMessages();
    m_timer.start(kPollMilliseconds);
    return true;
}

// Only asks for the end. During a write, poll() goes on until libburn is idle and then reports the
// failure; during a verify, the next slice sees the flag.
void Burn::abort()
{
    if (!m_running)
        return;
    m_aborted = true;
    if (!m_verifying && m_drive->handle())
        ::burn::burn_drive_cancel(m_drive->handle());
}

// Stores the status before calling the handler, so status() gives the same answer inside it.
void Burn::report(const Status& status)
{
    m_status = status;
    if (m_handler)
        m_handler(status);
}

// One timer tick. Busy states are reported and return; only the idle state falls through to the
// code below the switch, which runs once per burn because it ends in finish() or switches to
// verifying.
void Burn::poll()
{
    if (m_verifying) {
        verifySlice();
        return;
    }
    ::burn::burn_progress progress {};
    const auto state = ::burn::burn_drive_get_status(m_drive->handle(), &progress);
    Burner::shared().drainMessages();
    switch (state) {
    case ::burn::BURN_DRIVE_SPAWNING:
    case ::burn::BURN_DRIVE_WRITING:
    case ::burn::BURN_DRIVE_WRITING_PREGAP:
    case ::burn::BURN_DRIVE_WRITING_LEADIN: {
        Status status { Phase::TrackWrite, 0, progress.sector, progress.sectors, {} };
        // The sector total can still be 0 early on; the fraction then stays 0 instead of dividing
        // by zero.
        if (progress.sectors > 0)
            status.percentComplete = std::clamp(double(progress.sector) / double(progress.sectors), 0.0, 1.0);
        report(status);
        return;
    }
    case ::burn::BURN_DRIVE_CLOSING_TRACK:
    case ::burn::BURN_DRIVE_CLOSING_SESSION:
    case ::burn::BURN_DRIVE_WRITING_LEADOUT:
        // Remembered so that the closing phase isn't reported again once the drive is idle.
        m_sawClose = true;
        report(Status { Phase::SessionClose, -1, progress.sector, progress.sectors, {} });
        return;
    case ::burn::BURN_DRIVE_IDLE:
        break;
    // Other drive states change nothing; the next tick asks again.
    default:
        return;
    }

    // The writer has ended. A pseudo-drive shows no closing step, but callers count on one.
    const bool wroteWell = ::burn::burn_drive_wrote_well(m_drive->handle()) == 1;
    // The writer no longer reads the source, so its objects can go before any verify begins.
    freeWrite();
    Burner::shared().drainMessages();
    // An abort wins even if the drive managed to write everything well.
    if (m_aborted || !wroteWell) {
        finish(false,
            m_aborted ? QStringLiteral("the burn was cancelled")
                      : QStringLiteral("the drive did not write the image well"));
        return;
    }
    // A 1 MiB image finished within the first 100 ms leaves the phase at None, so 512 of 512
    // sectors is reported here. Callers thus see TrackWrite before SessionClose.
    if (m_status.phase != Phase::TrackWrite && !m_sawClose) {
        // A small image can be written between two polls: the writing still happened.
        report(Status { Phase::TrackWrite, 1.0, m_size / 2048, m_size / 2048, {} });
    }
    if (!m_sawClose) {
        m_sawClose = true;
        report(Status { Phase::SessionClose, -1, m_status.sectors, m_status.sectors, {} });
    }
    if (!m_verify) {
        finish(true, {});
        return;
    }
    m_verifying = true;
    report(Status { Phase::Verifying, 0, 0, m_size / 2048, {} });
    // Restarting with interval 0 fires once per turn of the event loop, so slices follow each
    // other without the polling pause.
    m_timer.start(0);
}

// Compares one slice and returns, so that the event loop and abort() get their turn. For a 20 MiB
// image the slices are 8, 8 and 4 MiB, reported as 0.4, 0.8 and 1.
void Burn::verifySlice()
{
    if (m_aborted) {
        finish(false, QStringLiteral("the burn was cancelled"));
        return;
    }
    // Opened anew for each slice; m_verified alone carries the position between turns.
    QFile image(m_path);
    if (!image.open(QIODevice::ReadOnly) || !image.seek(m_verified)) {
        finish(false, QStringLiteral("the image cannot be read back for verifying"));
        return;
    }
    // 8 MiB is a multiple of 2048, so each slice starts at an offset that Drive::read() accepts.
    // Only the last one can be shorter.
    const int64_t size = std::min(kVerifySlice, m_size - m_verified);
    const QByteArray expected = image.read(size);
    const QByteArray written = m_drive->read(m_verified, size);
    // The size check catches an image that shrank since the burn began. A failed disc read gives
    // an empty array, which differs from the expected bytes and fails here too.
    if (expected.size() != size || written != expected) {
        finish(false, QStringLiteral("the disc differs from the image after byte %1").arg(m_verified));
        return;
    }
    m_verified += size;
    if (m_verified < m_size) {
        report(Status { Phase::Verifying, double(m_verified) / double(m_size), m_verified / 2048, m_size / 2048, {} });
        return;
    }
    report(Status { Phase::Verifying, 1, m_size / 2048, m_size / 2048, {} });
    finish(true, {});
}

// The single end of a burn that writeImage() started. The running state is cleared before the
// report, so the handler finds isRunning() false; callers return right after this.
void Burn::finish(bool ok, const QString& error)
{
    m_timer.stop();
    m_verifying = false;
    m_running = false;
    Burner::shared().burnEnded();
    if (!ok)
        qCWarning(lcBurn).noquote() << "burn failed:" << error;
    report(Status { ok ? Phase::Done : Phase::Failed, ok ? 1.0 : -1.0, m_status.sector, m_status.sectors, error });
}

// Drops our own reference to each object; libburn counts references, so what a disc or track still
// holds lives until that goes too. The null checks and resets allow a partly built set and
// repeated calls.
void Burn::freeWrite()
{
    if (m_options)
        ::burn::burn_write_opts_free(m_options);
    if (m_disc)
        ::burn::burn_disc_free(m_disc);
    if (m_session)
        ::burn::burn_session_free(m_session);
    if (m_track)
        ::burn::burn_track_free(m_track);
    if (m_fifo)
        ::burn::burn_source_free(m_fifo);
    if (m_file)
        ::burn::burn_source_free(m_file);
    m_options = nullptr;
    m_disc = nullptr;
    m_session = nullptr;
    m_track = nullptr;
    m_fifo = nullptr;
    m_file = nullptr;
}

} // namespace pf::burn
