/*
 * Turns pictures, samples, subtitles and ready-made packets into one FFmpeg output file. Opening
 * or copying a stream creates the shared format context on first use; startOutput then fits the
 * resampler and the picture converter to the opened streams and writes the header, without which
 * no packet is accepted. Pictures to encode pass through the converter, or skip it when they
 * already match, and reach writeFrame; samples reach it through the resampler; copied packets only
 * get new timestamps. All packets leave through writePacket, and m_packet is the one packet they
 * share. The first error lands in m_writeError, which the write paths test before doing more.
 */
#include "Korrafin/Output/LMFFMovieFileOutput.h"

#include "Korrafin/Audio/LMFFAudioResample.h"
#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Base/LMLog.h"
#include "Korrafin/Base/LMSetup.h"
#include "Korrafin/Image/LMBitmapImage.h"
#include "Korrafin/Image/LMDataImage.h"
#include "Korrafin/Media/LMFFImage.h"
#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Media/LMFFMediaStream.h"
#include "Korrafin/Output/LMFFImageColorspaceConverter.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {

// One tick is a microsecond, the unit in which the output times are answered and subtitle times
// and packet offsets are read.
constexpr AVRational kFFTimeBase{1, 1000000};
// In bytes: the room avcodec_encode_subtitle gets for one encoded subtitle.
constexpr int kSubtitleBufferSize = 12288;
// DVD program streams: the constant-rate buffer (224 KiB in bits), the pack size and the
// mux rate DVD players expect (10.08 Mbit/s).
constexpr int kDVDBufferSize = 1835008;
constexpr int kDVDPacketSize = 2048;
constexpr const char* kDVDMuxRate = "10080000";

QString errorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return QString::fromUtf8(text);
}

// The project's format structs hold a layout as a bit mask, which FFmpeg fills in only for the
// native order. Any other order, such as a bare channel count, gets the default mask for that many
// channels.
uint64_t layoutMask(const AVChannelLayout& layout)
{
    if (layout.order == AV_CHANNEL_ORDER_NATIVE)
        return layout.u.mask;
    return lm_get_default_channel_layout(layout.nb_channels);
}

} // namespace

LMFFMovieFileOutput::LMFFMovieFileOutput()
    : m_resample(std::make_shared<LMFFAudioResample>()),
      m_videoConverter(std::make_shared<LMFFImageColorspaceConverter>()),
      m_movieFormat(lm_get_default_movie_file_ouput_format()), m_audioInputFormat(lm_get_default_audio_format())
{
    lm_ffmpeg_setup_once();
}

LMFFMovieFileOutput::~LMFFMovieFileOutput()
{
    freeEverything();
}

QString LMFFMovieFileOutput::path() const
{
    return locked(m_path);
}

void LMFFMovieFileOutput::setPath(const QString& path)
{
    setLocked(m_path, path);
}

LMFFMovieFileOutputFormat LMFFMovieFileOutput::movieFormat() const
{
    return locked(m_movieFormat);
}

void LMFFMovieFileOutput::setMovieFormat(const LMFFMovieFileOutputFormat& format)
{
    setLocked(m_movieFormat, format);
}

LMFFAudioFormat LMFFMovieFileOutput::audioInputFormat() const
{
    return locked(m_audioInputFormat);
}

void LMFFMovieFileOutput::setAudioInputFormat(const LMFFAudioFormat& format)
{
    setLocked(m_audioInputFormat, format);
}

// ---------------------------------------------------------------------------------------
// Failure

void LMFFMovieFileOutput::fail(int error, const char* what)
{
    // Only the first failure is kept: later ones are mostly its consequences and would hide the
    // cause.
    if (m_writeError != 0)
        return;
    // The stored value has to be non-zero, because zero means no failure everywhere else. A caller
    // passing 0 or a positive number is therefore recorded as AVERROR_UNKNOWN.
    m_writeError = error < 0 ? error : AVERROR_UNKNOWN;
    m_writeErrorReason = QStringLiteral("%1: %2").arg(QString::fromLatin1(what), errorText(m_writeError));
    // path() takes m_propertyLock, which is not recursive, so fail() must not be called while that
    // lock is held.
    qCWarning(lcLMMedia) << "movie output" << path() << "failed:" << m_writeErrorReason;
}

void LMFFMovieFileOutput::checkIOError(const char* what)
{
    // Writes are buffered, so a full disk may show up only in the I/O context and not in the
    // result of the call that caused it. This looks there after each step that writes.
    if (m_formatContext && m_formatContext->pb && m_formatContext->pb->error < 0)
        fail(m_formatContext->pb->error, what);
}

// ---------------------------------------------------------------------------------------
// Container and streams

bool LMFFMovieFileOutput::canEncodeVideo() const
{
    // Callers use m_videoConverter without a check of their own once this answers true.
    return m_videoStream && !m_copyVideoStream && m_videoConverter && m_writeError == 0;
}

QString LMFFMovieFileOutput::muxerName() const
{
    if (!m_formatContext || !m_formatContext->oformat || !m_formatContext->oformat->name)
        return QString();
    return QString::fromLatin1(m_formatContext->oformat->name);
}

