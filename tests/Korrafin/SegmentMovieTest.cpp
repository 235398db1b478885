/*
 * Checks how a segment, a start-to-stop stretch of a movie with audio fades, computes its gain and
 * how it opens files and DVD titles. The gain tests build bare segments from four times and
 * compare the volume at chosen moments with values worked out by hand. The opening tests go
 * through the static factories and then read the output size, rotation and zoom from the segment's
 * effector. Media comes from fixtures made with ffmpeg or authored as a small disc, and some are
 * reused when they already exist.
 */
#include "DVDStreamSupport.h"
#include "MediaFixtures.h"

#include "Korrafin/DVD/LMDVD.h"
#include "Korrafin/DVD/LMDVDSource.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMFFMovieEffector.h"
#include "Korrafin/Movie/LMSegmentMovie.h"
#include "support/MessageLog.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// fftime counts microseconds here, so a literal such as 13'500'000 is 13.5 s.
constexpr fftime kSecond = 1000000;

// Opens no media: the fade and gain checks need only these four times.
std::shared_ptr<LMSegmentMovie> segment(fftime start, fftime stop, fftime fadeIn, fftime fadeOut)
{
    auto movie = std::make_shared<LMSegmentMovie>();
    movie->setStart(start);
    movie->setStop(stop);
    movie->setFadeIn(fadeIn);
    movie->setFadeOut(fadeOut);
    return movie;
}

// The second ffmpeg run copies the stream without encoding it again, so the stored pictures stay
// 1920x1080 and only the metadata asks for a quarter turn.
QString rotatedFullHdClip()
{
    const QString plain = testsupport::ffmpegFixture(QStringLiteral("movie_1080p.mp4"),
        { "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=5:d=0.4", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
            "yuv420p" });
    return testsupport::ffmpegFixture(
        QStringLiteral("segment_1080p_rotate90.mp4"), { "-i", plain, "-c", "copy", "-metadata:s:v:0", "rotate=90" });
}

// Replaces the rotation tag of the shared clip by stream copy; the pixels are the same as in that
// clip.
QString rotated180Clip()
{
    return testsupport::ffmpegFixture(QStringLiteral("segment_rotate180.mp4"),
        { "-i", mediafixtures::rotatedClip(), "-c", "copy", "-metadata:s:v:0", "rotate=180" });
}

// An AAC file whose sample entry says it is protected.
QString drmAudio()
{
    const QString plain = testsupport::ffmpegFixture(
        QStringLiteral("segment_plain.m4a"), { "-f", "lavfi", "-i", "sine=d=0.5", "-c:a", "aac" });
    const QString path = testsupport::fixtureDirectory() + QStringLiteral("/segment_drms.m4a");
    // An already patched file is reused, but the plain file above is requested on every call.
    if (!QFileInfo::exists(path)) {
        QFile file(plain);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QByteArray bytes = file.readAll();
        const qsizetype at = bytes.indexOf("mp4a");
        if (at < 0)
            return {};
        // Both tags are four bytes long, so the swap moves nothing and the box sizes and offsets
        // in the file stay valid. Only the first match is changed.
        bytes.replace(at, 4, "drms");
        mediafixtures::writeFixtureAtomically(path, bytes);
    }
    return path;
}

// A disc with a 4:3 title set and a 16:9 one, authored once per build tree.
QString twoAspectDisc()
{
    // The callback fills a work folder and returns false on failure; an empty root then becomes an
    // empty path, which the test checks before opening the disc.
    const QString root = dvdstreams::fixtureFolder(QStringLiteral("segment-dvd-v1"), [](const QDir& work) {
        if (!dvdstreams::writeDVDStream(
                work.filePath(QStringLiteral("narrow.dvd")), dvdstreams::titleFormat(false, false), 1.0)
            || !dvdstreams::writeDVDStream(
                work.filePath(QStringLiteral("wide.dvd")), dvdstreams::titleFormat(false, true), 1.0)) {
            ADD_FAILURE() << "cannot write the title streams";
            return false;
        }
        // On a DVD the aspect ratio belongs to the title set, so two aspects need two title sets.
        // The narrow one comes first, and the test relies on that order.
        const QString xml = QStringLiteral("<dvdauthor dest=\"Aspects.dvdmedia\">\n<vmgm/>\n"
                                           "<titleset><titles><video format=\"ntsc\" aspect=\"4:3\"/>\n"
                                           "<pgc><vob file=\"narrow.dvd\"/></pgc></titles></titleset>\n"
                                           "<titleset><titles><video format=\"ntsc\" aspect=\"16:9\"/>\n"
                                           "<pgc><vob file=\"wide.dvd\"/></pgc></titles></titleset>\n</dvdauthor>\n");
        return dvdstreams::authorCleanly(work.path(), xml);
    });
    return root.isEmpty() ? QString() : root + QStringLiteral("/Aspects.dvdmedia");
}

