// Opening a DVD-Video structure with libdvdread for the reader and the diagnostic dump alike.
#pragma once

#include <QLoggingCategory>
#include <QString>

struct dvd_reader_s;

// A disc image, VIDEO_TS folder or folder holding one opened with libdvdread; null when it
// cannot be. The library's errors go to the category's debug log as "dvdread: ..."; its other
// messages (the decryption banner and the like) are dropped, where without a logger it would
// print them on standard output.
dvd_reader_s* lm_dvd_open(const QString& path, const QLoggingCategory& log);
