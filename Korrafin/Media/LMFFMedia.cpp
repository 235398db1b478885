/*
 * Answers the picture, mixed audio, subtitle or raw packet for a time by pulling packets from one
 * demuxer and sharing them out to per-stream queues and decoders. open() builds the streams,
 * seek() positions the demuxer and fills the queues, and the read methods then call
 * forwardStream(), which reads through cacheNextFramePacket() until its stream has something to
 * give. The streams share the demuxer, so reading for one also queues packets for the others.
 * m_lastPts, the time of the latest timed packet in microseconds, ties these together: seeking and
 * read-ahead limits are measured against it, so it is reset whenever the queues are cleared.
 */
#include "Korrafin/Media/LMFFMedia.h"

#include "Korrafin/Audio/LMFFAudioResample.h"
#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Base/LMLog.h"
#include "Korrafin/Media/LMAssFrame.h"
#include "Korrafin/Media/LMFFImage.h"
#include "Korrafin/Media/LMFFMediaStream.h"
#include "Korrafin/Media/LMMediaSource.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {
constexpr AVRational kFFTimeBase{1, 1000000};
constexpr int kSeekAttempts = 10;
constexpr int kSeekReads = 1000;
// Two seconds in microseconds: how far one forwardStream() call may read past its starting point
// while looking for a frame.
constexpr fftime kForwardReadAhead = 2000000;
constexpr fftime kSubtitleReadAhead = 1000000;

// A media time in a stream's time base, rounded down: on a coarse time base (one tick a
// frame) a time in a frame's second half still belongs to that frame.
int64_t toStreamTime(fftime t, AVRational timebase)
{
    // With a 1/25 time base, 60000 microseconds is 1.5 ticks and gives 1, where rounding to
    // nearest would give 2. PASS_MINMAX lets the extreme int64 values through unscaled, so a "no
    // time" marker stays recognisable.
    return av_rescale_q_rnd(t, kFFTimeBase, timebase, AVRounding(AV_ROUND_DOWN | AV_ROUND_PASS_MINMAX));
}

// An unset selection accepts every key, while a set that is present but empty accepts none.
bool contains(const LMIndexSet& set, int64_t key)
{
    return !set || set->count(key) > 0;
}

using StreamList = std::vector<std::shared_ptr<LMFFMediaStream>>;
using StreamKind = bool (LMFFMediaStream::*)() const;

// The enabled streams of one kind, in order.
StreamList enabledOfKind(const StreamList& streams, StreamKind kind)
{
    StreamList list;
    for (const auto& s : streams)
        if (s->enable() && ((*s).*kind)())
            list.push_back(s);
    return list;
}

// The source's own names, or else the languages of the open streams of one kind.
QStringList streamNames(std::optional<QStringList> own, const StreamList& streams, StreamKind kind)
{
    if (own)
        return *own;
    QStringList names;
    for (const auto& s : streams)
        if (s->isOpen() && ((*s).*kind)())
            names.append(s->language());
    return names;
}

} // namespace

LMFFMedia::LMFFMedia(std::shared_ptr<LMMediaSource> source) : m_source(std::move(source)) {}

LMFFMedia::~LMFFMedia()
{
    // Streams close their decoders before the source closes the demuxer they point into.
    m_streams.clear();
}

std::shared_ptr<LMFFMedia> LMFFMedia::mediaWithSource(std::shared_ptr<LMMediaSource> source)
{
    return std::make_shared<LMFFMedia>(std::move(source));
}

std::shared_ptr<LMFFMedia> LMFFMedia::copy() const
{
    // Only the position and the three selections are carried over. The copy, disable, reverse and
    // one-thread flags start at their defaults, and the streams are built when the copy is opened.
    auto other = std::make_shared<LMFFMedia>(m_source ? m_source->copy() : nullptr);
    other->m_moviePosition = m_moviePosition;
    other->m_selectStreams = m_selectStreams;
    other->m_selectAudios = m_selectAudios;
    other->m_selectSubtitles = m_selectSubtitles;
    return other;
}

