// Optional operation of a menu element: its jump target can be set.
#pragma once

#include "Core/Object.h"

class __attribute__((visibility("default"))) DVDJumpSettable {
public:
    virtual ~DVDJumpSettable();
    virtual void setJump(const pf::ObjectRef& jump) = 0;
};
