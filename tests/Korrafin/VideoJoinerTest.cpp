#include "Korrafin/Extras/VideoJoiner.h"
#include "Korrafin/Extras/LMHelperProgram.h"

#include "Core/Application.h"
#include "Core/KeyedArchive.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// A file that cannot be opened reads as empty, so the cancel case can poll the movie's path before
// the movie exists.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A folder that does not exist yet lists as empty too, so cases that never hand anything over pass
// the same check.
QStringList handOverFiles()
{
    return QDir(pf::Application::workFolderPath() + QStringLiteral("/Video--Joiner--Temp")).entryList(QDir::Files);
}

// A piece to join: 1 s of one colour, 160 x 120 at 20 fps (one key frame, no reordered
// frames), with 1 s of PCM sound.
QString colourPiece(const QString& colour)
{
    // The colour is part of the fixture's name as well as of its source, so the red and blue
    // pieces do not share a file.
    return testsupport::ffmpegFixture(QStringLiteral("joiner_piece_%1_1s.mkv").arg(colour),
        { "-f", "lavfi", "-i", QStringLiteral("color=c=%1:size=160x120:rate=20:duration=1").arg(colour), "-f", "lavfi",
            "-i", "sine=frequency=440:sample_rate=44100:duration=1", "-c:v", "libx264", "-g", "20", "-bf", "0",
            "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le", "-shortest" });
}

// A movie as the ffmpeg program reads it, in one run.
struct Played {
    // One letter a picture: R mostly red, B mostly blue, ? anything else; runs of a letter
    // are counted ("R20 B20").
    QString colourRuns;
    // Stays 0, with the other two fields empty, when ffmpeg fails.
    double soundSeconds = 0;
    // The video packets as they are stored, one hash each.
    QStringList packetHashes;
};

Played play(const QString& path)
{
    // Everything is read back before returning, because the folder and its three files go away
    // with this object.
    QTemporaryDir dir;
    const QString pictures = dir.filePath(QStringLiteral("pictures.rgb"));
    const QString sound = dir.filePath(QStringLiteral("sound.raw"));
    const QString packets = dir.filePath(QStringLiteral("packets.md5"));
    Played played;
    // One run writes three outputs: each picture shrunk to a single RGB pixel, the sound as mono
    // 16-bit samples, and a hash list of the undecoded video packets. The passthrough mode keeps
    // ffmpeg from repeating or dropping pictures to even out the rate, which would falsify the
    // counts.
    if (testsupport::runTool(QStringLiteral("ffmpeg"),
            { "-v", "error", "-i", path, "-map", "0:v:0", "-fps_mode", "passthrough", "-vf", "scale=1:1,format=rgb24",
                "-f", "rawvideo", pictures, "-map", "0:a:0", "-f", "s16le", "-ac", "1", "-ar", "44100", sound, "-map",
                "0:v:0", "-c", "copy", "-f", "framemd5", packets })
        != 0)
        return played;
    auto bytesOf = [](const QString& file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };

    const QByteArray rgb = bytesOf(pictures);
    QStringList runs;
    QChar last;
    int count = 0;
    // Three bytes make a picture, so 40 pictures are 120 bytes; an incomplete group at the end is
    // ignored.
    for (qsizetype i = 0; i + 2 < rgb.size(); i += 3) {
        // Without the uchar cast a full red of 254 could read as -2 where char is signed, and no
        // picture would count as red.
        const int r = uchar(rgb[i]), b = uchar(rgb[i + 2]);
        const QChar letter = r > 150 && b < 100 ? QLatin1Char('R') : b > 150 && r < 100 ? QLatin1Char('B') : QLatin1Char('?');
        // The count test keeps the first picture from writing out an empty run, since no letter
        // precedes it. For R R B the change at B writes "R2" and starts counting again.
        if (letter != last && count > 0) {
            runs << QStringLiteral("%1%2").arg(last).arg(count);
            count = 0;
        }
        last = letter;
        ++count;
    }
    // The last run has no change of letter after it, so it is written here; an empty file writes
    // nothing.
    if (count > 0)
        runs << QStringLiteral("%1%2").arg(last).arg(count);
    played.colourRuns = runs.join(QLatin1Char(' '));
    // Two bytes a sample at 44100 samples a second: 176400 bytes are 2 s.
    played.soundSeconds = double(bytesOf(sound).size()) / (2.0 * 44100.0);
    for (const QByteArray& line : bytesOf(packets).split('\n')) {
        // Header lines of the framemd5 format start with '#'. Only the last field, the hash, is
        // kept: the timestamps before it shift when a piece is moved within a movie, while the
        // hash of a copied packet does not.
        if (!line.isEmpty() && !line.startsWith('#'))
            played.packetHashes << QString::fromLatin1(line.split(',').last().trimmed());
    }
    return played;
}

} // namespace