bool LMFFMedia::open()
{
    if (!m_source || !m_source->open())
        return false;
    AVFormatContext* context = m_source->formatContext();
    // The streams are given a shared pointer to this media, so the object must already be owned by
    // a shared_ptr when open() is called.
    const auto self = std::static_pointer_cast<LMFFMedia>(shared_from_this());
    const auto palette = m_source->palette();
    // Starting at the streams already held makes a repeated call append only what is new: with 2
    // streams held and nb_streams at 3, just index 2 is built. mediaStreamForStreamIndex() relies
    // on this.
    for (unsigned i = unsigned(m_streams.size()); i < context->nb_streams; ++i) {
        auto stream = std::make_shared<LMFFMediaStream>(self, context->streams[i]);
        if (palette && stream->isSubtitle())
            stream->fillPalette(palette->data());
        // This has to precede the open() below, since the decoder's thread count is fixed when the
        // decoder opens.
        if (m_decodesOnOneThread)
            stream->keepOneDecoderThread();
        if (contains(m_selectStreams, i))
            stream->open();
        stream->setEnable(stream->isOpen());
        m_streams.push_back(stream);
    }
    // The loop above looks at m_selectStreams alone; the audio and subtitle selections are applied
    // here, once all the streams exist to be numbered.
    updateSelectStreams();
    return true;
}

// m_selectStreams opens or closes decoders by container index. The audio and subtitle selections
// then only switch enable on the open streams, so a deselected track keeps its decoder and its
// number.
void LMFFMedia::updateSelectStreams()
{
    int na = 0;
    int ns = 0;
    const bool dvd = m_source && m_source->isDVD();
    for (size_t i = 0; i < m_streams.size(); ++i) {
        const auto& stream = m_streams[i];
        if (contains(m_selectStreams, int64_t(i))) {
            stream->open();
            stream->setEnable(stream->isOpen());
        } else {
            stream->close();
            stream->setEnable(false);
        }
        if (!stream->isOpen())
            continue;
        if (stream->isAudio() && m_selectAudios) {
            // On a DVD the key is the low four bits of the stream id, so id 0x82 has key 2.
            // Elsewhere it is the position among the open audio streams: for video, audio, audio
            // and a selection of {1}, the second audio stream is the enabled one. A closed stream
            // takes no number.
            const int64_t key = dvd ? (stream->stream()->id & 0xf) : na;
            stream->setEnable(m_selectAudios->count(key) > 0);
            ++na;
        } else if (stream->isSubtitle() && m_selectSubtitles) {
            const int64_t key = dvd ? (stream->stream()->id & 0xf) : ns;
            stream->setEnable(m_selectSubtitles->count(key) > 0);
            ++ns;
        }
    }
}

void LMFFMedia::setIsCurrentSynced(bool v)
{
    // It is sought afresh when it becomes current again, so the decoder's state may go.
    if (m_isCurrentSynced && !v)
        for (const auto& s : m_streams)
            s->releaseDecoderThreads();
    m_isCurrentSynced = v;
}

bool LMFFMedia::isOpen() const
{
    return m_source && m_source->isOpen();
}

AVFormatContext* LMFFMedia::formatContext() const
{
    return m_source ? m_source->formatContext() : nullptr;
}

fftime LMFFMedia::start_time() const
{
    return m_source ? m_source->start_time() : 0;
}

std::shared_ptr<LMFFMediaStream> LMFFMedia::mediaStreamForStreamIndex(unsigned index)
{
    // Some demuxers announce a stream only when its first packet turns up, so an unknown index
    // triggers another open() to pick up the newcomers. The answer is null when the index is still
    // unknown after that.
    if (index >= m_streams.size())
        open();
    return index < m_streams.size() ? m_streams[index] : nullptr;
}

std::vector<std::shared_ptr<LMFFMediaStream>> LMFFMedia::audios() const
{
    return enabledOfKind(m_streams, &LMFFMediaStream::isAudio);
}

std::vector<std::shared_ptr<LMFFMediaStream>> LMFFMedia::videos() const
{
    return enabledOfKind(m_streams, &LMFFMediaStream::isVideo);
}

std::vector<std::shared_ptr<LMFFMediaStream>> LMFFMedia::subtitles() const
{
    return enabledOfKind(m_streams, &LMFFMediaStream::isSubtitle);
}

std::shared_ptr<LMFFMediaStream> LMFFMedia::videoStream() const
{
    const auto list = videos();
    return list.empty() ? nullptr : list.front();
}

std::shared_ptr<LMFFMediaStream> LMFFMedia::audioStream() const
{
    const auto list = audios();
    // With several enabled, the last audio stream represents the media, and likewise the last
    // subtitle stream, whereas videoStream() takes the first.
    return list.empty() ? nullptr : list.back();
}

std::shared_ptr<LMFFMediaStream> LMFFMedia::subtitleStream() const
{
    const auto list = subtitles();
    return list.empty() ? nullptr : list.back();
}

