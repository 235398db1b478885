// What the stream-copy writers share: the output container made from a file name, and an
// output stream that takes over a source stream's coded parameters and timing.
#pragma once

#include <QString>

struct AVFormatContext;
struct AVStream;

namespace lmstreamcopy {

// A new output context for the path's extension (max delay 0.7 s), or nil when FFmpeg has no
// muxer for it. With m4rAsM4a, a lower-case "m4r" is written as an m4a container.
AVFormatContext* createOutputContext(const QString& path, bool m4rAsM4a);

// A new stream in the output holding a copy of the source's coded parameters (the subtitle
// header travels in them), its frame rates, time base and sample aspect ratio, with the codec
// tag left for the output container to choose. Nil when the source has no parameters or the
// stream cannot be made.
AVStream* copyStream(AVFormatContext* output, const AVStream* source);

// True when the output needs no file of its own (it cannot write ours).
bool needsNoFile(const AVFormatContext* output);

} // namespace lmstreamcopy
