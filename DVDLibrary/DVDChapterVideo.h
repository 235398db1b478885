// A chapter of a title, with the menu elements that lead to it.
#pragma once

#include "Core/Object.h"

#include <vector>

class __attribute__((visibility("default"))) DVDChapterVideo {
public:
    virtual ~DVDChapterVideo();
    // The menu elements that lead to this chapter.
    virtual std::vector<pf::ObjectRef> titles() const = 0;
    // Seconds.
    virtual double duration() const = 0;
};