// Answers a fixed zoom of 1, a value neither disc title gets by itself, so a test can tell that
// this override was used.
class WideOnlySegment : public LMSegmentMovie {
    PF_OBJECT_NO_KEYS(WideOnlySegment, LMSegmentMovie)
public:
    int32_t defaultZoomType() const override { return 1; }
};

} // namespace

TEST(SegmentMovieFade, LinearBetweenItsEndsAndOneOutside)
{
    // Halfway through, the gain is 0.2 + (0.6 - 0.2) * 1/2 = 0.4. One microsecond before the start
    // the ramp has no effect yet.
    const LMSegmentMovieFade fade(2 * kSecond, 4 * kSecond, 0.2, 0.6);
    EXPECT_FLOAT_EQ(fade.audioVolumeAtTime(2 * kSecond - 1), 1.0f);
    EXPECT_FLOAT_EQ(fade.audioVolumeAtTime(2 * kSecond), 0.2f);
    EXPECT_FLOAT_EQ(fade.audioVolumeAtTime(3 * kSecond), 0.4f);
    EXPECT_FLOAT_EQ(fade.audioVolumeAtTime(4 * kSecond), 1.0f); // the end is exclusive
}

TEST(SegmentMovie, FadeGainsAlongATenSecondSegment)
{
    // The fade-in covers 5 to 7 s and the fade-out 12 to 15 s. At 13.5 s half of the fade-out has
    // passed, which gives 0.5. Times outside the segment give 1, not silence.
    const auto movie = segment(5 * kSecond, 15 * kSecond, 2 * kSecond, 3 * kSecond);
    struct Point {
        fftime at;
        float gain;
    };
    const Point points[] = {
        { 5 * kSecond, 0.0f },
        { 6 * kSecond, 0.5f },
        { 7 * kSecond, 1.0f },
        { 10 * kSecond, 1.0f },
        { 12 * kSecond, 1.0f },
        { 13'500'000, 0.5f },
        { 15 * kSecond, 1.0f }, // the fade-out ends just before stop
        { 4 * kSecond, 1.0f },
        { 16 * kSecond, 1.0f },
    };
    for (const Point& p : points)
        EXPECT_NEAR(movie->audioVolumeAtTime(p.at), p.gain, 1e-6) << "at " << p.at;
}

TEST(SegmentMovie, FadesLongerThanTheSegmentAreSqueezedToMeet)
{
    // The fades ask for 4 + 4 = 8 s but only 4 s exist, so each is scaled by 4/8 to 2 s and they
    // meet at 12 s. There the fade-in has just ended, its end being exclusive, and the fade-out
    // still stands at 1.
    const auto movie = segment(10 * kSecond, 14 * kSecond, 4 * kSecond, 4 * kSecond);
    const auto fades = movie->getEffectedFades();
    ASSERT_EQ(fades.size(), 2u);
    EXPECT_EQ(fades[0]->fadeStart(), 10 * kSecond);
    EXPECT_EQ(fades[0]->fadeStop(), 12 * kSecond);
    EXPECT_EQ(fades[1]->fadeStart(), 12 * kSecond);
    EXPECT_EQ(fades[1]->fadeStop(), 14 * kSecond);
    EXPECT_NEAR(movie->audioVolumeAtTime(11 * kSecond), 0.5, 1e-6);
    EXPECT_NEAR(movie->audioVolumeAtTime(12 * kSecond), 1.0, 1e-6);
    EXPECT_NEAR(movie->audioVolumeAtTime(13 * kSecond), 0.5, 1e-6);

    // Uneven fades keep their proportion: 3 s and 1 s in a 2 s segment become 1.5 s and 0.5 s.
    const auto uneven = segment(0, 2 * kSecond, 3 * kSecond, 1 * kSecond);
    const auto squeezed = uneven->getEffectedFades();
    ASSERT_EQ(squeezed.size(), 2u);
    // 3 s * 2 / (3 + 1) = 1.5 s, so the fade-in stops where the fade-out starts.
    EXPECT_EQ(squeezed[0]->fadeStop(), 1'500'000);
    EXPECT_EQ(squeezed[1]->fadeStart(), 1'500'000);

    // A reversed range has no length: the fades shrink to nothing and the gain stays 1.
    const auto reversed = segment(8 * kSecond, 6 * kSecond, kSecond, kSecond);
    // The stop lies 2 s before the start, and the length is held at 0 instead of going negative.
    EXPECT_EQ(reversed->duration(), 0);
    for (const auto& fade : reversed->getEffectedFades())
        EXPECT_EQ(fade->fadeStart(), fade->fadeStop());
    // 7 s lies between the swapped ends, yet a ramp whose start equals its stop covers no time.
    EXPECT_FLOAT_EQ(reversed->audioVolumeAtTime(7 * kSecond), 1.0f);
}

