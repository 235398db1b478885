// Writes the text subtitle events of a segment into a subtitle file: SubRip, ASS or SSA by
// the path's extension, or else a timed-text track (an MP4-family container).
//
// The events come from the text subtitle stream of the first segment's last media (the last
// such stream, opened for the conversion when the movie does not decode it); those from the
// segment's start to its stop are written with their times on the movie's timeline. The
// other segments only count toward total_time.
//
// A conversion runs on the calling thread (a background one); another thread may poll
// progress(), which follows the events written, and send cancel(), seen between events. A
// cancelled or failed conversion leaves no file. The movie is read directly: it must not
// play meanwhile.
#pragma once

#include "Korrafin/Base/LMFormats.h"
#include "Korrafin/Extras/LMSegmentConversion.h"

#include "Core/Object.h"

#include <QString>

#include <memory>
#include <vector>

class LMSegmentMovie;

class LMSubtitleConverter : public pf::Object, public LMSegmentConversion {
    PF_OBJECT_NO_KEYS(LMSubtitleConverter, pf::Object)

public:
    LMSubtitleConverter() = default;

    void convertSubtitles(const std::vector<std::shared_ptr<LMSegmentMovie>>& segments, const QString& path);

    // The FFmpeg encoder for the path: "srt", "ass" and "ssa" (in any case) name their own;
    // anything else is timed text.
    static int subtitleCodecForPath(const QString& path);
};
