/*
 * Plays a list of medias on one timeline: it keeps the clock, decides which medias are current and
 * turns the picture at a given time into a movie image. openMedias() comes first and sets the
 * list, the length, the sound output and the video media. Decoding runs on m_decodeQueue under
 * m_mediaLock, and exported pictures may go on to m_editQueue. m_lock guards the media and audio
 * pointers; m_clockLock keeps the seek point and the sample count consistent, from which
 * currentTime() is worked out. A seek sets the clock at once and moves the decoders later, on the
 * queue.
 */
#include "Korrafin/Movie/LMFFMovie.h"

#include "Korrafin/Audio/LMAudioLine.h"
#include "Korrafin/Audio/LMEffectAudioUnit.h"
#include "Korrafin/Audio/LMOutputAudioGraph.h"
#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Base/LMLog.h"
#include "Korrafin/Base/LMSetup.h"
#include "Korrafin/Media/LMFFImage.h"
#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Media/LMFFMediaStream.h"
#include "Korrafin/Media/LMMediaSource.h"
#include "Korrafin/Media/LMSubtitleSource.h"
#include "Korrafin/Movie/LMFFMovieEffector.h"
#include "Korrafin/Movie/LMMovieImage.h"
#include "Korrafin/Movie/LMObjectContainer.h"

#include "Core/SerialQueue.h"

#include <QLoggingCategory>
#include <QPainter>

#include <algorithm>
#include <cmath>

// Seeks are frequent during playback: their trace is off unless asked for.
Q_LOGGING_CATEGORY(lcLMMovie, "korrafin.movie", QtInfoMsg)

namespace {
// The clock counts decoded frames at this rate: 44,100 of them are one second.
constexpr double kOutputSampleRate = 44100.0;
constexpr AVRational kFFTimeBase { 1, 1000000 };
} // namespace

// Only what projects store of the movie itself is reachable by key.
const pf::KeyTable& LMFFMovie::staticKeyTable()
{
    // Built once, on the first call, and shared by all movies; it starts from the base class's
    // table, so inherited keys stay reachable.
    static const pf::KeyTable table = pf::KeyTableBuilder<LMFFMovie>(Super::staticKeyTable())
                                          .property("volume", &LMFFMovie::volume, &LMFFMovie::setVolume)
                                          .build();
    return table;
}

LMFFMovie::LMFFMovie()
    : m_cachedMovieImage(std::make_shared<LMMovieImage>())
    , m_decodeQueue(std::make_unique<pf::SerialQueue>(QStringLiteral("LMFFMovie decode")))
    , m_editQueue(std::make_unique<pf::SerialQueue>(QStringLiteral("LMFFMovie edit")))
{
    lm_ffmpeg_setup_once();
}

LMFFMovie::~LMFFMovie()
{
    // The sound first: after this no audio thread reaches the movie.
    dropAudioOutputGraph();
    // The decode queue is finished before the edit queue because a decode job can still add an
    // edit.
    m_decodeQueue->cancelAllOperations();
    m_decodeQueue->waitUntilAllOperationsAreFinished();
    // Edits already handed on hold their own frames; they finish, then the movie goes.
    m_editQueue->waitUntilAllOperationsAreFinished();
    close();
}

void LMFFMovie::open_debug_info()
{
    // Changes FFmpeg's log level for the whole process, not just for this movie.
    av_log_set_level(AV_LOG_DEBUG);
}

// Opening and closing.

void LMFFMovie::openMedias(const MediaList& medias)
{
    // The new list is filled and opened without the lock and swapped in whole, so other threads
    // see either the old list or the finished one. Null entries are dropped.
    MediaList list;
    for (const auto& media : medias) {
        if (!media)
            continue;
        media->open();
        list.push_back(media);
    }
    {
        std::lock_guard guard(m_lock);
        m_medias = list;
    }
    // The length and the video setup are read from m_medias, so the list must be in place first.
    m_duration = getMaxMediaDuration();
    openAudioOutput();
    configVideoEffectStream();
}

