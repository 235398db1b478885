/*
 * Reduces a movie's audio to a packed list of peak values. The path version opens the file and
 * builds a movie, the next takes the movie's whole duration, and both end in the version with a
 * start and a duration, which does the reading. Its loop reads fixed blocks, carries the running
 * peak across block borders and publishes progress after each block.
 */
#include "Korrafin/Extras/LMSamplePointTask.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Base/LMSetup.h"
#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Media/LMMediaSource.h"
#include "Korrafin/Movie/LMFFMovie.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Frames per read, and so also the step at which progress moves and a cancel is noticed.
constexpr int kBlockFrames = 1024;
// Ten hours bound the list to 3.6 million points at the default rate.
constexpr int64_t kLongestSeconds = 36000;

} // namespace

LMSamplePointTask::LMSamplePointTask() = default;
LMSamplePointTask::~LMSamplePointTask() = default;

std::optional<QByteArray> LMSamplePointTask::samplePointsFromPath(
    const QString& path, const std::vector<int64_t>& medias)
{
    lm_ffmpeg_setup_once();
    const auto source = LMMediaSource::mediaWithPath(path);
    LMIndexSet streams;
    // Going through a set sorts the stream indexes and drops repeated ones.
    if (!medias.empty())
        streams = std::set<int64_t>(medias.begin(), medias.end());
    if (!source || !source->open())
        return std::nullopt;
    const auto list = source->createMediasWithStreams(streams);
    if (list.empty())
        return std::nullopt;
    auto movie = std::make_shared<LMFFMovie>();
    movie->openMedias(list);
    return samplePointsFromMovie(movie);
}

std::optional<QByteArray> LMSamplePointTask::samplePointsFromMovie(const std::shared_ptr<LMFFMovie>& movie)
{
    if (!movie)
        return std::nullopt;
    return samplePointsFromMovie(movie, 0, movie->duration());
}

std::optional<QByteArray> LMSamplePointTask::samplePointsFromMovie(
    const std::shared_ptr<LMFFMovie>& movie, fftime start, fftime duration)
{
    if (!movie || movie->audios().empty())
        return std::nullopt;
    // Refused before the movie is switched to export reading, so its settings stay as they were.
    if (kLongestSeconds * lm_default_time_base() < duration)
        return std::nullopt;

    const LMFFAudioFormat format = movie->defaultOutputFormat();
    const int sampleRate = format.sample_rate;
    const int channels = std::max(1, lm_get_channel_layout_nb_channels(format.channel_layout));
    const double seconds = lm_ff_time_to_double(duration);
    // A length that is not finite counts as no frames, since converting it to an integer would be
    // undefined.
    const int64_t frames = std::isfinite(seconds) ? int64_t(double(sampleRate) * seconds) : 0;

    movie->setDisableVideo(true);
    movie->setExportMovie(true);
    movie->setCurrentTime(start);
    movie->flushOperation();

    // readSample fills interleaved stereo frames.
    std::vector<float> block(size_t(std::max(channels, 2)) * kBlockFrames);
    QByteArray result;
    float peak = 0.0f;

    if (frames < 1)
        return m_isCancelled ? std::nullopt : std::optional<QByteArray>(result);

    const int perSecond = std::max(1, m_samplePointPerSecond.load());
    const double framesPerPoint = double(sampleRate) / double(perSecond);
    // Clips under 44100 frames are measured against 44100: 22050 frames take 22 blocks and end at
    // 22528 / 44100, about 0.51.
    const double denominator = double(std::max<int64_t>(44100, frames));
    int64_t stored = 0;
    int64_t off = 0;
    do {
        if (m_isCancelled)
            break;
        // A failed read ends the list early, but the points gathered so far are still returned.
        if (!movie->readSample(block.data(), 0, kBlockFrames))
            break;
        for (int i = 0; i < kBlockFrames; ++i) {
            const float left = std::fabs(block[size_t(i) * 2]);
            const float right = std::fabs(block[size_t(i) * 2 + 1]);
            if (std::isnan(peak))
                peak = left;
            peak = std::max({ peak, left, right });
            // The border is worked out from the point count, so fractions do not add up: 44.1
            // frames per point gives borders at 44, 88 and 132. The frame on the border still
            // belongs to the point it closes.
            if (off + i == int64_t(double(stored + 1) * framesPerPoint)) {
                result.append(reinterpret_cast<const char*>(&peak), sizeof(float));
                ++stored;
                peak = 0.0f;
            }
        }
        m_taskProgress = double(off + kBlockFrames) / denominator;
        off += kBlockFrames;
    } while (off < frames);

    // Tested again after the loop, so a cancel during the last block also discards the list.
    if (m_isCancelled)
        return std::nullopt;
    return result;
}
