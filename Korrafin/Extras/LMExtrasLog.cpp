/*
 * Holds the one definition behind the header's declaration of lcLMExtras.
 */
#include "Korrafin/Extras/LMExtrasLog.h"

Q_LOGGING_CATEGORY(lcLMExtras, "korrafin.extras")