bool LMFFMovie::openSubtitle(const QString& path)
{
    {
        // The old subtitle goes first: if the new file does not open or holds no subtitle, the
        // movie is left without an external one.
        std::lock_guard guard(m_lock);
        m_subtitle.reset();
    }
    auto media = LMFFMedia::mediaWithSource(std::make_shared<LMSubtitleSource>(path));
    if (!media->open() || !media->hasSubtitle())
        return false;
    std::lock_guard guard(m_lock);
    m_subtitle = media;
    return true;
}

void LMFFMovie::close()
{
    // Called before m_lock is taken, since it takes that lock itself.
    dropAudioOutputGraph();
    std::lock_guard guard(m_lock);
    m_medias.clear();
    m_subtitle.reset();
}

void LMFFMovie::dropAudioOutputGraph()
{
    std::shared_ptr<LMOutputAudioGraph> graph;
    {
        // The graph is moved out under the lock but stopped after its release, so a thread that
        // needs m_lock can finish while stop() runs. A second call finds no graph and returns,
        // which lets the destructor call this directly and again through close().
        std::lock_guard guard(m_lock);
        graph = std::move(m_audioOutputGraph);
        m_audioOutputGraph.reset();
    }
    if (!graph)
        return;
    graph->setDelegate(nullptr);
    graph->stop();
}

// Timeline.

fftime LMFFMovie::getMaxMediaDuration() const
{
    // The latest end, not the sum: a media at 0 lasting 5 s and one at 3 s lasting 4 s give 7 s.
    // Without medias it is 0.
    fftime longest = 0;
    for (const auto& m : medias())
        longest = std::max(longest, m->movie_position() + m->duration());
    return longest;
}

LMFFMovie::MediaList LMFFMovie::medias() const
{
    // Hands out a copy, so callers can walk the list without the lock; its shared pointers keep
    // the medias alive even if the movie is closed meanwhile.
    std::lock_guard guard(m_lock);
    return m_medias;
}

std::shared_ptr<LMFFMedia> LMFFMovie::subtitle() const
{
    std::lock_guard guard(m_lock);
    return m_subtitle;
}

std::shared_ptr<LMFFMedia> LMFFMovie::videoMedia() const
{
    // This is the first media with video, as chosen by configVideoEffectStream(), whatever the
    // time; currentVideoMedia() is the one that follows the clock.
    std::lock_guard guard(m_lock);
    return m_videoMedia;
}

LMFFMovie::MediaList LMFFMovie::medias(const MediaList& list, const MediaFilter& filter)
{
    MediaList chosen;
    for (const auto& m : list)
        if (filter(m))
            chosen.push_back(m);
    return chosen;
}

LMFFMovie::MediaList LMFFMovie::filterMedias(const MediaFilter& filter) const
{
    return medias(medias(), filter);
}

LMFFMovie::MediaList LMFFMovie::audios() const
{
    return filterMedias([](const auto& m) { return m->hasAudio(); });
}

LMFFMovie::MediaList LMFFMovie::videos() const
{
    return filterMedias([](const auto& m) { return m->hasVideo(); });
}

std::shared_ptr<LMFFMedia> LMFFMovie::firstMedia(const MediaFilter& filter, bool last) const
{
    const MediaList list = filterMedias(filter);
    if (list.empty())
        return nullptr;
    return last ? list.back() : list.front();
}

std::shared_ptr<LMFFMedia> LMFFMovie::currentVideoMedia() const
{
    // Relies on the flags that updateCurrentMedias() sets and not on the clock, so the answer is
    // only as fresh as that last update.
    return firstMedia([](const auto& m) { return m->isCurrentSynced() && m->hasVideo(); });
}

std::shared_ptr<LMFFMedia> LMFFMovie::currentAudioMedia() const
{
    return firstMedia([](const auto& m) { return m->isCurrentSynced() && m->hasAudio(); });
}

std::shared_ptr<LMFFMedia> LMFFMovie::videoMediaAtTime(fftime time) const
{
    return firstMedia([time](const auto& m) {
        const fftime p = m->movie_position();
        // The end is not included: a media at 2 s lasting 3 s covers times from 2 s to just before
        // 5 s, so where two medias join, only the later one matches.
        return p <= time && time < p + m->duration() && m->hasVideo();
    });
}