// Called by every method that adds a stream, so the first of them fixes the muxer from the path
// set at that moment. A later setPath does not change the muxer, although startOutput reads the
// path again when it opens the file.
bool LMFFMovieFileOutput::createFormatContextIfNeeded()
{
    if (m_formatContext)
        return true;
    const QString file = path();
    if (file.isEmpty())
        return false;
    // A null format lets FFmpeg choose by file name. The m4r suffix, in any letter case, is
    // instead looked up as if the file were an m4a.
    const AVOutputFormat* format = nullptr;
    if (QFileInfo(file).suffix().toLower() == QLatin1String("m4r"))
        format = av_guess_format(nullptr, "file.m4a", nullptr);
    AVFormatContext* context = nullptr;
    if (avformat_alloc_output_context2(&context, format, nullptr, file.toUtf8().constData()) < 0 || !context) {
        qCDebug(lcLMMedia) << "no muxer for" << file;
        return false;
    }
    // In microseconds, so 0.7 seconds.
    context->max_delay = 700000;
    m_formatContext = context;
    return true;
}

// Shared path for the three encoded stream kinds: finds the encoder, adds a stream, lets the
// caller's configure fill in the settings, opens the encoder and copies its final parameters to
// the stream. contextOut is set only on success; on failure the answer is null and contextOut
// keeps what it had.
AVStream* LMFFMovieFileOutput::openOutputStream(
    int codecId, lmff::CodecContextPtr& contextOut,
    const std::function<void(AVStream*, AVCodecContext*, const AVCodec*)>& configure)
{
    const AVCodec* codec = avcodec_find_encoder(AVCodecID(codecId));
    if (!codec)
        return nullptr;
    AVStream* stream = avformat_new_stream(m_formatContext, nullptr);
    if (!stream)
        return nullptr;
    // nb_streams already counts the new stream, so ids start at 1: the first stream gets 1, the
    // second 2.
    stream->id = int(m_formatContext->nb_streams - 1) + 1;
    lmff::CodecContextPtr owner(avcodec_alloc_context3(codec));
    AVCodecContext* context = owner.get();
    if (!context)
        return nullptr;
    // Containers with this flag want the codec headers once, in the stream's extradata, instead of
    // repeated in the packets. The encoder reads the flag while opening, so it must be set before
    // avcodec_open2.
    if (m_formatContext->oformat->flags & AVFMT_GLOBALHEADER)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Without this, avcodec_open2 refuses encoders that FFmpeg marks as experimental.
    if (codec->capabilities & AV_CODEC_CAP_EXPERIMENTAL)
        context->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    // Runs before the encoder is opened, since most settings have no effect afterwards. The caller
    // may override the two defaults set above.
    configure(stream, context, codec);
    int rc = 0;
    {
        // Opening and freeing encoders both happen under this process-wide lock; keep it around
        // any new call of either kind.
        std::lock_guard guard(lm_codec_lock());
        rc = avcodec_open2(context, codec, nullptr);
    }
    // Must follow the opening, as the encoder may only then have its extradata and final values.
    if (rc >= 0)
        rc = avcodec_parameters_from_context(stream->codecpar, context);
    if (rc < 0) {
        // The stream stays in the container unrecorded; its encoder goes at once.
        qCDebug(lcLMMedia) << "cannot open encoder" << codec->name << errorText(rc);
        std::lock_guard guard(lm_codec_lock());
        owner.reset();
        return nullptr;
    }
    // Only a request: avformat_write_header may replace the stream's time base. This is why
    // packets are rescaled from the encoder's base to the stream's when they are written.
    stream->time_base = context->time_base;
    contextOut = std::move(owner);
    return stream;
}

void LMFFMovieFileOutput::openVideo()
{
    if (m_videoStream || !createFormatContextIfNeeded())
        return;
    // One snapshot for the whole setup, so that a setMovieFormat from another thread cannot mix
    // two formats in one stream.
    const LMFFMovieFileOutputFormat format = movieFormat();
    const QString muxer = muxerName();
    int codecId = format.video_codec;
    // A codec id of 0 means choose one. Matroska and mov try H.264 first; if that has no encoder
    // here, or the muxer is a different one, the muxer's own default is taken.
    if (codecId == 0) {
        if (muxer == QLatin1String("matroska") || muxer == QLatin1String("mov"))
            codecId = lm_get_codec_id_by_name(QStringLiteral("h264"));
        if (codecId == 0 || !avcodec_find_encoder(AVCodecID(codecId)))
            codecId = m_formatContext->oformat->video_codec;
    }
    const bool dvd = muxer == QLatin1String("dvd");
    bool muxRateSet = true;
    m_videoStream = openOutputStream(codecId, m_videoCodec, [&](AVStream* stream, AVCodecContext* c,
                                                                 const AVCodec* codec) {
        c->codec_id = codec->id;
        c->bit_rate = format.video_bitrate;
        c->width = format.width;
        c->height = format.height;
        // Takes the first pixel format the encoder lists. Input pictures need not match it,
        // because startOutput sets the converter to whatever is chosen here.
        c->pix_fmt = codec->pix_fmts ? codec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
        // One tick is one frame: frameTime 1001 and framerate 30000 give a time base of 1001/30000
        // second, and the frame rate is its inverse.
        c->time_base = AVRational{format.frameTime, format.framerate};
        c->framerate = AVRational{format.framerate, format.frameTime};
        // aspect is the shape of the whole picture, while FFmpeg wants that of one pixel. For 16:9
        // at 720x480 the ratio is 1.7778 * 480 / 720 = 1.185, which av_d2q turns into 32/27. An
        // aspect of 0 leaves the pixel shape unset.
        if (format.aspect != 0 && format.width > 0) {
            const float ratio = format.aspect * float(format.height) / float(format.width);
            c->sample_aspect_ratio = av_d2q(ratio, 255);
            stream->sample_aspect_ratio = c->sample_aspect_ratio;
        }
        if (c->time_base.num == 1 && c->time_base.den == 6000 && allowUpdateFrameTicks())
            c->ticks_per_frame = 200;
        c->gop_size = 12;
        if (c->codec_id == AV_CODEC_ID_MPEG1VIDEO || c->codec_id == AV_CODEC_ID_MPEG2VIDEO
            || c->codec_id == AV_CODEC_ID_MSMPEG4V3)
            c->mb_decision = FF_MB_DECISION_RD;
        // These are private options of the encoder. Their results are not checked, so an H.264
        // encoder that lacks them still opens with its own defaults.
        if (c->codec_id == AV_CODEC_ID_H264 && c->priv_data) {
            av_opt_set(c->priv_data, "preset", "fast", 0);
            av_opt_set(c->priv_data, "profile", "Main", 0);
        }
        // Comes after the general settings on purpose, because it replaces the pixel format and
        // the group size. Setting the maximum and minimum rate to the bit rate makes the stream
        // constant rate.
        if (dvd) {
            c->pix_fmt = AV_PIX_FMT_YUV420P;
            // 15 frames at 25 per second last 0.6 seconds; every other rate gets 18.
            c->gop_size = format.framerate == 25 ? 15 : 18;
            c->rc_max_rate = c->bit_rate;
            c->rc_min_rate = c->bit_rate;
            c->rc_buffer_size = kDVDBufferSize;
            m_formatContext->packet_size = kDVDPacketSize;
            // The muxer's private option: found only through the children.
            const int rc = av_opt_set(m_formatContext, "muxrate", kDVDMuxRate, AV_OPT_SEARCH_CHILDREN);
            // The encoder still opens after this, but the recorded failure makes startOutput
            // answer false before it creates a file.
            if (rc < 0) {
                muxRateSet = false;
                fail(rc, "set the DVD mux rate");
            }
        }
    });
    if (!muxRateSet)
        qCWarning(lcLMMedia) << "the DVD stream" << path() << "would not have the DVD mux rate";
}

