/*
 * Turns the queued packets of one stream into its current output with FFmpeg. Packets wait in a
 * queue until popped, and decodePacket sends one to the decoder; receiveFrames then makes video
 * pictures current in m_frame and writes audio to the resampler, which readSample empties.
 * Subtitles take their own path into an image or a text frame. m_frame is shared by all these
 * paths: its pts is the position, and seek sets it to the target, against which audio frames and
 * queued key packets are compared. Decoding needs a successful open, and after drainDecoder a seek
 * must come before new packets.
 */
#include "Korrafin/Media/LMFFMediaStream.h"

#include "Korrafin/Audio/LMFFAudioResample.h"
#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Base/LMLog.h"
#include "Korrafin/Base/LMSetup.h"
#include "Korrafin/Base/LibMedia.h"
#include "Korrafin/Media/LMAssFrame.h"
#include "Korrafin/Media/LMFFImage.h"
#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Media/LMMediaSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Microseconds, the unit of m_lastAudioFrameTime and of the times FFmpeg gives a decoded subtitle.
constexpr AVRational kFFTimeBase{1, 1000000};
constexpr AVRational kMilliseconds{1, 1000};
constexpr size_t kMaxQueuedPackets = 1000;
constexpr size_t kQueueTrim = 100;
} // namespace

LMFFMediaStream::LMFFMediaStream(const std::shared_ptr<LMFFMedia>& media, AVStream* stream)
    : m_media(media), m_stream(stream), m_frame(lmff::makeFrame()), m_previousFrame(lmff::makeFrame()),
      m_aheadFrame(lmff::makeFrame())
{
}

LMFFMediaStream::~LMFFMediaStream()
{
    // Freeing the codec context has to happen under the codec lock, which close() takes; leaving
    // it to the member's own destructor would free it without the lock.
    close();
}

int LMFFMediaStream::mediaType() const
{
    // Without a stream the type is unknown, so isVideo, isAudio and isSubtitle all answer false.
    // Methods that test one of them first may then use m_stream without a null check.
    return m_stream ? int(m_stream->codecpar->codec_type) : int(AVMEDIA_TYPE_UNKNOWN);
}

bool LMFFMediaStream::isVideo() const
{
    return mediaType() == AVMEDIA_TYPE_VIDEO;
}

bool LMFFMediaStream::isAudio() const
{
    return mediaType() == AVMEDIA_TYPE_AUDIO;
}

bool LMFFMediaStream::isSubtitle() const
{
    return mediaType() == AVMEDIA_TYPE_SUBTITLE;
}

bool LMFFMediaStream::isPictureSubtitle() const
{
    if (!isSubtitle())
        return false;
    // The codec's descriptor tells pictures from text, so this works before the decoder is open. A
    // codec id FFmpeg has no descriptor for counts as not a picture subtitle.
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(m_stream->codecpar->codec_id);
    return descriptor && (descriptor->props & AV_CODEC_PROP_BITMAP_SUB);
}

bool LMFFMediaStream::isOpen() const
{
    return m_codecContext && avcodec_is_open(m_codecContext.get());
}

AVRational LMFFMediaStream::timebase() const
{
    if (!m_stream)
        return AVRational{1, 1};
    // Both parts are kept at 1 or more, because this value goes into av_rescale_q as source and as
    // target, where a zero would mean a division by zero.
    return AVRational{std::max(m_stream->time_base.num, 1), std::max(m_stream->time_base.den, 1)};
}

AVRational LMFFMediaStream::framebase() const
{
    const int rate = m_codecContext ? m_codecContext->sample_rate : (m_stream ? m_stream->codecpar->sample_rate : 0);
    return AVRational{1, std::max(rate, 1)};
}

AVRational LMFFMediaStream::audioOutputTimebase() const
{
    const int rate = m_resample ? m_resample->outFormat().sample_rate : 0;
    return AVRational{1, std::max(rate, 1)};
}