fftime LMFFMovie::currentVideoMediaMaxTime() const
{
    const auto vm = currentVideoMedia();
    return vm ? vm->movie_position() + vm->duration() : 0;
}

bool LMFFMovie::hasAudio() const
{
    return firstMedia([](const auto& m) { return m->hasAudio(); }) != nullptr;
}

bool LMFFMovie::hasVideo() const
{
    return firstMedia([](const auto& m) { return m->hasVideo(); }) != nullptr;
}

bool LMFFMovie::hasSubtitle() const
{
    return subtitle() != nullptr || firstMedia([](const auto& m) { return m->hasSubtitle(); }) != nullptr;
}

// Time.

fftime LMFFMovie::currentTime() const
{
    // Held so that the seek point and the sample count are read as a pair, not halfway through a
    // seek.
    std::lock_guard clock(m_clockLock);
    const auto graph = audioOutputGraph();
    const double waiting = graph ? double(graph->bufferFrames()) : 0.0;
    // Frames waiting in the graph are decoded but not yet heard, so they are taken off. With the
    // seek point at 10 s, 88,200 frames decoded and 44,100 waiting, the clock shows 11 s, or 9 s
    // in reverse play.
    const double taken = (m_decodedSamples.load() - waiting) / kOutputSampleRate * 1000000.0;
    const fftime seekPoint = m_seekPoint.load();
    return m_reversePlay ? seekPoint - fftime(taken) : seekPoint + fftime(taken);
}

void LMFFMovie::setCurrentTime(fftime time)
{
    seek(time);
}

void LMFFMovie::seek(fftime time)
{
    const auto graph = audioOutputGraph();
    // Frames still queued in the graph were mixed before the seek and are thrown away by the
    // queued step below; counting them here keeps the clock at the target meanwhile.
    {
        std::lock_guard clock(m_clockLock);
        m_seekPoint = time;
        // With 4,410 frames waiting the count starts at 4,410; currentTime() subtracts the same
        // number and gives exactly the target.
        m_decodedSamples = graph ? double(graph->bufferFrames()) : 0.0;
    }
    decodeImage(
        [this, time, graph] {
            // A newer seek has moved the seek point, and its own step does the work. A quick run
            // of seeks thus does not drag the decoders to each target in between.
            if (m_seekPoint.load() != time)
                return;
            qCDebug(lcLMMovie) << "movie seek" << time;
            std::shared_ptr<LMEffectAudioUnit> effect;
            {
                std::lock_guard guard(m_lock);
                effect = m_effectAudio;
            }
            if (effect)
                effect->resetEffectAudioUnit();
            if (graph) {
                std::lock_guard clock(m_clockLock);
                // The frames thrown away leave the count as they leave the graph, so the clock
                // does not jump. The clock lock covers both changes.
                m_decodedSamples -= double(graph->clearBuffer());
            }
            // Forced, because a media that was current before the seek has to move as well.
            updateCurrentMedias(true);
            if (const auto sub = subtitle())
                sub->seek(0);
        },
        false);
}

void LMFFMovie::update_current_time_to(fftime time)
{
    // Sets only the clock: unlike seek(), it moves no decoder and clears no queued sound.
    std::lock_guard clock(m_clockLock);
    m_seekPoint = time;
    m_decodedSamples = 0;
}

void LMFFMovie::updateCurrentMedias(bool force)
{
    const fftime t = currentTime();
    const MediaList list = medias();
    const auto nv = std::count_if(list.begin(), list.end(), [](const auto& m) { return m->hasVideo(); });
    for (const auto& m : list) {
        const fftime p = m->movie_position();
        const fftime e = p + m->duration();
        // The only video media stays current from its end on, so its last frame stays shown
        // (at the end itself too: else a seek there shows whatever frame came before).
        const bool current = (p <= t && t < e) || (t >= e && nv == 1 && m->hasVideo());
        // A media seeks when it becomes current, or when forced; during plain playback one that is
        // already current is left to read on. With the clock at 7 s, a media placed at 5 s goes to
        // 2 s of its own time.
        if (current && (force || !m->isCurrentSynced()))
            m->seek(t - p);
        // Set after the test above, which needs the flag's previous value.
        m->setIsCurrentSynced(current);
    }
}