TEST(VideoJoiner, ArchiveKeepsTheTracksInOrder)
{
    auto joiner = std::make_shared<VideoJoiner>();
    EXPECT_TRUE(joiner->path().isNull());
    EXPECT_TRUE(joiner->tracks().empty());
    joiner->setPath(QStringLiteral("/out/joined.mov"));
    joiner->join(QStringLiteral("/in/b.mov"), 4.5, 1.0);
    const auto before = joiner->tracks();
    joiner->join(QStringLiteral("/in/a é.mov"), 0.25, 2.0);
    // The list is replaced, not changed in place.
    EXPECT_EQ(before.size(), 1u);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("joiner"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pf::KeyedArchiver::archivedData(pf::Value(joiner)));
    // Closing flushes the archive, which is then read back by path through another file handle.
    out.close();

    const auto back = VideoJoiner::joinerWithPath(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->path(), QStringLiteral("/out/joined.mov"));
    const auto tracks = back->tracks();
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0]->path, QStringLiteral("/in/b.mov"));
    // 4.5, like 0.25 below, has an exact binary form, so the archive must return it unchanged and
    // no tolerance is needed.
    EXPECT_EQ(tracks[0]->position, 4.5);
    EXPECT_EQ(tracks[0]->rate, 1.0);
    EXPECT_EQ(tracks[1]->path, QStringLiteral("/in/a é.mov"));
    EXPECT_EQ(tracks[1]->position, 0.25);
    EXPECT_EQ(tracks[1]->rate, 2.0);

    // Not an archive, or an archive of something else.
    EXPECT_FALSE(VideoJoiner::joinerWithPath(dir.filePath(QStringLiteral("missing"))));
    // Opening for writing empties the file first, so nothing of the joiner's archive is left under
    // the text's.
    QFile other(file);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(pf::KeyedArchiver::archivedData(pf::Value(QStringLiteral("text"))));
    other.close();
    EXPECT_FALSE(VideoJoiner::joinerWithPath(file));
}

TEST(VideoJoiner, HandOverPathsArePrivateAndDiffer)
{
    const QString first = VideoJoiner::tempFilePath();
    const QString second = VideoJoiner::tempFilePath();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);
    EXPECT_EQ(QFileInfo(first).path(), QFileInfo(second).path());
    EXPECT_EQ(QFileInfo(first).path(), pf::Application::workFolderPath() + QStringLiteral("/Video--Joiner--Temp"));
    // The process id keeps programs running side by side apart, while the part after it tells two
    // calls in one process apart.
    const QString prefix = QStringLiteral("Video--Joiner--Temp-%1-").arg(QCoreApplication::applicationPid());
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(prefix)) << first.toStdString();
    // The permissions tested are those of the folder that holds the hand-over files, not of a
    // single file.
    EXPECT_EQ(QFileInfo(QFileInfo(first).path()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

// Gives each case its own folder for programs and another for movies. The program folder starts
// empty, so unless a case calls useBuiltProgram or installStandIn there is nothing to run.
class JoinerProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_programs.isValid());
        LMHelperProgram::setExecutableFolder(m_programs.path());
        m_joiner = std::make_shared<VideoJoiner>();
        m_joiner->setPath(m_out.filePath(QStringLiteral("joined.mov")));
    }
    void TearDown() override
    {
        LMHelperProgram::setExecutableFolder({});
        // Programs started later inherit the environment, so a mode left set would reach other
        // cases.
        qunsetenv("PLENWICK_STANDIN_MODE");
        // However the run ended, the hand-over file is gone.
        EXPECT_TRUE(handOverFiles().isEmpty()) << handOverFiles().join(QLatin1Char(' ')).toStdString();
    }
    void useBuiltProgram() { LMHelperProgram::setExecutableFolder(QStringLiteral(PLENWICK_PROGRAM_DIR)); }
    // A program that dies or hangs on purpose.
    void installStandIn()
    {
        ASSERT_TRUE(QFile::link(QStringLiteral(PLENWICK_STANDIN_DIR "/movie_helper_standin"),
            m_programs.filePath(QString::fromLatin1(VideoJoiner::kProgramName))));
    }

    QTemporaryDir m_programs;
    QTemporaryDir m_out;
    std::shared_ptr<VideoJoiner> m_joiner;
};

