/*
 * Checks a menu's background video and music by decoding small generated clips and reading the
 * time back from what was drawn. The clip's grey level rises with time, so one pixel from the
 * middle of a canvas tells which frame was shown. The cases build a video through its factory,
 * trim it through its movie, draw it at a menu time and compare the result with the remembered
 * position, the seek count or the cached still. The archive cases save an edited object as XML,
 * load it and rebuild its movie.
 */
#include "AppExtention/Convert/DVDFileSource.h"
#include "AppExtention/Convert/MenuBackVideoData.h"
#include "AppExtention/Convert/MusicData.h"
#include "AppExtention/Convert/TQMovie.h"

#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMFFMovieEffector.h"

#include "Core/GraphicsContext.h"
#include "Core/KeyedArchive.h"
#include "support/SeekCounter.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QLoggingCategory>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

constexpr fftime kSecond = 1000000;

fftime seconds(double s)
{
    return fftime(s * double(kSecond));
}

// 20 s of 64x48 grey at 5 frames a second whose luma tells the frame's time: 16 + 10 per second.
QString greyClockClip()
{
    // The codec is lossless, so a frame's luma can be turned back into a time. The last frame, at
    // 19.8 s, has luma 214, still inside the video range that ends at 235.
    return testsupport::ffmpegFixture(QStringLiteral("menu_video_grey_clock.mkv"),
        { "-f", "lavfi", "-i", "color=c=black:s=64x48:r=5:d=20,format=yuv420p,geq=lum='16+10*T':cb=128:cr=128", "-c:v",
            "ffv1" });
}

QString toneClip()
{
    return testsupport::ffmpegFixture(
        QStringLiteral("menu_music_tone.m4a"), { "-f", "lavfi", "-i", "sine=f=440:r=44100:d=2", "-c:a", "aac" });
}

QString videoWithToneClip()
{
    return testsupport::ffmpegFixture(QStringLiteral("menu_video_with_tone.mkv"),
        { "-f", "lavfi", "-i", "testsrc2=s=64x48:r=5:d=2", "-f", "lavfi", "-i", "sine=f=440:r=44100:d=2", "-c:v",
            "ffv1", "-c:a", "aac" });
}

// The time a frame of greyClockClip shows, read from the middle of a drawing of it.
double shownSecond(const QImage& canvas)
{
    // Video-range luma 16 + 10 t comes out as full-range grey 255 / 219 * 10 t.
    return qRed(canvas.pixel(canvas.width() / 2, canvas.height() / 2)) / (2550.0 / 219.0);
}

// Starts from a clear canvas, so one that the video left untouched reads as second 0.
QImage drawn(MenuBackVideoData& video, fftime menuTime)
{
    QImage canvas(64, 48, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        pf::GraphicsContext::Focus focus(canvas);
        video.drawInRect(QRectF(0, 0, 64, 48), menuTime);
    }
    return canvas;
}

// Trims are positions in the clip, not lengths: 2 s and 12 s play 10 s of it. A failed load gives
// null.
std::shared_ptr<MenuBackVideoData> greyVideo(fftime trimStart, fftime trimStop)
{
    auto video = MenuBackVideoData::videoDataWithPath(greyClockClip());
    if (!video)
        return nullptr;
    video->tqmovie()->setTrimStart(trimStart);
    video->tqmovie()->setTrimStop(trimStop);
    return video;
}

using testsupport::SeekCounter;

// XML, because the tests look for key names in the bytes and one of them renames a key there.
QByteArray xmlArchive(const std::shared_ptr<pf::Object>& object)
{
    QString error;
    const QByteArray data = pf::KeyedArchiver::archivedData(pf::Value(object), &error, pf::KeyedArchiver::Format::Xml);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return data;
}

template <class T> std::shared_ptr<T> unarchived(const QByteArray& data)
{
    QString error;
    auto back = pf::KeyedUnarchiver::unarchivedObject<T>(data, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return back;
}

} // namespace

