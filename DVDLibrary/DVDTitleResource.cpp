/*
 * Gives the interface's vtable one home through its destructor.
 */
#include "DVDLibrary/DVDTitleResource.h"

DVDTitleResource::~DVDTitleResource() = default;
