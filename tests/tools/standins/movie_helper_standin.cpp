// Stand-in for the outside program "QTMovieHelperTask", for tests only. With the command
// "joiner" and a hand-over file it reads the joiner and writes, in place of a joined movie, one
// line per piece ("path position rate") into the joiner's output file.
//
// PLENWICK_STANDIN_MODE changes what it does:
//   die   writes the first line and aborts
//   hang  writes the first line and waits to be terminated
#include "Korrafin/Extras/VideoJoiner.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2 || args[0] != QLatin1String("joiner")) {
        std::fprintf(stderr, "usage: QTMovieHelperTask joiner <hand-over file>\n");
        return 2;
    }
    const auto joiner = VideoJoiner::joinerWithPath(args[1]);
    if (!joiner)
        return 1;
    QFile out(joiner->path());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 1;
    const QByteArray mode = qgetenv("PLENWICK_STANDIN_MODE");
    out.write("tracks " + QByteArray::number(qulonglong(joiner->tracks().size())) + '\n');
    if (mode == "die")
        std::abort();
    if (mode == "hang")
        for (;;)
            pause();
    for (const auto& item : joiner->tracks())
        out.write(QStringLiteral("%1 %2 %3\n").arg(item->path).arg(item->position).arg(item->rate).toUtf8());
    return 0;
}
