/*
 * Copies encoded packets from source streams into a new container without re-encoding them. The
 * context is made on demand, streams are added to it, and m_headerWritten then divides the phases:
 * streams are accepted only before it is set, packets only after. Each packet is referenced, moved
 * into the output stream's time base, checked against the last decode time kept in its
 * LMFFMovieStream, and passed to FFmpeg's interleaving writer. stopOutput ends the file and frees
 * the context.
 */
#include "Korrafin/Extras/LMFFMovieStreamOutput.h"

#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Base/LMSetup.h"
#include "Korrafin/Extras/LMStreamCopy.h"
#include "Korrafin/Media/LMFFImage.h"

#include <algorithm>

namespace {
constexpr AVRational kMicroseconds { 1, 1000000 };
}

LMFFMovieStream::LMFFMovieStream() = default;
LMFFMovieStream::~LMFFMovieStream() = default;

LMFFMovieStreamOutput::LMFFMovieStreamOutput()
{
    lm_ffmpeg_setup_once();
}

LMFFMovieStreamOutput::~LMFFMovieStreamOutput()
{
    if (m_formatContext) {
        // The file is closed separately because avformat_free_context does not close pb.
        if (m_fileOpen)
            avio_closep(&m_formatContext->pb);
        avformat_free_context(m_formatContext);
    }
    av_packet_free(&m_packet);
}

std::shared_ptr<LMFFMovieStreamOutput> LMFFMovieStreamOutput::outputWithPath(const QString& path)
{
    auto output = std::make_shared<LMFFMovieStreamOutput>();
    output->setPath(path);
    return output;
}

bool LMFFMovieStreamOutput::createMovieOutput()
{
    if (!m_formatContext)
        m_formatContext = lmstreamcopy::createOutputContext(m_path, true);
    return m_formatContext != nullptr;
}

std::shared_ptr<LMFFMovieStream> LMFFMovieStreamOutput::copyOutputStream(const AVStream* source)
{
    // Streams added after the header would never be described in it.
    if (m_headerWritten || !createMovieOutput())
        return nullptr;
    AVStream* stream = lmstreamcopy::copyStream(m_formatContext, source);
    if (!stream)
        return nullptr;
    auto result = std::make_shared<LMFFMovieStream>();
    result->setStream(stream);
    result->setIsVideo(stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO);
    return result;
}

bool LMFFMovieStreamOutput::startOutput()
{
    if (!m_formatContext || m_headerWritten || lmstreamcopy::needsNoFile(m_formatContext))
        return false;
    // The file stays open when writing the header fails, so another call does not open it a second
    // time.
    if (!m_fileOpen) {
        if (avio_open(&m_formatContext->pb, m_path.toUtf8().constData(), AVIO_FLAG_WRITE) < 0)
            return false;
        m_fileOpen = true;
    }
    m_headerWritten = avformat_write_header(m_formatContext, nullptr) >= 0;
    return m_headerWritten;
}

bool LMFFMovieStreamOutput::ownsStream(const AVStream* stream) const
{
    // The pointer comparison rejects a stream of another context that merely has the same index.
    // The stream must still exist, since its index is read.
    return m_formatContext && stream && stream->index >= 0 && unsigned(stream->index) < m_formatContext->nb_streams
        && m_formatContext->streams[stream->index] == stream;
}

void LMFFMovieStreamOutput::writeRawPacket(
    const std::shared_ptr<LMFFImage>& image, const std::shared_ptr<LMFFMovieStream>& stream)
{
    if (!stream || !image || !image->getPacket() || !m_headerWritten || !ownsStream(stream->stream()))
        return;
    if (!m_packet && !(m_packet = av_packet_alloc()))
        return;
    // The writer takes the packet it is given: write a reference, not the image's own.
    if (av_packet_ref(m_packet, image->getPacket()) < 0)
        return;
    AVStream* out = stream->stream();
    const AVRational in = image->time_base();
    // The offset is in microseconds: 500000 becomes 500 ticks in a 1/1000 time base. It is added
    // to both packet times.
    const int64_t shift = av_rescale_q(image->get_pkt_offset_time(), kMicroseconds, out->time_base);
    if (m_packet->dts != AV_NOPTS_VALUE)
        m_packet->dts = std::max<int64_t>(0, av_rescale_q(m_packet->dts, in, out->time_base) + shift);
    // An unset decode time sorts before every other.
    const int64_t dts = m_packet->dts == AV_NOPTS_VALUE ? INT64_MIN : m_packet->dts;
    // With 10 as the last written time, a non-video packet at 9 is dropped, one at 10 goes out at
    // 11 and one at 15 keeps 15. Video is not dropped, as later frames may depend on it: a packet
    // at 9 goes out at 11.
    if (!stream->isVideo() && dts < stream->write_pts()) {
        av_packet_unref(m_packet);
        return;
    }
    stream->setWrite_pts(std::max(stream->write_pts() + 1, dts));
    m_packet->dts = stream->write_pts();
    if (m_packet->pts != AV_NOPTS_VALUE) {
        const int64_t pts = std::max<int64_t>(0, av_rescale_q(m_packet->pts, in, out->time_base) + shift);
        // Muxers refuse a presentation time earlier than the decode time, so it is raised to the
        // decode time when needed.
        m_packet->pts = std::max(stream->write_pts(), pts);
    }
    if (m_packet->duration > 0)
        m_packet->duration = av_rescale_q(m_packet->duration, in, out->time_base);
    // The first video packet of the whole output starts at zero. write_pts is at least 1 by now,
    // so the next decode time is still larger.
    if (stream->isVideo() && !m_videoWriteStarted) {
        m_packet->pts = 0;
        m_packet->dts = 0;
        m_videoWriteStarted = true;
    }
    // The byte position referred to the source; -1 means unknown.
    m_packet->pos = -1;
    writePacket(m_packet, out);
    av_packet_unref(m_packet);
}

void LMFFMovieStreamOutput::writePacket(AVPacket* packet, AVStream* stream)
{
    if (!packet || !m_headerWritten || !ownsStream(stream))
        return;
    packet->stream_index = stream->index;
    av_interleaved_write_frame(m_formatContext, packet);
}

void LMFFMovieStreamOutput::stopOutput()
{
    if (!m_formatContext)
        return;
    // A trailer needs a header before it.
    if (m_headerWritten) {
        // A null packet drains what the interleaving queue still holds.
        av_interleaved_write_frame(m_formatContext, nullptr);
        av_write_trailer(m_formatContext);
    }
    // Copied streams hold no codec of their own to close.
    if (m_fileOpen)
        avio_closep(&m_formatContext->pb);
    // This frees the streams too, so pointers held by LMFFMovieStream objects are invalid from
    // here on.
    avformat_free_context(m_formatContext);
    m_formatContext = nullptr;
    m_fileOpen = false;
    m_headerWritten = false;
}
