// A named font with a fallback to the application's system font.
#pragma once

#include <QFont>
#include <QString>

namespace FontHelper {

// The family of that name at the size (pixels, rounded, at least 1); when the font database
// has no such family (a fontconfig alias such as "Times New Roman" is none), the system font.
QFont kz_fontWithName(const QString& name, double size);

} // namespace FontHelper
