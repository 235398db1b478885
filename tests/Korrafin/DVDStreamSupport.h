// Helpers of the writer and DVD-reading tests: the production title format, a DVD program
// stream written through the engine's writer, and dvdauthor runs.
#pragma once

#include "Korrafin/Base/LMFormats.h"

#include <QString>
#include <QStringList>

#include <functional>

class QDir;

namespace dvdstreams {

// The title format production hands to the writer: 720 wide, MPEG-2 at 8 Mbit/s, AC-3
// 448 kb/s stereo at 48 kHz.
LMFFMovieFileOutputFormat titleFormat(bool pal, bool wide);

// Writes `seconds` of a moving test picture and a tone through the writer (44.1 kHz float
// input, resampled by the writer). Answers stopOutput's result.
bool writeDVDStream(const QString& path, const LMFFMovieFileOutputFormat& format, double seconds);

// The mux rate of the first pack header (units of 50 bytes/s), -1 when there is none.
int firstPackMuxRate(const QString& path);

struct AuthorResult {
    int exitCode = -1;
    QString output; // stdout and stderr
};
// Runs dvdauthor in `folder` with VIDEO_FORMAT set, on the XML text.
AuthorResult runDvdauthor(const QString& folder, const QString& xml, bool pal);
// Runs spumux in `folder` on the description, muxing subpicture stream `stream` into `input`
// and writing `output`; answers its exit code and messages.
AuthorResult runSpumux(const QString& folder, const QString& xml, int stream, const QString& input,
                       const QString& output);
// Lines of the output that start with "WARN:" or "ERR:".
QStringList problemLines(const QString& output);
// Runs dvdauthor for NTSC in `folder`; fails the test unless it ends without a problem line.
bool authorCleanly(const QString& folder, const QString& xml);

// A fixture folder `name` made once per build tree: unless it is already marked done, `make`
// fills a fresh work folder, which is then marked done and moved into place. Answers the
// folder, empty when there is no work folder or `make` failed (it reports why).
QString fixtureFolder(const QString& name, const std::function<bool(const QDir& work)>& make);

} // namespace dvdstreams