void LMFFMovieFileOutput::openAudio()
{
    if (m_audioStream || !createFormatContextIfNeeded())
        return;
    const LMFFMovieFileOutputFormat format = movieFormat();
    int codecId = format.audio_codec;
    // 0 again means the muxer's default codec.
    if (codecId == 0)
        codecId = m_formatContext->oformat->audio_codec;
    m_audioStream = openOutputStream(codecId, m_audioCodec, [&](AVStream*, AVCodecContext* c, const AVCodec* codec) {
        c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
        c->bit_rate = format.audio_bitrate;
        c->sample_rate = format.sample_rate;
        // The context owns its layout, so the old one is released before a new one is written over
        // it. A mask FFmpeg does not accept falls back to the default layout for two channels.
        av_channel_layout_uninit(&c->ch_layout);
        if (av_channel_layout_from_mask(&c->ch_layout, format.channel_layout) < 0)
            av_channel_layout_default(&c->ch_layout, 2);
        // Audio timestamps count samples.
        c->time_base = AVRational{1, std::max(format.sample_rate, 1)};
    });
}

void LMFFMovieFileOutput::openSubtitle(int codecId, const uint8_t* header, int length)
{
    if (m_subtitleStream || !createFormatContextIfNeeded())
        return;
    // Subtitle times are in milliseconds, in the encoder as in the stream.
    m_subtitleStream = openOutputStream(codecId, m_subtitleCodec, [&](AVStream* stream, AVCodecContext* c,
                                                                       const AVCodec*) {
        const int size = std::max(length, 0);
        // One zeroed byte more than the header, so text is always terminated; subtitle_header_size
        // leaves that byte out. The memory has to come from FFmpeg's allocator because the codec
        // context frees it.
        c->subtitle_header = static_cast<uint8_t*>(av_mallocz(size_t(size) + 1));
        if (c->subtitle_header && header && size > 0)
            std::memcpy(c->subtitle_header, header, size_t(size));
        c->subtitle_header_size = c->subtitle_header ? size : 0;
        c->time_base = AVRational{1, 1000};
        stream->time_base = AVRational{1, 1000};
    });
}

// Adds a stream that takes over the codec parameters and timing of the media's video or audio
// stream, with no encoder behind it. The copy flag set here makes codecForStream answer null, so
// the encoding methods pass the stream by and only writeCopiedPacket feeds it.
AVStream* LMFFMovieFileOutput::addCopyStream(const std::shared_ptr<LMFFMedia>& media, bool video)
{
    if (!media)
        return nullptr;
    const auto mediaStream = video ? media->videoStream() : media->audioStream();
    AVStream* source = mediaStream ? mediaStream->stream() : nullptr;
    if (!createFormatContextIfNeeded() || !source || !source->codecpar)
        return nullptr;
    AVStream* stream = avformat_new_stream(m_formatContext, nullptr);
    if (!stream)
        return nullptr;
    stream->id = int(m_formatContext->nb_streams - 1) + 1;
    if (avcodec_parameters_copy(stream->codecpar, source->codecpar) < 0)
        return nullptr;
    // The tag belongs to the source container and may be invalid in this one; 0 lets the muxer
    // pick its own.
    stream->codecpar->codec_tag = 0;
    stream->sample_aspect_ratio = source->sample_aspect_ratio;
    stream->codecpar->sample_aspect_ratio = source->codecpar->sample_aspect_ratio;
    stream->r_frame_rate = source->r_frame_rate;
    stream->avg_frame_rate = source->avg_frame_rate;
    // A hint like the one for encoded streams; the muxer may settle on another base when the
    // header is written.
    stream->time_base = source->time_base;
    const AVMediaType type = stream->codecpar->codec_type;
    if (type == AVMEDIA_TYPE_AUDIO && !m_audioStream) {
        m_audioStream = stream;
        m_copyAudioStream = true;
    } else if (type == AVMEDIA_TYPE_VIDEO && !m_videoStream) {
        m_videoStream = stream;
        m_copyVideoStream = true;
    }
    return stream;
}

