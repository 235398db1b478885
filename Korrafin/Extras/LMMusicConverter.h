// Writes the audio of trimmed, faded segments one after another into one audio file.
//
// A conversion runs on the calling thread (a background one) and reads each segment in
// blocks of 1024 sample frames, scaled by the segment's fade at the block's first frame; whole
// blocks are written, so a segment may run up to 1023 frames past its stop. Meanwhile another
// thread may poll progress() and send cancel(), which is seen after the block in progress.
// A cancelled or failed conversion leaves no file at the path.
//
// The segments' movies are switched into audio-only export reading while they are read and
// back afterwards; they must not play meanwhile.
#pragma once

#include "Korrafin/Base/LMFormats.h"
#include "Korrafin/Extras/LMSegmentConversion.h"

#include "Core/Object.h"

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

class LMFFMovie;
class LMSegmentMovie;

class LMMusicConverter : public pf::Object, public LMSegmentConversion {
    PF_OBJECT_NO_KEYS(LMMusicConverter, pf::Object)

public:
    LMMusicConverter();

    // The engine's default format: stereo 44100 Hz at 192 kbit/s, the container's own encoder.
    static LMFFMovieFileOutputFormat defaultFormat();

    // Converts [leftTrimTime, rightTrimTime] of the movie (seconds; the right one is the end
    // position, not an amount cut off) with fades of the given lengths.
    void startConverterMusic(const std::shared_ptr<LMFFMovie>& movie, float leftTrimTime, float rightTrimTime,
                             float fadeInTime, float fadeOutTime, const QString& exportPath);
    void convertAudios(const std::vector<std::shared_ptr<LMSegmentMovie>>& segments, const QString& path);

    LMFFMovieFileOutputFormat movieFormat() const;
    void setMovieFormat(const LMFFMovieFileOutputFormat& format);

private:
    mutable std::mutex m_formatLock;
    LMFFMovieFileOutputFormat m_movieFormat;
};
