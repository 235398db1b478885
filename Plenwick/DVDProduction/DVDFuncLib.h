// Small disc utilities shared by the project model and the main window.
#pragma once

#include <QLocale>
#include <QSizeF>

#include <cstdint>

class DVDFuncLib {
public:
    DVDFuncLib() = delete;

    // The menu canvas: 854 x 480 for 16:9 (any non-zero type), 640 x 480 for 4:3.
    static QSizeF menuSizeForAspectType(int64_t aspectType);
    // Whether a new disc should be NTSC: the locale's country is one of the NTSC markets.
    static bool isDefaultUseDVDNTSC(const QLocale& locale = QLocale());
};
