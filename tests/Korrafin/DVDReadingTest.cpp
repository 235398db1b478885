#include "DVDStreamSupport.h"

#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/DVD/LMDVD.h"
#include "Korrafin/DVD/LMDVDFile.h"
#include "Korrafin/DVD/LMDVDMedia.h"
#include "Korrafin/DVD/LMDVDSource.h"
#include "Korrafin/DVD/LMDVDTitle.h"
#include "Korrafin/DVD/LMDVDTitleSet.h"
#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Media/LMFFMediaStream.h"
#include "support/MessageLog.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

using namespace dvdstreams;

namespace {

struct Disc {
    QString folder; // ".../Test Disc.dvdmedia"
    QString iso;    // volume TESTDISC
};

bool copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() ? !copyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// A disc authored once per build tree from two streams of production's NTSC title format:
// title 1 is stream A with chapters 0, 2, 4 (one VOB, one run); title 2 plays stream A again
// and then stream B (two VOBs, two runs).
Disc authoredDisc()
{
    const QString root = fixtureFolder(QStringLiteral("dvd-reading-v1"), [](const QDir& work) {
        const LMFFMovieFileOutputFormat format = titleFormat(false, false);
        if (!writeDVDStream(work.filePath(QStringLiteral("a.dvd")), format, 5.0)
            || !writeDVDStream(work.filePath(QStringLiteral("b.dvd")), format, 2.0)) {
            ADD_FAILURE() << "cannot write the title streams";
            return false;
        }
        const QString xml = QStringLiteral(
            "<dvdauthor dest=\"Test Disc.dvdmedia\">\n<vmgm/>\n<titleset><titles>\n"
            "<video format=\"ntsc\" aspect=\"4:3\"/>\n"
            "<pgc><vob file=\"a.dvd\" chapters=\"0,2,4\"/></pgc>\n"
            "<pgc><vob file=\"a.dvd\" chapters=\"0\"/><vob file=\"b.dvd\" chapters=\"0\"/></pgc>\n"
            "</titles></titleset>\n</dvdauthor>\n");
        if (!authorCleanly(work.path(), xml))
            return false;
        QString err;
        if (testsupport::runTool(QStringLiteral("genisoimage"),
                                 {QStringLiteral("-quiet"), QStringLiteral("-dvd-video"), QStringLiteral("-V"),
                                  QStringLiteral("TESTDISC"), QStringLiteral("-o"), work.filePath(QStringLiteral("disc.iso")),
                                  work.filePath(QStringLiteral("Test Disc.dvdmedia"))},
                                 nullptr, &err)
            != 0) {
            ADD_FAILURE() << "genisoimage: " << err.toStdString();
            return false;
        }
        QFile::remove(work.filePath(QStringLiteral("a.dvd")));
        QFile::remove(work.filePath(QStringLiteral("b.dvd")));
        return true;
    });
    if (root.isEmpty())
        return {};
    return {root + QStringLiteral("/Test Disc.dvdmedia"), root + QStringLiteral("/disc.iso")};
}

std::shared_ptr<LMDVDTitle> titleAt(const std::shared_ptr<LMDVD>& dvd, size_t index)
{
    if (dvd->title_sets().empty() || dvd->title_sets()[0]->titles().size() <= index)
        return nullptr;
    return dvd->title_sets()[0]->titles()[index];
}

double seconds(fftime t)
{
    return double(t) / 1e6;
}

} // namespace

struct OpenCase {
    const char* name;
    bool iso;
    const char* subfolder;
    const char* volume;
};

class DVDOpening : public ::testing::TestWithParam<OpenCase> {};

