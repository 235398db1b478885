// String tests shared by the list filters.
#pragma once

#include <QString>

namespace StringHelper {

// The string occurs in the receiver, compared case-insensitively; an empty string never does.
bool kzContainsString(const QString& receiver, const QString& string);

} // namespace StringHelper
