// Logging category of the disc-burning layer; libburn's own messages go here too.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcBurn)
