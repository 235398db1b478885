/*
 * Defines the category object that the library's log lines go through.
 */
#include "DVDLibrary/DLLog.h"

Q_LOGGING_CATEGORY(lcSelvedan, "selvedan.authoring")