// The structure read from the authored folder, its VIDEO_TS folder and its ISO image.
TEST_P(DVDOpening, ReadsTheAuthoredStructure)
{
    const OpenCase c = GetParam();
    const Disc disc = authoredDisc();
    const QString path = c.iso ? disc.iso : disc.folder + QString::fromLatin1(c.subfolder);
    QString reason;
    const auto dvd = LMDVD::open(path, &reason);
    ASSERT_TRUE(dvd) << reason.toStdString();
    EXPECT_TRUE(dvd->problems().isEmpty()) << reason.toStdString();
    EXPECT_EQ(dvd->volume(), QString::fromLatin1(c.volume));
    EXPECT_FALSE(dvd->isEncryptedDVD());
    ASSERT_EQ(dvd->title_sets().size(), 1u);
    const auto set = dvd->title_sets()[0];
    EXPECT_EQ(set->title_set(), 1);
    EXPECT_EQ(set->dvdFormat(), QStringLiteral("ntsc"));
    EXPECT_EQ(set->display_aspect_ratio(), QStringLiteral("4:3"));
    EXPECT_EQ(set->audioLanguages().size(), 1);
    ASSERT_EQ(set->titles().size(), 2u);

    // Title 1: three chapter cells of one VOB, merged into one run.
    const auto first = titleAt(dvd, 0);
    EXPECT_EQ(first->title_id(), 1);
    ASSERT_EQ(first->medias().size(), 1u);
    EXPECT_FALSE(first->isDamaged());
    // Title 2: stream A, then stream B in another VOB: two runs although the sectors touch.
    const auto second = titleAt(dvd, 1);
    ASSERT_EQ(second->medias().size(), 2u);
    EXPECT_NE(second->medias()[0]->vob_id(), second->medias()[1]->vob_id());
    EXPECT_EQ(second->medias()[0]->sector_count(), first->medias()[0]->sector_count());
    EXPECT_GT(second->medias()[1]->sector_count(), 0u);
    EXPECT_LE(second->medias()[1]->end_sector(), uint64_t(set->vob_sector_count()));
    // One VOB run per VOB id, covering its cells: dvdauthor stores stream A once, so
    // title 2 starts in title 1's VOB and goes on in B's, right after it.
    ASSERT_EQ(set->medias().size(), 2u);
    EXPECT_EQ(set->medias()[0]->sector_count(), first->medias()[0]->sector_count());
    EXPECT_EQ(set->medias()[1]->start_sector(), uint32_t(second->medias()[1]->start_sector()));
    EXPECT_EQ(second->medias()[1]->start_sector(), uint32_t(second->medias()[0]->end_sector()));

    const auto sources = dvd->titleSources();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[1]->name(), QString::fromLatin1(c.volume) + QStringLiteral("_1_2"));
    EXPECT_TRUE(sources[0]->isDVD());
    EXPECT_EQ(sources[0]->filesize(), first->sector_count() * 2048);
    ASSERT_TRUE(sources[0]->palette().has_value());
    EXPECT_NE(sources[0]->sourceKey(), sources[0]->copy()->sourceKey());
    // The runs become medias laid end to end: 5 s, then 5 s + 2 s.
    const auto medias1 = sources[0]->createMedias();
    ASSERT_EQ(medias1.size(), 1u);
    EXPECT_NEAR(seconds(medias1[0]->duration()), 5.0, 0.3);
    const auto medias2 = sources[1]->createMedias();
    ASSERT_EQ(medias2.size(), 2u);
    EXPECT_EQ(medias2[0]->movie_position(), 0);
    EXPECT_NEAR(seconds(medias2[1]->movie_position()), 5.0, 0.3);
    EXPECT_NEAR(seconds(medias2[1]->movie_position() + medias2[1]->duration()), 7.0, 0.4);

    QStringList names;
    for (const auto& file : dvd->dvdFiles())
        names << file->filename();
    EXPECT_TRUE(names.contains(QStringLiteral("VIDEO_TS/VIDEO_TS.IFO"))) << names.join(' ').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("VIDEO_TS/VTS_01_0.IFO")));
    EXPECT_TRUE(names.contains(QStringLiteral("VIDEO_TS/VTS_01_1.VOB")));
}

