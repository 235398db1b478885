/*
 * Opens an input with FFmpeg's demuxer, corrects the start time and stream durations that probing
 * leaves missing or inexact, and builds the medias that play it. open() does that work and
 * publishes the result in m_formatContext, which the queries read, with a fallback answer while it
 * is null. createMediasWithStreams() opens a media on the source, finds out which streams decode
 * and puts picture and sound into separate medias. reopen() swaps in a fresh demuxer, which takes
 * over the durations already measured. m_pathLock covers the path and the last error, not the
 * context.
 */
#include "Korrafin/Media/LMMediaSource.h"

#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Base/LMLog.h"
#include "Korrafin/Base/LMSetup.h"
#include "Korrafin/Media/LMFFImage.h"
#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Media/LMFFMediaStream.h"

#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace {
// Times of type fftime count microseconds; stream and chapter times are rescaled into this base.
constexpr AVRational kFFTimeBase{1, 1000000};
// Packets read to find where streams end: after a seek near the end, and from the start of a
// file that cannot seek (a raw stream of an hour at 50 fps is 180,000 packets).
constexpr int kEstimateReadsAtTheEnd = 20000;
// At one packet per picture, 400,000 reads cover 8,000 seconds at 50 fps; a longer stream is
// measured only that far.
constexpr int kEstimateReadsFromStart = 400000;

// The lowest byte is the first character, the order in which MKTAG packs a tag. A tag of 0 gives
// four null characters, not an empty string.
QString fourCC(uint32_t tag)
{
    QString s;
    for (int i = 0; i < 4; ++i)
        s += QChar(char((tag >> (8 * i)) & 0xff));
    return s;
}
} // namespace

LMMediaSource::LMMediaSource()
{
    lm_ffmpeg_setup_once();
}

LMMediaSource::LMMediaSource(const QString& path) : LMMediaSource()
{
    m_fullpath = path;
}

LMMediaSource::~LMMediaSource()
{
    // With custom I/O, closing the context leaves that I/O open: it still belongs to the subclass
    // that supplied it.
    if (m_formatContext)
        avformat_close_input(&m_formatContext);
}

std::shared_ptr<LMMediaSource> LMMediaSource::mediaWithPath(const QString& path)
{
    return std::make_shared<LMMediaSource>(path);
}

std::shared_ptr<LMMediaSource> LMMediaSource::copy() const
{
    // Makes a plain source, so a subclass has to override this to keep its class. The first
    // picture time goes along because it depends on the content; measured durations do not, so the
    // copy measures again when it opens.
    auto other = std::make_shared<LMMediaSource>(fullpath());
    other->m_firstPictureTime = m_firstPictureTime;
    return other;
}

QString LMMediaSource::fullpath() const
{
    // The returned string is copied before the guard lets go, so a later setFullpath() cannot
    // change it under the caller.
    std::lock_guard guard(m_pathLock);
    return m_fullpath;
}

void LMMediaSource::setFullpath(const QString& path)
{
    // A context that is already open goes on reading the old input; the new path counts from the
    // next real opening.
    std::lock_guard guard(m_pathLock);
    m_fullpath = path;
}

QString LMMediaSource::path() const
{
    return fullpath();
}

QString LMMediaSource::name() const
{
    // Only the last suffix is dropped: "a.b.mkv" gives "a.b".
    return QFileInfo(path()).completeBaseName();
}

QString LMMediaSource::sourceKey() const
{
    // Built from the path alone, so two sources with the same path share one key.
    return QStringLiteral("path-source:%1").arg(path());
}

