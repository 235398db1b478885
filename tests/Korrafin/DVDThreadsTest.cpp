// A DVD title of many cell runs: every run is a media of its own, opened at once, but only
// the playing one holds decoder threads.
#include "DVDStreamSupport.h"

#include "Korrafin/DVD/LMDVD.h"
#include "Korrafin/DVD/LMDVDSource.h"
#include "Korrafin/DVD/LMDVDTitle.h"
#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Media/LMFFMediaStream.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMMovieImage.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace dvdstreams;

namespace {

constexpr int kRuns = 40;

// One title playing a 0.5 s stream 40 times: dvdauthor stores the stream once, so every cell
// starts over at its first sector and becomes a run of its own.
QString manyRunsDisc()
{
    const QString root = fixtureFolder(QStringLiteral("dvd-many-runs-v1"), [](const QDir& work) {
        const QString stream = testsupport::ffmpegFixture(
            QStringLiteral("half_second.vob"),
            {"-f", "lavfi", "-i", "testsrc=s=720x480:r=30000/1001:d=0.5", "-f", "lavfi", "-i",
             "anullsrc=cl=stereo:r=48000", "-target", "ntsc-dvd", "-aspect", "4:3", "-t", "0.5"});
        if (stream.isEmpty())
            return false;
        QString cells;
        for (int i = 0; i < kRuns; ++i)
            cells += QStringLiteral("<vob file=\"%1\"/>\n").arg(stream);
        const QString xml = QStringLiteral("<dvdauthor dest=\"disc\">\n<vmgm/>\n<titleset><titles>\n"
                                           "<video format=\"ntsc\" aspect=\"4:3\"/>\n<pgc>\n%1</pgc>\n"
                                           "</titles></titleset>\n</dvdauthor>\n")
                                .arg(cells);
        return authorCleanly(work.path(), xml);
    });
    return root.isEmpty() ? QString() : root + QStringLiteral("/disc");
}

int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

int threadedDecoders(const std::vector<std::shared_ptr<LMFFMedia>>& medias)
{
    int count = 0;
    for (const auto& media : medias)
        for (const auto& stream : media->streams())
            count += stream->holdsDecoderThreads() ? 1 : 0;
    return count;
}

} // namespace

TEST(DVDThreads, OnlyThePlayingRunHoldsDecoderThreads)
{
    const QString folder = manyRunsDisc();
    ASSERT_FALSE(folder.isEmpty());
    const auto dvd = LMDVD::open(folder);
    ASSERT_TRUE(dvd);
    const auto sources = dvd->titleSources();
    ASSERT_EQ(sources.size(), 1u);
    ASSERT_EQ(sources[0]->title()->medias().size(), size_t(kRuns));

    const int before = threadCount();
    const auto medias = sources[0]->createMedias();
    ASSERT_EQ(medias.size(), size_t(kRuns));
    // Forty demuxers and decoders, and not one decoder thread among them.
    EXPECT_EQ(threadedDecoders(medias), 0);
    EXPECT_LE(threadCount(), before + 4);

    auto movie = std::make_shared<LMFFMovie>();
    movie->openMedias(medias);
    std::shared_ptr<LMMovieImage> image;
    auto decodeAt = [&](double seconds) {
        const fftime t = fftime(seconds * 1e6);
        movie->seek(t);
        image.reset();
        movie->decodeImageAtTime(t, [&](const auto& handed) {
            image = std::dynamic_pointer_cast<LMMovieImage>(handed);
        });
        ASSERT_TRUE(image);
        ASSERT_TRUE(image->originFFImage());
    };
    decodeAt(0.25);
    EXPECT_EQ(threadedDecoders(medias), 1);
    const int playing = threadCount();
    // Playing on through other runs: the run left behind gives its threads back.
    for (const double at : {5.25, 10.25, 19.75}) {
        SCOPED_TRACE("at " + std::to_string(at));
        decodeAt(at);
        EXPECT_EQ(threadedDecoders(medias), 1);
        EXPECT_LE(threadCount(), playing + 2);
    }
}
