/*
 * Holds the chapter interface's out-of-line destructor, which anchors its vtable here.
 */
#include "DVDLibrary/DVDChapterVideo.h"

DVDChapterVideo::~DVDChapterVideo() = default;