INSTANTIATE_TEST_SUITE_P(Paths, DVDOpening,
                         ::testing::Values(OpenCase{"MediaFolder", false, "", "Test Disc"},
                                           OpenCase{"VideoTSFolder", false, "/VIDEO_TS", "Test Disc"},
                                           OpenCase{"Image", true, "", "TESTDISC"}),
                         [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

// Pictures come out of a title's second run, and its byte reader keeps to its sectors.
TEST(DVDSource, DecodesFramesAndReadsBytesOfItsRun)
{
    const Disc disc = authoredDisc();
    const auto dvd = LMDVD::open(disc.folder);
    ASSERT_TRUE(dvd);
    const auto sources = dvd->titleSources();
    ASSERT_EQ(sources.size(), 2u);
    const auto medias = sources[1]->createMedias();
    ASSERT_EQ(medias.size(), 2u);
    const auto media = medias[1];
    const auto video = media->videoStream();
    ASSERT_TRUE(video);
    media->seek(0);
    int frames = 0;
    while (frames < 10 && media->forwardStream(video))
        frames += video->hasFrame() ? 1 : 0;
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(video->frame()->width, 720);
    EXPECT_EQ(video->frame()->height, 480);
    EXPECT_TRUE(media->hasAudio());

    // The run source: reads of its own sectors, unaligned through one sector.
    const auto runSources = sources[0]->dvdMediaSources();
    ASSERT_EQ(runSources.size(), 1u);
    const auto run = runSources[0];
    ASSERT_TRUE(run->avio_context());
    QFile vob(disc.folder + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB"));
    ASSERT_TRUE(vob.open(QIODevice::ReadOnly));
    const int64_t base = int64_t(run->media()->start_sector()) * 2048;
    uint8_t bytes[100];
    EXPECT_EQ(run->seekBytes(3000, SEEK_SET), 3000);
    ASSERT_EQ(run->readBytes(bytes, 100), 100);
    vob.seek(base + 3000);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bytes), 100), vob.read(100));
    EXPECT_EQ(run->read_offset(), 3100);
    // Aligned: whole sectors straight into the destination.
    std::vector<uint8_t> big(1048576);
    run->seekBytes(4096, SEEK_SET);
    const int got = run->readBytes(big.data(), int(big.size()));
    EXPECT_EQ(got, int(std::min<int64_t>(1048576, run->filesize() - 4096)));
    vob.seek(base + 4096);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(big.data()), 8192), vob.read(8192));
    EXPECT_FALSE(run->has_read_error());
    // The end: position at the size, then nothing more.
    EXPECT_EQ(run->seekBytes(0, AVSEEK_SIZE), run->filesize());
    EXPECT_EQ(run->seekBytes(0, SEEK_END), run->filesize());
    EXPECT_EQ(run->readBytes(bytes, 100), AVERROR_EOF);
    EXPECT_EQ(run->seekBytes(0, 42), AVERROR(ENOSYS));
}

// Sources keep the structure alive: a source that outlives every other holder of the disc
// closes its VOB reader before the disc handle goes (the sanitizer build sees the order).
TEST(DVDSource, LastSourceClosesItsReaderBeforeTheDisc)
{
    const Disc disc = authoredDisc();
    for (const QString& path : {disc.folder, disc.iso}) {
        SCOPED_TRACE(path.toStdString());
        std::shared_ptr<LMDVDSource> source;
        {
            const auto dvd = LMDVD::open(path);
            ASSERT_TRUE(dvd);
            const auto sources = dvd->titleSources();
            ASSERT_FALSE(sources.empty());
            source = sources[0];
        }
        ASSERT_TRUE(source->avio_context());
        uint8_t sector[2048];
        EXPECT_EQ(source->readBytes(sector, int(sizeof sector)), int(sizeof sector));
        source.reset();
    }
}

struct DamageCase {
    const char* name;
    const char* file;
    double keep; // fraction of the file kept; 0 removes it
    bool titlesReadable;
};

class DVDDamage : public ::testing::TestWithParam<DamageCase> {};