void LMFFMovie::releaseDecoders()
{
    decodeImage(
        [this] {
            // With the flags cleared, the next update treats the medias in range as newly current
            // and seeks them.
            for (const auto& m : medias())
                m->setIsCurrentSynced(false);
        },
        true);
}

void LMFFMovie::updateCurrentMedias()
{
    updateCurrentMedias(false);
}

void LMFFMovie::flushOperation()
{
    // Decode work comes first, since it may still add edits for the second wait to cover.
    m_decodeQueue->waitUntilAllOperationsAreFinished();
    m_editQueue->waitUntilAllOperationsAreFinished();
}

// Streams and modes.

QStringList LMFFMovie::audioStreams() const
{
    const MediaList list = medias();
    if (list.empty())
        return {};
    const auto& first = list.front();
    // A DVD's names come from its first media even if that has no sound. For other sources the
    // first media may hold the picture alone, as createMediasWithStreams() splits it, so the first
    // one with sound is asked.
    const bool dvd = first->source() && first->source()->isDVD();
    if (!dvd && !first->hasAudio()) {
        const auto audio = firstMedia([](const auto& m) { return m->hasAudio(); });
        return audio ? audio->audioNames() : QStringList();
    }
    return first->audioNames();
}

QStringList LMFFMovie::subtitleStreams() const
{
    const MediaList list = medias();
    return list.empty() ? QStringList() : list.front()->subtitleNames();
}

LMIndexSet LMFFMovie::selectAudioStreams() const
{
    // The setters below give all medias the same selection; this one reads it back from the first.
    const MediaList list = medias();
    return list.empty() ? LMIndexSet() : list.front()->selectAudios();
}

LMIndexSet LMFFMovie::selectSubtitleStreams() const
{
    const MediaList list = medias();
    return list.empty() ? LMIndexSet() : list.front()->selectSubtitles();
}

void LMFFMovie::setSelectAudioStreams(const LMIndexSet& streams)
{
    for (const auto& m : medias()) {
        m->setSelectAudios(streams);
        m->updateSelectStreams();
    }
}

void LMFFMovie::setSelectSubtitleStreams(const LMIndexSet& streams)
{
    for (const auto& m : medias()) {
        m->setSelectSubtitles(streams);
        m->updateSelectStreams();
    }
}

void LMFFMovie::setCopy_audio_stream(bool copy)
{
    for (const auto& m : medias())
        m->setCopy_audio_stream(copy);
}

void LMFFMovie::setCopy_video_stream(bool copy)
{
    for (const auto& m : medias())
        m->setCopy_video_stream(copy);
}

void LMFFMovie::setDisableVideo(bool disable)
{
    for (const auto& m : medias())
        m->setDisableVideo(disable);
}

void LMFFMovie::setExportMovie(bool exportMovie)
{
    // Also changes decodeImageAtTime(): frames are then referenced and not converted, and actions
    // may run on the edit queue.
    m_exportMovie = exportMovie;
    for (const auto& m : medias())
        m->setDisableCacheVideo(exportMovie);
}

void LMFFMovie::setReversePlay(bool reverse)
{
    // currentTime() reads this flag and counts backwards from the seek point while it is set.
    m_reversePlay = reverse;
    for (const auto& m : medias())
        m->setReversePlay(reverse);
}

// Format information.

int LMFFMovie::videoCodec() const
{
    // The last media with video answers here, while the frame rate and size come from
    // m_videoMedia, the first. Without video the answer is 0, FFmpeg's AV_CODEC_ID_NONE.
    const auto m = firstMedia([](const auto& m) { return m->hasVideo(); }, true);
    return m && m->videoStream() ? m->videoStream()->get_codec_id() : 0;
}

