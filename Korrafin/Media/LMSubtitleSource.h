// The source of an external subtitle file that a movie opens beside its medias.
#pragma once

#include "Korrafin/Media/LMMediaSource.h"

class LMSubtitleSource : public LMMediaSource {
    PF_OBJECT_NO_KEYS(LMSubtitleSource, LMMediaSource)

public:
    using LMMediaSource::LMMediaSource;

    bool isSubtitle() const override { return true; }
    std::shared_ptr<LMMediaSource> copy() const override;
};