LMFFAudioFormat LMFFMediaStream::audioFormat() const
{
    if (!isAudio())
        return {-1, 0, 0};
    // An open decoder's values win over the container's, since decoding can settle what the
    // container left out or got wrong.
    const AVChannelLayout* layout = m_codecContext ? &m_codecContext->ch_layout : &m_stream->codecpar->ch_layout;
    const int format = m_codecContext ? m_codecContext->sample_fmt : m_stream->codecpar->format;
    const int rate = m_codecContext ? m_codecContext->sample_rate : m_stream->codecpar->sample_rate;
    uint64_t mask = 0;
    // The stream's own mask is used only if it is in native order and has as many bits as there
    // are channels. Anything else gets the default layout for the count, so the resampler is given
    // a mask that agrees with the channel number.
    if (layout->order == AV_CHANNEL_ORDER_NATIVE && layout->u.mask
        && lm_get_channel_layout_nb_channels(layout->u.mask) == layout->nb_channels)
        mask = layout->u.mask;
    else
        mask = lm_get_default_channel_layout(layout->nb_channels);
    return {format, mask, rate};
}

LMFFAudioFormat LMFFMediaStream::audioOutputFormat() const
{
    return m_resample ? m_resample->outFormat() : LMFFAudioFormat{0, 0, 0};
}

int LMFFMediaStream::channels() const
{
    return lm_get_channel_layout_nb_channels(audioFormat().channel_layout);
}

int LMFFMediaStream::outputSamples() const
{
    return m_resample ? m_resample->outputSamples() : 0;
}

LMFFVideoFormat LMFFMediaStream::videoFormat() const
{
    if (!isVideo())
        return {-1, 0, 0};
    if (m_codecContext)
        return {m_codecContext->pix_fmt, m_codecContext->width, m_codecContext->height};
    return {m_stream->codecpar->format, m_stream->codecpar->width, m_stream->codecpar->height};
}

double LMFFMediaStream::sample_aspect_ratio() const
{
    const AVRational sar = m_codecContext ? m_codecContext->sample_aspect_ratio
                                          : (m_stream ? m_stream->codecpar->sample_aspect_ratio : AVRational{0, 1});
    // FFmpeg writes an unknown ratio as 0/1, which ends up as square pixels here.
    if (sar.num > 0 && sar.den > 0)
        return av_q2d(sar);
    return 1.0;
}

int64_t LMFFMediaStream::bitrate() const
{
    if (m_codecContext)
        return m_codecContext->bit_rate;
    return m_stream ? m_stream->codecpar->bit_rate : 0;
}

int LMFFMediaStream::get_codec_id() const
{
    if (m_codecContext)
        return m_codecContext->codec_id;
    return m_stream ? int(m_stream->codecpar->codec_id) : 0;
}

QString LMFFMediaStream::codecName() const
{
    if (m_codecContext && m_codecContext->codec && m_codecContext->codec->name)
        return QString::fromUtf8(m_codecContext->codec->name);
    return QString(QLatin1String(""));
}

QString LMFFMediaStream::language() const
{
    QString code = getMetadataValueForKey(QStringLiteral("language"));
    if (code.isNull())
        code = QLatin1String("");
    return LibMedia::displayStringForLanguage(code);
}

QString LMFFMediaStream::getMetadataValueForKey(const QString& key) const
{
    return m_stream ? LMMediaSource::getMetadataValueForKey(key, m_stream->metadata) : QString();
}

