// Optional operations of a menu page: its navigation buttons and what its play button starts.
#pragma once

#include "Core/Object.h"

#include <QString>

class __attribute__((visibility("default"))) DVDMenuButtonLookup {
public:
    virtual ~DVDMenuButtonLookup();
    // The last button whose resource name ends with the type text ("play", "pre", "next").
    virtual pf::ObjectRef buttonForButtonType(const QString& type) const = 0;
    // The jump of the first element whose jump is set and is not a menu page.
    virtual pf::ObjectRef menuPlayJump() const = 0;
};