bool LMFFMedia::hasAudio() const
{
    return audioStream() != nullptr;
}

bool LMFFMedia::hasVideo() const
{
    // m_disableVideo hides the video here but not in videoStream(), so the format, frame rate and
    // bitrate remain available while video reading is off.
    return videoStream() != nullptr && !m_disableVideo;
}

bool LMFFMedia::hasSubtitle() const
{
    return subtitleStream() != nullptr;
}

QStringList LMFFMedia::audioNames() const
{
    return streamNames(m_source ? m_source->audioNames() : std::nullopt, m_streams, &LMFFMediaStream::isAudio);
}

QStringList LMFFMedia::subtitleNames() const
{
    return streamNames(m_source ? m_source->subtitleNames() : std::nullopt, m_streams, &LMFFMediaStream::isSubtitle);
}

double LMFFMedia::sample_aspect_ratio() const
{
    const auto vs = videoStream();
    return vs ? vs->sample_aspect_ratio() : 1.0;
}

LMFFVideoFormat LMFFMedia::videoFormat() const
{
    const auto vs = videoStream();
    return vs ? vs->videoFormat() : LMFFVideoFormat{-1, 0, 0};
}

float LMFFMedia::framerate() const
{
    const auto vs = videoStream();
    return vs ? vs->framerate() : 0;
}

int64_t LMFFMedia::videoBitrate() const
{
    const auto vs = videoStream();
    return vs ? vs->bitrate() : 0;
}

LMFFAudioFormat LMFFMedia::audioFormat() const
{
    const auto as = audioStream();
    return as ? as->audioFormat() : LMFFAudioFormat{0, 0, 0};
}

int64_t LMFFMedia::audioBitrate() const
{
    const auto as = audioStream();
    return as ? as->bitrate() : 0;
}

int64_t LMFFMedia::fileBitrate() const
{
    const AVFormatContext* context = formatContext();
    return context ? context->bit_rate : 0;
}

fftime LMFFMedia::durationInStreams() const
{
    fftime longest = 0;
    for (const auto& s : m_streams) {
        if (!s->enable() || !(s->isAudio() || s->isVideo()))
            continue;
        const int64_t d = s->duration();
        // An unknown duration is AV_NOPTS_VALUE, which is negative, so this test skips it as well
        // as zero.
        if (d > 0)
            longest = std::max(longest, av_rescale_q(d, s->timebase(), kFFTimeBase));
    }
    return longest;
}

fftime LMFFMedia::duration() const
{
    // Zero means that no enabled audio or video stream knows its length; the container's own
    // duration then stands in, with negative values raised to 0.
    const fftime d = durationInStreams();
    if (d != 0)
        return d;
    return m_source ? std::max<fftime>(m_source->duration(), 0) : 0;
}

