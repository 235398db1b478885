/*
 * Defines the virtual destructor out of line, anchoring the interface's vtable here.
 */
#include "DVDLibrary/DVDJumpSettable.h"

DVDJumpSettable::~DVDJumpSettable() = default;