// A damaged folder opens what it can and says what is wrong; a title cut short by its
// files fails to read instead of ending early without a word.
TEST_P(DVDDamage, OpensWhatItCanAndTellsWhatIsWrong)
{
    const DamageCase c = GetParam();
    const Disc disc = authoredDisc();
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("Broken.dvdmedia"));
    ASSERT_TRUE(copyFolder(disc.folder, copy));
    for (const QString& name : QString::fromLatin1(c.file).split(QLatin1Char(','))) {
        const QString file = copy + QStringLiteral("/VIDEO_TS/") + name;
        if (c.keep <= 0) {
            ASSERT_TRUE(QFile::remove(file));
        } else {
            QFile f(file);
            ASSERT_TRUE(f.resize(qint64(double(f.size()) * c.keep) / 2048 * 2048));
        }
    }
    QString reason;
    const auto dvd = LMDVD::open(copy, &reason);
    ASSERT_TRUE(dvd);
    EXPECT_FALSE(dvd->problems().isEmpty());
    EXPECT_FALSE(reason.isEmpty());
    if (!c.titlesReadable) {
        EXPECT_TRUE(dvd->titleSources().empty());
        return;
    }
    const auto second = titleAt(dvd, 1);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->isDamaged()) << reason.toStdString();

    const auto source = dvd->titleSources()[1];
    ASSERT_TRUE(source->avio_context());
    std::vector<uint8_t> buffer(1048576);
    int result = 0;
    int64_t total = 0;
    for (int i = 0; i < 100; ++i) {
        result = source->readBytes(buffer.data(), int(buffer.size()));
        if (result <= 0)
            break;
        total += result;
    }
    EXPECT_EQ(result, AVERROR(EIO)) << "read " << total << " of " << source->filesize();
    EXPECT_LT(total, source->filesize());
    EXPECT_TRUE(source->has_read_error());
    // A seek clears the failure count.
    source->seekBytes(0, SEEK_SET);
    EXPECT_FALSE(source->has_read_error());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DVDDamage,
    ::testing::Values(DamageCase{"TruncatedVOB", "VTS_01_1.VOB", 0.6, true},
                      DamageCase{"MissingVOB", "VTS_01_1.VOB", 0, true},
                      DamageCase{"MissingTitleSetInformation", "VTS_01_0.IFO,VTS_01_0.BUP", 0, false},
                      DamageCase{"MissingManagerInformation", "VIDEO_TS.IFO,VIDEO_TS.BUP", 0, false}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// A cut disc image: its file system still promises the sectors. Opening tells that the title
// is damaged, and reading it fails with the short read logged.
TEST(DVDDamage, TruncatedImageIsReportedAndFailsToReadTheTitle)
{
    const Disc disc = authoredDisc();
    QTemporaryDir dir;
    const QString iso = dir.filePath(QStringLiteral("cut.iso"));
    ASSERT_TRUE(QFile::copy(disc.iso, iso));
    QFile f(iso);
    ASSERT_TRUE(f.resize(f.size() * 7 / 10 / 2048 * 2048));
    testsupport::MessageLog warnings("korrafin.media", QtWarningMsg);
    QString reason;
    const auto dvd = LMDVD::open(iso, &reason);
    ASSERT_TRUE(dvd);
    EXPECT_FALSE(dvd->problems().isEmpty());
    EXPECT_TRUE(reason.contains(QLatin1String("title 2"))) << reason.toStdString();
    ASSERT_TRUE(titleAt(dvd, 1));
    EXPECT_TRUE(titleAt(dvd, 1)->isDamaged());
    const auto sources = dvd->titleSources();
    ASSERT_EQ(sources.size(), 2u);
    const auto source = sources[1];
    ASSERT_TRUE(source->avio_context());
    std::vector<uint8_t> buffer(1048576);
    int result = 0;
    for (int i = 0; i < 100; ++i) {
        result = source->readBytes(buffer.data(), int(buffer.size()));
        if (result <= 0)
            break;
    }
    EXPECT_EQ(result, AVERROR(EIO));
    EXPECT_TRUE(source->has_read_error());
    EXPECT_EQ(warnings.lines().filter(QStringLiteral("sectors short")).size(), 1)
        << warnings.lines().join('\n').toStdString();
}

TEST(DVDDamage, PathThatIsNoDiscGivesNilWithAReason)
{
    QTemporaryDir dir;
    QString reason;
    EXPECT_FALSE(LMDVD::open(dir.filePath(QStringLiteral("nothing-here")), &reason));
    EXPECT_FALSE(reason.isEmpty());
}

// Cells become runs: consecutive sectors of one VOB merge; another VOB or a gap splits.
TEST(DVDTitleRuns, MergeOnlyContinuousCellsOfOneVOB)
{
    const auto runs = LMDVDTitle::runsFromCells({{0, 9, 1}, {10, 19, 1}, {20, 29, 2}, {31, 40, 2}});
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0]->start_sector(), 0u);
    EXPECT_EQ(runs[0]->sector_count(), 20u);
    EXPECT_EQ(runs[1]->start_sector(), 20u);
    EXPECT_EQ(runs[1]->sector_count(), 10u);
    EXPECT_EQ(runs[2]->start_sector(), 31u);
    EXPECT_EQ(runs[2]->vob_id(), 2);

    const LMDVDMedia run(100, 50, 3);
    const auto part = run.subMediaAt(120, 100);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->start_sector(), 120u);
    EXPECT_EQ(part->sector_count(), 30u);
    EXPECT_EQ(part->vob_id(), 0);
    EXPECT_FALSE(run.subMediaAt(150, 10));
    EXPECT_EQ(run.description(), QStringLiteral("start:100 count:50"));
}
