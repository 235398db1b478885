/*
 * Reads one stream of a media file packet by packet and keeps the time reached. avstream() opens
 * the source on demand and checks the stream index, and the codec queries and readFrame() build on
 * it. readFrame() pulls packets of all streams from the source, passes on those of its own, and
 * updates m_dts and m_finished, by which an export decides how far to read. Only path, position
 * and rate are archived; the stream index, map and language are not.
 */
#include "Korrafin/Extras/LMMovieCompositionTrack.h"

#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Media/LMMediaSource.h"

#include "Core/ClassRegistry.h"
#include "Core/KeyedArchive.h"

PF_REGISTER_CLASS(LMMovieCompositionTrack)

namespace {
constexpr AVRational kMicroseconds { 1, 1000000 };
}

LMMovieCompositionTrack::LMMovieCompositionTrack() = default;
LMMovieCompositionTrack::~LMMovieCompositionTrack() = default;

std::shared_ptr<LMMovieCompositionTrack> LMMovieCompositionTrack::makeTrack()
{
    return std::make_shared<LMMovieCompositionTrack>();
}

std::vector<std::shared_ptr<LMMovieCompositionTrack>> LMMovieCompositionTrack::tracksWithPath(const QString& path)
{
    std::vector<std::shared_ptr<LMMovieCompositionTrack>> tracks;
    // This source only serves to count the streams. Track i of the result stands for stream i.
    auto probe = LMMediaSource::mediaWithPath(path);
    if (!probe->open())
        return tracks;
    const unsigned count = probe->formatContext()->nb_streams;
    for (unsigned i = 0; i < count; ++i) {
        auto track = makeTrack();
        // A source per track is needed because readFrame() throws away the packets of other
        // streams: with a shared source, one track would swallow another's.
        track->setPath(path);
        track->setTrack(int(i));
        tracks.push_back(std::move(track));
    }
    return tracks;
}

QString LMMovieCompositionTrack::path() const
{
    return m_source ? m_source->path() : QString();
}

void LMMovieCompositionTrack::setPath(const QString& path)
{
    m_source = LMMediaSource::mediaWithPath(path);
}

bool LMMovieCompositionTrack::open()
{
    return m_source && m_source->open();
}

double LMMovieCompositionTrack::duration() const
{
    // The source counts in microseconds: 90500000 becomes 90.5.
    return m_source ? double(m_source->duration()) / 1000000.0 : 0.0;
}

double LMMovieCompositionTrack::startTime() const
{
    return m_source ? double(m_source->start_time()) / 1000000.0 : 0.0;
}

AVStream* LMMovieCompositionTrack::avstream()
{
    if (!open())
        return nullptr;
    AVFormatContext* context = m_source->formatContext();
    // The index is checked on each call, since setTrack() takes any number and setPath() may bring
    // a file with fewer streams.
    if (m_track < 0 || unsigned(m_track) >= context->nb_streams)
        return nullptr;
    return context->streams[m_track];
}

AVCodecParameters* LMMovieCompositionTrack::codecContext()
{
    AVStream* stream = avstream();
    return stream ? stream->codecpar : nullptr;
}

int LMMovieCompositionTrack::codecID()
{
    const AVCodecParameters* parameters = codecContext();
    return parameters ? int(parameters->codec_id) : 0;
}

AVMediaType LMMovieCompositionTrack::mediaType()
{
    const AVCodecParameters* parameters = codecContext();
    return parameters ? parameters->codec_type : AVMEDIA_TYPE_UNKNOWN;
}

bool LMMovieCompositionTrack::readSourceFrame(AVPacket* packet)
{
    // Does not open the source; readFrame() has done so through avstream(). The end of the file
    // and a read error both give false.
    if (!packet || !m_source || !m_source->formatContext())
        return false;
    return av_read_frame(m_source->formatContext(), packet) >= 0;
}

bool LMMovieCompositionTrack::readFrame(AVPacket* packet)
{
    AVStream* stream = avstream();
    if (!stream) {
        // Marked finished so that an export does not wait for a track that can never deliver.
        m_finished = true;
        return false;
    }
    while (readSourceFrame(packet)) {
        if (packet->stream_index == m_track) {
            // A packet without a decode time keeps the track's place (or takes its
            // presentation time), so that the read limit still moves on.
            const int64_t t = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
            // Example: 270000 in a 1/90000 time base is 3000000 microseconds, so m_dts becomes
            // 3.0.
            if (t != AV_NOPTS_VALUE)
                m_dts = double(av_rescale_q(t, stream->time_base, kMicroseconds)) / 1000000.0;
            // The packet now belongs to the caller, who must unref it before the next read.
            return true;
        }
        av_packet_unref(packet);
    }
    m_finished = true;
    return false;
}

void LMMovieCompositionTrack::encodeWithCoder(pf::KeyedArchiver& coder) const
{
    // Without a source a nil is stored, and initWithCoder() then makes no source.
    coder.encodeValue(m_source ? pf::Value(path()) : pf::Value(), QStringLiteral("path"));
    coder.encodeDouble(m_position, QStringLiteral("position"));
    coder.encodeDouble(m_rate, QStringLiteral("rate"));
}

bool LMMovieCompositionTrack::initWithCoder(pf::KeyedUnarchiver& coder)
{
    const pf::Value path = coder.decodeValue(QStringLiteral("path"));
    if (!path.isNil())
        setPath(path.toString());
    m_position = coder.decodeDouble(QStringLiteral("position"));
    // An archive without a rate keeps the default of 1.0.
    if (coder.containsValueForKey(QStringLiteral("rate")))
        m_rate = coder.decodeDouble(QStringLiteral("rate"));
    return !coder.failed();
}
