// "QTMovieHelperTask": movie work in a process of its own.
//
//   QTMovieHelperTask joiner <hand-over file>
//
// Reads the joiner archived in the hand-over file and writes its joined movie to the joiner's
// path (see MovieJoin). Exits 0 with the movie in place, 1 without: a joiner it cannot read or
// build, or a termination signal, which stops the work and removes what was written.
#include "HelperTermination.h"
#include "MovieJoin.h"

#include "Korrafin/Extras/VideoJoiner.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    helperprogram::watchTermination();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2 || args[0] != QLatin1String(VideoJoiner::kCommand)) {
        std::fprintf(stderr, "usage: QTMovieHelperTask joiner <hand-over file>\n");
        return 2;
    }
    const auto joiner = VideoJoiner::joinerWithPath(args[1]);
    if (!joiner)
        return 1;
    std::vector<MovieJoin::Piece> pieces;
    for (const auto& item : joiner->tracks())
        pieces.push_back({ item->path, item->position, item->rate });
    MovieJoin join(std::move(pieces), joiner->path());
    if (!join.run([] { return helperprogram::isTerminationRequested(); })) {
        std::fprintf(stderr, "QTMovieHelperTask: %s\n", qPrintable(join.error()));
        return 1;
    }
    return 0;
}
