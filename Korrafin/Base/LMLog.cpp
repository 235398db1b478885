#include "Korrafin/Base/LMLog.h"

Q_LOGGING_CATEGORY(lcLMMedia, "korrafin.media")
Q_LOGGING_CATEGORY(lcLMAudio, "korrafin.audio")
