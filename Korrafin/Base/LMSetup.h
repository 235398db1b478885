// The engine's one-time FFmpeg set-up and the process-wide codec lock.
#pragma once

#include <mutex>

// Runs the one-time FFmpeg set-up (log level) once per process. Sources call it before
// their first FFmpeg call; the engine movie calls it too.
void lm_ffmpeg_setup_once();

// The process-wide recursive lock ("avcodec_open/close") that serialises stream probing and
// every codec open and close, and nothing else.
std::recursive_mutex& lm_codec_lock();