TEST_F(JoinerProgram, ProgramReadsTheJoinerAndWritesThePath)
{
    useBuiltProgram();
    // Even a joiner without pieces is handed over; it makes no movie.
    EXPECT_TRUE(m_joiner->exportMovie());
    EXPECT_FALSE(QFile::exists(m_joiner->path()));

    // Names reach the program as they stand, never through a shell.
    const QString odd = m_out.filePath(QStringLiteral("one; rm -rf x.mkv"));
    // The piece is copied under the odd name, which leaves the shared fixture file as it was.
    ASSERT_TRUE(QFile::copy(colourPiece(QStringLiteral("red")), odd));
    m_joiner->join(odd, 0, 1);
    m_joiner->join(colourPiece(QStringLiteral("blue")), 1, 1);
    EXPECT_TRUE(m_joiner->exportMovie());
    EXPECT_EQ(play(m_joiner->path()).colourRuns, QStringLiteral("R20 B20"));
    EXPECT_TRUE(QFile::exists(odd));
    // Nothing is left beside the movie.
    EXPECT_EQ(m_out.path(), QFileInfo(m_joiner->path()).path());
    // The two files are the oddly named piece and the movie. Hidden files are counted as well, so
    // a leftover dot file would show.
    EXPECT_EQ(QDir(m_out.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(JoinerProgram, PiecesPlayAtTheirPositionsAndRates)
{
    useBuiltProgram();
    struct Piece {
        const char* colour;
        double position;
        double rate;
    };
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
        const char* runs;
        double seconds;
        // Played at rate 1 end to end, the pieces' packets are copied as they are.
        bool copied;
    };
    // Pictures come at 20 a second. At rate 2 the red second lasts 0.5 s and gives 10 pictures; at
    // rate 0.5 the blue one lasts 2 s and gives 40. Blue placed at 0.5 covers the second half of
    // red, so the movie ends at 0.5 + 1 = 1.5 s.
    const Case cases[] = {
        { "end to end", { { "red", 0, 1 }, { "blue", 1, 1 } }, "R20 B20", 2.0, true },
        { "placed out of order", { { "blue", 1, 1 }, { "red", 0, 1 } }, "R20 B20", 2.0, true },
        { "the first twice as fast", { { "red", 0, 2 }, { "blue", 0.5, 1 } }, "R10 B20", 1.5, false },
        { "the second over the first's end", { { "red", 0, 1 }, { "blue", 0.5, 1 } }, "R10 B20", 1.5, false },
        { "the second at half speed", { { "red", 0, 1 }, { "blue", 1, 0.5 } }, "R20 B40", 3.0, false },
    };
    // Red comes before blue here for the case placed out of order too: the position decides the
    // order in the movie, not the order of the join calls.
    const QStringList copiedHashes = play(colourPiece(QStringLiteral("red"))).packetHashes
        + play(colourPiece(QStringLiteral("blue"))).packetHashes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each call to join adds a track, so a joiner shared between the cases would carry the
        // earlier pieces along.
        auto joiner = std::make_shared<VideoJoiner>();
        joiner->setPath(m_out.filePath(QStringLiteral("%1.mkv").arg(QString::fromLatin1(c.name))));
        for (const Piece& piece : c.pieces)
            joiner->join(colourPiece(QString::fromLatin1(piece.colour)), piece.position, piece.rate);
        ASSERT_TRUE(joiner->exportMovie());
        ASSERT_TRUE(QFile::exists(joiner->path()));
        const Played played = play(joiner->path());
        EXPECT_EQ(played.colourRuns, QString::fromLatin1(c.runs));
        // The tolerance of 0.05 s is the length of one picture at 20 fps.
        EXPECT_NEAR(played.soundSeconds, c.seconds, 0.05);
        // Checked both ways: a case that needs new timing must not come out with the pieces' own
        // packets.
        EXPECT_EQ(played.packetHashes == copiedHashes, c.copied);
    }
}

TEST_F(JoinerProgram, MissingOrDyingProgramIsSilent)
{
    // The program folder is still empty, so the export has nothing to start and must answer false.
    m_joiner->join(QStringLiteral("/in/one.mov"), 0, 1);
    EXPECT_FALSE(m_joiner->exportMovie());
    EXPECT_FALSE(QFile::exists(m_joiner->path()));

    installStandIn();
    qputenv("PLENWICK_STANDIN_MODE", "die");
    EXPECT_FALSE(m_joiner->exportMovie());
}

TEST_F(JoinerProgram, CancelStopsTheProgramAndDropsTheHalfMadeMovie)
{
    installStandIn();
    qputenv("PLENWICK_STANDIN_MODE", "hang");
    m_joiner->join(QStringLiteral("/in/one.mov"), 0, 1);
    // Starts as true, so that the later check proves the export itself answered false.
    bool ran = true;
    // exportMovie does not return while the program hangs, so it runs on a second thread and
    // leaves this one free to cancel.
    std::thread worker([&] { ran = m_joiner->exportMovie(); });
    // Bytes in the movie file show that the program is up and has written. Cancelling sooner could
    // come before there is a half-made movie to drop.
    testsupport::waitUntil([&] { return !readAll(m_joiner->path()).isEmpty(); });
    EXPECT_EQ(readAll(m_joiner->path()), QByteArray("tracks 1\n"));
    m_joiner->cancel();
    // The thread must end before ran is read, or the read would race with its write.
    worker.join();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(QFile::exists(m_joiner->path()));
}
