/*
 * Checks the movie that stands for a DVD menu page: its length, canvas, pictures, sound and
 * looping music. Each test builds a page, takes the movie from the page's own list, then drives it
 * as a player or an exporter would, by setting the time or export mode and asking for frames,
 * samples or a music update. The sources are generated with ffmpeg so that their content is
 * measurable: a grey level that tells the time, and tones of known frequency and peak. Changes to
 * the page or the disc's aspect are often made after the movie exists, to show what it reads
 * afresh. The last test converts a page to a file and measures the sound that comes out.
 */
#include "DVDProduction/DVDMenuVideo.h"
#include "DVDProduction/SegmentsMovie.h"

#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/ImageCachedMovieImage.h"
#include "AppExtention/Convert/MenuBackVideoData.h"
#include "AppExtention/Convert/MusicData.h"
#include "AppExtention/Convert/TQVideoConverter.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Movie/LMFFMovie.h"

#include "DVDOutputFormat.h"
#include "ProjectModelFixtures.h"
#include "StandInMovie.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <limits>

using namespace modelfixtures;

namespace {

// Rounds to the nearest time unit, so that a decimal such as 2.1 does not land one unit short
// through its binary form.
fftime at(double seconds)
{
    return fftime(std::llround(seconds * double(kSecond)));
}

// 4 s of 64x48 grey at 5 frames a second whose luma tells the time: 16 + 40 per second.
QString greyClock()
{
    // The lossless codec keeps the luma exact. It stays in video range: 16 at the start and 16 +
    // 40 * 3.8 = 168 on the last frame.
    return testsupport::ffmpegFixture(QStringLiteral("menuvideo_grey_clock.mkv"),
        { "-f", "lavfi", "-i", "color=c=black:s=64x48:r=5:d=4,format=yuv420p,geq=lum='16+40*T':cb=128:cr=128", "-c:v",
            "ffv1" });
}

// The time a frame of greyClock shows, read from the middle of a picture of it.
double shownSecond(const QImage& picture)
{
    // Undoes the video range, where 219 luma steps become 255 steps of red, so a second is about
    // 46.6 red steps. At 2 s the luma is 96, red is about 93, and 93 / 46.6 gives 2.0. One red
    // step is about 0.02 s, which limits how tight a tolerance can be.
    return qRed(picture.pixel(picture.width() / 2, picture.height() / 2)) / (255.0 * 40 / 219);
}

// 30 s of a 440 Hz tone; PCM, so seeks land where they are asked to.
QString musicFile()
{
    return testsupport::ffmpegFixture(QStringLiteral("menuvideo_music_30s.wav"),
        { "-f", "lavfi", "-i", "sine=f=440:r=44100:d=30", "-c:a", "pcm_s16le" });
}

// A loud stereo 1 kHz tone (peak 0.9), starting at phase 0: alone, and under a small video.
const char* const kLoudTone = "aevalsrc=0.9*sin(2*PI*1000*t)|0.9*sin(2*PI*1000*t):s=44100:d=3";

// The two expressions joined by a bar in the source make two equal channels, so a measure over
// interleaved samples sees the same wave on both sides.
QString loudTone()
{
    return testsupport::ffmpegFixture(
        QStringLiteral("menuvideo_loud_tone.wav"), { "-f", "lavfi", "-i", kLoudTone, "-c:a", "pcm_s16le" });
}

// Takes its sound from the same expression as the tone file, so both start at phase 0 and their
// peaks coincide when the two are added.
QString videoWithLoudTone()
{
    return testsupport::ffmpegFixture(QStringLiteral("menuvideo_video_loud_tone.mkv"),
        { "-f", "lavfi", "-i", "testsrc2=s=64x48:r=5:d=3", "-f", "lavfi", "-i", kLoudTone, "-c:v", "ffv1", "-c:a",
            "pcm_s16le" });
}

// Gives null unless the page lists exactly one movie and it is a menu video, so callers assert on
// the result. Every call asks the page again and therefore gets another movie.
std::shared_ptr<DVDMenuVideo> menuVideoOf(const std::shared_ptr<DVDPage>& page)
{
    const auto movies = page->tqmovies();
    return movies.size() == 1 ? std::dynamic_pointer_cast<DVDMenuVideo>(movies.front()) : nullptr;
}

// The trims are positions in the file, not lengths: 2 and 6.5 select 4.5 s. Null comes back when
// the music data cannot be made, which callers notice through the page's music.
std::shared_ptr<MusicData> music(double trimStart, double trimStop, double fadeIn = 0, double fadeOut = 0)
{
    auto data = MusicData::musicDataWithPath(musicFile());
    if (!data)
        return nullptr;
    const auto record = data->tqmovie();
    record->setTrimStart(at(trimStart));
    record->setTrimStop(at(trimStop));
    record->setFadeIn(at(fadeIn));
    record->setFadeOut(at(fadeOut));
    return data;
}

// An audio movie that keeps what it is told.
class RecordingMovie : public StandInMovie {
public:
    // The time last set, or 0 before that. It does not advance by itself, so a menu video using
    // this as its clock stands still between calls.
    fftime currentTime() const override { return times.empty() ? 0 : times.back(); }
    void setCurrentTime(fftime time) override { times.push_back(time); }
    void flushOperation() override { ++flushes; }
    void setExportMovie(bool exportMovie) override { exports.push_back(exportMovie); }
    void setDisableVideo(bool disable) override { disables.push_back(disable); }
    void configOutputFormat(LMFFAudioFormat format) override { rates.push_back(format.sample_rate); }