// Tries the target first and then ever earlier times, until the demuxer lands before the target
// with a usable keyframe queued. It then reads forward to the target, so the queues hold what
// decoding needs to reach it.
void LMFFMedia::seek(fftime t)
{
    AVFormatContext* context = formatContext();
    if (!context)
        return;
    m_lastPts = kLMNoTime;
    // Media times count from 0 but packet times from the container's start: with a start of
    // 1400000, a seek to 2000000 looks for 3400000.
    const fftime target = t + start_time();
    for (const auto& s : m_streams)
        if (s->isOpen())
            s->seek(toStreamTime(target, s->timebase()));
    if (isStillPicture()) {
        seekStillPicture();
        return;
    }
    // Ten attempts at half a second reach 4.5 seconds before the target; the two-second step for
    // asf reaches 18 seconds.
    const fftime step = m_source->formatName() == QLatin1String("asf") ? 2000000 : 500000;
    const bool onlySubtitle = m_streams.size() == 1 && m_streams[0]->isSubtitle() && m_streams[0]->enable();
    bool readOnce = false;
    // The last attempt that read a packet, and whether the demuxer still stands there.
    std::optional<fftime> lastLanding;
    bool standsAtLanding = false;
    for (int k = 0; k < kSeekAttempts; ++k) {
        if (onlySubtitle && target == 0 && !readOnce) {
            clearQueues();
            avformat_seek_file(context, -1, 0, 0, 0, AVSEEK_FLAG_FRAME);
            standsAtLanding = true;
            break;
        }
        // Times made up from packet durations hold only when reading from the start.
        if (m_madeUpTimes)
            break;
        const fftime attempt = target - k * step;
        // A lone subtitle stream has no keyframe to look for, so the first seek that succeeds is
        // accepted without reading a packet.
        if (onlySubtitle) {
            clearQueues();
            if (av_seek_frame(context, -1, std::max<fftime>(attempt, 0), AVSEEK_FLAG_BACKWARD) < 0)
                continue;
            standsAtLanding = true;
            break;
        }
        readOnce = true;
        standsAtLanding = landAt(attempt);
        if (!standsAtLanding)
            continue;
        lastLanding = attempt;
        // landAt() raises negative times to 0, so an earlier attempt would land on the same spot
        // again. This is also how a seek to the very start finishes: attempt 0 finds its first
        // packet at the target rather than before it, the next attempt is negative, and the loop
        // ends.
        if (attempt < 0)
            break;
        // The first timed packet is already at or past the target, so what comes before it was
        // missed. With a target of 10 s and a landing at 10.2 s, the next attempt is 9.5 s.
        if (m_lastPts >= target)
            continue;
        // Landed before the target; program streams land on any packet, so it counts only
        // when decoding can start at a keyframe shown at or before the target.
        readForwardTo(target);
        if (hasKeyPacketsBefore(target))
            break;
    }
    // A failed attempt after a good one leaves the demuxer anywhere: go back to the good one,
    // or to the start when there is none.
    if (!standsAtLanding && !(lastLanding && landAt(*lastLanding)) && reopenAtStart()) {
        // No index to jump with: read from the start as far as it takes.
        while (m_lastPts < target && cacheNextFramePacket()) {
        }
    }
    // Covers the ways out of the loop that did not read up to the target, such as a return to an
    // earlier landing. It reads nothing when m_lastPts is already there.
    readForwardTo(target);
    // For MP3 the seek is complete only once decoded samples are waiting in the audio stream, or
    // forwardStream() has nothing more to give.
    if (m_source->formatName() == QLatin1String("mp3") && hasAudio()) {
        const auto as = audioStream();
        while (as->outputSamples() == 0) {
            if (!forwardStream(as))
                break;
        }
    }
    for (const auto& s : m_streams)
        s->auto_skip_cached_packet();
}

bool LMFFMedia::isStillPicture() const
{
    // FFmpeg's picture demuxers answer the end of the file after any seek.
    const QString format = m_source ? m_source->formatName() : QString();
    // The demuxer for picture files is named image2, and those for picture data have names like
    // png_pipe. With video switched off this answers false and the ordinary seek is used.
    return hasVideo() && (format == QLatin1String("image2") || format.endsWith(QLatin1String("_pipe")));
}

void LMFFMedia::seekStillPicture()
{
    const auto vs = videoStream();
    if (!m_stillPacket) {
        // Still at the start: the one picture is the first packet.
        for (int i = 0; i < kSeekReads && !vs->hasPacket(); ++i)
            if (!cacheNextFramePacket())
                break;
        // The packet is kept but not removed from the queue, so this first seek can still decode
        // it, and later seeks have a copy to queue again.
        const auto queued = vs->rawPackets();
        if (!queued.empty())
            m_stillPacket = queued.front();
        return;
    }
    // The kept packet is wrapped in a new image for each seek, and the demuxer is left alone.
    auto again = LMFFImage::imageWithPacket(m_stillPacket->getPacket());
    again->setTime_base(vs->timebase());
    vs->cache_raw_packet_image(again);
}

bool LMFFMedia::streamYields(const std::shared_ptr<LMFFMediaStream>& s)
{
    seek(0);
    bool yields = false;
    // Forwarding answers YES without a frame when it read far without one (a stream that
    // starts late): give it a while before calling it empty.
    for (int i = 0; i < 100 && !yields; ++i) {
        if (!forwardStream(s))
            break;
        // If 100 rounds in a row answer true without a frame, the stream is given the benefit of
        // the doubt and counts as yielding.
        yields = s->hasFrame() || i == 99;
    }
    const AVFrame* first = s->frame();
    if (s->isVideo() && s->hasFrame() && first->data[0] && first->pts != AV_NOPTS_VALUE)
        m_source->setFirstPictureTime(av_rescale_q(first->pts, s->timebase(), kFFTimeBase));
    seek(0);
    return yields;
}

void LMFFMedia::clearQueues()
{
    // m_lastPts describes the packets being dropped; left in place, it would make the next read
    // loop believe it had already arrived.
    m_lastPts = kLMNoTime;
    for (const auto& s : m_streams)
        s->removeAllCachePackets();
}

