// The NTSC DVD stream format production writes titles and menus in, for the tests that encode.
#pragma once

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Base/LMFormats.h"

#include <QString>

namespace testsupport {

// 720 x 480 MPEG-2 at 29.97 frames a second with AC-3 at 48 kHz.
inline LMFFMovieFileOutputFormat ntscDVDFormat(float aspect, int64_t videoBitrate, int64_t audioBitrate)
{
    LMFFMovieFileOutputFormat f = lm_get_default_movie_file_ouput_format();
    f.width = 720;
    f.height = 480;
    f.video_codec = lm_get_codec_id_by_name(QStringLiteral("mpeg2"));
    f.video_bitrate = videoBitrate;
    f.framerate = 30000;
    f.frameTime = 1001;
    f.aspect = aspect;
    f.sample_rate = 48000;
    f.audio_codec = lm_get_codec_id_by_name(QStringLiteral("ac3"));
    f.audio_bitrate = audioBitrate;
    return f;
}

} // namespace testsupport