    // Values are kept in call order and compared as whole lists, so an extra or repeated call
    // fails a test just as a missing one does.
    std::vector<fftime> times;
    int flushes = 0;
    std::vector<bool> exports;
    std::vector<bool> disables;
    std::vector<int> rates;
};

// The power of a frequency in mono samples at a rate (Goertzel), per sample.
double monoTonePower(const std::vector<float>& samples, double frequency, double rate)
{
    // The recurrence needs just this one factor per frequency; for 1000 Hz at a rate of 8000 it is
    // 2 * cos(pi / 4), about 1.414.
    const double coefficient = 2 * std::cos(2 * M_PI * frequency / rate);
    double previous = 0, beforePrevious = 0;
    for (float sample : samples) {
        const double current = sample + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    // The result still grows with the number of samples, so it is only good for comparing
    // frequencies over the same samples. The lower bound of 1 makes an empty input give 0 instead
    // of dividing by zero.
    return (previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious)
        / double(std::max<size_t>(samples.size(), 1));
}

using MenuVideo = ProjectModelTest;

} // namespace

// Covers the identity of the movie, its length from the page and its canvas from the disc. Two
// calls must share neither the movie nor its audio, or a seek in one would move the other.
TEST_F(MenuVideo, APageIsANewMovieOfItsLengthAndCanvasOnEachCall)
{
    auto page = std::make_shared<DVDPage>();
    const auto first = menuVideoOf(page);
    const auto second = menuVideoOf(page);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->menu(), page);
    // With no music on the page the audio is still an engine movie, one without any media, which
    // serves as a silent clock.
    const auto clock = std::dynamic_pointer_cast<LMFFMovie>(first->audio());
    ASSERT_TRUE(clock);
    EXPECT_TRUE(clock->medias().empty());
    EXPECT_NE(first->audioMovie(), second->audioMovie());
    EXPECT_NE(first->audio(), second->audio());

    // Its own engine movie and its one segment.
    EXPECT_EQ(first->movie().get(), static_cast<LMFFMovieInterface*>(first.get()));
    EXPECT_EQ(first->tqmovies(), TQMovie::MovieList { first });
    EXPECT_EQ(first->validTQMovies(), TQMovie::MovieList { first });
    EXPECT_EQ(TQMovie::moviesFromTrimMovies({ first }), TQMovie::MovieList { first });
    EXPECT_TRUE(first->hasAudio() && first->hasVideo());
    EXPECT_EQ(first->currentVideoMediaMaxTime(), 3600 * kSecond);
    EXPECT_TRUE(first->watermark().isNull());