TEST(SegmentMovie, FurtherRampsMultiplyWithTheFades)
{
    const auto movie = segment(0, 10 * kSecond, 2 * kSecond, 0);
    // A flat ramp at 0.5 over the whole segment. At 1 s the fade-in is at 0.5 too, so the product
    // is 0.25; at 5 s only the ramp is left. At 10 s the ramp's exclusive end has been reached and
    // the gain is back to 1.
    movie->setAudioFades({ LMSegmentMovieFade::fadeWith(0, 10 * kSecond, 0.5, 0.5) });
    EXPECT_NEAR(movie->audioVolumeAtTime(1 * kSecond), 0.25, 1e-6);
    EXPECT_NEAR(movie->audioVolumeAtTime(5 * kSecond), 0.5, 1e-6);
    EXPECT_NEAR(movie->audioVolumeAtTime(10 * kSecond), 1.0, 1e-6);
}

TEST(SegmentMovie, ProcessAudioLeavesNearUnityGainAlone)
{
    struct Case {
        double gain;
        float expected;
    };
    // Applied exactly, 0.995 would turn 0.5 into 0.4975, far outside the tolerance, so the first
    // case shows the samples are left untouched. At 0.98 the gain is applied: 0.5 * 0.98 = 0.49.
    for (const Case c : { Case { 0.995, 0.5f }, Case { 0.98, 0.49f } }) {
        const auto movie = segment(0, 10 * kSecond, 0, 0);
        movie->setAudioFades({ LMSegmentMovieFade::fadeWith(0, 10 * kSecond, c.gain, c.gain) });
        std::vector<float> samples(64, 0.5f);
        // The length is given in bytes, not samples: 64 floats are 256 bytes.
        movie->processAudio(samples.data(), int64_t(samples.size() * sizeof(float)), kSecond);
        for (float s : samples)
            ASSERT_NEAR(s, c.expected, 1e-6) << "gain " << c.gain;
    }
}

TEST(SegmentMovie, OpensAFileOverItsWholeLength)
{
    const auto movie = LMSegmentMovie::movieWithPath(mediafixtures::videoAudioChapters());
    ASSERT_TRUE(movie);
    const auto engine = movie->engineMovie();
    ASSERT_TRUE(engine);
    EXPECT_EQ(movie->start(), 0);
    EXPECT_EQ(movie->stop(), engine->duration());
    EXPECT_GT(movie->duration(), 3 * kSecond);
    EXPECT_EQ(movie->player_id(), 0);
    ASSERT_TRUE(movie->movie_effector());
    EXPECT_EQ(movie->movie_effector()->outputVideoSize(), QSizeF(320, 240));
    EXPECT_EQ(movie->movie_effector()->rotate(), 0.0f);
    EXPECT_EQ(movie->defaultZoomType(), 2);

    // The empty movie has neither picture nor sound but still a length of 360000 s, which is 100
    // hours.
    const auto empty = LMSegmentMovie::movieWithEmptyFFMovie();
    ASSERT_TRUE(empty && empty->ffmovie());
    EXPECT_EQ(empty->duration(), 360000 * kSecond);
    EXPECT_FALSE(empty->ffmovie()->hasVideo());
    EXPECT_FALSE(empty->ffmovie()->hasAudio());

    // The factories make the class they are called for.
    const auto sub = LMSegmentMovie::movieWithPath<WideOnlySegment>(mediafixtures::videoAudioChapters());
    ASSERT_TRUE(sub);
    // The class name shows that the factory built the template argument and not the base class.
    EXPECT_EQ(sub->className(), QStringLiteral("WideOnlySegment"));
}

