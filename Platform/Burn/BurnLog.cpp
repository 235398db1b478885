/*
 * Defines the logging category that the burning code shares, under the name used in logging rules.
 */
#include "Burn/BurnLog.h"

Q_LOGGING_CATEGORY(lcBurn, "platform.burn")
