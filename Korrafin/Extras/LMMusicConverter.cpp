/*
 * Pulls audio out of movies block by block, lets each segment process it, and hands it to a single
 * LMMusicFileOutput. startConverterMusic() only wraps one movie in a segment and calls
 * convertAudios(), which does the work. The movie's reading mode must be set before its first read
 * and put back after its last. One sample buffer serves all segments, and the cancel flag and
 * converted time are shared with the thread that watches the conversion.
 */
#include "Korrafin/Extras/LMMusicConverter.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Extras/LMExtrasFiles.h"
#include "Korrafin/Extras/LMMusicFileOutput.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMFFMovieInterface.h"
#include "Korrafin/Movie/LMSegmentMovie.h"

#include <QByteArray>

#include <algorithm>

namespace {

constexpr int kBlockFrames = 1024;
// Bytes of one channel of a block of float samples.
constexpr int kBlockBytesPerChannel = kBlockFrames * int(sizeof(float));
// The movies deliver interleaved float stereo whatever the writer takes.
constexpr int kMovieChannels = 2;

fftime secondsToTime(float seconds)
{
    return fftime(seconds * float(lm_default_time_base()));
}

} // namespace

LMMusicConverter::LMMusicConverter() : m_movieFormat(defaultFormat()) { }

LMFFMovieFileOutputFormat LMMusicConverter::defaultFormat()
{
    LMFFMovieFileOutputFormat format = lm_get_default_movie_file_ouput_format();
    format.audio_bitrate = 192000;
    format.sample_rate = 44100;
    format.channel_layout = lm_get_channel_layout_by_name(QStringLiteral("stereo"));
    return format;
}

LMFFMovieFileOutputFormat LMMusicConverter::movieFormat() const
{
    // convertAudios() takes its copy once, when it opens the writer, so a later setMovieFormat()
    // affects the next conversion only.
    std::lock_guard guard(m_formatLock);
    return m_movieFormat;
}

void LMMusicConverter::setMovieFormat(const LMFFMovieFileOutputFormat& format)
{
    std::lock_guard guard(m_formatLock);
    m_movieFormat = format;
}

void LMMusicConverter::startConverterMusic(const std::shared_ptr<LMFFMovie>& movie, float leftTrimTime,
                                           float rightTrimTime, float fadeInTime, float fadeOutTime,
                                           const QString& exportPath)
{
    // Returning here, before convertAudios(), leaves any file at the export path untouched.
    if (!movie)
        return;
    auto segment = LMSegmentMovie::movieWithFFmovie(std::static_pointer_cast<LMFFMovieInterface>(movie));
    if (!segment)
        return;
    segment->setStart(secondsToTime(leftTrimTime));
    segment->setStop(secondsToTime(rightTrimTime));
    segment->setFadeIn(secondsToTime(fadeInTime));
    segment->setFadeOut(secondsToTime(fadeOutTime));
    convertAudios({segment}, exportPath);
}

void LMMusicConverter::convertAudios(const std::vector<std::shared_ptr<LMSegmentMovie>>& segments,
                                     const QString& path)
{
    startConversion(segments);

    auto writer = LMMusicFileOutput::output(path, movieFormat());
    if (!writer)
        return;

    const LMFFAudioFormat input = writer->audioInputFormat();
    const int channels = lm_get_channel_layout_nb_channels(input.channel_layout);
    const int64_t sampleRate = std::max<int64_t>(1, input.sample_rate);
    // Engine time covered by one block: at 44100 Hz, 1024 / 44100 or about 0.0232 s.
    const fftime blockStep = fftime(double(lm_default_time_base()) * kBlockFrames / double(sampleRate));
    // One block as the writer takes it; never smaller than what a movie read fills.
    const int blockBytes = std::max(channels, 0) * kBlockBytesPerChannel;
    // For stereo this is 2048 floats, and a block is 8192 bytes.
    std::vector<float> buffer(size_t(std::max(channels, kMovieChannels)) * kBlockFrames, 0.0f);
    // The byte array shares the buffer's memory instead of copying it, so each write sends what
    // the buffer holds at that moment. The buffer must therefore not be resized while the block is
    // in use, and must outlive it.
    const QByteArray block = QByteArray::fromRawData(reinterpret_cast<const char*>(buffer.data()), blockBytes);

    for (const auto& segment : segments) {
        const auto ff = segment ? segment->ffmovie() : nullptr;
        if (!ff)
            continue;
        const fftime start = segment->start();
        // Example: 2.5 s at 44100 Hz are 110250 frames, which the loop covers in 108 blocks, the
        // last one reaching past the stop.
        const auto frames = int64_t(lm_ff_time_to_double(segment->duration()) * double(sampleRate));

        ff->setDisableVideo(true);
        ff->setExportMovie(true);
        ff->setCurrentTime(start);
        ff->flushOperation();

        for (int64_t off = 0; off < frames && !m_isCancelled; off += kBlockFrames) {
            // A full disk or a refused packet: the rest would be thrown away.
            if (writer->hasWriteError())
                break;
            if (ff->readSample(buffer.data(), 0, kBlockFrames)) {
                // Computed from the offset each time rather than added up, so rounding does not
                // build up over a long segment.
                const auto t = fftime(double(start)
                                      + double(off) / double(sampleRate) * double(lm_default_time_base()));
                segment->processAudio(buffer.data(), int64_t(blockBytes), t);
            } else {
                // Nothing read: write silence rather than the block before again.
                std::fill(buffer.begin(), buffer.end(), 0.0f);
            }
            writer->writeAudioData(block);
            // Blocks of silence count as well, so progress moves on even when nothing could be
            // read.
            m_convertingTime += blockStep;
        }

        // A cancel or write error leaves the loop by this way too, so the movie still gets its
        // normal mode back. Clearing the buffer keeps this segment's samples out of the next one.
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        ff->setDisableVideo(false);
        ff->setExportMovie(false);
        ff->setCurrentTime(0);
        ff->flushOperation();
    }

    // Closed explicitly because the writer's destructor could not report the result. The writer is
    // gone before the file is removed, and the cancel flag is read after closing, so a late cancel
    // still counts.
    const bool whole = writer->close();
    writer.reset();
    // A cancelled file, or one a write failed in, is no result.
    if (m_isCancelled || !whole)
        lmextras::removeOutputFile(path);
}
