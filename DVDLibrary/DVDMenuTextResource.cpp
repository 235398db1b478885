/*
 * Anchors the interface's vtable in this library through its destructor.
 */
#include "DVDLibrary/DVDMenuTextResource.h"

DVDMenuTextResource::~DVDMenuTextResource() = default;