// The position is trimStart plus the menu time modulo the trimmed length. At 24.7 s with trims 2
// and 12, 24.7 mod 10 leaves 4.7, and 2 + 4.7 is 6.7. A length of zero must give trimStart.
TEST(MenuBackVideo, LoopsTheTrimmedVideoOverALongerMenu)
{
    struct Case {
        double trimStart, trimStop, menuTime, position;
    };
    const Case cases[] = {
        // 10 s of video from 2 s on a 25 s menu: 0-10 s, 0-10 s, then 0-5 s of it.
        { 2, 12, 0.3, 2.3 },
        { 2, 12, 5.1, 7.1 },
        { 2, 12, 9.7, 11.7 },
        { 2, 12, 10.3, 2.3 },
        { 2, 12, 15.1, 7.1 },
        { 2, 12, 19.7, 11.7 },
        { 2, 12, 20.3, 2.3 },
        { 2, 12, 24.7, 6.7 },
        // A video of no length stands still at its start.
        { 4, 4, 7.3, 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menuTime);
        auto video = greyVideo(seconds(c.trimStart), seconds(c.trimStop));
        ASSERT_TRUE(video);
        const QImage canvas = drawn(*video, seconds(c.menuTime));
        EXPECT_EQ(video->last_video_time(), seconds(c.position));
        // The remembered position is exact, but frames are 0.2 s apart, so the picture may lag
        // behind it by almost that much; 0.25 covers the gap.
        EXPECT_NEAR(shownSecond(canvas), c.position, 0.25);
    }
}

// A step ahead of up to one second goes on decoding; a longer one or a step back seeks. The trim
// covers the whole 20 s, so menu time and clip position are the same number here.
TEST(MenuBackVideo, RepositionsTheDecoderOnlyToGoBackOrJumpAhead)
{
    auto video = greyVideo(0, seconds(20));
    ASSERT_TRUE(video);
    auto movie = video->ffmovie();
    ASSERT_TRUE(movie);

    SeekCounter seeks;
    video->setVideoDataTime(seconds(0));
    EXPECT_EQ(video->last_video_time(), -1);
    EXPECT_EQ(movie->currentTime(), 0);

    struct Step {
        double at;
        int seeksAfter; // counting the seek of setVideoDataTime
        double clock; // the movie's time afterwards: the last seek's target
    };
    // Each step is judged against the position the last one left, so their order matters. From 0.9
    // to 2.0 is 1.1 s and seeks; from 4.0 to 5.0 is exactly the limit and does not.
    const Step steps[] = {
        { 0.0, 1, 0 }, { 0.5, 1, 0 }, { 0.9, 1, 0 }, // decoding continues
        { 2.0, 2, 2 }, // more than a second ahead
        { 4.0, 3, 4 }, { 5.0, 3, 4 }, // exactly one second ahead continues
        { 1.0, 4, 1 }, // back
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at);
        const QImage canvas = drawn(*video, seconds(step.at));
        EXPECT_EQ(seeks.count(), step.seeksAfter);
        // The movie's clock moves with seeks and not with decoded frames: after the drawing at 5.0
        // it still reads 4.
        EXPECT_EQ(movie->currentTime(), seconds(step.clock));
        EXPECT_EQ(video->last_video_time(), seconds(step.at));
        EXPECT_NEAR(shownSecond(canvas), step.at, 0.25);
    }
}

// The still is taken at trimStart plus the smaller of 3 s and half the trimmed length. For 3 to
// 8.6 the half is 2.8, giving 5.8; for 2 to 20 the half is 9, so 3 s apply and give 5.
TEST(MenuBackVideo, StillFrameIsThreeSecondsInOrHalfwayIntoAShortVideo)
{
    struct Case {
        double trimStart, trimStop, taken;
    };
    const Case cases[] = {
        { 2, 6, 4 }, // 4 s: halfway
        { 0, 20, 3 }, // 20 s
        { 2, 20, 5 }, { 3, 8.6, 5.8 }, // just under 6 s: halfway
        { 3, 9, 6 }, // 6 s: both rules agree
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trimStart);
        SCOPED_TRACE(c.trimStop);
        auto video = greyVideo(seconds(c.trimStart), seconds(c.trimStop));
        ASSERT_TRUE(video);
        const QImage canvas = drawn(*video, MenuBackVideoData::kStillTime);
        EXPECT_NEAR(shownSecond(canvas), c.taken, 0.25);
        // Made at the effector's output size, apart from the drawing's own rectangle.
        EXPECT_EQ(QSizeF(video->cached_thumbnail().size()), video->tqmovie()->movie_effector()->outputVideoSize());
    }
}

