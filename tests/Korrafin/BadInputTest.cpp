/*
 * Gives the media layer files that are missing, empty, not media, undecodable or cut short, and
 * checks that it answers with empty or partial results and goes on. LMMediaSource is asked on its
 * own first, then used as the source of an LMFFMedia, whose open, seek and read calls must all
 * return. The undecodable clips are made by patching an ffmpeg fixture; the other bad files are
 * written into a temporary folder.
 */
#include "MediaFixtures.h"

#include "Korrafin/Media/LMFFImage.h"
#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Media/LMFFMediaStream.h"
#include "Korrafin/Media/LMMediaSource.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mediafixtures;
using testsupport::writeFile;

namespace {

// A file that cannot be opened reads as empty, so a caller that needs the content must check for
// that, as the truncation test does.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An AVI whose video codec tag no decoder knows (optionally with PCM audio beside it).
QString undecodableVideo(bool withAudio)
{
    const QString name = withAudio ? QStringLiteral("undecodable_av.avi") : QStringLiteral("undecodable_v.avi");
    QStringList args{"-f", "lavfi", "-i", "testsrc2=s=64x48:r=10:d=1"};
    if (withAudio)
        args += {"-f", "lavfi", "-i", "sine=d=1", "-c:a", "pcm_s16le"};
    args += {"-c:v", "mpeg4"};
    const QString plain = testsupport::ffmpegFixture(QStringLiteral("plain_") + name, args);
    const QString path = testsupport::fixtureDirectory() + QStringLiteral("/") + name;
    // The patched clip is made once and then reused. The variants with and without audio have
    // names of their own, so one is not taken for the other.
    if (!QFile::exists(path)) {
        QByteArray bytes = readFile(plain);
        // The new tag is as long as the old one, so the sizes and offsets stored in the AVI still
        // hold.
        bytes.replace("FMP4", "ZZZZ");
        writeFixtureAtomically(path, bytes);
    }
    return path;
}

} // namespace

TEST(BadInput, UnopenableFilesGiveNoMedias)
{
    QTemporaryDir dir;
    const QString cases[] = {
        dir.filePath(QStringLiteral("missing.mkv")),
        writeFile(dir, QStringLiteral("empty.mp4"), QByteArray()),
        writeFile(dir, QStringLiteral("notes.mp4"), QByteArray("This is a text file, not a movie.\n").repeated(40)),
        undecodableVideo(false),
    };
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        auto source = LMMediaSource::mediaWithPath(path);
        EXPECT_TRUE(source->createMedias().empty());
        EXPECT_EQ(source->start_time(), 0);
        EXPECT_TRUE(source->find_chapters().empty());
        EXPECT_FALSE(source->isDRM());

        // A media over it answers nothing but does not fail.
        auto media = LMFFMedia::mediaWithSource(LMMediaSource::mediaWithPath(path));
        media->open();
        EXPECT_FALSE(media->hasVideo());
        EXPECT_FALSE(media->hasAudio());
        media->seek(1000000);
        EXPECT_FALSE(media->videoFrameImageAtTime(0));
        EXPECT_FALSE(media->readNextVideoPacket());
        std::vector<float> buffer(2 * 256, 0.0f);
        // True comes back even without an audio track, so it does not mean that sound was written.
        EXPECT_TRUE(media->readSample(buffer.data(), 256));
    }
}

TEST(BadInput, UndecodableVideoLeavesTheAudio)
{
    auto source = LMMediaSource::mediaWithPath(undecodableVideo(true));
    const auto medias = source->createMedias();
    ASSERT_EQ(medias.size(), 1u);
    EXPECT_TRUE(medias[0]->hasAudio());
    EXPECT_FALSE(medias[0]->hasVideo());
    // The tag is still reported as it stands in the file, though no video came of it.
    EXPECT_EQ(source->codecs().value(0), QStringLiteral("ZZZZ"));
}

TEST(BadInput, TruncatedFileDecodesWhatIsThere)
{
    QTemporaryDir dir;
    const QByteArray whole = readFile(gopTwoSeconds());
    ASSERT_FALSE(whole.isEmpty());
    // An MP4 cut short keeps its index but loses the media data at the end.
    const QString path = writeFile(dir, QStringLiteral("cut.mp4"), whole.left(whole.size() * 2 / 5));
    auto source = LMMediaSource::mediaWithPath(path);
    const auto medias = source->createMedias();
    if (medias.empty())
        return; // refusing it outright is as good
    auto media = medias[0];
    auto vs = media->videoStream();
    ASSERT_TRUE(vs);
    media->seek(0);
    int frames = 0;
    // The guard ends the loop should forwardStream() go on answering true. A step can succeed
    // without yielding a frame, so frames are counted by hasFrame().
    for (int guard = 0; guard < 2000 && media->forwardStream(vs); ++guard)
        frames += vs->hasFrame() ? 1 : 0;
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, 350);
    media->seek(12000000);
    // What the image call gives here is left open; it has to return, and the stream must then have
    // nothing more to decode.
    media->videoFrameImageAtTime(12000000);
    EXPECT_FALSE(media->forwardStream(vs));
}
