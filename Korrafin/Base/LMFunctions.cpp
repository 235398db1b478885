/*
 * Provides the engine's plain helpers for time, channel layouts, default formats, and codec and
 * pixel format lookups, plus the conversion of the movie output format to a dictionary and back.
 * They share no state of their own. Numeric lookups without a match answer 0 or AV_PIX_FMT_NONE
 * instead of raising an error, so callers have to test the result.
 */
#include "Korrafin/Base/LMFunctions.h"

#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Base/LMLog.h"
#include "Korrafin/Base/LMSetup.h"

#include <bit>
#include <chrono>
#include <cmath>
#include <mutex>

int32_t lm_default_time_base()
{
    return 1000000;
}

// Turns microseconds into seconds: 2500000 gives 2.5. kLMNoTime gets no special treatment and
// would come out as a huge negative number, so test for it first.
double lm_ff_time_to_double(fftime t)
{
    return double(t) / 1000000.0;
}

uint64_t lm_wall_absolute_time()
{
    using namespace std::chrono;
    // The clock's starting point is arbitrary; only differences between two readings mean
    // anything.
    return uint64_t(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}

fftime lm_wall_absolute_fftime()
{
    // Goes from nanoseconds through seconds to microseconds: 1500000000 becomes 1.5 and then
    // 1500000.
    return fftime(double(lm_wall_absolute_time()) / 1e9 * 1e6);
}

int lm_round_to_align(int align, double value)
{
    if (align <= 0)
        align = 1;
    // Rounds to the nearest multiple, halves upward for positive values: with align 16, 100 is
    // 6.25 steps and gives 96, while 104 is 6.5 steps and gives 112. For such values the cast
    // removes the added 0.1 again.
    return align * int(std::round(value / align) + 0.1);
}

uint64_t lm_get_default_channel_layout(int channels)
{
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, channels);
    // The mask member of the union is valid only in native order; a channel count without a
    // default layout gives 0.
    const uint64_t mask = layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0;
    av_channel_layout_uninit(&layout);
    return mask;
}

uint64_t lm_get_channel_layout_by_name(const QString& name)
{
    AVChannelLayout layout{};
    uint64_t mask = 0;
    if (av_channel_layout_from_string(&layout, name.toUtf8().constData()) == 0
        && layout.order == AV_CHANNEL_ORDER_NATIVE)
        mask = layout.u.mask;
    // Parsing can yield a custom layout that owns an allocated channel map, so it is released on
    // this path too.
    av_channel_layout_uninit(&layout);
    return mask;
}

int lm_get_channel_layout_nb_channels(uint64_t layout)
{
    // Each channel is one bit of the mask, so stereo with its two bits gives 2 and an empty mask
    // gives 0.
    return std::popcount(layout);
}

int lm_get_default_sample_fmt()
{
    return AV_SAMPLE_FMT_FLT;
}

LMFFAudioFormat lm_get_default_audio_format()
{
    return {AV_SAMPLE_FMT_FLT, AV_CH_LAYOUT_STEREO, 44100};
}

bool isFFAudioFormatEqual(LMFFAudioFormat a, LMFFAudioFormat b)
{
    return a.sample_fmt == b.sample_fmt && a.channel_layout == b.channel_layout && a.sample_rate == b.sample_rate;
}

LMFFMovieFileOutputFormat lm_get_default_movie_file_ouput_format()
{
    LMFFMovieFileOutputFormat format;
    movieFileOutputFormatToDefaults(&format);
    return format;
}

void movieFileOutputFormatToDefaults(LMFFMovieFileOutputFormat* format)
{
    if (!format)
        return;
    // Every field is written, so the old contents do not matter. The result differs from a freshly
    // constructed record, whose fields are all 0.
    format->width = 0;
    format->height = 0;
    format->video_codec = 0;
    format->video_bitrate = 20000000;
    format->framerate = 0;
    format->frameTime = 1;
    format->aspect = 0;
    format->channel_layout = AV_CH_LAYOUT_STEREO;
    format->sample_rate = 44100;
    format->audio_codec = 0;
    format->audio_bitrate = 192000;
}

pf::ValueDictionary lm_movie_file_ouput_format_to_dict(LMFFMovieFileOutputFormat f)
{
    pf::ValueDictionary d;
    d["width"] = pf::Value::integer(f.width, 32);
    d["height"] = pf::Value::integer(f.height, 32);
    d["video_codec"] = pf::Value::integer(f.video_codec, 32);
    d["video_bitrate"] = pf::Value::integer(f.video_bitrate, 32);
    d["framerate"] = pf::Value::integer(f.framerate, 32);
    d["frameTime"] = pf::Value::integer(f.frameTime, 32);
    d["aspect"] = pf::Value(f.aspect);
    // Stored as a signed 64-bit number; the cast back in lm_movie_file_ouput_format_from_dict()
    // restores the same bits.
    d["channel_layout"] = pf::Value::integer(int64_t(f.channel_layout), 64);
    d["sample_rate"] = pf::Value::integer(f.sample_rate, 32);
    d["audio_codec"] = pf::Value::integer(f.audio_codec, 32);
    d["audio_bitrate"] = pf::Value::integer(f.audio_bitrate, 32);
    return d;
}