// The cached still outlives a change of the trims. Code that edits them and wants a new still has
// to call clearVideoCache, as the end of this test does.
TEST(MenuBackVideo, StillFrameIsDecodedOnceUntilTheCacheIsCleared)
{
    auto video = greyVideo(seconds(2), seconds(6));
    ASSERT_TRUE(video);
    auto effector = video->tqmovie()->movie_effector();
    effector->setOutputVideoSize(QSizeF(32, 24));
    EXPECT_NEAR(shownSecond(drawn(*video, MenuBackVideoData::kStillTime)), 4, 0.25);
    EXPECT_EQ(video->cached_thumbnail().size(), QSize(32, 24));

    // A new decode would show 10 s now.
    video->tqmovie()->setTrimStart(seconds(8));
    video->tqmovie()->setTrimStop(seconds(12));
    EXPECT_NEAR(shownSecond(drawn(*video, MenuBackVideoData::kStillTime)), 4, 0.25);

    video->clearVideoCache();
    EXPECT_TRUE(video->cached_thumbnail().isNull());
    EXPECT_NEAR(shownSecond(drawn(*video, MenuBackVideoData::kStillTime)), 10, 0.25);
}

// Both threads draw one video object, so the position of one must not leak into the other's
// frames. They cover 1.0 to 3.8 s and 12.0 to 14.8 s, so a mixed-up frame is at least 8 s off.
TEST(MenuBackVideo, TwoDrawersAtOnceEachGetTheirOwnFrames)
{
    auto video = greyVideo(0, seconds(20));
    ASSERT_TRUE(video);
    // The canvas shows the first seconds while production renders later ones.
    std::atomic<int> wrong { 0 };
    // Counts its misses in the shared atomic instead of asserting; the sum is checked after both
    // threads have ended.
    auto drawer = [&](double from) {
        for (int i = 0; i < 15; ++i) {
            const double at = from + 0.2 * i;
            if (std::abs(shownSecond(drawn(*video, seconds(at))) - at) > 0.25)
                ++wrong;
        }
    };
    std::thread canvas(drawer, 1.0);
    std::thread production(drawer, 12.0);
    canvas.join();
    production.join();
    EXPECT_EQ(wrong.load(), 0);
}

