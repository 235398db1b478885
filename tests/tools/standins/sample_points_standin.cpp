// Stand-in for the outside program "SamplePointsTask", for tests only. It takes the caller's
// arguments (media, result file, optional "1-2" stream list), reports progress on the named
// pasteboard and writes {"sample": <float data>} into the result file, computed in process.
//
// PLENWICK_STANDIN_MODE changes what it does:
//   die   reports some progress, writes half a result file and aborts
//   hang  reports some progress and waits to be terminated
#include "Korrafin/Extras/LMNamedPasteboard.h"
#include "Korrafin/Extras/LMSamplePointTask.h"
#include "Korrafin/Extras/MovieAudioTaskExtractWave.h"

#include "Core/PlistBuilder.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace {

void report(double progress)
{
    const QString name = QString::fromLatin1(MovieAudioTaskExtractWave::kPasteboardName);
    LMNamedPasteboard::pasteboardWithName(name)->setString(
        QString::number(progress), QString::fromLatin1(MovieAudioTaskExtractWave::kPasteboardType));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: SamplePointsTask media result [streams]\n");
        return 2;
    }
    const QByteArray mode = qgetenv("PLENWICK_STANDIN_MODE");
    report(0.25);
    if (mode == "hang") {
        for (;;)
            pause();
    }
    if (mode == "die") {
        QFile half(args[1]);
        if (half.open(QIODevice::WriteOnly))
            half.write("bplist00\xd1\x01\x02");
        half.close();
        std::abort();
    }

    std::vector<int64_t> streams;
    if (args.size() > 2)
        for (const QString& index : args[2].split(QLatin1Char('-')))
            streams.push_back(index.toLongLong());
    LMSamplePointTask task;
    const auto points = task.samplePointsFromPath(args[0], streams);
    report(1.0);
    if (!points)
        return 1;
    pf::PlistBuilder builder;
    const auto root = builder.dictionary();
    builder.set(root, MovieAudioTaskExtractWave::kResultKey, builder.data(*points));
    QSaveFile out(args[1]);
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    out.write(builder.toBinary(root));
    return out.commit() ? 0 : 1;
}
