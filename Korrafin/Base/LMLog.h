// Logging categories of the media engine.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLMMedia)
Q_DECLARE_LOGGING_CATEGORY(lcLMAudio)
