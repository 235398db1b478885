#include "AppExtention/Function/FontHelper.h"

#include "AppExtention/Function/CommonFunction.h"

#include <QFontDatabase>

#include <algorithm>
#include <cmath>

namespace FontHelper {

QFont kz_fontWithName(const QString& name, double size)
{
    // Pixels, as the system font is sized, so that both measure alike.
    const int pixels = std::isfinite(size) && size > 1 ? int(std::lround(std::min(size, 4096.0))) : 1;
    if (name.isEmpty() || !QFontDatabase::hasFamily(name))
        return CommonFunction::systemFont(pixels);
    QFont font(name);
    font.setPixelSize(pixels);
    return font;
}

} // namespace FontHelper