TEST(SegmentMovie, RefusesVobFilesProtectedAndMissingMedia)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A playable file that only its name makes a VOB.
    const QString vob = dir.filePath(QStringLiteral("VTS_01_1.VOB"));
    ASSERT_TRUE(QFile::copy(mediafixtures::videoAudioChapters(), vob));
    {
        // The block ends the log's life after this one call, so the later DRM check starts with a
        // log of its own. The message also shows that the name caused the refusal, as a bare
        // failure could have other reasons.
        testsupport::MessageLog log;
        EXPECT_FALSE(LMSegmentMovie::movieWithPath(vob));
        EXPECT_TRUE(log.contains(QStringLiteral("ignore vob")));
    }

    // This call also makes segment_plain.m4a, which is opened by path further down, so it has to
    // come first.
    const QString drm = drmAudio();
    ASSERT_FALSE(drm.isEmpty());
    {
        testsupport::MessageLog log;
        EXPECT_FALSE(LMSegmentMovie::movieWithPath(drm));
        EXPECT_TRUE(log.contains(QStringLiteral("ignore drm")));
    }
    // The same audio without the protection tag opens.
    EXPECT_TRUE(LMSegmentMovie::movieWithPath(testsupport::fixtureDirectory() + QStringLiteral("/segment_plain.m4a")));

    const QString text = dir.filePath(QStringLiteral("notes.mp4"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a movie at all");
    // Closing writes the buffered text to disk before the file is opened as a movie.
    file.close();
    EXPECT_FALSE(LMSegmentMovie::movieWithPath(text));
    EXPECT_FALSE(LMSegmentMovie::movieWithPath(dir.filePath(QStringLiteral("missing.mp4"))));
}

TEST(SegmentMovie, StoredRotationTurnsTheOutput)
{
    const auto movie = LMSegmentMovie::movieWithPath(rotatedFullHdClip());
    ASSERT_TRUE(movie);
    const auto effector = movie->movie_effector();
    EXPECT_EQ(effector->outputVideoSize(), QSizeF(1080, 1920));
    // The sign and the full-turn convention are left open: 90 and -270 are the same turn. The
    // direction is settled by the picture comparison below.
    const int rotate = int(std::lround(effector->rotate()));
    EXPECT_TRUE(rotate == 90 || rotate == -90 || rotate == 270 || rotate == -270) << rotate;

    // Which way it turns: the edited frame matches the upright picture the ffmpeg program makes.
    const auto small = LMSegmentMovie::movieWithPath(mediafixtures::rotatedClip());
    ASSERT_TRUE(small);
    EXPECT_EQ(small->movie_effector()->outputVideoSize(), QSizeF(96, 160));
    const QImage upright(mediafixtures::rotatedClipUprightPng());
    ASSERT_EQ(upright.size(), QSize(96, 160));
    const QImage shown = small->engineMovie()->thumbnailAtTime(0, QSizeF(96, 160));
    ASSERT_EQ(shown.size(), QSize(96, 160));
    const double right = mediafixtures::pictureDifference(shown, upright);
    // A quarter turn the wrong way would leave the picture upside down. Turning the result by 180
    // degrees must therefore make the match clearly worse, at least twice the difference.
    const double wrong = mediafixtures::pictureDifference(shown.transformed(QTransform().rotate(180)), upright);
    EXPECT_LT(right, 25.0);
    EXPECT_GT(wrong, 2 * right);

    // Half a turn keeps the size.
    const auto half = LMSegmentMovie::movieWithPath(rotated180Clip());
    ASSERT_TRUE(half);
    EXPECT_EQ(half->movie_effector()->outputVideoSize(), QSizeF(160, 96));
    // 180 and -180 are the same turn, so the sign is dropped.
    EXPECT_EQ(std::abs(int(std::lround(half->movie_effector()->rotate()))), 180);
}

TEST(SegmentMovie, DVDTitlesGetTheirZoomAndFrameSize)
{
    const QString folder = twoAspectDisc();
    ASSERT_FALSE(folder.isEmpty());
    const auto dvd = LMDVD::open(folder);
    ASSERT_TRUE(dvd);
    const auto sources = dvd->titleSources();
    ASSERT_EQ(sources.size(), 2u);

    struct Expect {
        int zoom;
        QSizeF size;
    };
    // In disc order: 640x480 is exactly 4:3, and 852x480 is 1.775, close to 16:9.
    const Expect expected[] = { { 4, QSizeF(640, 480) }, { 3, QSizeF(852, 480) } };
    for (size_t i = 0; i < 2; ++i) {
        const auto movie = LMSegmentMovie::movieWithSource(sources[i]);
        ASSERT_TRUE(movie) << i;
        EXPECT_EQ(movie->defaultZoomType(), expected[i].zoom);
        EXPECT_EQ(movie->movie_effector()->zoomType(), expected[i].zoom);
        EXPECT_EQ(movie->movie_effector()->outputVideoSize(), expected[i].size);
    }

    // A subclass's zoom hook decides; anything but 4 gets the wide frame.
    const auto sub = LMSegmentMovie::movieWithSource<WideOnlySegment>(dvd->titleSources()[0]);
    ASSERT_TRUE(sub);
    // The first source is the 4:3 title, which got zoom 4 and 640x480 above. With the hook
    // answering 1 it gets 852x480, so the frame size follows the hook and not the disc's aspect.
    EXPECT_EQ(sub->movie_effector()->zoomType(), 1);
    EXPECT_EQ(sub->movie_effector()->outputVideoSize(), QSizeF(852, 480));
}
