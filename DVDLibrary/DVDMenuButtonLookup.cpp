/*
 * Defines the interface's destructor out of line, anchoring its vtable here.
 */
#include "DVDLibrary/DVDMenuButtonLookup.h"

DVDMenuButtonLookup::~DVDMenuButtonLookup() = default;
