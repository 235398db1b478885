#include "Korrafin/DVD/LMDVDReader.h"

#include <QFile>

#include <cstdarg>
#include <cstdio>

extern "C" {
#include <dvdread/dvd_reader.h>
}

namespace {

void logFromLibrary(void* category, dvd_logger_level_t level, const char* format, va_list args)
{
    if (level != DVD_LOGGER_LEVEL_ERROR)
        return;
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    qCDebug(*static_cast<const QLoggingCategory*>(category), "dvdread: %s", text);
}

const dvd_logger_cb kLogger { logFromLibrary };

} // namespace

dvd_reader_s* lm_dvd_open(const QString& path, const QLoggingCategory& log)
{
    return DVDOpen2(const_cast<QLoggingCategory*>(&log), &kLogger, QFile::encodeName(path).constData());
}