int LMFFMediaStream::getMetadataRotate() const
{
    if (!m_stream)
        return 0;
    // FFmpeg no longer keeps a "rotate" tag: the display matrix says how the picture turns.
    const uint8_t* matrix = av_stream_get_side_data(m_stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (!matrix)
        return 0;
    const double counterClockwise = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    // FFmpeg answers NaN for a matrix that can't be read as a rotation, and rounding that to an
    // integer has no defined result.
    if (std::isnan(counterClockwise))
        return 0;
    // The sign turns because FFmpeg counts counterclockwise. A matrix of 90 gives -90, and adding
    // 360 makes it 270 clockwise; a matrix of -90 gives 90.
    int degrees = int(std::lround(-counterClockwise)) % 360;
    if (degrees < 0)
        degrees += 360;
    return degrees;
}

int64_t LMFFMediaStream::duration() const
{
    if (!m_stream)
        return 0;
    if (m_stream->duration != AV_NOPTS_VALUE && m_stream->duration != 0)
        return m_stream->duration;
    if (isAudio())
        return m_stream->nb_frames;
    return 0;
}

float LMFFMediaStream::framerate() const
{
    if (!m_stream)
        return 30;
    float rate = 0;
    const AVRational r = m_stream->r_frame_rate;
    if (r.num == 24000 && r.den == 1001)
        rate = 23.97f;
    else if (r.num == 30000 && r.den == 1001)
        rate = 29.97f;
    else if (r.num > 0 && r.den > 0)
        rate = float(r.num / r.den);
    // A rate outside 1 to 50 is not believed, and the average rate is tried instead. If that is
    // out of range too the answer is 30: a stream giving 60/1 for both ends at 30.
    if (rate < 1 || rate > 50) {
        const AVRational a = m_stream->avg_frame_rate;
        if (a.num > 0 && a.den > 0)
            rate = float(a.num / a.den);
    }
    if (rate > 50 || rate < 1)
        rate = 30;
    return rate;
}

// Safe to repeat: an open stream is left as it is. Each fresh opening starts with one decoder
// thread, no pending output and, for audio, a new resampler.
bool LMFFMediaStream::open()
{
    if (isOpen())
        return true;
    if (!m_stream)
        return false;
    // A DVD title opens a media per cell run at once: a video decoder takes its threads only
    // when its media decodes, so that the runs not playing hold none.
    if (!openDecoder(false))
        return false;
    m_waitsForThreads = isVideo();
    m_outputPending = false;
    m_draining = false;
    if (isAudio())
        m_resample = std::make_shared<LMFFAudioResample>();
    // Cover art is not a video to play.
    if (m_stream->disposition == AV_DISPOSITION_ATTACHED_PIC)
        close();
    return isOpen();
}

// Builds a complete new context and stores it in m_codecContext only once it is open, so a failure
// leaves the member untouched. Callers that replace a decoder move the old one out first and put
// it back when this answers false.
bool LMFFMediaStream::openDecoder(bool threaded)
{
    const AVCodec* codec = avcodec_find_decoder(m_stream->codecpar->codec_id);
    if (!codec)
        return false;
    // Declared before the context's owner and so destroyed after it: on a failing return the
    // half-built context is still freed under the lock.
    std::lock_guard guard(lm_codec_lock());
    lmff::CodecContextPtr owner(avcodec_alloc_context3(codec));
    AVCodecContext* context = owner.get();
    if (!context || avcodec_parameters_to_context(context, m_stream->codecpar) < 0)
        return false;
    // A palette given through fillPalette replaces the container's extradata. It is read only
    // here, so it has to be set before the decoder is opened and has no effect on one already
    // open.
    if (!m_paletteExtradata.empty()) {
        // The context owns its extradata and frees it with FFmpeg's allocator, so the old block is
        // released and the new one allocated the same way.
        av_freep(&context->extradata);
        context->extradata_size = 0;
        // FFmpeg's readers may look past the end of extradata by up to the padding.
        context->extradata
            = static_cast<uint8_t*>(av_mallocz(m_paletteExtradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (context->extradata) {
            std::memcpy(context->extradata, m_paletteExtradata.data(), m_paletteExtradata.size());
            context->extradata_size = int(m_paletteExtradata.size());
        }
    }
    // Gives the decoder the unit of the packet times. FFmpeg needs it to fill in a subtitle's pts
    // in microseconds, which decodeSubtitlePacket reads first.
    context->pkt_timebase = m_stream->time_base;
    // Every title would be slow on one thread.
    if (threaded && codec->type == AVMEDIA_TYPE_VIDEO)
        context->thread_count = 0;
    if (avcodec_open2(context, codec, nullptr) < 0)
        return false;
    m_codecContext = std::move(owner);
    return true;
}

void LMFFMediaStream::takeDecoderThreads()
{
    if (!m_waitsForThreads || !isOpen())
        return;
    // Cleared before the attempt, so if the threaded decoder can't be opened the single-threaded
    // one goes on decoding and the swap is not tried again for each packet.
    m_waitsForThreads = false;
    // Nothing was sent to the one-thread decoder since it opened or was flushed: swapping it
    // loses no state.
    lmff::CodecContextPtr single = std::move(m_codecContext);
    if (!openDecoder(true)) {
        m_codecContext = std::move(single);
        return;
    }
    // openDecoder takes and releases the codec lock itself, so it is taken again here just to free
    // the old decoder.
    std::lock_guard guard(lm_codec_lock());
    single.reset();
}

void LMFFMediaStream::releaseDecoderThreads()
{
    if (!isVideo() || !isOpen() || m_waitsForThreads)
        return;
    // The old decoder is kept until the new one is open; on failure it comes back with its state
    // intact, and the stream still counts as holding threads.
    lmff::CodecContextPtr threaded = std::move(m_codecContext);
    if (!openDecoder(false)) {
        m_codecContext = std::move(threaded);
        return;
    }
    {
        std::lock_guard guard(lm_codec_lock());
        threaded.reset();
    }
    m_waitsForThreads = true;
    // Output and draining belonged to the decoder just freed; the new one has been sent nothing.
    m_outputPending = false;
    m_draining = false;
}

// Drops the queue, the resampler, the subtitles and the pictures kept around the current one, but
// leaves m_frame and the palette. A later open() therefore uses the same palette again.
void LMFFMediaStream::close()
{
    m_rawPackets.clear();
    m_resample.reset();
    m_subtitle = {};
    m_assFrame.reset();
    m_cachedFrames.clear();
    av_frame_unref(m_previousFrame.get());
    av_frame_unref(m_aheadFrame.get());
    if (m_codecContext) {
        std::lock_guard guard(lm_codec_lock());
        m_codecContext.reset();
    }
    m_outputPending = false;
    m_draining = false;
}

// Turns 16 colours, packed as Y, Cr, Cb from the high byte down, into the "palette:" text of
// hexadecimal RGB values that the decoder reads from its extradata. The array must hold 16
// entries; null leaves the earlier palette in place.
void LMFFMediaStream::fillPalette(const uint32_t* palette)
{
    if (!palette)
        return;
    QByteArray text("palette:");
    for (int i = 0; i < 16; ++i) {
        const int y = int((palette[i] >> 16) & 0xff);
        const int cr = int((palette[i] >> 8) & 0xff);
        const int cb = int(palette[i] & 0xff);
        auto clamp = [](double v) { return std::clamp(int(v), 0, 255); };
        // Cr and Cb are centred on 128, so 128 in both leaves a grey: Y 16 gives 16, 16, 16 and
        // the text "101010". Clamping keeps a strong colour from spilling into the neighbouring
        // byte when the three are joined.
        const int r = clamp(y + 1.4075 * (cr - 128));
        const int g = clamp(y - 0.3455 * (cb - 128) - 0.7169 * (cr - 128));
        const int b = clamp(y + 1.779 * (cb - 128));
        text += QByteArray::number(r * 65536 + g * 256 + b, 16) + ',';
    }
    text += "\n\r";
    // The text takes at most 122 bytes (8, then 16 times 7, then 2), so it fits and the rest of
    // the 256 stays zero.
    m_paletteExtradata.assign(256, 0);
    std::memcpy(m_paletteExtradata.data(), text.constData(), size_t(std::min<qsizetype>(text.size(), 256)));
}

// Leaves a frame with a time but no picture data. The empty data matters:
// cache_video_frame_to_list and stepBack test data[0], so this placeholder is never shown as an
// earlier picture.
void LMFFMediaStream::resetCurrentFrame(int64_t time)
{
    av_frame_unref(m_frame.get());
    m_frame->pts = time;
    m_frame->best_effort_timestamp = time;
    m_frame->pkt_dts = time;
    m_frame->pkt_duration = 0;
}

void LMFFMediaStream::seek(int64_t time)
{
    // The flush drops the decoder's reference pictures and held output, and also ends a drain,
    // after which FFmpeg would refuse new packets.
    if (m_codecContext)
        avcodec_flush_buffers(m_codecContext.get());
    m_outputPending = false;
    m_draining = false;
    resetCurrentFrame(time);
    av_frame_unref(m_previousFrame.get());
    av_frame_unref(m_aheadFrame.get());
    // Counting starts over with the first timed packet decoded after the seek.
    m_countStart = AV_NOPTS_VALUE;
    m_countedFrames = 0;
    m_subtitle = {};
    m_rawPackets.clear();
    m_cachedFrames.clear();
    const int outRate = m_resample ? m_resample->outFormat().sample_rate : 44100;
    // The audio clock counts output samples, so the target is converted to the output rate: 180000
    // in a 1/90000 time base becomes 96000 at 48000 Hz. Without a resampler 44100 is assumed.
    m_audioSyncFrame = av_rescale_q(time, timebase(), AVRational{1, std::max(outRate, 1)});
    if (m_resample)
        m_resample->clear();
}

void LMFFMediaStream::cache_raw_packet(const AVPacket* packet)
{
    if (!packet)
        return;
    auto image = LMFFImage::imageWithPacket(packet);
    image->setTime_base(timebase());
    cache_raw_packet_image(image);
}

void LMFFMediaStream::cache_raw_packet_image(const std::shared_ptr<LMFFImage>& image)
{
    if (!image)
        return;
    m_rawPackets.push_back(image);
    // A stream whose packets are read but never consumed loses its oldest ones.
    if (m_rawPackets.size() > kMaxQueuedPackets)
        m_rawPackets.erase(m_rawPackets.begin(), m_rawPackets.begin() + kQueueTrim);
}

std::shared_ptr<LMFFImage> LMFFMediaStream::popFirstRawPacket()
{
    if (m_rawPackets.empty())
        return {};
    auto first = m_rawPackets.front();
    m_rawPackets.pop_front();
    return first;
}

void LMFFMediaStream::removeAllCachePackets()
{
    m_rawPackets.clear();
}

void LMFFMediaStream::auto_skip_cached_packet()
{
    if (!isOpen()) {
        m_rawPackets.clear();
        return;
    }
    if (!isVideo())
        return;
    // m_frame->pts is the seek target until a picture is decoded, then that picture's time.
    // Packets before the key packet aren't needed to show it. With 0 or -1 the queue stays whole,
    // as there is nothing to drop or no key packet is known to be early enough.
    const qsizetype key = keyPacketShownBy(m_frame->pts);
    if (key > 0)
        m_rawPackets.erase(m_rawPackets.begin(), m_rawPackets.begin() + key);
}

qsizetype LMFFMediaStream::keyPacketShownBy(int64_t time) const
{
    // By display time: with open GOPs a keyframe decoded before the time but shown after it
    // loses the pictures between (they need the GOP before).
    int64_t nextKeyDecoded = AV_NOPTS_VALUE;
    // Goes from the newest packet back, so the first match is the latest usable key packet, and
    // nextKeyDecoded holds the decode time of the key packet that follows in the queue. With
    // untimed key packets decoded at 0 and 15, time 15 finds the first one, while time 12 finds
    // none and gives -1.
    for (size_t i = m_rawPackets.size(); i-- > 0;) {
        const AVPacket* packet = m_rawPackets[i]->getPacket();
        if (!packet || !(packet->flags & AV_PKT_FLAG_KEY))
            continue;
        const int64_t decoded = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        int64_t shown = packet->pts;
        // Times the media counts up are decode times, and pictures are timed from the key
        // packet on. Otherwise a key packet without its own display time (raw MPEG-2, where
        // only B-frames are timed) is shown after its leading pictures, yet before the next
        // key packet is decoded.
        if (m_countsFrameTimes)
            shown = decoded;
        else if (shown == AV_NOPTS_VALUE)
            shown = nextKeyDecoded;
        if (shown != AV_NOPTS_VALUE && shown <= time)
            return qsizetype(i);
        nextKeyDecoded = decoded;
    }
    return -1;
}

int64_t LMFFMediaStream::frameDuration(const AVFrame* frame) const
{
    if (frame && frame->pkt_duration > 0)
        return frame->pkt_duration;
    // Some containers give no packet durations: one frame at the stream's rate.
    AVRational rate = m_stream ? m_stream->avg_frame_rate : AVRational{0, 1};
    if (rate.num <= 0 || rate.den <= 0)
        rate = m_stream ? m_stream->r_frame_rate : AVRational{0, 1};
    if (rate.num <= 0 || rate.den <= 0)
        return 0;
    // One frame at 25/1 is 1/25 of a second, which is 3600 in a 1/90000 time base. The zero
    // returned above means the span is not known.
    return av_rescale_q(1, av_inv_q(rate), timebase());
}

bool LMFFMediaStream::decodePacket(const AVPacket* packet)
{
    if (!packet || packet->size <= 0 || !isOpen())
        return false;
    if (isSubtitle())
        return decodeSubtitlePacket(packet);
    // Must come before the first send: swapping decoders later would lose the packets already
    // given to the old one.
    takeDecoderThreads();
    int rc = avcodec_send_packet(m_codecContext.get(), packet);
    if (rc == AVERROR(EAGAIN)) {
        // Output left from earlier input must go first.
        if (isVideo()) {
            // One picture at a time: keep the packet for the next pass.
            auto again = LMFFImage::imageWithPacket(packet);
            again->setTime_base(timebase());
            // Goes to the front, since it was the oldest packet and decoders need their input in
            // order.
            m_rawPackets.push_front(again);
            return receiveFrames(ReceiveMode::One, AV_NOPTS_VALUE);
        }
        // Sound has no one-at-a-time limit, as each frame is written to the resampler, so the
        // decoder is emptied and the same packet is sent again.
        receiveFrames(ReceiveMode::All, AV_NOPTS_VALUE);
        rc = avcodec_send_packet(m_codecContext.get(), packet);
    }
    if (rc < 0 && rc != AVERROR(EAGAIN))
        return false;
    // Only the first packet with a decode time after a seek sets the start and step, from which
    // receiveFrames times every picture until the next seek.
    if (m_countsFrameTimes && m_countStart == AV_NOPTS_VALUE && packet->dts != AV_NOPTS_VALUE) {
        m_countStart = packet->dts;
        m_countStep = packet->duration;
    }
    const int64_t packetTime = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    // A video packet yields one picture at a time: what else the decoder holds is taken by
    // the next forwarding, so that no picture is overwritten unseen.
    return receiveFrames(isVideo() ? ReceiveMode::One : ReceiveMode::All, packetTime);
}

// Works on the caller's frame and leaves m_frame, the resampler and m_outputPending alone. A null
// packet only asks for output; it is not passed on, because FFmpeg would take it as the end of the
// input.
bool LMFFMediaStream::decodePacket(const AVPacket* packet, AVFrame* frame)
{
    if (!isOpen() || !frame || isSubtitle())
        return false;
    if (packet)
        takeDecoderThreads();
    if (packet && avcodec_send_packet(m_codecContext.get(), packet) < 0)
        return false;
    return avcodec_receive_frame(m_codecContext.get(), frame) >= 0;
}

bool LMFFMediaStream::receivePendingFrame()
{
    // m_outputPending is set by each received frame and cleared when the decoder has no more, so
    // after a picture one further call may still answer false.
    if (!m_outputPending || !isOpen() || isSubtitle())
        return false;
    return receiveFrames(isVideo() ? ReceiveMode::One : ReceiveMode::All, AV_NOPTS_VALUE);
}

bool LMFFMediaStream::drainDecoder()
{
    if (!isOpen() || isSubtitle() || m_draining)
        return false;
    // The end marker is sent once per drain. Further pictures then come through
    // receivePendingFrame, and seek() or a reopening allows another drain.
    m_draining = true;
    if (avcodec_send_packet(m_codecContext.get(), nullptr) < 0)
        return false;
    return receiveFrames(isVideo() ? ReceiveMode::One : ReceiveMode::All, AV_NOPTS_VALUE);
}

// Takes one frame, or all the decoder can give, and spreads them by stream type. packetTime and
// sampleOffset last for this call only, so sound frames are placed relative to the packet that was
// just sent.
bool LMFFMediaStream::receiveFrames(ReceiveMode mode, int64_t packetTime)
{
    bool produced = false;
    int64_t sampleOffset = 0;
    lmff::FramePtr frame = lmff::makeFrame();
    while (true) {
        const int rc = avcodec_receive_frame(m_codecContext.get(), frame.get());
        if (rc < 0) {
            m_outputPending = false;
            break;
        }
        m_outputPending = true;
        int64_t time = frame->best_effort_timestamp;
        if (time == AV_NOPTS_VALUE)
            time = frame->pts;
        frame->pts = time;
        if (isAudio()) {
            handleAudioFrame(frame.get(), packetTime, sampleOffset);
            produced = true;
        } else if (isVideo()) {
            // Decoding starts at a key packet, shown before every picture decoded after it.
            if (m_countsFrameTimes && m_countStart != AV_NOPTS_VALUE)
                frame->pts = m_countStart + m_countedFrames++ * m_countStep;
            cache_video_frame_to_list(frame.get());
            m_hasFrame = true;
            produced = true;
        }
        av_frame_unref(frame.get());
        if (mode == ReceiveMode::One)
            break;
    }
    return produced;
}

// Gives a decoded frame a time, then passes it to the resampler or drops it as too early.
// packetTime and sampleOffset are updated for the next frame of the same call.
void LMFFMediaStream::handleAudioFrame(AVFrame* frame, int64_t& packetTime, int64_t& sampleOffset)
{
    const LMFFAudioFormat format = audioFormat();
    if (frame->ch_layout.order != AV_CHANNEL_ORDER_NATIVE || frame->ch_layout.u.mask != format.channel_layout) {
        const int channels = frame->ch_layout.nb_channels;
        // The frame is relabelled with the mask audioFormat() reports, so frame and resampler
        // setup agree. This is done only when the channel counts match, because a mask with
        // another count would misdescribe the sample data.
        if (lm_get_channel_layout_nb_channels(format.channel_layout) == channels) {
            av_channel_layout_uninit(&frame->ch_layout);
            av_channel_layout_from_mask(&frame->ch_layout, format.channel_layout);
        }
    }
    if (m_codecContext->sample_rate > 0)
        frame->sample_rate = m_codecContext->sample_rate;
    const int n = frame->nb_samples;
    const AVRational tb = timebase();
    const AVRational fb = AVRational{1, std::max(frame->sample_rate, 1)};
    // The frame's length from its sample count: 1024 samples at 48000 Hz are 1920 in a 1/90000
    // time base.
    const int64_t d = av_rescale_q(n, fb, tb);
    // A frame without its own time follows the ones before it from the same packet.
    int64_t time = frame->pts;
    if (time == AV_NOPTS_VALUE) {
        if (packetTime != AV_NOPTS_VALUE)
            time = packetTime + av_rescale_q(sampleOffset, fb, tb);
        else if (m_lastAudioFrameTime != kLMNoTime)
            time = av_rescale_q(m_lastAudioFrameTime, kFFTimeBase, tb);
        else
            time = 0;
    } else if (sampleOffset == 0) {
        // The first frame's own time is better than the packet's, so later untimed frames count
        // from it: after 9000 and 1024 samples at 48000 Hz the next is at 10920.
        packetTime = time;
    }
    // Kept for dropped frames too, so an untimed frame with no packet time can still follow on
    // from the one before it.
    m_lastAudioFrameTime = av_rescale_q(time + d, tb, kFFTimeBase);
    // A frame whose middle lies before the current position belongs before the seek target.
    if (double(time) + double(d) / 2.0 >= double(m_frame->pts)) {
        frame->pts = time;
        if (m_resample)
            m_resample->writeFrame(frame);
        copyFrameAttrsToCurrentFrame(frame);
        m_frame->pts = time;
        m_frame->pkt_duration = d;
        m_hasFrame = true;
    }
    // Counts the samples of dropped frames as well, or the untimed frames after them would be
    // placed too early.
    sampleOffset += n;
}

bool LMFFMediaStream::decodeSubtitlePacket(const AVPacket* packet)
{
    AVSubtitle subtitle{};
    int gotSubtitle = 0;
    // The decoder gets a packet reference of its own, so the caller's const packet stays as it
    // was.
    const lmff::PacketPtr copy(av_packet_clone(packet));
    if (!copy)
        return false;
    const int rc = avcodec_decode_subtitle2(m_codecContext.get(), &subtitle, &gotSubtitle, copy.get());
    if (rc < 0 || !gotSubtitle)
        return false;
    const AVRational tb = timebase();
    int64_t subtitleTime = subtitle.pts;
    if (subtitleTime == AV_NOPTS_VALUE) {
        const int64_t t = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        subtitleTime = t == AV_NOPTS_VALUE ? 0 : av_rescale_q(t, tb, kFFTimeBase);
    }
    // The display start is an offset in milliseconds from the subtitle's time, so both parts are
    // converted to the stream time base before they are added.
    const int64_t time = av_rescale_q(subtitleTime, kFFTimeBase, tb)
        + av_rescale_q(subtitle.start_display_time, kMilliseconds, tb);
    uint32_t endDisplay = subtitle.end_display_time;
    // Some subtitles carry no usable end, and the packet's duration stands in: 180000 in a 1/90000
    // time base with a start of 0 ends at 2000 ms.
    if (endDisplay <= subtitle.start_display_time && packet->duration > 0)
        endDisplay = uint32_t(av_rescale_q(packet->duration, tb, kMilliseconds)) + subtitle.start_display_time;
    av_frame_unref(m_frame.get());
    m_frame->pts = time;
    m_frame->best_effort_timestamp = time;
    m_frame->pkt_dts = time;
    // Subtracted in 64 bits, because an end before the start would wrap to a huge span in unsigned
    // 32 bits.
    m_frame->pkt_duration = av_rescale_q(int64_t(endDisplay) - int64_t(subtitle.start_display_time), kMilliseconds, tb);
    const auto media = m_media.lock();
    // Each event replaces the picture of the one before: an event without one clears it.
    m_subtitle = {};
    for (unsigned i = 0; i < subtitle.num_rects; ++i) {
        const AVSubtitleRect* rect = subtitle.rects[i];
        if (rect->type == SUBTITLE_ASS) {
            auto ass = std::make_shared<LMAssFrame>();
            ass->ass = rect->ass ? QString::fromUtf8(rect->ass) : QString();
            if (!ass->ass.isEmpty()) {
                ass->pts = subtitleTime;
                ass->start_display_time = subtitle.start_display_time;
                ass->end_display_time = endDisplay;
                m_assFrame = ass;
            }
        } else if (rect->type == SUBTITLE_BITMAP && rect->w > 0 && rect->h > 0 && rect->data[0] && rect->data[1]) {
            QImage picture(rect->w, rect->h, QImage::Format_ARGB32);
            // data[0] holds one palette index per pixel and data[1] the 32-bit colours. Rows are
            // converted one by one because the rect and the image may pad their lines differently.
            for (int y = 0; y < rect->h; ++y)
                sws_convertPalette8ToPacked32(rect->data[0] + size_t(y) * size_t(rect->linesize[0]),
                                              picture.scanLine(y), rect->w, rect->data[1]);
            const int videoHeight = media ? media->videoFormat().height : 0;
            // The rect's y counts down from the top, while the stored point is the picture's lower
            // edge counted up from the bottom: in a 480-line video, y 400 and height 60 give 20.
            m_subtitle = LMPlacedImage{picture, QPointF(rect->x, videoHeight - rect->y - rect->h)};
        }
    }
    // Frees the rects FFmpeg allocated. By now the text and pixels have been copied into Qt
    // objects.
    avsubtitle_free(&subtitle);
    m_hasFrame = true;
    return true;
}

// Takes over the frame's content and leaves the caller's frame empty, which is why the reference
// for reverse play is made before the move. While reverse play is on, the newest 50 pictures are
// kept and a 51st pushes out the oldest.
void LMFFMediaStream::cache_video_frame_to_list(AVFrame* frame)
{
    const auto media = m_media.lock();
    if (frame && media && media->reversePlay()) {
        auto held = LMFFImage::imageWithEmptyFrame();
        av_frame_ref(held->getFrame(), frame);
        auto list = m_cachedFrames;
        list.push_back(held);
        if (list.size() > size_t(cache_video_frame_default_count()))
            list.erase(list.begin());
        m_cachedFrames = std::move(list);
    }
    // The picture before stays until the next one comes, for a time between the two.
    av_frame_unref(m_previousFrame.get());
    // After a seek m_frame holds just a time, so the first picture decoded leaves no earlier one
    // and stepBack answers false.
    if (m_frame->data[0])
        av_frame_move_ref(m_previousFrame.get(), m_frame.get());
    av_frame_unref(m_frame.get());
    if (frame)
        av_frame_move_ref(m_frame.get(), frame);
}

// With picture 1 before and picture 2 current, 1 becomes current and 2 waits ahead. The earlier
// slot is then empty, so a second call in a row fails; takeAheadFrame restores the first state.
// The waiting picture should be taken before another is decoded, since cache_video_frame_to_list
// doesn't look at it.
bool LMFFMediaStream::stepBack()
{
    if (!m_previousFrame->data[0])
        return false;
    av_frame_unref(m_aheadFrame.get());
    av_frame_move_ref(m_aheadFrame.get(), m_frame.get());
    av_frame_move_ref(m_frame.get(), m_previousFrame.get());
    return true;
}

bool LMFFMediaStream::takeAheadFrame()
{
    if (!m_aheadFrame->data[0])
        return false;
    av_frame_unref(m_previousFrame.get());
    av_frame_move_ref(m_previousFrame.get(), m_frame.get());
    av_frame_move_ref(m_frame.get(), m_aheadFrame.get());
    m_hasFrame = true;
    return true;
}

// Copies the description of a frame without its samples, which are in the resampler. m_frame thus
// keeps an empty data[0] for sound. A null frame just empties it.
void LMFFMediaStream::copyFrameAttrsToCurrentFrame(const AVFrame* frame)
{
    av_frame_unref(m_frame.get());
    if (frame) {
        av_frame_copy_props(m_frame.get(), frame);
        m_frame->nb_samples = frame->nb_samples;
        m_frame->sample_rate = frame->sample_rate;
        m_frame->format = frame->format;
    }
}

int LMFFMediaStream::readSample(void* buffer, int n)
{
    if (!m_resample)
        return 0;
    return m_resample->readSample(buffer, n);
}

void LMFFMediaStream::setAudioResampleChannels(int channels)
{
    if (!m_resample)
        return;
    // Only the channel layout changes; sample format and rate are carried over from the present
    // output.
    LMFFAudioFormat out = m_resample->outFormat();
    out.channel_layout = lm_get_default_channel_layout(channels);
    m_resample->convertFormat(audioFormat(), out);
}
