/*
 * Builds an output file by copying packets from the inserted tracks, each shifted to its place on
 * a shared timeline. exportToFile() first gives each usable track an output stream and remembers
 * it in the track's map(), then goes over the timeline second by second, letting each mapped track
 * read until its own clock, dts(), reaches the end of that second. The track list is guarded by a
 * mutex; cancellation and progress pass between threads through atomics.
 */
#include "Korrafin/Extras/LMMovieComposition.h"

#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Base/LMSetup.h"
#include "Korrafin/Extras/LMMovieCompositionTrack.h"
#include "Korrafin/Extras/LMStreamCopy.h"

#include <QFile>

#include <algorithm>

namespace {
constexpr AVRational kMicroseconds { 1, 1000000 };
}

LMMovieComposition::LMMovieComposition() = default;
LMMovieComposition::~LMMovieComposition() = default;

LMMovieComposition::Tracks LMMovieComposition::tracks() const
{
    std::lock_guard guard(m_tracksLock);
    return m_tracks;
}

void LMMovieComposition::setTracks(Tracks tracks)
{
    std::lock_guard guard(m_tracksLock);
    m_tracks = std::move(tracks);
}

std::shared_ptr<LMMovieCompositionTrack> LMMovieComposition::insert(const QString& path, double position, double rate)
{
    auto track = LMMovieCompositionTrack::makeTrack();
    track->setPath(path);
    track->setPosition(position);
    track->setRate(rate);
    // The track goes in with stream 0. The caller may still change it through the returned
    // pointer, before the export starts.
    insertTrack(track);
    return track;
}

void LMMovieComposition::insertTrack(const std::shared_ptr<LMMovieCompositionTrack>& track)
{
    std::lock_guard guard(m_tracksLock);
    // The new list is built aside and moved in, so a failed allocation leaves the old one whole. A
    // null track is accepted; exportToFile() skips it.
    Tracks copy = m_tracks;
    copy.push_back(track);
    m_tracks = std::move(copy);
}

double LMMovieComposition::progress() const
{
    // With 30 of 120 seconds reached this gives 0.25; at 120 of 120 it stays at 0.99. The divisor
    // is at least 1, so there is no division by zero before the total is known.
    return std::min(m_exportDuration.load() / std::max(m_totalDuration.load(), 1.0), 0.99);
}

void LMMovieComposition::exportToFile(const QString& path)
{
    // The flag is cleared here, so cancel() counts only from this point on.
    m_cancelled = false;
    m_exportDuration = 0;
    m_totalDuration = 0;
    lm_ffmpeg_setup_once();
    AVFormatContext* output = lmstreamcopy::createOutputContext(path, false);
    if (!output)
        return;

    // Works on a snapshot, so the lock is not held during the long copy and tracks inserted
    // meanwhile do not disturb it.
    const Tracks all = tracks();
    for (const auto& track : all) {
        if (!track)
            continue;
        // Clears the stream number of an earlier export. A track that is skipped below keeps -1,
        // and the copy loop passes over it.
        track->setMap(-1);
        AVStream* source = track->avstream();
        if (!source || !source->codecpar)
            continue;
        AVStream* stream = lmstreamcopy::copyStream(output, source);
        if (!stream)
            continue;
        track->setMap(stream->index);
        if (!track->languageCode().isEmpty())
            av_dict_set(&stream->metadata, "language", track->languageCode().toUtf8().constData(), 0);
        // The total is the latest end among the copied tracks: one at 10 s lasting 50 s and one at
        // 0 s lasting 40 s give 60.
        m_totalDuration = std::max(m_totalDuration.load(), track->position() + track->duration());
    }

    // Only a file this export made is deleted again: a path it could not write may be
    // someone else's file.
    bool fileMade = false;
    bool trailerWritten = false;
    if (!lmstreamcopy::needsNoFile(output) && avio_open(&output->pb, path.toUtf8().constData(), AVIO_FLAG_WRITE) >= 0) {
        fileMade = true;
        if (avformat_write_header(output, nullptr) >= 0) {
            lmff::PacketPtr packet = lmff::makePacket();
            // The last decode time written to each output stream (its time base).
            std::vector<int64_t> lastDts(output->nb_streams, AV_NOPTS_VALUE);
            bool copying = packet != nullptr;
            // Each pass covers one second of output, which keeps the tracks close together in the
            // file. The loop ends when a pass finds no mapped track unfinished, or on cancel.
            for (int64_t window = 0; copying; ++window) {
                const double end = double(window + 1);
                bool unfinished = false;
                for (const auto& track : all) {
                    if (m_cancelled) {
                        copying = false;
                        break;
                    }
                    if (!track || track->map() < 0)
                        continue;
                    m_exportDuration = double(window);
                    AVStream* out = output->streams[track->map()];
                    const AVStream* in = track->avstream();
                    const double offset = track->position() - track->startTime();
                    // Example: position 10 and start time 2 give an offset of 8 s, which is a
                    // shift of 720000 in a 1/90000 time base.
                    const int64_t shift = av_rescale_q(int64_t(offset * 1000000), kMicroseconds, out->time_base);
                    if (!track->finished()) {
                        // The window's end on the source's own timeline. A track at position 10
                        // with start time 0 has limit -9 in the first window, so it reads nothing
                        // until the window from 10 to 11. The packet that crosses the limit is
                        // still written.
                        const double limit = end - offset;
                        while (track->dts() < limit && track->readFrame(packet.get())) {
                            packet->stream_index = out->index;
                            if (packet->pts != AV_NOPTS_VALUE)
                                packet->pts = av_rescale_q(packet->pts, in->time_base, out->time_base) + shift;
                            if (packet->dts != AV_NOPTS_VALUE)
                                packet->dts = av_rescale_q(packet->dts, in->time_base, out->time_base) + shift;
                            else if (lastDts[size_t(out->index)] != AV_NOPTS_VALUE)
                                packet->dts = lastDts[size_t(out->index)] + 1;
                            if (packet->dts != AV_NOPTS_VALUE)
                                lastDts[size_t(out->index)] = packet->dts;
                            // Subtitles need their own display length; elsewhere the muxer
                            // takes it from the next packet.
                            if (in->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE)
                                packet->duration = av_rescale_q(packet->duration, in->time_base, out->time_base);
                            else
                                packet->duration = 0;
                            packet->pos = -1;
                            av_interleaved_write_frame(output, packet.get());
                            // Leaves the packet empty for the next read, whether or not the muxer
                            // took over its data.
                            av_packet_unref(packet.get());
                        }
                    }
                    unfinished = unfinished || !track->finished();
                }
                copying = copying && unfinished;
            }
            // A null packet makes the muxer write out what it still holds back for interleaving.
            av_interleaved_write_frame(output, nullptr);
            trailerWritten = av_write_trailer(output) >= 0;
        }
        avio_closep(&output->pb);
    }
    avformat_free_context(output);
    // A failed header also ends here with trailerWritten false, so the file it began goes too. The
    // file was closed above, because some platforms refuse to delete an open one.
    if (fileMade && (!trailerWritten || m_cancelled))
        QFile::remove(path);
}
