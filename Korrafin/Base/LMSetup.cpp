#include "Korrafin/Base/LMSetup.h"

#include "Korrafin/Base/FFmpeg.h"

void lm_ffmpeg_setup_once()
{
    static std::once_flag once;
    // Formats, codecs and filters register themselves in current FFmpeg; only the log level
    // is left to set.
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

std::recursive_mutex& lm_codec_lock()
{
    static std::recursive_mutex lock;
    return lock;
}