// A factory returns null for a file without its kind of stream and for a missing file, hence the
// null checks below.
TEST(MenuMusicAndVideo, FactoriesTakeOnlyFilesWithTheirKindOfMedia)
{
    struct Case {
        const char* name;
        QString path;
        bool music, video;
    };
    const Case cases[] = {
        { "tone", toneClip(), true, false },
        { "silent video", greyClockClip(), false, true },
        { "video with tone", videoWithToneClip(), true, true },
        { "missing", QStringLiteral("/nonexistent/menu.mkv"), false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto music = MusicData::musicDataWithPath(c.path);
        auto video = MenuBackVideoData::videoDataWithPath(c.path);
        EXPECT_EQ(bool(music), c.music);
        EXPECT_EQ(bool(video), c.video);
        for (const auto& source : { music ? music->fileSource() : nullptr, video ? video->fileSource() : nullptr }) {
            if (source) {
                EXPECT_EQ(source->path(), c.path);
                EXPECT_EQ(source->savedFileName(), DVDFileSource::sourceWithPath(c.path)->savedFileName());
            }
        }
        if (video) {
            // The factory turns this flag on, while a default-constructed object, checked at the
            // end, has it off.
            EXPECT_TRUE(video->useVideoDurAsMenuDur());
            EXPECT_FALSE(video->movieAttributes());
        }
        if (music) {
            EXPECT_FALSE(music->movieAttributes());
        }
    }
    // AAC stores sound in whole blocks, so the length can differ a little from 2 s.
    EXPECT_NEAR(MusicData::musicDataWithPath(toneClip())->musicDuration(), 2.0, 0.05);
    EXPECT_NEAR(MenuBackVideoData::videoDataWithPath(greyClockClip())->musicDuration(), 20.0, 0.05);
    EXPECT_FALSE(MenuBackVideoData().useVideoDurAsMenuDur());
}

// The movie itself is not archived: its edits travel in the movieAttributes dictionary and are
// applied to a new movie opened from the file.
TEST(MenuMusic, ArchiveKeepsTheEditsForAMovieRebuiltFromTheFile)
{
    MusicData empty;
    EXPECT_EQ(empty.allCoderKeys(), (QStringList { "fileSource", "movieAttributes" }));
    // Nothing flattened yet: the dictionary is left out, and stays nil.
    const QByteArray bare = xmlArchive(std::make_shared<MusicData>());
    EXPECT_FALSE(bare.contains("<key>movieAttributes</key>"));
    auto bareBack = unarchived<MusicData>(bare);
    ASSERT_TRUE(bareBack);
    EXPECT_FALSE(bareBack->movieAttributes());
    EXPECT_FALSE(bareBack->fileSource());

    const QString path = toneClip();
    auto music = MusicData::musicDataWithPath(path);
    ASSERT_TRUE(music);
    // Edits made on the live movie after it was created.
    auto movie = music->tqmovie();
    movie->engineMovie()->setVolume(0.25);
    movie->setTrimStart(seconds(0.5));
    movie->setTrimStop(seconds(1.5));
    movie->setFadeIn(seconds(0.2));
    movie->setFadeOut(seconds(0.3));

    const QByteArray data = xmlArchive(music);
    EXPECT_TRUE(data.contains("<key>movieAttributes</key>"));
    auto back = unarchived<MusicData>(data);
    ASSERT_TRUE(back);
    // Loading gives the attributes but no movie; that comes with loadTQMovieFromProject, once the
    // source has its path.
    EXPECT_FALSE(back->tqmovie());
    ASSERT_TRUE(back->movieAttributes());
    // No effector group.
    EXPECT_FALSE(back->movieAttributes()->contains(QStringLiteral("brightness")));
    ASSERT_TRUE(back->fileSource());
    EXPECT_EQ(back->fileSource()->savedFileName(), music->fileSource()->savedFileName());

    back->fileSource()->setFile_path(path);
    back->loadTQMovieFromProject();
    auto rebuilt = back->tqmovie();
    ASSERT_TRUE(rebuilt);
    ASSERT_NE(rebuilt, movie);
    EXPECT_DOUBLE_EQ(rebuilt->engineMovie()->volume(), 0.25);
    EXPECT_EQ(rebuilt->trimStart(), seconds(0.5));
    EXPECT_EQ(rebuilt->trimStop(), seconds(1.5));
    EXPECT_EQ(rebuilt->fadeIn(), seconds(0.2));
    EXPECT_EQ(rebuilt->fadeOut(), seconds(0.3));
    EXPECT_DOUBLE_EQ(back->musicDuration(), 1.0);
}

// Works as for music, with an effector setting and the duration flag added.
TEST(MenuBackVideo, ArchiveKeepsTheEditsForAMovieRebuiltFromTheFile)
{
    MenuBackVideoData empty;
    EXPECT_EQ(empty.allCoderKeys(), (QStringList { "fileSource", "movieAttributes", "useVideoDurAsMenuDur" }));

    const QString path = greyClockClip();
    auto video = MenuBackVideoData::videoDataWithPath(path);
    ASSERT_TRUE(video);
    auto movie = video->tqmovie();
    movie->engineMovie()->setVolume(0.5);
    movie->setTrimStart(seconds(2));
    movie->setTrimStop(seconds(12));
    movie->setFadeIn(seconds(1));
    movie->setFadeOut(seconds(0.5));
    movie->movie_effector()->setBrightness(0.75f);
    // Drawing state is not archived.
    video->setIsExportVideo(true);
    drawn(*video, MenuBackVideoData::kStillTime);

    const QByteArray data = xmlArchive(video);
    auto back = unarchived<MenuBackVideoData>(data);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->useVideoDurAsMenuDur());
    EXPECT_FALSE(back->isExportVideo());
    EXPECT_TRUE(back->cached_thumbnail().isNull());
    EXPECT_EQ(back->last_video_time(), 0);
    back->fileSource()->setFile_path(path);
    back->loadTQMovieFromProject();
    auto rebuilt = back->tqmovie();
    ASSERT_TRUE(rebuilt);
    EXPECT_DOUBLE_EQ(rebuilt->engineMovie()->volume(), 0.5);
    EXPECT_EQ(rebuilt->trimStart(), seconds(2));
    EXPECT_EQ(rebuilt->trimStop(), seconds(12));
    EXPECT_EQ(rebuilt->fadeIn(), seconds(1));
    EXPECT_EQ(rebuilt->fadeOut(), seconds(0.5));
    EXPECT_FLOAT_EQ(rebuilt->movie_effector()->brightness(), 0.75f);

    // An older archive without the flag: the page's duration does not follow the video.
    QByteArray older = data;
    const QByteArray flag = "<key>useVideoDurAsMenuDur</key>";
    const qsizetype at = older.indexOf(flag);
    ASSERT_GE(at, 0);
    // Renaming the key keeps the XML well formed and leaves the value under a name the class does
    // not read, so the flag counts as absent.
    older.replace(at, flag.size(), "<key>someOtherKeyOfTheArchive</key>");
    auto olderBack = unarchived<MenuBackVideoData>(older);
    ASSERT_TRUE(olderBack);
    EXPECT_FALSE(olderBack->useVideoDurAsMenuDur());
    EXPECT_TRUE(olderBack->movieAttributes());
}