void LMFFMovieFileOutput::copyVideoMedia(const std::shared_ptr<LMFFMedia>& media)
{
    addCopyStream(media, true);
}

void LMFFMovieFileOutput::copyAudioMedia(const std::shared_ptr<LMFFMedia>& media)
{
    addCopyStream(media, false);
}

// Null means the stream cannot be encoded to: it is copied, unknown or null. writeFrame relies on
// this to refuse such streams.
AVCodecContext* LMFFMovieFileOutput::codecForStream(const AVStream* stream) const
{
    if (!stream)
        return nullptr;
    if (stream == m_videoStream)
        return m_copyVideoStream ? nullptr : m_videoCodec.get();
    if (stream == m_audioStream)
        return m_copyAudioStream ? nullptr : m_audioCodec.get();
    if (stream == m_subtitleStream)
        return m_subtitleCodec.get();
    return nullptr;
}

LMFFVideoFormat LMFFMovieFileOutput::outputVideoFormat() const
{
    // Zeros stand for no video stream. An encoded stream answers from its encoder, a copied one
    // from the parameters taken over from the source.
    if (!m_videoStream)
        return {0, 0, 0};
    if (m_videoCodec && !m_copyVideoStream)
        return {m_videoCodec->pix_fmt, m_videoCodec->width, m_videoCodec->height};
    const AVCodecParameters* p = m_videoStream->codecpar;
    return {p->format, p->width, p->height};
}

LMFFAudioFormat LMFFMovieFileOutput::outputAudioFormat() const
{
    if (m_audioCodec && !m_copyAudioStream)
        return {m_audioCodec->sample_fmt, layoutMask(m_audioCodec->ch_layout), m_audioCodec->sample_rate};
    if (m_audioStream) {
        const AVCodecParameters* p = m_audioStream->codecpar;
        return {p->format, layoutMask(p->ch_layout), p->sample_rate};
    }
    return {0, 0, 0};
}

AVRational LMFFMovieFileOutput::movieFrameDuration() const
{
    // In seconds as a fraction: 1001/30000 for frameTime 1001 and framerate 30000.
    const LMFFMovieFileOutputFormat format = movieFormat();
    return AVRational{format.frameTime, format.framerate};
}

// ---------------------------------------------------------------------------------------
// Start and stop

bool LMFFMovieFileOutput::startOutput()
{
    // Needs at least one successful open or copy call, and can succeed only once per container.
    if (!m_formatContext || m_headerWritten)
        return false;
    // The streams must be open by now, as the target formats are read from the encoders. A
    // resampler or converter set after this call does not get its output format from here.
    if (m_audioStream && !m_copyAudioStream && m_resample)
        m_resample->convertFormat(audioInputFormat(), outputAudioFormat());
    if (m_videoStream && m_videoConverter)
        m_videoConverter->setOutputFormat(outputVideoFormat());
    // Muxers with this flag do their own I/O and have no file to open; they are not supported
    // here.
    if (m_formatContext->oformat->flags & AVFMT_NOFILE)
        return false;
    // Stops on a failure recorded during stream setup, before an existing file at the path is
    // touched.
    if (m_writeError != 0)
        return false;
    int rc = avio_open(&m_formatContext->pb, path().toUtf8().constData(), AVIO_FLAG_WRITE);
    if (rc < 0) {
        fail(rc, "open the file");
        return false;
    }
    // Set before the header is written, so that freeEverything closes the file even when the
    // header fails.
    m_fileOpen = true;
    rc = avformat_write_header(m_formatContext, nullptr);
    if (rc < 0) {
        fail(rc, "write the header");
        return false;
    }
    m_headerWritten = true;
    checkIOError("write the header");
    return m_writeError == 0;
}

bool LMFFMovieFileOutput::stopOutput()
{
    // Nothing was opened, or an earlier call already closed it; the answer still reports an
    // earlier failure.
    if (!m_formatContext)
        return m_writeError == 0;
    if (m_headerWritten && m_writeError == 0) {
        // The first null frame starts the drain and writes all the packets the encoder still
        // holds. The next call finds it at its end, produces nothing and ends the loop. Encoders
        // that hold frames back would lose the end of the movie without this, and it has to come
        // before the trailer.
        if (m_audioStream && !m_copyAudioStream)
            while (writeFrame(nullptr, m_audioStream)) {
            }
        if (m_videoStream && !m_copyVideoStream)
            while (writeFrame(nullptr, m_videoStream)) {
            }
    }
    if (m_headerWritten && m_writeError == 0) {
        // A null packet empties the queue in which FFmpeg sorts packets of different streams by
        // time. Done apart from the trailer, so an error is reported under its own name.
        int rc = av_interleaved_write_frame(m_formatContext, nullptr);
        if (rc < 0)
            fail(rc, "flush the interleaving queue");
        rc = av_write_trailer(m_formatContext);
        if (rc < 0)
            fail(rc, "write the trailer");
        checkIOError("write the trailer");
    }
    // Closing can still fail and record an error, so the result is read only after this.
    // m_writeError survives the cleanup.
    freeEverything();
    return m_writeError == 0;
}

