/*
 * Prepares an FFmpeg output for packets that are copied, not encoded: first the context, then a
 * stream in it for each source stream passed in. No file is opened and no header written here. The
 * caller owns the context and must free it; the streams belong to the context.
 */
#include "Korrafin/Extras/LMStreamCopy.h"

#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Base/LMLog.h"

#include <QFileInfo>

namespace lmstreamcopy {

AVFormatContext* createOutputContext(const QString& path, bool m4rAsM4a)
{
    if (path.isEmpty())
        return nullptr;
    const AVOutputFormat* format = nullptr;
    // Only the name is looked at, so no file.m4a has to exist.
    if (m4rAsM4a && QFileInfo(path).suffix() == QLatin1String("m4r"))
        format = av_guess_format(nullptr, "file.m4a", nullptr);
    AVFormatContext* context = nullptr;
    if (avformat_alloc_output_context2(&context, format, nullptr, path.toUtf8().constData()) < 0 || !context) {
        qCDebug(lcLMMedia) << "no muxer for" << path;
        return nullptr;
    }
    context->max_delay = 700000;
    return context;
}

AVStream* copyStream(AVFormatContext* output, const AVStream* source)
{
    if (!output || !source || !source->codecpar || source->codecpar->codec_type == AVMEDIA_TYPE_UNKNOWN)
        return nullptr;
    AVStream* stream = avformat_new_stream(output, nullptr);
    if (!stream)
        return nullptr;
    // Fails only when out of memory; the empty stream then makes the header fail.
    if (avcodec_parameters_copy(stream->codecpar, source->codecpar) < 0)
        return nullptr;
    // A tag from the source container may not be valid in the output's.
    stream->codecpar->codec_tag = 0;
    stream->r_frame_rate = source->r_frame_rate;
    stream->avg_frame_rate = source->avg_frame_rate;
    // Only a hint: the muxer may change it when the header is written.
    stream->time_base = source->time_base;
    stream->sample_aspect_ratio = source->sample_aspect_ratio;
    stream->codecpar->sample_aspect_ratio = source->sample_aspect_ratio;
    return stream;
}

bool needsNoFile(const AVFormatContext* output)
{
    return !output || !output->oformat || (output->oformat->flags & AVFMT_NOFILE);
}

} // namespace lmstreamcopy