LMFFMovieFileOutputFormat lm_movie_file_ouput_format_from_dict(const pf::ValueDictionary& d)
{
    auto number = [&d](const char* key) -> const pf::Value* {
        auto it = d.find(QString::fromLatin1(key));
        return it == d.end() ? nullptr : &it->second;
    };
    auto intValue = [&](const char* key) -> int32_t {
        const pf::Value* v = number(key);
        // A missing key gives 0, not the value from movieFileOutputFormatToDefaults(): without
        // "video_bitrate" the result is 0 and not 20000000.
        return v ? int32_t(v->toInt64()) : 0;
    };
    LMFFMovieFileOutputFormat f;
    f.width = intValue("width");
    f.height = intValue("height");
    f.video_codec = intValue("video_codec");
    f.video_bitrate = intValue("video_bitrate");
    f.framerate = intValue("framerate");
    f.frameTime = intValue("frameTime");
    f.aspect = number("aspect") ? float(number("aspect")->toDouble()) : 0.0f;
    f.channel_layout = number("channel_layout") ? uint64_t(number("channel_layout")->toInt64()) : 0;
    f.sample_rate = intValue("sample_rate");
    f.audio_codec = intValue("audio_codec");
    f.audio_bitrate = intValue("audio_bitrate");
    return f;
}

int lm_get_codec_id_by_name(const QString& name)
{
    lm_ffmpeg_setup_once();
    QString n = name.toLower();
    // Everyday names mapped to the names FFmpeg's decoders carry. They are compared after
    // lowercasing, so "AC-3" becomes "ac-3" and then "ac3".
    static const std::pair<const char*, const char*> aliases[] = {
        {"mpeg1", "mpeg1video"}, {"mpeg2", "mpeg2video"}, {"animation", "qtrle"}, {"ac-3", "ac3"},
        {"wma1", "wmav1"},       {"wma2", "wmav2"},       {"ffv", "ffv1"},
    };
    for (const auto& [from, to] : aliases) {
        if (n == QLatin1String(from)) {
            n = QString::fromLatin1(to);
            break;
        }
    }
    // Searches decoders only, so a name known just as an encoder gives 0.
    const AVCodec* codec = avcodec_find_decoder_by_name(n.toUtf8().constData());
    return codec ? int(codec->id) : 0;
}

QString lm_get_codec_name_by_id(int codecId)
{
    const AVCodec* codec = avcodec_find_decoder(AVCodecID(codecId));
    // The name is that of the decoder FFmpeg picks for the id, which can differ from the codec's
    // own name.
    return codec && codec->name ? QString::fromUtf8(codec->name) : QString(QLatin1String(""));
}

void lm_ff_dump_av_dict(const AVDictionary* dict)
{
    if (!dict)
        return;
    const AVDictionaryEntry* e = nullptr;
    // Passing the previous entry back in makes av_dict_get resume after it; null ends the loop.
    while ((e = av_dict_get(dict, "", e, AV_DICT_IGNORE_SUFFIX)))
        qCInfo(lcLMMedia, ":%s:%s:", e->key, e->value);
}

int lm_get_pix_fmt_by_pix_code(uint32_t code)
{
    // Packs four characters with the first in the highest byte, whatever the host's byte order:
    // "BGRA" gives 0x42475241. The array type admits only literals of exactly four characters plus
    // the terminator.
    auto fourcc = [](const char (&s)[5]) {
        return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8)
            | uint32_t(uint8_t(s[3]));
    };
    if (code == 32)
        return AV_PIX_FMT_ARGB;
    if (code == fourcc("2vuy"))
        return AV_PIX_FMT_UYVY422;
    if (code == fourcc("420v"))
        return AV_PIX_FMT_NV12;
    if (code == fourcc("ABGR"))
        return AV_PIX_FMT_ABGR;
    if (code == fourcc("BGRA"))
        return AV_PIX_FMT_BGRA;
    if (code == fourcc("RGBA"))
        return AV_PIX_FMT_RGBA;
    if (code == fourcc("yuvs"))
        return AV_PIX_FMT_YUYV422;
    return AV_PIX_FMT_NONE;
}
