/*
 * Places the interface's vtable here by defining its destructor.
 */
#include "DVDLibrary/DVDTitleVideo.h"

DVDTitleVideo::~DVDTitleVideo() = default;