LMFFVideoFormat LMFFMovie::videoFormat() const
{
    const auto m = firstMedia([](const auto& m) { return m->hasVideo(); }, true);
    return m ? m->videoFormat() : LMFFVideoFormat {};
}

int LMFFMovie::audioCodec() const
{
    const auto m = firstMedia([](const auto& m) { return m->hasAudio(); }, true);
    return m && m->audioStream() ? m->audioStream()->get_codec_id() : 0;
}

LMFFAudioFormat LMFFMovie::audioFormat() const
{
    const auto m = firstMedia([](const auto& m) { return m->hasAudio(); }, true);
    return m ? m->audioFormat() : LMFFAudioFormat {};
}

float LMFFMovie::framerate() const
{
    const auto vm = videoMedia();
    return vm ? vm->framerate() : 0;
}

int64_t LMFFMovie::videoBitrate() const
{
    const auto vm = videoMedia();
    return vm ? vm->videoBitrate() : 0;
}

double LMFFMovie::sample_aspect_ratio() const
{
    const auto vm = videoMedia();
    return vm ? vm->sample_aspect_ratio() : 0;
}

int64_t LMFFMovie::audioBitrate() const
{
    const auto m = firstMedia([](const auto& m) { return m->hasAudio(); }, true);
    return m ? m->audioBitrate() : 0;
}

int64_t LMFFMovie::fileBitrate() const
{
    const MediaList list = medias();
    return list.empty() ? 0 : list.back()->fileBitrate();
}

QSizeF LMFFMovie::videoSize() const
{
    const auto vm = videoMedia();
    if (!vm)
        return QSizeF(0, 0);
    const LMFFVideoFormat format = vm->videoFormat();
    return QSizeF(format.width, format.height);
}

QSizeF LMFFMovie::videoDisplaySize() const
{
    const QSizeF size = videoSize();
    // Only the width is stretched: 720x576 with a sample aspect of 16/15 passes 768 + 1 = 769 on
    // for alignment to 4, and the height stays 576.
    return QSizeF(lm_round_to_align(4, sample_aspect_ratio() * size.width() + 1.0), size.height());
}

int LMFFMovie::default_movie_rotate() const
{
    const auto m = firstMedia([](const auto& m) { return m->hasVideo(); });
    // The sign is reversed: a metadata rotation of 90 is answered as -90.
    return m && m->videoStream() ? -m->videoStream()->getMetadataRotate() : 0;
}

LMFFAudioFormat LMFFMovie::defaultOutputFormat() const
{
    return lm_get_default_audio_format();
}

// Frames.

void LMFFMovie::decodeImage(const std::function<void()>& block, bool waitUntilDone)
{
    if (!block)
        return;
    // A queued operation would wait for the one that queues it.
    if (m_decodeQueue->isCurrent()) {
        // A nested call arrives here while the outer block already holds m_mediaLock on this
        // thread, so that lock must allow being taken twice.
        std::lock_guard mediaGuard(m_mediaLock);
        block();
        return;
    }
    // The block is copied, so a queued job does not need the caller's function object. What the
    // block captures by reference still has to outlive it, so such blocks belong with
    // waitUntilDone.
    const auto locked = [this, block] {
        std::lock_guard mediaGuard(m_mediaLock);
        block();
    };
    if (waitUntilDone) {
        m_decodeQueue->sync(locked);
        return;
    }
    // Work nobody waits for must not keep the movie alive, nor run after it is gone.
    std::weak_ptr<pf::Object> weak = weak_from_this();
    // No shared_ptr owns the movie, so there is nothing to watch; the job is queued as it is, and
    // the destructor waits for the queue.
    if (weak.expired()) {
        m_decodeQueue->add(locked);
        return;
    }
    m_decodeQueue->add([weak, locked] {
        // The locked pointer keeps the movie alive while the block runs; if the movie is gone
        // already, nothing happens.
        if (const auto self = weak.lock())
            locked();
    });
}

