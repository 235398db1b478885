/*
 * Copies a subtitle source as its own class, keeping isSubtitle() true.
 */
#include "Korrafin/Media/LMSubtitleSource.h"

std::shared_ptr<LMMediaSource> LMSubtitleSource::copy() const
{
    return std::make_shared<LMSubtitleSource>(fullpath());
}
