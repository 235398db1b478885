/*
 * Holds the interface's one out-of-line virtual, which anchors its vtable here.
 */
#include "DVDLibrary/DLCustomDrawer.h"

DLCustomDrawer::~DLCustomDrawer() = default;