// The whole path of a picture: refresh the current medias, decode the frame, put it and its
// subtitles into the cached image, then pass a referenced image to the action. Without an action
// only the cached image is brought up to date.
void LMFFMovie::decodeImageAtTime(fftime time, const LMMovieImageAction& action, bool waitUntilDone)
{
    // An action that asks again from the edit queue must not wait for that queue.
    const bool fromEdit = m_editQueue->isCurrent();
    decodeImage(
        [this, time, action, waitUntilDone, fromEdit] {
            updateCurrentMedias(false);
            const auto vm = currentVideoMedia();
            // The marker is resolved on the queue, so it means the clock when the frame is
            // decoded, not when it was asked for. The media itself is chosen by the clock in
            // either case; `time` only picks the place within it.
            const fftime t = time == kLMCurrentTimeMarker ? currentTime() : time;
            std::shared_ptr<LMFFImage> frameImage;
            fftime mediaTime = 0;
            if (vm) {
                mediaTime = t - vm->movie_position();
                frameImage = vm->videoFrameImageAtTime(mediaTime);
            }
            QSizeF cacheSize;
            if (frameImage && frameImage->getFrame() && frameImage->getFrame()->data[0] && !m_exportMovie)
                cacheSize
                    = get_fast_cache_size_with_width(frameImage->getFrame()->width, frameImage->getFrame()->height);
            const auto image = cached_movie_image();
            // Export takes the decoder's frame as it is: no conversion, no copy per frame.
            if (m_exportMovie)
                image->cache_frame_image_reference(frameImage);
            else
                image->cache_frame_image_from_ffimage(frameImage, cacheSize);
            image->setMediaSubtitleImage(vm ? vm->subtitleAtTime(mediaTime) : LMPlacedImage {});
            // Set even without an external subtitle: the image is reused, and text from the frame
            // before would otherwise stay.
            const auto sub = subtitle();
            image->setSubtitleCurrentString(sub ? sub->subtitleStringAtTime(t - sub->movie_position()) : QString());
            if (!action)
                return;
            // The referenced image holds this frame's own reference and settings, so it can be
            // edited elsewhere while the next frame is decoded.
            auto referenced = image->getReferencedMovieImage();
            // An export that does not wait edits this frame while the next is decoded. A waiting
            // caller expects the action to be done on return, so it takes the direct way below, as
            // does a request from the edit queue.
            if (m_exportMovie && !waitUntilDone && !fromEdit) {
                m_editQueue->add([action, referenced = std::move(referenced)] { action(referenced); });
                return;
            }
            // Keep the order of actions: earlier ones handed on come first.
            if (!fromEdit)
                m_editQueue->waitUntilAllOperationsAreFinished();
            action(referenced);
        },
        waitUntilDone);
}

void LMFFMovie::decodeImageAtTime(fftime time, const LMMovieImageAction& action)
{
    decodeImageAtTime(time, action, true);
}

void LMFFMovie::decodeCurrentImageWithAction(const LMMovieImageAction& action)
{
    // During export the action is not called at all.
    if (m_exportMovie)
        return;
    decodeImageAtTime(kLMCurrentTimeMarker, action, true);
}

void LMFFMovie::decodeImagePacketWithAction(const PacketAction& action)
{
    decodeImage(
        [this, &action] {
            // Must come before currentVideoMedia(), which reads the flags set here. The action
            // gets null when no video media is current, so it has to accept that.
            updateCurrentMedias(false);
            const auto vm = currentVideoMedia();
            const auto packet = vm ? vm->readNextVideoPacket() : nullptr;
            if (action)
                action(packet);
        },
        true);
}

