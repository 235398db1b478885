// Logging category of the engine's extra facilities (diagnostic dumps, profiling, drawers).
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLMExtras)