bool LMFFMedia::landAt(fftime attempt)
{
    clearQueues();
    // Stream index -1 makes FFmpeg take the time in microseconds, and the BACKWARD flag asks for a
    // position at or before it.
    if (av_seek_frame(formatContext(), -1, std::max<fftime>(attempt, 0), AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    // Packets of disabled streams and packets without times leave m_lastPts unset, so several
    // reads may be needed, bounded by kSeekReads.
    for (int i = 0; i < kSeekReads && m_lastPts == kLMNoTime; ++i) {
        if (!cacheNextFramePacket())
            break;
    }
    // A seek that "succeeds" without an index can leave the demuxer at the end.
    return m_lastPts != kLMNoTime;
}

void LMFFMedia::readForwardTo(fftime target)
{
    for (int i = 0; i <= kSeekReads && m_lastPts < target; ++i) {
        if (!cacheNextFramePacket())
            break;
    }
}

bool LMFFMedia::hasKeyPacketsBefore(fftime target) const
{
    // Streams that are closed, disabled or not video do not hold up the answer, so an audio-only
    // media accepts its first landing before the target. A negative result from keyPacketShownBy()
    // means no such keyframe is queued.
    return std::all_of(m_streams.begin(), m_streams.end(), [&](const std::shared_ptr<LMFFMediaStream>& s) {
        return !s->isOpen() || !s->isVideo() || !isEnableForwardPacket(s)
            || s->keyPacketShownBy(toStreamTime(target, s->timebase())) >= 0;
    });
}

bool LMFFMedia::reopenAtStart()
{
    // Every seek failed: the demuxer may be anywhere, often at the end of the file.
    if (!m_madeUpTimes)
        qCWarning(lcLMMedia) << "seek failed in" << m_source->path() << ", reading from the start";
    if (!m_source->reopen(unsigned(m_streams.size())))
        return false;
    AVFormatContext* context = m_source->formatContext();
    // The AVStream pointers belonged to the previous demuxer context, so each stream is moved to
    // the one with the same index before anything is read.
    for (size_t i = 0; i < m_streams.size(); ++i)
        m_streams[i]->setStream(context->streams[i]);
    // Reading begins again at the first packet, so counting restarts at 0 too. m_madeUpTimes stays
    // set, which sends later seeks straight to this method as well.
    m_nextMadeUpTimes.clear();
    clearQueues();
    return true;
}

bool LMFFMedia::cacheNextFramePacket()
{
    if (!m_source)
        return false;
    const auto image = m_source->av_read_frame_image();
    if (!image)
        return false;
    AVPacket* packet = image->getPacket();
    const auto stream = mediaStreamForStreamIndex(unsigned(packet->stream_index));
    // A packet of an unwanted stream is dropped, but the answer is still true: false is kept for
    // the end of the input or a read error.
    if (!isEnableForwardPacket(stream))
        return true;
    if (packet->pts == AV_NOPTS_VALUE && packet->dts == AV_NOPTS_VALUE && packet->duration > 0
        && stream->stream()->start_time == AV_NOPTS_VALUE) {
        // Raw streams such as H.264 carry no times at all: count them up from the start.
        const auto index = size_t(packet->stream_index);
        if (m_nextMadeUpTimes.size() <= index)
            m_nextMadeUpTimes.resize(index + 1, 0);
        // Three packets with duration 3600 get decode times 0, 3600 and 7200. The count is per
        // stream and is right only for unbroken reading from the start, hence the flag that
        // changes how seek() works.
        packet->dts = m_nextMadeUpTimes[index];
        m_nextMadeUpTimes[index] += packet->duration;
        m_madeUpTimes = true;
        stream->setCountsFrameTimes();
    }
    image->setTime_base(stream->timebase());
    stream->cache_raw_packet_image(image);
    const int64_t t = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (t == AV_NOPTS_VALUE)
        return true;
    // This is the latest packet's time, not the highest one so far: with reordered pictures or
    // interleaved streams it can step back a little.
    m_lastPts = av_rescale_q(t, stream->timebase(), kFFTimeBase);
    return true;
}

bool LMFFMedia::isEnableForwardPacket(const std::shared_ptr<LMFFMediaStream>& stream) const
{
    return stream && stream->enable() && !(stream->isVideo() && m_disableVideo);
}

// Advances one stream by one result: a decoded frame, or in copy mode a packet left waiting in its
// queue. False tells the caller to stop; true does not promise a frame, since the read-ahead limit
// may have ended the call, so callers check the stream itself.
bool LMFFMedia::forwardStream(const std::shared_ptr<LMFFMediaStream>& s)
{
    if (!s)
        return false;
    const bool copying = (s->isAudio() && m_copyAudioStream) || (s->isVideo() && m_copyVideoStream);
    fftime limit = m_lastPts;
    // Decoded audio is limited by its own clock when that is behind the demuxer: with the clock at
    // 5 s and the last packet at 6 s, reading stops at 7 s instead of 8 s.
    if (s->isAudio() && !m_copyAudioStream && limit != kLMNoTime) {
        const fftime clock = av_rescale_q(s->audio_sync_frame(), s->audioOutputTimebase(), kFFTimeBase);
        limit = std::min(limit, clock);
    }
    limit = limit == kLMNoTime ? kLMNoTime : limit + kForwardReadAhead;
    // Clears the mark of the previous call, so that hasFrame() below can only mean a frame
    // obtained now.
    s->setHasFrame(false);
    if (!copying && s->takeAheadFrame())
        return true;
    bool answer = true;
    // Callers loop while forwarding answers YES: a stop before anything was read or decoded
    // answers NO, or they would spin.
    bool progressed = false;
    // With its video switched off (audio-only export reading) the media has no video.
    const bool mediaHasVideo = hasVideo();
    while (true) {
        // In this mode audio and subtitles must not read on, as that would pile up video packets.
        // Nothing has progressed on the first pass, so the answer is false.
        if (!s->isVideo() && mediaHasVideo && m_disableCacheVideo)
            return answer && progressed;
        // Keeps a sparse or silent stream from pulling the whole file into the other queues. The
        // limit was fixed on entry and does not move with m_lastPts.
        if (limit != kLMNoTime && m_lastPts != kLMNoTime && m_lastPts >= limit)
            return answer && progressed;
        if (copying) {
            if (s->hasPacket())
                return true;
            if (!cacheNextFramePacket())
                return false;
            continue;
        }
        // One packet can yield several frames, so the decoder is emptied before it is fed again. A
        // true answer without a frame just goes round once more.
        if (s->receivePendingFrame()) {
            progressed = true;
            if (s->hasFrame())
                return answer;
            continue;
        }
        auto packet = s->popFirstRawPacket();
        bool readFailed = false;
        if (!packet) {
            // The packet read may belong to another stream, in which case the second pop finds
            // nothing and the loop continues with another read.
            answer = cacheNextFramePacket();
            readFailed = !answer;
            progressed = progressed || answer;
            packet = s->popFirstRawPacket();
        }
        if (packet) {
            s->decodePacket(packet->getPacket());
            progressed = true;
        }
        if (readFailed && !packet) {
            // The end of the file: the decoder still holds the last pictures (reordering,
            // frame threads); take them before answering that nothing is left.
            if (s->drainDecoder() && s->hasFrame())
                return true;
            return false;
        }
        if (s->hasFrame())
            return answer;
    }
}

std::shared_ptr<LMFFImage> LMFFMedia::videoFrameImageAtTime(fftime t)
{
    const auto vs = videoStream();
    if (!vs)
        return nullptr;
    const int64_t target = toStreamTime(t + start_time(), vs->timebase());
    // Tests only the end of the frame's span: with pts 100 and duration 40, target 139 is covered
    // and 140 is not. A frame that starts after the target passes too; the forward branch deals
    // with that through stepBack().
    auto covers = [&](const AVFrame* frame) {
        return frame && frame->data[0] && frame->pts != AV_NOPTS_VALUE
            && target < frame->pts + vs->frameDuration(frame);
    };
    if (!m_reversePlay) {
        // Counts the rounds that begin with an empty packet queue, so a stream that has run dry
        // ends the search after 30 of them.
        int budget = 30;
        while (true) {
            if (!vs->hasPacket()) {
                if (budget == 0)
                    break;
                --budget;
            }
            // Checking before decoding lets repeated requests within one frame's span reuse the
            // current picture.
            if (covers(vs->frame()))
                break;
            if (!forwardStream(vs))
                break;
            // A picture that starts after the time: the one before it is still on screen
            // (a gap, or pictures lost where a file was cut).
            const AVFrame* next = vs->frame();
            if (next->pts != AV_NOPTS_VALUE && next->pts > target && vs->stepBack())
                break;
        }
        return LMFFImage::imageWithFrame(vs->frame());
    }
    auto frames = vs->get_frames();
    // Reverse play answers from the frames the stream has kept. When the oldest is already later
    // than the target, an earlier stretch has to be decoded, which takes a seek.
    if (frames.empty() || frames.front()->getFrame()->pts > target) {
        seek(t);
    }
    int budget = 30;
    while (true) {
        if (!vs->hasPacket()) {
            if (budget == 0)
                break;
            --budget;
        }
        frames = vs->get_frames();
        if (!frames.empty() && covers(frames.back()->getFrame()))
            break;
        if (!forwardStream(vs))
            break;
    }
    frames = vs->get_frames();
    if (frames.empty())
        return LMFFImage::imageWithFrame(vs->frame());
    std::shared_ptr<LMFFImage> answer;
    // The last kept frame strictly before the target wins: with frames at 0, 40 and 80, target 80
    // gives 40. If none is earlier, the first kept frame is used.
    for (const auto& image : frames)
        if (image->getFrame()->pts < target)
            answer = image;
    return answer ? answer : frames.front();
}

void LMFFMedia::thumbnailAtTime(fftime t, fftime currentTime, const std::function<void(AVFrame*)>& block)
{
    const auto vs = videoStream();
    if (!vs)
        return;
    seek(t);
    if (!vs->frame()->data[0])
        forwardStream(vs);
    // The frame belongs to the stream and the seek below moves on from it, so the block must take
    // what it needs during the call. Its data[0] is null when nothing could be decoded.
    if (block)
        block(vs->frame());
    seek(currentTime);
    // A media that is not playing takes its decoder's threads again when it decodes: one that
    // only gave a picture (a clip just added) holds none meanwhile.
    if (!m_isCurrentSynced)
        for (const auto& s : m_streams)
            s->releaseDecoderThreads();
}

// Writes up to n stereo frames or leaves data untouched, so the caller clears it beforehand to get
// silence.
bool LMFFMedia::readAudioStream(const std::shared_ptr<LMFFMediaStream>& s, float* data, int n)
{
    if (!s || !data || n <= 0)
        return true;
    int buffered = s->outputSamples();
    bool ended = false;
    while (buffered < n) {
        if (!forwardStream(s)) {
            ended = true;
            break;
        }
        const int now = s->outputSamples();
        // A round that added no samples would repeat without end, so it closes the loop.
        if (now <= buffered)
            break;
        buffered = now;
    }
    const int64_t end = av_rescale_q(s->last_audio_frame_end_time(), kFFTimeBase, s->audioOutputTimebase());
    const int64_t clock = s->audio_sync_frame();
    // The buffered samples begin at end - buffered, and they are due once the requested block
    // reaches past that point. With end 10000, buffered 2048 and n 1024 they begin at 7952: clock
    // 6000 stays silent, clock 7000 reads.
    if (buffered >= n && clock + n + buffered > end)
        s->readSample(data, n);
    else if (ended && buffered > 0 && clock + n + buffered > end)
        s->readSample(data, buffered); // the last samples of the stream, then silence
    // The clock moves by the full n even when silence or fewer samples were delivered, which keeps
    // the stream in step with the timeline.
    s->setAudio_sync_frame(clock + n);
    return true;
}

bool LMFFMedia::readSample(float* buffer, const std::vector<std::shared_ptr<LMFFMediaStream>>& streams, int n)
{
    // Each stream gets its own block of 2 * n floats: with n at 512, the second stream starts at
    // float 1024. The buffer must have room for all the streams given.
    for (size_t i = 0; i < streams.size(); ++i)
        readAudioStream(streams[i], buffer + size_t(2) * size_t(n) * i, n);
    return true;
}

bool LMFFMedia::readSample(float* buffer, int n)
{
    // Mixes the enabled audio streams by adding them to what the buffer already holds, so the
    // caller starts from zeros. The sums are not clamped.
    if (!buffer || n <= 0)
        return true;
    const auto streams = audios();
    // Kept between calls: this runs for every audio block.
    const size_t count = size_t(2) * size_t(n);
    if (m_sampleScratch.size() < count)
        m_sampleScratch.resize(count);
    float* scratch = m_sampleScratch.data();
    for (const auto& s : streams) {
        // readAudioStream() may write nothing, and the previous stream's samples would then be
        // mixed in a second time.
        std::fill(scratch, scratch + count, 0.0f);
        readAudioStream(s, scratch, n);
        for (size_t i = 0; i < count; ++i)
            buffer[i] += scratch[i];
    }
    return true;
}

bool LMFFMedia::readSample(float* buffer, int nbStream, int n)
{
    if (nbStream < 1)
        return readSample(buffer, n);
    auto streams = audios();
    // Surplus streams are dropped; if there are fewer streams than nbStream, the remaining blocks
    // are left as they were.
    if (streams.size() > size_t(nbStream))
        streams.resize(size_t(nbStream));
    return readSample(buffer, streams, n);
}

std::shared_ptr<LMFFImage> LMFFMedia::readNextVideoPacket()
{
    return readNextPacketInStream(videoStream());
}

std::shared_ptr<LMFFImage> LMFFMedia::readNextAudioPacket()
{
    return readNextPacketInStream(audioStream());
}

std::shared_ptr<LMFFImage> LMFFMedia::readNextPacketInStream(const std::shared_ptr<LMFFMediaStream>& s)
{
    if (!s)
        return nullptr;
    auto packet = s->popFirstRawPacket();
    // Relies on the copy flag for this kind of stream. Without it forwardStream() decodes the
    // packets it reads, and little or nothing is left in the queue to pop.
    for (int i = 0; !packet && i < 10; ++i) {
        if (!forwardStream(s))
            break;
        packet = s->popFirstRawPacket();
    }
    if (packet) {
        packet->setPkt_time_offset(start_time());
        packet->setPkt_display_time(m_moviePosition);
    }
    return packet;
}

LMPlacedImage LMFFMedia::subtitleAtTime(fftime t)
{
    const auto ss = subtitleStream();
    if (!ss)
        return {};
    const int64_t target = av_rescale_q(t + start_time(), kFFTimeBase, ss->timebase());
    if (ss->isPictureSubtitle()) {
        // Authoring tools may mux a subpicture well after the video of its time: read a
        // little past the time (the packets of the other streams wait in their queues) and
        // decode what starts by it.
        const fftime readUntil = t + start_time() + kSubtitleReadAhead;
        for (int reads = 0; reads <= kSeekReads; ++reads) {
            // Decodes the packets that are due and stops at the first one that starts after the
            // target, leaving it queued for a later call.
            while (ss->hasPacket()) {
                const AVPacket* packet = ss->firstRawPacket()->getPacket();
                const int64_t at = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
                if (at != AV_NOPTS_VALUE && at > target)
                    break;
                const auto image = ss->popFirstRawPacket();
                ss->decodePacket(image->getPacket());
            }
            // A packet still queued here lies in the future, so nothing due remains to be read;
            // otherwise reading stops a second past the time.
            if (ss->hasPacket() || (m_lastPts != kLMNoTime && m_lastPts >= readUntil))
                break;
            if (!cacheNextFramePacket())
                break;
        }
    }
    const AVFrame* frame = ss->frame();
    // Both ends of the span are exclusive: with pts 1000 and duration 2000, targets 1001 to 2999
    // show the picture.
    if (frame->pts != AV_NOPTS_VALUE && frame->pts < target && target - frame->pts < frame->pkt_duration)
        return ss->subtitle();
    return {};
}

QString LMFFMedia::subtitleStringAtTime(fftime t)
{
    const auto ss = subtitleStream();
    if (!ss)
        return QString();
    const int64_t target = av_rescale_q(t + start_time(), kFFTimeBase, ss->timebase());
    auto frame = [&] { return ss->frame(); };
    // Skips cues that ended before the target. The cue it stops at may start later still, so the
    // span is tested again below, and a gap between cues gives an empty string.
    while (frame()->pts == AV_NOPTS_VALUE || frame()->pts + frame()->pkt_duration < target) {
        if (!forwardStream(ss))
            break;
    }
    const AVFrame* f = frame();
    if (f->pts == AV_NOPTS_VALUE || !(f->pts < target && target - f->pts < f->pkt_duration) || !ss->assFrame())
        return QString();
    return ss->assFrame()->dialogString();
}

std::shared_ptr<LMAssFrame> LMFFMedia::readNextSubtitle()
{
    const auto ss = subtitleStream();
    if (!ss)
        return nullptr;
    // Clearing the previous cue makes the loop wait for a new one; at the end of the input the
    // answer is therefore null.
    ss->setAssFrame(nullptr);
    while (!ss->assFrame()) {
        if (!forwardStream(ss))
            break;
    }
    return ss->assFrame();
}
