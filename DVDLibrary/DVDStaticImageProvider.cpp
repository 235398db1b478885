/*
 * Keeps the interface's vtable in one place through its destructor.
 */
#include "DVDLibrary/DVDStaticImageProvider.h"

DVDStaticImageProvider::~DVDStaticImageProvider() = default;