QImage LMFFMovie::thumbnailAtTime(fftime time, QSizeF size)
{
    const auto media = videoMediaAtTime(time);
    if (!media)
        return {};
    // Carries the picture out of the callback; if no frame is delivered there is no image to find
    // afterwards, and the thumbnail is empty.
    const auto holder = std::make_shared<LMObjectContainer>();
    const auto cached = cached_movie_image();
    decodeImage(
        [&] {
            const fftime current = currentTime();
            const fftime position = media->movie_position();
            media->thumbnailAtTime(time - position, current - position, [&](AVFrame* frame) {
                // Works on a referenced image, so the new frame does not replace the one in the
                // cached image.
                auto image = std::static_pointer_cast<LMMovieImage>(cached->getReferencedMovieImage());
                image->cache_frame_image_to_new_rgb_data(LMFFImage::imageWithFrame(frame));
                holder->setObject(image);
            });
        },
        true);
    const auto image = std::dynamic_pointer_cast<LMMovieImage>(holder->object());
    if (!image)
        return {};
    // Subtitles are removed so that the thumbnail shows the picture alone.
    image->clearSubtitleCache();
    image->setMediaSubtitleImage(pf::image::Image());
    const pf::image::Image edited = image->currentEffectImage();
    const QRectF extent = edited.isNull() ? QRectF() : edited.extent();
    if (extent.isEmpty() || pf::image::isInfinite(extent))
        return {};
    // An extent of 1920x1080 in a 320x320 box becomes 320x180; the centring offset is dropped
    // because the result has no margins.
    QRectF rect = scaleRect(extent, QRectF(QPointF(0, 0), size));
    rect.moveTo(0, 0);
    // Whole pixels, without growing a side that is whole up to rounding noise.
    const int width = int(std::ceil(rect.width() - 1e-6));
    // A height of 180.0000001 stays 180, while 180.5 becomes 181.
    const int height = int(std::ceil(rect.height() - 1e-6));
    if (width < 1 || height < 1)
        return {};
    // The extent is moved to the origin first, so that scaling keeps its corner at 0,0. The two
    // factors may differ slightly, as each side was rounded by itself.
    const QImage thumbnail = edited.translated(-extent.x(), -extent.y())
                                 .scaled(width / extent.width(), height / extent.height())
                                 .render(QRectF(0, 0, width, height))
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return thumbnail;
}

QRectF LMFFMovie::scaleRect(QRectF inner, QRectF outer)
{
    const double byWidth = inner.width() / outer.width();
    const double byHeight = inner.height() / outer.height();
    // The larger ratio wins, so the whole inner rectangle fits: 1920/320 = 6 and 1080/320 = 3.375
    // give 6. A width ratio of 0/0 is not a number, and the height then decides.
    double ratio = std::isnan(byWidth) ? byHeight : std::max(byWidth, byHeight);
    // The floor keeps the divisions below away from 0 and limits enlargement to 100 times.
    if (std::isnan(ratio) || ratio < 0.01)
        ratio = 0.01;
    const QSizeF size(inner.width() / ratio, inner.height() / ratio);
    return QRectF(
        QPointF(outer.x() + (outer.width() - size.width()) / 2, outer.y() + (outer.height() - size.height()) / 2),
        size);
}

QSizeF LMFFMovie::get_fast_cache_size_with_width(int, int) const
{
    return QSizeF();
}

void LMFFMovie::configOutputFormat(LMFFAudioFormat) { }

void LMFFMovie::configVideoEffectStream()
{
    const auto vm = firstMedia([](const auto& m) { return m->hasVideo(); });
    {
        std::lock_guard guard(m_lock);
        m_videoMedia = vm;
    }
    // Read after m_videoMedia is set, because videoSize() and sample_aspect_ratio() ask that
    // media. Without video the size is 0x0.
    const QSizeF size = videoSize();
    const auto image = cached_movie_image();
    image->setCropRect(QRectF(QPointF(0, 0), size));
    image->setOutputSize(size);
    image->setOriginSize(size);
    image->setOriginSampleAspect(vm ? sample_aspect_ratio() : 0.0);
    if (isApplyVideoDisplaySize())
        image->setDisplaySize(videoDisplaySize());
}

std::shared_ptr<LMMovieImage> LMFFMovie::cached_movie_image() const
{
    return m_cachedMovieImage;
}

std::shared_ptr<LMFFMovieEffector> LMFFMovie::effector()
{
    // Locking the weak pointer gives null for a movie that no shared_ptr owns, where
    // shared_from_this() would throw.
    return LMFFMovieEffector::effectWithMovie(std::static_pointer_cast<LMFFMovie>(weak_from_this().lock()));
}