// The order matters: open the input, probe it, correct the start, publish the context, then fill
// in durations. The last steps read m_formatContext, so it must be set before them. If FFmpeg
// refuses the input, the member stays null and lastError() holds the reason.
bool LMMediaSource::open()
{
    if (m_formatContext)
        return true;
    // Allocated here and not by avformat_open_input, because custom I/O must be in place before
    // the input is opened.
    AVFormatContext* context = avformat_alloc_context();
    if (!context)
        return false;
    if (AVIOContext* io = avio_context()) {
        context->pb = io;
        context->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    const QByteArray utf8 = path().toUtf8();
    const int rc = avformat_open_input(&context, utf8.constData(), nullptr, nullptr);
    if (rc < 0) {
        // FFmpeg has freed the context.
        char message[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(rc, message, sizeof(message));
        setLastError(QStringLiteral("cannot open: %1").arg(QString::fromUtf8(message)));
        return false;
    }
    {
        // Probing may open decoders, so it runs under the codec lock. The lock is kept through the
        // duration estimate, which probes a second context.
        std::lock_guard guard(lm_codec_lock());
        avformat_find_stream_info(context, nullptr);
        if (context->iformat && context->iformat->name) {
            // The earliest positive video start replaces FFmpeg's start, so sound that begins
            // earlier does not set time 0. With sound at 0.98 s and picture at 1 s the start
            // becomes 1,000,000. Without such a video start FFmpeg's value stays.
            const fftime start = get_movie_real_start_time(context);
            if (start != kLMNoTime)
                context->start_time = start;
        }
        m_formatContext = context;
        // The "wv" demuxer gets a short guess on this very context, a DVD gets no estimate, and
        // other inputs are measured through a second demuxer.
        if (formatName() == QLatin1String("wv"))
            guess_format_context_stream_duration();
        else if (!isDVD()) {
            if (!m_durationsEstimated)
                estimateStreamDurationsFromTheEnd();
            // Also into a demuxer opened afresh.
            for (unsigned i = 0; i < context->nb_streams && i < m_estimatedDurations.size(); ++i)
                if (m_estimatedDurations[i] != AV_NOPTS_VALUE)
                    context->streams[i]->duration = m_estimatedDurations[i];
        }
    }
    return true;
}

QString LMMediaSource::lastError() const
{
    std::lock_guard guard(m_pathLock);
    return m_lastError;
}

void LMMediaSource::setLastError(const QString& reason)
{
    // Logged before the guard is taken: path() locks m_pathLock itself, and a std::mutex cannot be
    // locked twice by one thread.
    qCWarning(lcLMMedia).noquote() << path() << ":" << reason;
    std::lock_guard guard(m_pathLock);
    m_lastError = reason;
}

bool LMMediaSource::reopen(unsigned streams)
{
    AVFormatContext* old = m_formatContext;
    if (!old)
        return open();
    // The old and the new demuxer read through the same custom I/O, so it is rewound first. If
    // that fails, the old demuxer simply stays.
    if (AVIOContext* io = avio_context()) {
        if (avio_seek(io, 0, SEEK_SET) < 0)
            return false;
    }
    // open() returns at once while the member is set, so it is cleared here; `old` holds the
    // previous context until the new one is accepted.
    m_formatContext = nullptr;
    bool same = open() && m_formatContext->nb_streams >= streams;
    // Streams are compared by index: if picture was 0 and sound 1, a new context with the two
    // swapped is refused.
    for (unsigned i = 0; same && i < streams && i < old->nb_streams; ++i)
        same = m_formatContext->streams[i]->codecpar->codec_type == old->streams[i]->codecpar->codec_type
            && m_formatContext->streams[i]->codecpar->codec_id == old->streams[i]->codecpar->codec_id;
    if (!same) {
        // open() may have succeeded with the wrong streams; that context must be closed before the
        // old one is put back, or it would leak.
        if (m_formatContext)
            avformat_close_input(&m_formatContext);
        m_formatContext = old;
        qCWarning(lcLMMedia) << "cannot reopen" << path() << "at its start";
        return false;
    }
    // From here on, pointers into the old context, such as an AVStream taken earlier, are invalid.
    avformat_close_input(&old);
    return true;
}

fftime LMMediaSource::start_time() const
{
    if (!m_formatContext)
        return 0;
    // The container's start, which open() may have replaced, wins over the learnt picture time.
    if (m_formatContext->start_time != AV_NOPTS_VALUE)
        return m_formatContext->start_time;
    // None (raw elementary video): the times guessed for its pictures start where the
    // decoder first gives one out, a frame or two after 0 when it reorders.
    return m_firstPictureTime != kLMNoTime ? m_firstPictureTime : 0;
}

void LMMediaSource::setFirstPictureTime(fftime t)
{
    if (m_firstPictureTime == kLMNoTime)
        m_firstPictureTime = t;
}

fftime LMMediaSource::duration() const
{
    if (!m_formatContext)
        return 0;
    // FFmpeg's container duration is already in microseconds, so it needs no rescaling; a negative
    // one counts as 0.
    if (m_formatContext->duration != AV_NOPTS_VALUE)
        return std::max<fftime>(m_formatContext->duration, 0);
    // None from FFmpeg (elementary streams): the longest stream's end.
    fftime longest = 0;
    for (unsigned i = 0; i < m_formatContext->nb_streams; ++i) {
        const AVStream* stream = m_formatContext->streams[i];
        // An unknown duration is AV_NOPTS_VALUE, a negative number, so this test skips it too.
        // 180,000 ticks of 1/90000 count as 2,000,000.
        if (stream->duration > 0)
            longest = std::max(longest, av_rescale_q(stream->duration, stream->time_base, kFFTimeBase));
    }
    return longest;
}

QString LMMediaSource::formatName() const
{
    if (!m_formatContext || !m_formatContext->iformat || !m_formatContext->iformat->name)
        return QString();
    // FFmpeg may list several names in one string, as in "mov,mp4,m4a,3gp,3g2,mj2", so an exact
    // comparison like the one in open() suits only demuxers with a single name.
    return QString::fromUtf8(m_formatContext->iformat->name);
}

QStringList LMMediaSource::codecs() const
{
    QStringList list;
    if (!m_formatContext)
        return list;
    // One entry per stream in stream order, so the list can be indexed by stream number, as
    // createMediasWithStreams() does.
    for (unsigned i = 0; i < m_formatContext->nb_streams; ++i)
        list.append(fourCC(m_formatContext->streams[i]->codecpar->codec_tag));
    return list;
}

std::vector<std::shared_ptr<LMFFMedia>> LMMediaSource::createMedias()
{
    // No set at all means no restriction, which is different from an empty set.
    return createMediasWithStreams(std::nullopt);
}

// Starts with one media on the requested streams, tests each picture and sound stream, then
// narrows the selection to those that decode. If both kinds remain, the sound goes to a copy of
// the media.
std::vector<std::shared_ptr<LMFFMedia>> LMMediaSource::createMediasWithStreams(const LMIndexSet& streams)
{
    // The source must already be owned by a shared_ptr, as one from mediaWithPath() is; otherwise
    // shared_from_this() throws.
    auto self = std::static_pointer_cast<LMMediaSource>(shared_from_this());
    auto media = LMFFMedia::mediaWithSource(self);
    media->setSelectStreams(streams);
    if (!media->open())
        return {}; // open() said why
    {
        // Clears what an earlier attempt left, so that success ends with an empty lastError().
        std::lock_guard guard(m_pathLock);
        m_lastError.clear();
    }
    std::set<int64_t> videos;
    std::set<int64_t> audios;
    QStringList refusals;
    for (size_t i = 0; i < media->streams().size(); ++i) {
        const auto& stream = media->streams()[i];
        if (!(stream->isVideo() || stream->isAudio()))
            continue;
        const char* kind = stream->isVideo() ? "picture" : "sound";
        // A stream that is not enabled is reported only if it was selected, and attached pictures
        // such as cover art are passed over silently. The message tells a missing decoder from one
        // that did not open.
        if (!stream->enable()) {
            const AVCodecParameters* codec = stream->stream()->codecpar;
            const bool selected = !streams || streams->count(int64_t(i)) > 0;
            if (selected && !(stream->stream()->disposition & AV_DISPOSITION_ATTACHED_PIC))
                refusals.append(avcodec_find_decoder(codec->codec_id)
                                    ? QStringLiteral("stream %1: the %2 decoder did not open")
                                          .arg(i)
                                          .arg(QString::fromUtf8(avcodec_get_name(codec->codec_id)))
                                    : QStringLiteral("stream %1: no %2 decoder for %3")
                                          .arg(i)
                                          .arg(QString::fromLatin1(kind), codecs().value(int(i))));
            continue;
        }
        // A stream the demuxer knows but that decodes to nothing (a picture cut inside its
        // header, a WAV without samples) makes no medium.
        if (!media->streamYields(stream)) {
            refusals.append(QStringLiteral("stream %1 gives no %2").arg(i).arg(QString::fromLatin1(kind)));
            continue;
        }
        if (stream->isVideo())
            videos.insert(int64_t(i));
        else
            audios.insert(int64_t(i));
    }
    // Refusals become the error only when nothing is usable. A file with good sound and an unknown
    // picture codec gives one sound media, and the refusal is just logged.
    if (videos.empty() && audios.empty()) {
        setLastError(refusals.isEmpty() ? QStringLiteral("no audio or video stream") : refusals.join(QStringLiteral("; ")));
        return {};
    }
    for (const QString& refusal : refusals)
        qCWarning(lcLMMedia).noquote() << path() << ":" << refusal;
    // The copy gets its sound streams before it is opened. The first media is open already, so its
    // narrower selection is applied with updateSelectStreams().
    if (!videos.empty() && !audios.empty()) {
        auto audioMedia = media->copy();
        audioMedia->setSelectStreams(audios);
        audioMedia->open();
        media->setSelectStreams(videos);
        media->updateSelectStreams();
        return {media, audioMedia};
    }
    media->setSelectStreams(videos.empty() ? audios : videos);
    media->updateSelectStreams();
    return {media};
}

std::shared_ptr<LMFFImage> LMMediaSource::av_read_frame_image()
{
    if (!m_formatContext)
        return {};
    // Each call moves the context's read position, so whoever reads this context next starts after
    // the packet given out here.
    lmff::PacketPtr packet = lmff::makePacket();
    if (!packet || av_read_frame(m_formatContext, packet.get()) < 0)
        return {};
    return LMFFImage::imageWithPacket(packet.get());
}

bool LMMediaSource::isDRM() const
{
    if (!m_formatContext || !m_formatContext->metadata)
        return false;
    // Two marks count: this metadata value, or a stream tagged "drms", the MP4 tag for protected
    // sound. An unopened source answers false, so ask after open().
    if (getMetadataValueForKey(QStringLiteral("ASF_Protection_Type"), m_formatContext->metadata)
        == QLatin1String("DRM"))
        return true;
    const uint32_t drms = MKTAG('d', 'r', 'm', 's');
    for (unsigned i = 0; i < m_formatContext->nb_streams; ++i) {
        if (m_formatContext->streams[i]->codecpar->codec_tag == drms)
            return true;
    }
    return false;
}

pf::ValueArray LMMediaSource::find_chapters() const
{
    pf::ValueArray chapters;
    if (!m_formatContext)
        return chapters;
    for (unsigned i = 0; i < m_formatContext->nb_chapters; ++i) {
        const AVChapter* chapter = m_formatContext->chapters[i];
        pf::ValueDictionary d;
        d["index"] = pf::Value::integer(i, 64);
        d["id"] = pf::Value::integer(chapter->id, 64);
        // A start of 5,000 in a 1/1000 time base is stored as 5,000,000.
        d["start"] = pf::Value::integer(av_rescale_q(chapter->start, chapter->time_base, kFFTimeBase), 64);
        d["stop"] = pf::Value::integer(av_rescale_q(chapter->end, chapter->time_base, kFFTimeBase), 64);
        const QString title = getMetadataValueForKey(QStringLiteral("title"), chapter->metadata);
        // Only a missing title is null and leaves the key out; a title that is present but empty
        // is kept.
        if (!title.isNull())
            d["title"] = pf::Value(title);
        chapters.emplace_back(std::move(d));
    }
    return chapters;
}

int LMMediaSource::find_best_video_stream() const
{
    if (!m_formatContext)
        return AVERROR_DECODER_NOT_FOUND;
    // Answers a stream index or a negative AVERROR code, so callers test for less than 0.
    return av_find_best_stream(m_formatContext, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
}

QString LMMediaSource::getMetadataValueForKey(const QString& key, const AVDictionary* dict)
{
    if (!dict)
        return QString();
    // Without flags av_dict_get ignores case in the key. A null string means no dictionary or no
    // such entry.
    const AVDictionaryEntry* e = av_dict_get(dict, key.toUtf8().constData(), nullptr, 0);
    if (!e || !e->value)
        return QString();
    return QString::fromUtf8(e->value);
}

fftime LMMediaSource::get_movie_real_start_time(const AVFormatContext* context)
{
    fftime best = kLMNoTime;
    if (!context)
        return best;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
            continue;
        const fftime start = get_video_or_audio_stream_start_time(context, stream);
        // Starts of 80,000 and 40,000 give 40,000. A start of 0 or less does not count, and if no
        // stream has a positive one the answer is kLMNoTime.
        if (start != kLMNoTime && start > 0 && (best == kLMNoTime || start < best))
            best = start;
    }
    return best;
}

fftime LMMediaSource::get_video_or_audio_stream_start_time(const AVFormatContext*, const AVStream* stream)
{
    if (!stream || stream->start_time == AV_NOPTS_VALUE)
        return kLMNoTime;
    // A time base that is not positive cannot be used for rescaling, so the raw value goes back.
    // Otherwise 126,000 ticks of 1/90000 become 1,400,000.
    if (stream->time_base.num <= 0 || stream->time_base.den <= 0)
        return stream->start_time;
    return av_rescale_q(stream->start_time, stream->time_base, kFFTimeBase);
}

void LMMediaSource::guess_format_context_stream_duration()
{
    if (!m_formatContext)
        return;
    // Aims at ten hours; the backward flag accepts the last position before that, which in a
    // shorter file lies near its end.
    if (av_seek_frame(m_formatContext, -1, int64_t(36000) * 1000000, AVSEEK_FLAG_BACKWARD) < 0)
        return;
    lmff::PacketPtr packet = lmff::makePacket();
    for (int i = 0; i < 10 && packet; ++i) {
        if (av_read_frame(m_formatContext, packet.get()) < 0)
            break;
        if (packet->pts != AV_NOPTS_VALUE && packet->stream_index >= 0
            && unsigned(packet->stream_index) < m_formatContext->nb_streams) {
            AVStream* stream = m_formatContext->streams[packet->stream_index];
            if (stream->duration == AV_NOPTS_VALUE) {
                // The first timed packet of a stream decides, since later ones find the duration
                // set. A start of 1,000 and a packet at 89,000 lasting 1,024 give 89,024.
                const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
                stream->duration = packet->pts + std::max<int64_t>(packet->duration, 0) - start;
            }
        }
        av_packet_unref(packet.get());
    }
}

// Chooses the streams to measure, reads packets through a second demuxer, and stores for each
// stream its highest packet end less its start. The results are in stream time bases; open()
// copies them into the context.
void LMMediaSource::estimateStreamDurationsFromTheEnd()
{
    AVFormatContext* context = m_formatContext;
    // FFmpeg's own estimate from the last times leaves out the last packets' durations (in
    // transport streams several audio frames); elementary streams and files cut short have
    // none, or only the one their header promised.
    const bool estimated = context->duration_estimation_method != AVFMT_DURATION_FROM_STREAM;
    std::vector<bool> wanted(context->nb_streams, false);
    bool any = false;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        const auto type = stream->codecpar->codec_type;
        if ((type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO)
            || (stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        // If FFmpeg estimated the container's length, all its picture and sound streams are
        // measured; otherwise only those without a positive duration.
        wanted[i] = estimated || stream->duration == AV_NOPTS_VALUE || stream->duration <= 0;
        any = any || wanted[i];
    }
    if (!any)
        return;
    // Set before anything can fail, so an input that cannot be measured is not tried again when it
    // is reopened.
    m_durationsEstimated = true;
    std::vector<int64_t> ends(context->nb_streams, AV_NOPTS_VALUE);
    std::vector<int64_t> counted(context->nb_streams, 0);
    auto readEnds = [&](AVFormatContext* reading, int reads) {
        lmff::PacketPtr packet = lmff::makePacket();
        for (int i = 0; i < reads && packet && av_read_frame(reading, packet.get()) >= 0; ++i) {
            // A negative index turns into a huge unsigned number, so the one test below rejects it
            // along with streams this context does not have.
            const auto index = unsigned(packet->stream_index);
            if (index < context->nb_streams) {
                const int64_t t = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
                const int64_t d = std::max<int64_t>(packet->duration, 0);
                // The maximum is kept because reordered pictures need not end in reading order:
                // packets at 3,000, 12,000 and 6,000, each lasting 3,000, give 15,000.
                if (t != AV_NOPTS_VALUE)
                    ends[index] = ends[index] == AV_NOPTS_VALUE ? t + d : std::max(ends[index], t + d);
                else
                    counted[index] += d;
            }
            av_packet_unref(packet.get());
        }
    };
    // On a demuxer of its own, so that this one stays at the start for the medias.
    if (avio_context())
        return;
    const QByteArray utf8 = path().toUtf8();
    // Gives a probed context or null: avformat_close_input clears the pointer, so a failed probe
    // or too few streams also end in null.
    auto openReading = [&]() -> AVFormatContext* {
        AVFormatContext* reading = nullptr;
        if (avformat_open_input(&reading, utf8.constData(), nullptr, nullptr) < 0)
            return nullptr;
        if (avformat_find_stream_info(reading, nullptr) < 0 || reading->nb_streams < context->nb_streams)
            avformat_close_input(&reading);
        return reading;
    };
    AVFormatContext* reading = openReading();
    if (!reading)
        return;
    // Streams without any time (raw H.264) cannot seek: read them from the start, counting
    // durations where packets carry no time.
    bool timed = false;
    // A known start time on a wanted stream is taken as the sign that its packets carry times.
    for (unsigned i = 0; i < context->nb_streams; ++i)
        timed = timed || (wanted[i] && context->streams[i]->start_time != AV_NOPTS_VALUE);
    bool fromEnd = timed && av_seek_frame(reading, -1, int64_t(36000) * 1000000, AVSEEK_FLAG_BACKWARD) >= 0;
    if (timed && !fromEnd) {
        // The failed seek may have left it anywhere.
        avformat_close_input(&reading);
        reading = openReading();
    }
    if (reading) {
        // Near the end 20,000 reads are enough to reach the last packets; from the start the whole
        // stream has to pass, hence the larger limit.
        readEnds(reading, fromEnd ? kEstimateReadsAtTheEnd : kEstimateReadsFromStart);
        avformat_close_input(&reading);
    }
    m_estimatedDurations.assign(context->nb_streams, AV_NOPTS_VALUE);
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        if (!wanted[i])
            continue;
        const AVStream* stream = context->streams[i];
        const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
        // Ends are timestamps, so the start is taken off: 910,000 less 10,000 is 900,000. Summed
        // durations count only for a read from the start, as a sum over the tail would miss
        // everything before it.
        if (ends[i] != AV_NOPTS_VALUE && ends[i] > start)
            m_estimatedDurations[i] = ends[i] - start;
        else if (!fromEnd && counted[i] > 0)
            m_estimatedDurations[i] = counted[i];
    }
}

void LMMediaSource::logMedadata(const AVDictionary* dict)
{
    qCInfo(lcLMMedia, "%d", av_dict_count(dict));
    const AVDictionaryEntry* e = nullptr;
    // Handing the previous entry back makes av_dict_get go on to the next one, until it answers
    // null.
    while ((e = av_dict_get(dict, "", e, AV_DICT_IGNORE_SUFFIX)))
        qCInfo(lcLMMedia, "%s %s", e->key, e->value);
}

void LMMediaSource::logFormatContext() const
{
    if (!m_formatContext)
        return;
    logMedadata(m_formatContext->metadata);
    for (unsigned i = 0; i < m_formatContext->nb_streams; ++i) {
        const AVStream* stream = m_formatContext->streams[i];
        logMedadata(stream->metadata);
        qCInfo(lcLMMedia, "%4s", qPrintable(fourCC(stream->codecpar->codec_tag)));
    }
}

void LMMediaSource::print_source_stream_info()
{
    // Opens the source if need be, whereas logFormatContext() returns when nothing is open.
    if (!open())
        return;
    lm_ff_dump_av_dict(m_formatContext->metadata);
    for (unsigned i = 0; i < m_formatContext->nb_streams; ++i) {
        qCInfo(lcLMMedia, "stream:%d", int(i));
        lm_ff_dump_av_dict(m_formatContext->streams[i]->metadata);
    }
    for (unsigned i = 0; i < m_formatContext->nb_chapters; ++i) {
        const AVChapter* chapter = m_formatContext->chapters[i];
        qCInfo(lcLMMedia, "chapter:%d %d", int(i), int(chapter->id));
        // Printed in seconds, unlike the microseconds of find_chapters(): 5,000 in a 1/1000 base
        // shows as 5.000000.
        qCInfo(lcLMMedia, "start:%f %f", chapter->start * av_q2d(chapter->time_base),
               chapter->end * av_q2d(chapter->time_base));
        lm_ff_dump_av_dict(chapter->metadata);
    }
}