    struct Case {
        double seconds;
        fftime duration;
    };
    // Lengths are cut to whole microseconds, not rounded: 1.9 microseconds become 1. Negative and
    // not-a-number lengths become 0, so no invalid time reaches the trims.
    const Case lengths[] = {
        { 15, 15 * kSecond },
        { 12.3456789, 12345678 }, // truncated
        { 0.0000019, 1 },
        { -3, 0 },
        { std::nan(""), 0 },
    };
    for (const Case& c : lengths) {
        SCOPED_TRACE(c.seconds);
        page->setMenuDuration(c.seconds);
        const auto video = menuVideoOf(page);
        ASSERT_TRUE(video);
        EXPECT_EQ(video->duration(), c.duration);
        EXPECT_EQ(video->trimStart(), 0);
        EXPECT_EQ(video->trimStop(), c.duration);
        EXPECT_EQ(video->trimDuration(), c.duration);
    }

    // A movie taken before the page changed its length follows it when its list is taken.
    EXPECT_EQ(first->trimStop(), 15 * kSecond);
    page->setMenuDuration(20);
    // Called for its effect alone: taking the list is what copies the page's new length into the
    // trims.
    first->tqmovies();
    EXPECT_EQ(first->trimStop(), 20 * kSecond);

    // The canvas is read from the disc on each call: the same movie goes from 854 to 640 wide once
    // the aspect changes.
    EXPECT_EQ(first->videoOutputSize(), QSizeF(854, 480));
    m_delegate->dvd()->setAspectType(0);
    EXPECT_EQ(first->videoOutputSize(), QSizeF(640, 480));
    EXPECT_EQ(first->videoSize(), QSizeF(640, 480));
}

// The movie holds its page and names itself in its own list, so a strong reference back to itself
// would keep all three objects alive. Weak pointers taken inside the scope show after it whether
// anything stayed.
TEST_F(MenuVideo, ReleasingTheMovieReleasesItsPageAndAudioMovie)
{
    std::weak_ptr<DVDMenuVideo> video;
    std::weak_ptr<TQMovie> audio;
    std::weak_ptr<DVDPage> weakPage;
    {
        auto page = std::make_shared<DVDPage>();
        weakPage = page;
        auto held = menuVideoOf(page);
        ASSERT_TRUE(held);
        video = held;
        audio = held->audioMovie();
        // Drops the test's own reference, leaving the movie as the page's holder.
        page.reset();
        EXPECT_FALSE(weakPage.expired()) << "the movie holds its page";
    }
    EXPECT_TRUE(video.expired());
    EXPECT_TRUE(audio.expired());
    EXPECT_TRUE(weakPage.expired());
}

