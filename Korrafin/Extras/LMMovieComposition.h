// Tracks (single streams of one or more files) laid on one output timeline and copied,
// packet by packet and without re-encoding, into a new file. The copy interleaves the tracks
// in one-second windows.
//
// exportToFile() runs on the caller's thread; progress() and cancel() may be called from any
// other thread. A failed or cancelled export leaves no file behind.
#pragma once

#include "Core/Object.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class LMMovieCompositionTrack;

class LMMovieComposition : public pf::Object {
    PF_OBJECT_NO_KEYS(LMMovieComposition, pf::Object)

public:
    LMMovieComposition();
    ~LMMovieComposition() override;

    using Tracks = std::vector<std::shared_ptr<LMMovieCompositionTrack>>;
    Tracks tracks() const;
    void setTracks(Tracks tracks);

    // A track for stream 0 of the file at the position (seconds), already inserted.
    std::shared_ptr<LMMovieCompositionTrack> insert(const QString& path, double position, double rate);
    void insertTrack(const std::shared_ptr<LMMovieCompositionTrack>& track);

    void exportToFile(const QString& path);

    // The share of the timeline copied so far, below 1.
    double progress() const;
    void cancel() { m_cancelled = true; }
    bool is_cancelled() const { return m_cancelled; }
    double total_duration() const { return m_totalDuration; }
    double export_duration() const { return m_exportDuration; }

private:
    mutable std::mutex m_tracksLock;
    Tracks m_tracks;
    std::atomic<bool> m_cancelled { false };
    std::atomic<double> m_totalDuration { 0 };
    std::atomic<double> m_exportDuration { 0 };
};
