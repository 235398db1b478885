// A title of the disc: its chapters in play order.
#pragma once

#include "Core/Object.h"

#include <vector>

class __attribute__((visibility("default"))) DVDTitleVideo {
public:
    virtual ~DVDTitleVideo();
    virtual bool isWarningVideo() const = 0;
    // Objects adopting DVDChapterVideo, in play order.
    virtual std::vector<pf::ObjectRef> chapters() const = 0;
    // Seconds.
    virtual double duration() const = 0;
};