void LMFFMovieFileOutput::freeEverything()
{
    {
        // Encoders go first, under the same lock as their opening. The streams need no freeing of
        // their own: they belong to the format context, and their pointers are only cleared.
        std::lock_guard guard(lm_codec_lock());
        m_videoCodec.reset();
        m_audioCodec.reset();
        m_subtitleCodec.reset();
    }
    if (m_formatContext && m_fileOpen && m_formatContext->pb) {
        // avio_closep answers only the close itself; a failed last flush shows in the
        // context's error.
        avio_flush(m_formatContext->pb);
        checkIOError("write the file");
        const int rc = avio_closep(&m_formatContext->pb);
        if (rc < 0)
            fail(rc, "close the file");
    }
    m_fileOpen = false;
    m_headerWritten = false;
    m_videoStream = nullptr;
    m_audioStream = nullptr;
    m_subtitleStream = nullptr;
    // Has to follow the close, which needs the context's pb. With no context this passes null,
    // which FFmpeg accepts.
    avformat_free_context(m_formatContext);
    m_formatContext = nullptr;
}

// ---------------------------------------------------------------------------------------
// Encoding and writing

bool LMFFMovieFileOutput::writeFrame(const AVFrame* frame, AVStream* stream)
{
    if (!stream || m_writeError != 0 || !m_headerWritten)
        return false;
    AVCodecContext* codec = codecForStream(stream);
    if (!codec)
        return false;
    // A frame without picture or sample data counts as null and so starts the drain, after which
    // the stream takes no more frames.
    if (frame && !frame->data[0])
        frame = nullptr;
    if (codec->codec_type != AVMEDIA_TYPE_AUDIO && codec->codec_type != AVMEDIA_TYPE_VIDEO)
        return false;
    // Each encoder drains on its own, so audio can be finished while video still has frames to
    // come.
    bool& draining = stream == m_audioStream ? m_audioDraining : m_videoDraining;
    bool produced = false;
    // Moves every packet the encoder has ready into the file; false on an encoder failure.
    auto receive = [&] {
        while (m_writeError == 0) {
            const int rc = avcodec_receive_packet(codec, m_packet.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return true;
            if (rc < 0) {
                fail(rc, "encode");
                return false;
            }
            produced = true;
            // The encoder counts in its own base and the file in the stream's. From 1001/30000 to
            // 1/90000, a timestamp of 1 becomes 3003.
            av_packet_rescale_ts(m_packet.get(), codec->time_base, stream->time_base);
            writePacket(m_packet.get(), stream);
            av_packet_unref(m_packet.get());
        }
        return false;
    };
    if (frame) {
        if (draining)
            return false;
        // EAGAIN means the encoder's output is full. Taking its packets out makes room, so the
        // same frame is then sent once more.
        int rc = avcodec_send_frame(codec, frame);
        if (rc == AVERROR(EAGAIN) && receive())
            rc = avcodec_send_frame(codec, frame);
        // A refused frame would leave a hole in the file that is reported as made.
        if (rc < 0) {
            fail(rc, "encode a frame");
            return false;
        }
    } else if (!draining) {
        // The null frame is sent once per stream; later null calls only collect packets. An
        // encoder that answers it is already at its end is no failure.
        draining = true;
        const int rc = avcodec_send_frame(codec, nullptr);
        if (rc < 0 && rc != AVERROR_EOF) {
            fail(rc, "drain the encoder");
            return false;
        }
    }
    // An encoder may hold frames back, so no packet after a good frame is normal. The answer tells
    // only whether a packet came out, and errors are found in m_writeError.
    receive();
    return produced;
}

void LMFFMovieFileOutput::writePacket(AVPacket* packet, AVStream* stream)
{
    // Packets arriving after a failure are released unwritten.
    if (!packet || !stream || !m_formatContext || m_writeError != 0) {
        if (packet)
            av_packet_unref(packet);
        return;
    }
    packet->stream_index = stream->index;
    // Takes over the packet's reference and leaves it blank, so the av_packet_unref in the callers
    // is harmless. FFmpeg may hold the packet back until the other streams have caught up.
    const int rc = av_interleaved_write_frame(m_formatContext, packet);
    if (rc < 0) {
        fail(rc, "write a packet");
        return;
    }
    checkIOError("write a packet");
}

// The last step for all encoded pictures: gives the frame its timestamp from m_videoPts and sends
// it to the encoder. The frame must already have the encoder's pixel format and size.
void LMFFMovieFileOutput::writeRawVideoFrame(const AVFrame* frame, AVRational duration)
{
    if (!m_videoStream || m_copyVideoStream || !m_videoCodec || !frame || !frame->data[0] || m_writeError != 0)
        return;
    // At least one tick: a picture of no length would share its time with the next one, which
    // the encoder refuses, failing the whole file.
    const int64_t ticks = std::max<int64_t>(1, av_rescale_q(1, duration, m_videoCodec->time_base));
    // A shallow copy: only the timestamp differs; the encoder copies the pixels it keeps.
    lmff::FramePtr copy = lmff::makeFrame();
    if (!copy)
        return;
    // Only the plane pointers are copied, not the buffer references. That marks the frame as not
    // reference counted, which is what makes the encoder copy the pixels instead of keeping
    // pointers to them.
    for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i) {
        copy->data[i] = frame->data[i];
        copy->linesize[i] = frame->linesize[i];
    }
    // Must point at the copy's own plane array, not at that of the source frame.
    copy->extended_data = copy->data;
    copy->width = frame->width;
    copy->height = frame->height;
    copy->format = frame->format;
    copy->pts = m_videoPts;
    // m_videoPts is where the next picture starts. With a base of 1001/30000, a duration of
    // 1001/30000 moves it by 1 and one of 3003/30000 by 3; 500/30000 would round to 0 and is
    // raised to 1.
    m_videoPts += ticks;
    writeFrame(copy.get(), m_videoStream);
    // The planes belong to the caller, so the copy lets go of them before it is freed.
    for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i)
        copy->data[i] = nullptr;
}

