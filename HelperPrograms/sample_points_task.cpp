// "SamplePointsTask": the waveform sampler run in a process of its own.
//
//   SamplePointsTask <media> <result file> [<stream>-<stream>...]
//
// Samples the media's mixed audio (or only the streams listed) with the engine's sampler,
// reports its progress (0 ... 1) on the named pasteboard "SamplePointsTask" while it works, and
// writes the property list {"sample": <one native 32-bit float per point>} into the result
// file. Exits 0 with the file written, 1 without: media it cannot sample, or a termination
// signal, which stops the sampling between two blocks.
#include "HelperTermination.h"

#include "Korrafin/Extras/LMNamedPasteboard.h"
#include "Korrafin/Extras/LMSamplePointTask.h"
#include "Korrafin/Extras/MovieAudioTaskExtractWave.h"

#include "Core/PlistBuilder.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

// How often the progress is put on the pasteboard and the termination flag looked at.
constexpr auto kReportInterval = std::chrono::milliseconds(100);

void report(double progress)
{
    const auto board
        = LMNamedPasteboard::pasteboardWithName(QString::fromLatin1(MovieAudioTaskExtractWave::kPasteboardName));
    // The sampler's last block may run a little past the end.
    board->setString(QString::number(std::clamp(progress, 0.0, 1.0)),
        QString::fromLatin1(MovieAudioTaskExtractWave::kPasteboardType));
}

bool parseStreams(const QString& text, std::vector<int64_t>& streams)
{
    for (const QString& part : text.split(QLatin1Char('-'))) {
        bool ok = false;
        const qlonglong index = part.toLongLong(&ok);
        if (!ok || index < 0)
            return false;
        streams.push_back(index);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    helperprogram::watchTermination();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    std::vector<int64_t> streams;
    if (args.size() < 2 || args.size() > 3 || (args.size() == 3 && !parseStreams(args[2], streams))) {
        std::fprintf(stderr, "usage: SamplePointsTask <media> <result file> [<stream>-<stream>...]\n");
        return 2;
    }

    LMSamplePointTask task;
    std::mutex lock;
    std::condition_variable wake;
    bool done = false;
    // Reports while the sampler works, and turns a termination signal into its cancel.
    std::thread reporter([&] {
        std::unique_lock guard(lock);
        while (!wake.wait_for(guard, kReportInterval, [&] { return done; })) {
            if (helperprogram::isTerminationRequested())
                task.cancel();
            report(task.progress());
        }
    });
    report(0);
    const auto points = task.samplePointsFromPath(args[0], streams);
    {
        std::lock_guard guard(lock);
        done = true;
    }
    wake.notify_all();
    reporter.join();
    if (!points || helperprogram::isTerminationRequested())
        return 1;
    report(1);

    pf::PlistBuilder builder;
    const auto root = builder.dictionary();
    builder.set(root, MovieAudioTaskExtractWave::kResultKey, builder.data(*points));
    QSaveFile out(args[1]);
    if (!out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "SamplePointsTask: %s\n", qPrintable(out.errorString()));
        return 1;
    }
    out.write(builder.toBinary(root));
    return out.commit() ? 0 : 1;
}