// Covers both aspects and both values of the wait flag; in each case the picture must have been
// handed over by the time the call returns.
TEST_F(MenuVideo, FramesAreThePageAtItsCanvasSizeHandedOverBeforeReturning)
{
    auto page = std::make_shared<DVDPage>();
    auto background = MenuBackVideoData::videoDataWithPath(greyClock());
    ASSERT_TRUE(background);
    page->setVideoBackData(background);
    page->setUse_back_video(true);

    struct Case {
        int64_t aspect;
        QSizeF canvas;
        bool wait;
        double time;
    };
    const Case cases[] = {
        { 1, { 854, 480 }, true, 2.0 },
        { 1, { 854, 480 }, false, 1.0 },
        { 0, { 640, 480 }, false, 3.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        m_delegate->dvd()->setAspectType(c.aspect);
        const auto video = menuVideoOf(page);
        ASSERT_TRUE(video);
        std::shared_ptr<LMMovieImageInterface> handed;
        // The action only stores the image, and the check follows directly. A picture delivered
        // later would leave the pointer null here.
        video->decodeImageAtTime(
            at(c.time), [&](const std::shared_ptr<LMMovieImageInterface>& image) { handed = image; }, c.wait);
        const auto frame = std::dynamic_pointer_cast<ImageCachedMovieImage>(handed);
        ASSERT_TRUE(frame) << "the action ran before the call returned";
        EXPECT_EQ(frame->image_size(), c.canvas);
        const QImage picture = std::get<QImage>(frame->content());
        EXPECT_EQ(QSizeF(picture.size()), c.canvas);
        // Source frames are 0.2 s apart, so a tolerance of 0.1 tells the right frame from its
        // neighbours.
        EXPECT_NEAR(shownSecond(picture), c.time, 0.1);

        // The current frame is the one at the clock's time.
        handed.reset();
        // The clock is set 0.6 s away from the frame just decoded, so handing out that earlier
        // picture again would fail. The resulting times, 1.4, 0.4 and 2.4 s, are all starts of
        // source frames.
        video->setCurrentTime(at(c.time - 0.6));
        video->decodeCurrentImageWithAction(
            [&](const std::shared_ptr<LMMovieImageInterface>& image) { handed = image; });
        ASSERT_TRUE(std::dynamic_pointer_cast<ImageCachedMovieImage>(handed));
        EXPECT_NEAR(shownSecond(std::get<QImage>(std::dynamic_pointer_cast<ImageCachedMovieImage>(handed)->content())),
            c.time - 0.6, 0.1);
    }
}

// While exporting, the next picture is drawn while the converter encodes this one: every frame
// asked for in order, at the converter's NTSC times (whole microseconds of 1001/30000 s, so the
// steps differ by a rounding), and after a jump either way, is still the page at its own time.
TEST_F(MenuVideo, ExportedFramesAreThePageAtTheirOwnTimes)
{
    auto page = std::make_shared<DVDPage>();
    auto background = MenuBackVideoData::videoDataWithPath(greyClock());
    ASSERT_TRUE(background);
    page->setVideoBackData(background);
    page->setUse_back_video(true);
    const auto video = menuVideoOf(page);
    ASSERT_TRUE(video);
    // Makes sure the page is long enough for all the times asked for below.
    ASSERT_GE(video->duration(), at(3.9));
    // Returns -1 when no frame was handed over, which matches no expected time, so a missing
    // picture fails instead of crashing.
    const auto shownAt = [&](fftime time) {
        std::shared_ptr<LMMovieImageInterface> handed;
        video->decodeImageAtTime(time, [&](const std::shared_ptr<LMMovieImageInterface>& image) { handed = image; },
                                 false);
        const auto frame = std::dynamic_pointer_cast<ImageCachedMovieImage>(handed);
        return frame ? shownSecond(std::get<QImage>(frame->content())) : -1.0;
    };
    // The clock's frame at a time: 5 a second.
    const auto frameOf = [](fftime time) { return std::floor(double(time) / double(kSecond) * 5) / 5; };

    video->setExportMovie(true);
    video->setCurrentTime(0);
    std::vector<fftime> times;
    // Sixty frames, up to about 1.97 s. Multiplying before dividing keeps the rounding from adding
    // up: the times run 0, 33366, 66733, 100100, with steps of 33366 or 33367.
    for (int64_t units = 0; units < 1001 * 60; units += 1001)
        times.push_back(units * kSecond / 30000);
    times.push_back(at(3.3)); // forward past the one drawn ahead
    times.push_back(at(0.5)); // back
    // One frame after the jump back, so playing on in order from the new place is covered too.
    times.push_back(at(0.5) + 33367);
    for (const fftime time : times) {
        SCOPED_TRACE(time);
        EXPECT_NEAR(shownAt(time), frameOf(time), 0.03);
    }
    // Here the jump is made through the clock while still exporting; after that, a frame is asked
    // for with export mode off. Neither may show a picture drawn ahead for another time.
    video->setCurrentTime(at(2.1));
    EXPECT_NEAR(shownAt(at(2.1)), 2.0, 0.03);
    video->setExportMovie(false);
    EXPECT_NEAR(shownAt(at(1.3)), 1.2, 0.03);
}

// The menu video passes calls on to three receivers: the audio movie, the shown background video
// and the page's items. A recorder takes the place of the audio movie so that each forwarded call
// can be counted.
TEST_F(MenuVideo, TimeAndModesReachTheAudioTheBackgroundVideoAndTheItems)
{
    auto page = std::make_shared<DVDPage>();
    auto background = MenuBackVideoData::videoDataWithPath(greyClock());
    ASSERT_TRUE(background);
    const auto videoEngine = std::dynamic_pointer_cast<LMFFMovie>(background->ffmovie());
    ASSERT_TRUE(videoEngine);
    page->setVideoBackData(background);
    page->setUse_back_video(true);
    auto item = std::make_shared<DVDPageItem>();
    page->setItemArray({ item });

    const auto video = menuVideoOf(page);
    ASSERT_TRUE(video);
    const auto recorder = std::make_shared<RecordingMovie>();
    // From here on the recorder is also the clock, so the menu video's current time is whatever
    // was last recorded.
    video->setAudioMovie(LMSegmentMovie::movieWithFFmovie<TQMovie>(recorder));

    // The 4 s background video loops under a longer page.
    item->setItem_segment_movie(SegmentsMovie::movieWithMovies({}));
    // One seek reaches all three: the audio gets 5.5 s as it is, the 4 s background wraps to 5.5 -
    // 4 = 1.5 s, and the item lets go of its joined movie.
    video->setCurrentTime(at(5.5));
    EXPECT_EQ(recorder->times, std::vector<fftime> { at(5.5) });
    EXPECT_EQ(video->currentTime(), at(5.5));
    EXPECT_EQ(videoEngine->currentTime(), at(1.5));
    EXPECT_FALSE(item->item_segment_movie()) << "the item dropped its joined movie";

    video->setExportMovie(true);
    EXPECT_EQ(recorder->exports, std::vector<bool> { true });
    EXPECT_TRUE(background->isExportVideo());
    EXPECT_TRUE(videoEngine->isExportMovie());
    video->setExportMovie(false);
    EXPECT_FALSE(background->isExportVideo());
    EXPECT_FALSE(videoEngine->isExportMovie());

    video->flushOperation();
    EXPECT_EQ(recorder->flushes, 1);
    // Both calls arrive as true, whatever was asked: the audio movie is used for sound only and
    // its pictures stay off.
    video->setDisableVideo(false);
    video->setDisableVideo(true);
    EXPECT_EQ(recorder->disables, (std::vector<bool> { true, true }));
    LMFFAudioFormat format = lm_get_default_audio_format();
    format.sample_rate = 48000;
    video->configOutputFormat(format);
    EXPECT_EQ(recorder->rates, std::vector<int> { 48000 });

    // A video that is not shown is left alone.
    page->setUse_back_video(false);
    // The hidden video stays at 1.5 s and out of export mode, while the audio movie still follows
    // to 2 s.
    video->setCurrentTime(at(2));
    video->setExportMovie(true);
    EXPECT_EQ(videoEngine->currentTime(), at(1.5));
    EXPECT_FALSE(background->isExportVideo());
    EXPECT_FALSE(videoEngine->isExportMovie());
    EXPECT_EQ(recorder->times.back(), at(2));

    // Without an audio movie the clock stands at 0 and nothing breaks.
    video->setAudioMovie(nullptr);
    // The time is kept by the audio movie alone, so without one this seek leaves no trace and the
    // clock reads 0.
    video->setCurrentTime(at(3));
    video->flushOperation();
    video->setDisableVideo(false);
    EXPECT_EQ(video->currentTime(), 0);
    EXPECT_FALSE(video->isPlay());
}

// Sound is the sum of the audio movie and the background video, when that is shown, limited to
// full scale.
TEST_F(MenuVideo, SoundIsTheAudioMovieAndTheShownVideoAddedAndClamped)
{
    ASSERT_FALSE(loudTone().isEmpty());
    ASSERT_FALSE(videoWithLoudTone().isEmpty());
    // None removes the audio movie, Silent keeps the empty clock the movie was made with, and Loud
    // replaces it with the tone file.
    enum class Audio { None, Silent, Loud };
    struct Case {
        const char* name;
        Audio audio;
        bool video, shown;
        // The first is the result expected from reading samples, the second whether 1 kHz must
        // stand out. The silent clock does deliver sound, though all of it is zero; with no source
        // at all the read reports false.
        bool gave, tone;
        double peak;
    };
    const Case cases[] = {
        { "nothing", Audio::None, false, false, false, false, 0 },
        { "the silent clock", Audio::Silent, false, false, true, false, 0 },
        { "the video's tone without music", Audio::None, true, true, true, true, 0.9 },
        { "a video that is not shown", Audio::None, true, false, false, false, 0 },
        { "music alone", Audio::Loud, false, false, true, true, 0.9 },
        { "two loud sources", Audio::Loud, true, true, true, true, 1.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = std::make_shared<DVDPage>();
        if (c.video) {
            page->setVideoBackData(MenuBackVideoData::videoDataWithPath(videoWithLoudTone()));
            ASSERT_TRUE(page->videoBackData());
            page->setUse_back_video(c.shown);
        }
        const auto video = menuVideoOf(page);
        ASSERT_TRUE(video);
        if (c.audio == Audio::None)
            video->setAudioMovie(nullptr);
        if (c.audio == Audio::Loud)
            video->setAudioMovie(LMSegmentMovie::movieWithPath<TQMovie>(loudTone()));
        // As the transcoder starts a piece.
        video->setDisableVideo(true);
        video->setExportMovie(true);
        video->setCurrentTime(0);
        video->flushOperation();

        constexpr int kFrames = 4410;
        std::vector<float> sound;
        for (int block = 0; block < 3; ++block) {
            // Filled with 0.7 beforehand, so the cases that expect a peak of 0 prove the buffer
            // was cleared even when the read returns false.
            std::vector<float> buffer(2 * kFrames, 0.7f);
            EXPECT_EQ(video->readSample(buffer.data(), 0, kFrames), c.gave) << block;
            // The first block is checked for its result only; peak and tone are measured over the
            // two after it.
            if (block > 0)
                sound.insert(sound.end(), buffer.begin(), buffer.end());
        }
        float peak = 0;
        for (float s : sound)
            peak = std::max(peak, std::abs(s));
        // Two sources of 0.9 add up to 1.8 at their common peaks and must come out as 1.0.
        EXPECT_NEAR(peak, c.peak, 0.02);
        EXPECT_LE(peak, 1.0f);
        if (c.tone) {
            // Clipping a sine evenly on both sides adds odd multiples such as 3 kHz but nothing at
            // 1.5 kHz, so the comparison holds for the clamped case as well.
            EXPECT_GT(tonePower(sound, 1000), 1000 * tonePower(sound, 1500));
        }
    }
}

TEST_F(MenuVideo, MusicRepeatsOverThePageWhileMoreThanHalfASecondRemains)
{
    struct Case {
        const char* name;
        double page;
        bool music;
        double trimStart, trimStop;
        std::vector<double> stops;
    };
    // Stops are positions in the file. 12 s on 30 s leaves 6 s after two copies, so the third
    // stops at 6. From 2 to 6.5 on 10 s, two copies take 9 s and the last gets 1 s, stopping at 3.
    // With 29.7 s on 30 s, the 0.3 s left is too short for another copy; music only 0.5 s long
    // gives none at all.
    const std::vector<Case> cases {
        { "12 s on 30 s", 30, true, 0, 12, { 12, 12, 6 } },
        { "29.7 s on 30 s", 30, true, 0, 29.7, { 29.7 } },
        { "trimmed 4.5 s on 10 s, the last cut at the end", 10, true, 2, 6.5, { 6.5, 6.5, 3 } },
        { "9.6 s on 10 s", 10, true, 0, 9.6, { 9.6 } },
        { "half a second", 30, true, 3, 3.5, {} },
        { "no music", 30, false, 0, 0, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = std::make_shared<DVDPage>();
        page->setMenuDuration(c.page);
        if (c.music) {
            page->setMusic(music(c.trimStart, c.trimStop, 1, 2));
            ASSERT_TRUE(page->music());
        }
        const auto video = menuVideoOf(page);
        ASSERT_TRUE(video);
        const auto copies = video->musicTqMovies();
        ASSERT_EQ(copies.size(), c.stops.size());
        for (size_t i = 0; i < copies.size(); ++i) {
            SCOPED_TRACE(i);
            // Each copy is a separate record with its own trims, but all share the one music
            // engine. The fades are carried over unchanged, even to a copy that was cut short.
            EXPECT_NE(copies[i], video->menuMusicMovie());
            EXPECT_EQ(copies[i]->movie(), video->menuMusic());
            EXPECT_EQ(copies[i]->trimStart(), at(c.trimStart));
            EXPECT_EQ(copies[i]->trimStop(), at(c.stops[i]));
            EXPECT_EQ(copies[i]->fadeIn(), at(1));
            EXPECT_EQ(copies[i]->fadeOut(), at(2));
        }
        if (c.stops.empty()) {
            // Nothing to loop in preview either: the music is not touched.
            const auto engine = std::dynamic_pointer_cast<LMFFMovie>(video->menuMusic());
            // An arbitrary volume as a marker: if it is still there after an update and a play,
            // the music was left alone. Without music there may be no engine, hence the check.
            if (engine)
                engine->setPlayVolume(0.123);
            EXPECT_FALSE(video->updatePlayerPlaySegment(true));
            video->play();
            if (engine) {
                EXPECT_FLOAT_EQ(engine->playVolume(), 0.123f);
                // The half second of music starts at 3 s in the file, so 0 shows that no seek was
                // made.
                EXPECT_EQ(engine->currentTime(), 0);
                EXPECT_FALSE(engine->isPlay());
            }
            video->pause();
        }
    }
}

// In preview a single engine is moved and faded to match the clock, instead of being played as
// separate copies.
TEST_F(MenuVideo, PreviewMusicLoopsWithTheClockAndFades)
{
    auto page = std::make_shared<DVDPage>();
    // 10 s of music (the file's 1 .. 11 s) fading in and out over 2 s each.
    page->setMusic(music(1, 11, 2, 2));
    ASSERT_TRUE(page->music());
    const auto video = menuVideoOf(page);
    ASSERT_TRUE(video);
    const auto engine = std::dynamic_pointer_cast<LMFFMovie>(video->menuMusic());
    ASSERT_TRUE(engine);

    struct Case {
        double page, clock, volume, position;
    };
    // The clock modulo the 10 s of music gives the place in the repetition, and adding the trim
    // start of 1 gives the file position. At 20.5 s that is 0.5 s in: position 1.5, volume 0.5 / 2
    // = 0.25. On the 6 s page at 5 s, 1 s remains before the page ends, so the volume is 1 / 2.
    const Case cases[] = {
        { 25, 11, 0.5, 2 }, // 1 s into the second repetition: fading in
        { 25, 19, 0.5, 10 }, // 1 s before its end: fading out
        { 25, 5, 1, 6 }, { 25, 20.5, 0.25, 1.5 }, { 25, 0, 0, 1 },
        { 6, 5, 0.5, 6 }, // a page shorter than the music fades out at the page's end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        page->setMenuDuration(c.page);
        video->setCurrentTime(at(c.clock));
        engine->setPlayVolume(0.123);
        EXPECT_TRUE(video->updatePlayerPlaySegment(true));
        EXPECT_NEAR(engine->playVolume(), c.volume, 1e-6);
        EXPECT_EQ(engine->currentTime(), at(c.position));
    }

    // Re-synchronised only beyond 0.2 s, unless forced.
    page->setMenuDuration(25);
    video->setCurrentTime(at(11));
    struct Drift {
        double offset;
        bool force, moved;
    };
    const Drift drifts[] = {
        { 0.1, false, false },
        { -0.19, false, false },
        { 0.3, false, true },
        { -0.25, false, true },
        { 0.1, true, true },
    };
    for (const Drift& d : drifts) {
        SCOPED_TRACE(d.offset);
        // With the clock at 11 s the music belongs at 2 s. Each row sets its own drift from there,
        // so the rows do not depend on each other.
        engine->setCurrentTime(at(2 + d.offset));
        EXPECT_TRUE(video->updatePlayerPlaySegment(d.force));
        EXPECT_EQ(engine->currentTime(), d.moved ? at(2) : at(2 + d.offset));
    }

    // Play starts the music in step; pause stops it. The clock is a stand-in here, as SDL's
    // dummy driver opens one device at a time.
    video->setAudioMovie(LMSegmentMovie::movieWithFFmovie<TQMovie>(std::make_shared<RecordingMovie>()));
    video->setCurrentTime(at(19));
    // Seven seconds away from the 10 s that belongs to clock 19, so play has to move the music
    // before starting it.
    engine->setCurrentTime(at(3));
    video->play();
    EXPECT_TRUE(engine->isPlay());
    EXPECT_NEAR(engine->playVolume(), 0.5, 0.05);
    EXPECT_NEAR(double(engine->currentTime()), double(at(10)), double(at(0.5)));
    video->pause();
    EXPECT_FALSE(engine->isPlay());
}

// Runs the whole way from page to encoded file, with the background video as the only source of
// sound.
TEST_F(MenuVideo, ASecondOfAPageEncodesTheBackgroundVideosToneWithoutMusic)
{
    auto page = std::make_shared<DVDPage>();
    page->setMenuDuration(1);
    page->setVideoBackData(MenuBackVideoData::videoDataWithPath(videoWithLoudTone()));
    ASSERT_TRUE(page->videoBackData());
    page->setUse_back_video(true);
    const auto video = menuVideoOf(page);
    ASSERT_TRUE(video);
    // What production leaves for a page without music.
    video->setAudioMovie(nullptr);

    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("menu0.dvd"));
    auto converter = std::make_shared<TQVideoConverter>();
    converter->setMovies({ video });
    converter->setPath(target);
    converter->setMovieOutputFormat(testsupport::ntscDVDFormat(16.0f / 9.0f, 6000000, 192000));
    converter->startConvert();
    // The converter's progress depends on the event loop, so events are processed until it
    // finishes or two minutes pass. Finished does not mean successful, so failure is checked
    // separately.
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return converter->isFinished(); }, std::chrono::seconds(120)));
    ASSERT_FALSE(converter->isFailed()) << converter->failureReason().toStdString();
    EXPECT_EQ(converter->duration(), kSecond);

    QString codec;
    testsupport::runTool(QStringLiteral("ffprobe"),
        { "-v", "error", "-select_streams", "a", "-show_entries", "stream=codec_name", "-of", "csv=p=0", target },
        &codec);
    EXPECT_EQ(codec.trimmed(), QStringLiteral("ac3"));

    const QString raw = dir.filePath(QStringLiteral("sound.f32"));
    // Takes the left channel alone instead of a mix, as raw floats at 8000 a second, so sample
    // numbers convert easily to time.
    testsupport::runTool(QStringLiteral("ffmpeg"),
        { "-v", "error", "-i", target, "-vn", "-af", "pan=mono|c0=FL", "-ar", "8000", "-f", "f32le", raw });
    QFile file(raw);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    std::vector<float> sound(size_t(bytes.size()) / sizeof(float));
    std::memcpy(sound.data(), bytes.constData(), sound.size() * sizeof(float));
    // About 8000 samples are expected for the second. The check also guarantees that the range up
    // to 6400 taken below exists.
    ASSERT_GT(sound.size(), size_t(7000));

    // The left channel in the middle of the second: a 1 kHz tone of peak 0.9, so an RMS of
    // about 0.64.
    const std::vector<float> middle(sound.begin() + 1600, sound.begin() + 6400);
    double sum = 0;
    for (float s : middle)
        sum += double(s) * s;
    EXPECT_NEAR(std::sqrt(sum / double(middle.size())), 0.9 / std::sqrt(2.0), 0.08);
    EXPECT_GT(monoTonePower(middle, 1000, 8000), 1000 * monoTonePower(middle, 1500, 8000));
    EXPECT_GT(monoTonePower(middle, 1000, 8000), 1000 * monoTonePower(middle, 700, 8000));
}