void LMFFMovieFileOutput::writeVideoFrameDuration(AVRational duration)
{
    // Sends whatever the converter's output frame holds, so one of its convert methods has to run
    // just before.
    if (m_videoConverter)
        writeRawVideoFrame(m_videoConverter->outputFrame(), duration);
}

void LMFFMovieFileOutput::writeVideoFrame(const AVFrame* frame)
{
    if (!frame || !canEncodeVideo())
        return;
    m_videoConverter->convertFrame(frame);
    writeVideoFrameDuration(movieFrameDuration());
}

void LMFFMovieFileOutput::writeImage(const std::shared_ptr<pf::Object>& image)
{
    if (!image) {
        if (!m_copyVideoStream)
            writeEmptyVideoFrame();
        return;
    }
    // A decoded frame is preferred to a packet. The two paths exclude each other later on: frames
    // are written only to an encoded stream, packets only to a copied one.
    if (auto ffImage = std::dynamic_pointer_cast<LMFFImage>(image)) {
        if (ffImage->getFrame())
            writeVideoFrame(ffImage->getFrame());
        else if (ffImage->isPacket())
            writeVideoPacket(ffImage);
        else if (!m_copyVideoStream)
            writeEmptyVideoFrame();
        return;
    }
    // The bitmap's pixels are wrapped in a frame and converted, without being drawn as a QImage
    // first.
    if (auto bitmap = std::dynamic_pointer_cast<LMBitmapImage>(image)) {
        const auto data = bitmap->getDataImage();
        if (!data || !canEncodeVideo())
            return;
        lmff::FramePtr frame = lmff::makeFrame();
        if (!frame || !data->fillAVFrame(frame.get()))
            return;
        m_videoConverter->convertFrame(frame.get());
        writeVideoFrameDuration(movieFrameDuration());
        return;
    }
    // Any other picture is drawn over the converter's surface, as a platform picture is.
    if (auto data = std::dynamic_pointer_cast<LMDataImage>(image)) {
        const QImage picture = data->cgImageRef();
        // Leaves here because writePicture would turn a null picture into a black frame.
        if (picture.isNull()) {
            qCWarning(lcLMMedia) << "movie output: a data image of format" << data->format() << "and size"
                                 << data->width() << "x" << data->height() << "cannot be drawn";
            return;
        }
        writePicture(picture);
        return;
    }
    // A movie image is rendered into a bitmap by the caller first; other objects hold no picture.
}

// A picture of either kind: a null one is a black frame, anything else is drawn by the
// converter into the output frame.
template <class Picture>
void LMFFMovieFileOutput::writePicture(const Picture& image)
{
    if (image.isNull()) {
        if (!m_copyVideoStream)
            writeEmptyVideoFrame();
        return;
    }
    if (!canEncodeVideo())
        return;
    m_videoConverter->convertImage(image);
    writeVideoFrameDuration(movieFrameDuration());
}

void LMFFMovieFileOutput::writeImage(const QImage& image)
{
    writePicture(image);
}

void LMFFMovieFileOutput::writeImage(const pf::image::Image& image)
{
    writePicture(image);
}

void LMFFMovieFileOutput::writeCGContext(const QImage& context)
{
    writeCGContext(context, movieFormat().frameTime);
}

void LMFFMovieFileOutput::writeCGContext(const QImage& context, int duration)
{
    if (!canEncodeVideo())
        return;
    m_videoConverter->convertContext(context);
    // duration is in units of 1/framerate second: 2002 at a framerate of 30000 holds the picture
    // for two frames of 1001.
    writeVideoFrameDuration(AVRational{duration, movieFormat().framerate});
}

void LMFFMovieFileOutput::writeLMDataImage(const std::shared_ptr<LMDataImage>& image)
{
    if (!image || !canEncodeVideo())
        return;
    lmff::FramePtr frame = lmff::makeFrame();
    if (!frame || !image->fillAVFrame(frame.get()))
        return;
    const AVPixelFormat format = AVPixelFormat(image->format());
    const int width = image->width();
    const int height = image->height();
    // The image brings its own duration, in units of 1/framerate second; writeImage gives the same
    // kind of object the movie's frame duration instead.
    const AVRational duration{image->duration(), movieFormat().framerate};
    const LMFFVideoFormat out = m_videoConverter->outputFormat();
    // An image that already has the output's pixel format and size goes to the encoder
    // unconverted, unless a subclass turns this off through the hook.
    if (out.pix_fmt == format && out.width == width && out.height == height && isAllowRawDataImageFrame()) {
        writeRawVideoFrame(frame.get(), duration);
    } else {
        m_videoConverter->convertFrame(frame.get());
        writeVideoFrameDuration(duration);
    }
}

