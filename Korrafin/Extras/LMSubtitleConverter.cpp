#include "Korrafin/Extras/LMSubtitleConverter.h"

#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Extras/LMExtrasFiles.h"
#include "Korrafin/Media/LMAssFrame.h"
#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Media/LMFFMediaStream.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMSegmentMovie.h"
#include "Korrafin/Output/LMFFMovieFileOutput.h"

#include <QByteArray>
#include <QFileInfo>

#include <algorithm>

namespace {

// The last text subtitle stream of the media.
std::shared_ptr<LMFFMediaStream> textSubtitleStream(const LMFFMedia& media)
{
    const auto& streams = media.streams();
    for (auto it = streams.rbegin(); it != streams.rend(); ++it) {
        const auto& s = *it;
        if (s && s->stream() && s->isSubtitle() && !s->isPictureSubtitle())
            return s;
    }
    return nullptr;
}

// The next event of the stream, or nil at the end of the media.
std::shared_ptr<LMAssFrame> nextEvent(LMFFMedia& media, const std::shared_ptr<LMFFMediaStream>& stream)
{
    stream->setAssFrame(nullptr);
    while (!stream->assFrame()) {
        if (!media.forwardStream(stream))
            break;
    }
    return stream->assFrame();
}

// Reading subtitles through a file caches every packet of the media's other streams on the
// way; nothing else reads them now, so they go at once.
void dropOtherPackets(const LMFFMedia& media, const std::shared_ptr<LMFFMediaStream>& keep)
{
    for (const auto& s : media.streams())
        if (s && s != keep && s->hasPacket())
            s->removeAllCachePackets();
}

void writeEvent(LMFFMovieFileOutput& output, const LMAssFrame& event)
{
    QByteArray text = event.ass.toUtf8();
    AVSubtitleRect rect {};
    rect.type = SUBTITLE_ASS;
    rect.ass = text.data();
    AVSubtitleRect* rects[] = {&rect};
    AVSubtitle subtitle {};
    subtitle.format = 0;
    subtitle.start_display_time = event.start_display_time;
    subtitle.end_display_time = event.end_display_time;
    subtitle.num_rects = 1;
    subtitle.rects = rects;
    subtitle.pts = event.pts;
    output.writeSubtitle(&subtitle);
}

} // namespace

int LMSubtitleConverter::subtitleCodecForPath(const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("srt"))
        return AV_CODEC_ID_SUBRIP;
    if (extension == QLatin1String("ass"))
        return AV_CODEC_ID_ASS;
    if (extension == QLatin1String("ssa"))
        return AV_CODEC_ID_SSA;
    return AV_CODEC_ID_MOV_TEXT;
}

void LMSubtitleConverter::convertSubtitles(const std::vector<std::shared_ptr<LMSegmentMovie>>& segments,
                                           const QString& path)
{
    startConversion(segments);

    if (path.isEmpty())
        return;
    lmextras::prepareOutputPath(path);

    const auto segment = segments.empty() ? nullptr : segments.front();
    const auto movie = segment ? segment->engineMovie() : nullptr;
    const auto medias = movie ? movie->medias() : LMFFMovie::MediaList {};
    const auto media = medias.empty() ? nullptr : medias.back();
    const auto stream = media ? textSubtitleStream(*media) : nullptr;
    if (!stream)
        return;

    // Whatever the movie still has queued touches the same demuxer.
    movie->flushOperation();
    const bool wasEnabled = stream->enable();
    const bool wasOpen = stream->isOpen();
    const bool videoWasDisabled = media->disableVideo();
    if (!stream->open())
        return;
    stream->setEnable(true);
    auto restore = [&] {
        media->setDisableVideo(videoWasDisabled);
        stream->setEnable(wasEnabled);
        if (!wasOpen)
            stream->close();
        // The movie reads from where it stands again.
        movie->setCurrentTime(movie->currentTime());
        movie->flushOperation();
    };

    int codec = subtitleCodecForPath(path);
    // FFmpeg writes SSA with its ASS encoder; the SSA id has none of its own.
    if (codec == AV_CODEC_ID_SSA && !avcodec_find_encoder(AV_CODEC_ID_SSA))
        codec = AV_CODEC_ID_ASS;
    auto output = std::make_shared<LMFFMovieFileOutput>();
    output->setPath(path);
    const AVCodecContext* source = stream->codecContext();
    output->openSubtitle(codec, source ? source->subtitle_header : nullptr,
                         source ? source->subtitle_header_size : 0);
    if (!output->isSubtitleOpen() || !output->startOutput()) {
        output.reset();
        lmextras::removeOutputFile(path);
        restore();
        return;
    }

    const fftime start = segment->start();
    const fftime stop = segment->stop();
    const fftime length = segment->duration();
    // From the start, with the subtitle stream taking its packets; the pictures are not wanted
    // after that, and their packets are then not even kept.
    media->seek(0);
    media->setDisableVideo(true);
    dropOtherPackets(*media, stream);
    while (!m_isCancelled) {
        const auto event = nextEvent(*media, stream);
        dropOtherPackets(*media, stream);
        if (!event)
            break;
        if (event->pts < start)
            continue;
        if (event->pts > stop)
            break;
        writeEvent(*output, *event);
        m_convertingTime = std::clamp<fftime>(event->pts - start, 0, length);
    }

    const bool whole = output->stopOutput();
    output.reset();
    restore();
    if (m_isCancelled || !whole)
        lmextras::removeOutputFile(path);
}
