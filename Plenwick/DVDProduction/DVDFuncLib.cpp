/*
 * Gives the menu canvas size by passing the aspect type on to DVDMenu, and the NTSC default by
 * looking up the locale's territory in a short table.
 */
#include "DVDProduction/DVDFuncLib.h"

#include "DVDLibrary/DVDMenu.h"

#include <QString>

#include <array>

QSizeF DVDFuncLib::menuSizeForAspectType(int64_t aspectType)
{
    return DVDMenu::menuSizeForAspectType(aspectType);
}

bool DVDFuncLib::isDefaultUseDVDNTSC(const QLocale& locale)
{
    static const std::array<QLatin1StringView, 5> kNTSCCountries { QLatin1StringView("US"), QLatin1StringView("JP"),
        QLatin1StringView("CA"), QLatin1StringView("KR"), QLatin1StringView("TW") };
    // The language plays no part: fr_CA gives "CA" and true.
    const QString country = QLocale::territoryToCode(locale.territory());
    for (const auto& code : kNTSCCountries)
        if (country == code)
            return true;
    return false;
}