void LMFFMovieFileOutput::writeEmptyVideoFrame()
{
    // A tiny black RGBA picture that the converter scales up to the output size. It takes 4 * 4 *
    // 4 = 64 bytes, well within the 128 reserved. The frame points into this stack buffer, so it
    // must not be kept beyond this method.
    constexpr int kSide = 4;
    uint8_t buffer[kSide * kSide * 4 + 64] = {};
    lmff::FramePtr frame = lmff::makeFrame();
    if (!frame || av_image_fill_linesizes(frame->linesize, AV_PIX_FMT_RGBA, kSide) < 0)
        return;
    if (av_image_get_buffer_size(AV_PIX_FMT_RGBA, kSide, kSide, 16) > int(sizeof buffer))
        return;
    av_image_fill_pointers(frame->data, AV_PIX_FMT_RGBA, kSide, buffer, frame->linesize);
    frame->width = kSide;
    frame->height = kSide;
    frame->format = AV_PIX_FMT_RGBA;
    writeVideoFrame(frame.get());
}

QImage LMFFMovieFileOutput::createCGContext() const
{
    return m_videoConverter ? m_videoConverter->createCGContext() : QImage();
}

void LMFFMovieFileOutput::drawImage(const QImage& image, QImage& context) const
{
    LMFFImageColorspaceConverter::drawImage(image, context);
}

fftime LMFFMovieFileOutput::video_output_time() const
{
    if (!m_videoStream)
        return 0;
    // m_videoPts counts in the encoder's base when encoding and in the stream's when copying, so
    // the base has to be chosen the same way.
    const AVRational base = (m_copyVideoStream || !m_videoCodec) ? m_videoStream->time_base : m_videoCodec->time_base;
    return av_rescale_q(m_videoPts, base, kFFTimeBase);
}

// ---------------------------------------------------------------------------------------
// Audio

void LMFFMovieFileOutput::writeAudioData(const QByteArray& data)
{
    const LMFFAudioFormat in = audioInputFormat();
    // Size of one sample for all channels together. For 16-bit stereo that is 2 * 2 = 4 bytes, so
    // 4096 bytes make 1024 frames; an incomplete frame at the end is ignored. An unknown sample
    // format gives 0 and nothing is written.
    const int bytesPerFrame = av_get_bytes_per_sample(AVSampleFormat(in.sample_fmt))
        * lm_get_channel_layout_nb_channels(in.channel_layout);
    if (bytesPerFrame <= 0)
        return;
    writeSample(data.constData(), int(data.size() / bytesPerFrame));
}

// Feeds the samples to the resampler, then takes out as many full encoder frames as it has ready.
// Input of any length is fine, and one call may write no frame or several.
void LMFFMovieFileOutput::writeSample(const void* bytes, int frames)
{
    if (!m_audioStream || m_copyAudioStream || !m_audioCodec || !m_resample || m_writeError != 0)
        return;
    m_resample->writeSample(bytes, frames);
    // Most encoders want a fixed number of samples per frame. Those that take any number, such as
    // PCM, report 0 and get 1024.
    const int frameSize = m_audioCodec->frame_size >= 1 ? m_audioCodec->frame_size : 1024;
    const LMFFAudioFormat out = m_resample->outputFormat();
    const int channels = m_audioCodec->ch_layout.nb_channels;
    const int size = av_samples_get_buffer_size(nullptr, channels, frameSize, AVSampleFormat(out.sample_fmt), 1);
    if (size <= 0)
        return;
    if (m_audioFrameBuffer.size() != size_t(size))
        m_audioFrameBuffer.assign(size_t(size), 0);
    lmff::FramePtr frame = lmff::makeFrame();
    if (!frame)
        return;
    // With 2500 samples ready and a frameSize of 1024, two frames are written and 452 samples are
    // not taken by this call.
    while (m_writeError == 0 && m_resample->outputSamples() >= frameSize) {
        // The buffer is used again for each frame; clearing it keeps old samples from being heard
        // if a frame is not filled completely.
        std::fill(m_audioFrameBuffer.begin(), m_audioFrameBuffer.end(), uint8_t(0));
        // avcodec_fill_audio_frame reads nb_samples to lay out the planes, so it has to be set
        // first.
        frame->nb_samples = frameSize;
        frame->format = m_audioCodec->sample_fmt;
        frame->sample_rate = m_audioCodec->sample_rate;
        av_channel_layout_uninit(&frame->ch_layout);
        av_channel_layout_copy(&frame->ch_layout, &m_audioCodec->ch_layout);
        if (avcodec_fill_audio_frame(frame.get(), channels, m_audioCodec->sample_fmt, m_audioFrameBuffer.data(), size,
                                     1)
            < 0)
            return;
        m_resample->convertFrame(nullptr, frame.get());
        // Set again after the conversion, so the encoder gets the frame length it expects whatever
        // the resampler left here.
        frame->nb_samples = frameSize;
        // The encoder's priming delay is taken off again on output: the first packet is at 0.
        frame->pts = m_audioPts + m_audioCodec->initial_padding;
        // Counts samples without the padding. With frames of 1024 and a padding of 1024, the
        // encoder sees 1024, 2048, 3072 while m_audioPts goes 1024, 2048, 3072 after each of them,
        // starting from 0.
        m_audioPts += frameSize;
        writeFrame(frame.get(), m_audioStream);
    }
    av_channel_layout_uninit(&frame->ch_layout);
}

fftime LMFFMovieFileOutput::audio_output_time() const
{
    if (!m_audioStream)
        return 0;
    // Same choice of base as in video_output_time.
    const AVRational base = (m_copyAudioStream || !m_audioCodec) ? m_audioStream->time_base : m_audioCodec->time_base;
    return av_rescale_q(m_audioPts, base, kFFTimeBase);
}

