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

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList handOverFiles()
{
    return QDir(pf::Application::workFolderPath() + QStringLiteral("/Video--Joiner--Temp")).entryList(QDir::Files);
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
    out.close();

    const auto back = VideoJoiner::joinerWithPath(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->path(), QStringLiteral("/out/joined.mov"));
    const auto tracks = back->tracks();
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0]->path, QStringLiteral("/in/b.mov"));
    EXPECT_EQ(tracks[0]->position, 4.5);
    EXPECT_EQ(tracks[0]->rate, 1.0);
    EXPECT_EQ(tracks[1]->path, QStringLiteral("/in/a é.mov"));
    EXPECT_EQ(tracks[1]->position, 0.25);
    EXPECT_EQ(tracks[1]->rate, 2.0);

    // Not an archive, or an archive of something else.
    EXPECT_FALSE(VideoJoiner::joinerWithPath(dir.filePath(QStringLiteral("missing"))));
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
    const QString prefix = QStringLiteral("Video--Joiner--Temp-%1-").arg(QCoreApplication::applicationPid());
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(prefix)) << first.toStdString();
    EXPECT_EQ(QFileInfo(QFileInfo(first).path()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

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
        qunsetenv("PLENWICK_STANDIN_MODE");
        // However the run ended, the hand-over file is gone.
        EXPECT_TRUE(handOverFiles().isEmpty()) << handOverFiles().join(QLatin1Char(' ')).toStdString();
    }
    void installProgram()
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
    installProgram();
    // Even a joiner without pieces is handed over.
    EXPECT_TRUE(m_joiner->exportMovie());
    EXPECT_EQ(readAll(m_joiner->path()), QByteArray("tracks 0\n"));

    m_joiner->join(QStringLiteral("/in/one; rm -rf x.mov"), 0, 1);
    m_joiner->join(QStringLiteral("/in/two.mov"), 12.5, 0.5);
    EXPECT_TRUE(m_joiner->exportMovie());
    EXPECT_EQ(readAll(m_joiner->path()), QByteArray("tracks 2\n/in/one; rm -rf x.mov 0 1\n/in/two.mov 12.5 0.5\n"));
}

TEST_F(JoinerProgram, MissingOrDyingProgramIsSilent)
{
    m_joiner->join(QStringLiteral("/in/one.mov"), 0, 1);
    EXPECT_FALSE(m_joiner->exportMovie());
    EXPECT_FALSE(QFile::exists(m_joiner->path()));

    installProgram();
    qputenv("PLENWICK_STANDIN_MODE", "die");
    EXPECT_FALSE(m_joiner->exportMovie());
}

TEST_F(JoinerProgram, CancelStopsTheProgramAndDropsTheHalfMadeMovie)
{
    installProgram();
    qputenv("PLENWICK_STANDIN_MODE", "hang");
    m_joiner->join(QStringLiteral("/in/one.mov"), 0, 1);
    bool ran = true;
    std::thread worker([&] { ran = m_joiner->exportMovie(); });
    testsupport::waitUntil([&] { return !readAll(m_joiner->path()).isEmpty(); });
    EXPECT_EQ(readAll(m_joiner->path()), QByteArray("tracks 1\n"));
    m_joiner->cancel();
    worker.join();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(QFile::exists(m_joiner->path()));
}