// ---------------------------------------------------------------------------------------
// Stream copy

void LMFFMovieFileOutput::writeVideoPacket(const std::shared_ptr<LMFFImage>& image)
{
    writeCopiedPacket(image, true);
}

void LMFFMovieFileOutput::writeAudioPacket(const std::shared_ptr<LMFFImage>& image)
{
    writeCopiedPacket(image, false);
}

// Moves a packet from its source's timing to the output's, shifted by the image's offset, and
// keeps the decoding times rising, which muxers insist on. When copying, m_videoPts and m_audioPts
// hold the last decoding time given out.
void LMFFMovieFileOutput::writeCopiedPacket(const std::shared_ptr<LMFFImage>& image, bool video)
{
    AVStream* stream = video ? m_videoStream : m_audioStream;
    const bool copying = video ? m_copyVideoStream : m_copyAudioStream;
    if (!stream || !copying || !image || !image->getPacket() || m_writeError != 0 || !m_headerWritten)
        return;
    // A new reference shares the data but has its own timestamps, so the image's packet stays
    // unchanged.
    if (av_packet_ref(m_packet.get(), image->getPacket()) < 0)
        return;
    const AVRational s = stream->time_base;
    const AVRational p = image->time_base();
    // The offset comes in microseconds and is brought to stream ticks: 1000000 becomes 90000 at
    // 1/90000.
    const int64_t offset = av_rescale_q(image->get_pkt_offset_time(), kFFTimeBase, s);
    int64_t d = AV_NOPTS_VALUE;
    // A dts of 512 at 1/12800 is 0.04 seconds, or 3600 ticks at 1/90000; with an offset of 90000
    // that gives 93600. Negative results are raised to 0.
    if (m_packet->dts != AV_NOPTS_VALUE)
        d = std::max<int64_t>(0, av_rescale_q(m_packet->dts, p, s) + offset);
    bool drop = false;
    int64_t written = 0;
    if (video) {
        // At least one tick after the last packet: if that was at 93600 and this one is too, it
        // goes to 93601. AV_NOPTS_VALUE is the smallest 64-bit number, so a video packet without a
        // dts simply takes the next tick.
        written = std::max(m_videoPts + 1, d);
        m_videoPts = written;
    } else if (d < m_audioPts) {
        // Audio that would go back in time is left out.
        drop = true;
    } else {
        // A packet at exactly the last time is kept and moved on by one tick.
        written = std::max(m_audioPts + 1, d);
        m_audioPts = written;
    }
    if (m_packet->pts != AV_NOPTS_VALUE) {
        const int64_t pts = std::max<int64_t>(0, av_rescale_q(m_packet->pts, p, s) + offset);
        // A picture cannot be shown before it is decoded, and muxers refuse a pts below the dts.
        m_packet->pts = std::max(written, pts);
    }
    m_packet->dts = written;
    if (m_packet->duration > 0)
        m_packet->duration = av_rescale_q(m_packet->duration, p, s);
    // The first copied video packet is placed at 0 whatever its own time. m_videoPts keeps the
    // computed value, so the packets that follow still come later.
    if (video && !m_videoWriteStarted) {
        m_packet->pts = 0;
        m_packet->dts = 0;
        m_videoWriteStarted = true;
    }
    // The byte position refers to the source file and means nothing in this one.
    m_packet->pos = -1;
    if (drop) {
        av_packet_unref(m_packet.get());
        return;
    }
    writePacket(m_packet.get(), stream);
    av_packet_unref(m_packet.get());
}

// ---------------------------------------------------------------------------------------
// Subtitles

void LMFFMovieFileOutput::writeSubtitle(const AVSubtitle* subtitle)
{
    if (!subtitle || !m_subtitleStream || !m_subtitleCodec || m_writeError != 0 || !m_headerWritten)
        return;
    // The caller's subtitle is const, so the time is changed in a copy; its rectangles are shared,
    // not duplicated. A pts of 2500000 microseconds becomes 2500 milliseconds.
    AVSubtitle copy = *subtitle;
    if (copy.pts != AV_NOPTS_VALUE)
        copy.pts = av_rescale_q(copy.pts, kFFTimeBase, m_subtitleCodec->time_base);
    writeSubtitleFrame(&copy);
}

bool LMFFMovieFileOutput::writeSubtitleFrame(const AVSubtitle* subtitle)
{
    // The encoded size is known only afterwards, so the text is encoded into this buffer and then
    // copied into a packet of exactly that size.
    std::vector<uint8_t> buffer(kSubtitleBufferSize, 0);
    const int size = avcodec_encode_subtitle(m_subtitleCodec.get(), buffer.data(), kSubtitleBufferSize, subtitle);
    if (size <= 0)
        return false;
    if (av_new_packet(m_packet.get(), size) < 0)
        return false;
    std::memcpy(m_packet->data, buffer.data(), size_t(size));
    m_packet->pts = subtitle->pts;
    m_packet->dts = subtitle->pts;
    // end_display_time is in milliseconds, counted from the subtitle's pts.
    m_packet->duration = av_rescale_q(subtitle->end_display_time, AVRational{1, 1000}, m_subtitleCodec->time_base);
    av_packet_rescale_ts(m_packet.get(), m_subtitleCodec->time_base, m_subtitleStream->time_base);
    writePacket(m_packet.get(), m_subtitleStream);
    av_packet_unref(m_packet.get());
    return true;
}
