// The photo slideshow as an engine movie: its play clock, the disc-dependent frame size and
// its edit-settings facade, the one renderer kept while frames run forward, frames and
// thumbnails (also of an empty slideshow), the shared music player touched only on the main
// thread, and whole titles through the transcoder, alone and paired with pre-rendered music.
#include "ResourceFixtures.h"

#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Convert/ImageCachedMovieImage.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AppExtention/Convert/TQVideoConverter.h"
#include "DVDProduction/AudioPlayer.h"
#include "DVDProduction/AutoTimePlayer.h"
#include "DVDProduction/ImageAudioVideo.h"
#include "DVDProduction/ImageItemRenderCtrl.h"
#include "DVDProduction/ImageRenderVideo.h"
#include "DVDProduction/KZSlideshowRenderController.h"
#include "DVDProduction/ProductionProject.h"
#include "KZ/Model/Render/KZQuartzPool.h"
#include "KZ/Model/Render/KZTimelineRender.h"
#include "KZ/Model/Section/KZSectionRenderItem.h"
#include "KZ/Model/Timeline/KZTimelineItem.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Movie/LMSegmentMovie.h"

#include "Core/Application.h"
#include "Core/MainThread.h"

#include "DVDOutputFormat.h"
#include "DecodedSound.h"
#include "support/PictureFixtures.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

using resourcefixtures::ResourceTest;

namespace {

// Engine time counts whole microseconds, so 12.5 s is written 12500000 throughout the tests.
constexpr fftime kSecond = 1000000;
// Length of one NTSC frame in seconds, about 0.033367. It turns a frame count into a length and
// also serves as the tolerance of one frame.
constexpr double kVideoFrame = 1001.0 / 30000.0;

// Supplies the disc that the movies take their frame shape from. The disc is a public member, so a
// test can change its aspect type while this same object stays the current project.
class StandInProject : public production::ProjectReader {
public:
    std::shared_ptr<DVDResource> disc = std::make_shared<DVDResource>();
    std::shared_ptr<DVDResource> dvd() const override { return disc; }
};

// A section that claims a length, over an empty timeline.
class FixedLengthSection : public KZSectionRenderItem {
public:
    explicit FixedLengthSection(float seconds)
        : m_seconds(seconds)
    {
    }
    // Handed out unfiltered, so that NaN, negative and infinite lengths reach the movie and its
    // own conversion to engine time has to cope with them.
    float duration() const override { return m_seconds; }

private:
    float m_seconds;
};

// Compares channel by channel and leaves alpha out. An invalid colour matches nothing; since
// QImage answers an invalid colour for a position outside the image, a null or too small picture
// fails the check instead of passing by accident.
bool near(const QColor& a, const QColor& b, int tolerance)
{
    return a.isValid() && b.isValid() && std::abs(a.red() - b.red()) <= tolerance
        && std::abs(a.green() - b.green()) <= tolerance && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Rendering over the frame's own extent keeps its size, so a 960x540 frame has its centre at pixel
// (480, 270). A null frame becomes a null QImage.
QImage pixelsOf(const pf::image::Image& frame)
{
    return frame.isNull() ? QImage() : frame.render(frame.extent());
}

// Runs what other threads posted to the main loop before now.
void drainMainLoop()
{
    // The flag is shared with the posted closure because the wait can time out and return from
    // here while the closure is still queued; a flag on the stack would then be gone when it runs.
    auto done = std::make_shared<std::atomic<bool>>(false);
    pf::MainThread::post([done] { *done = true; });
    // A fatal assertion leaves only this helper. After a timeout the calling test is marked failed
    // but carries on with its next line.
    ASSERT_TRUE(testsupport::processEventsUntil([done] { return done->load(); }, std::chrono::seconds(10)));
}

// A stereo tone as PCM WAV, for music rendered beforehand.
QString toneFile()
{
    // The 15 s are deliberately longer than the 12.5 s slideshows: the sound cannot run out under
    // the pictures, and a pair that reported the sound's length would be noticed. Callers check
    // for an empty path before they use the result.
    return testsupport::ffmpegFixture(QStringLiteral("slideshow_tone_15s.wav"),
        { "-f", "lavfi", "-i", "sine=f=660:r=48000:d=15", "-ac", "2", "-c:a", "pcm_s16le" });
}

using testsupport::decodedSound;
using testsupport::rms;

// Lets a test wait for the end of a conversion. The counter is atomic, so it can be polled
// whichever thread the callback comes in on. It says nothing about success; that is asked of the
// converter afterwards.
class CountingDelegate : public TQVideoConverterDelegate {
public:
    void converterDidFinished(TQVideoConverter*) override { ++calls; }
    std::atomic<int> calls = 0;
};

// The shipped libraries, a 16:9 disc as the open project, photos imported into a fresh pool.
class SlideshowVideo : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        // A work folder of this process's own: other test processes clear theirs while the
        // transcoder's temporary file lives in it.
        m_identifier = pf::Application::identifier();
        pf::Application::setIdentifier(
            QStringLiteral("org.plenwick.slideshowvideotest-%1").arg(QCoreApplication::applicationPid()));
        // Opened before the two setupOf calls, so that the styles and transitions they load belong
        // to this test's pools and go away when TearDown resets the scope.
        m_pools = std::make_unique<KZQuartzPool::ScopedPoolsForTesting>();
        const QDir resources(pf::Application::resourcesPath());
        KZQuartzPool::setupOf(resources.filePath(QStringLiteral("Slideshows.plugin")), KZQuartzPool::kTypeSlideshow);
        KZQuartzPool::setupOf(resources.filePath(QStringLiteral("TransQuartzs.bundle")), KZQuartzPool::kTypeTransition);
        // Checked here because sectionOf looks the Dissolve up by name for its joins. A fatal
        // failure in SetUp skips the test body, while TearDown still runs.
        const auto transitions = KZQuartzPool::quartzPoolOf(KZQuartzPool::kTypeTransition);
        ASSERT_TRUE(transitions && transitions->infoDicOf(QStringLiteral("Dissolve")));
        // Aspect type 1 gives frames of 960x540, the size most of the tests expect; type 0 gives
        // 960x720.
        m_project->disc->setAspectType(1);
        production::ProjectReader::setCurrent(m_project);
    }
    void TearDown() override
    {
        // Undoes SetUp, last step first. The work folder has to be removed while the identifier is
        // still this process's own: with the old one restored first, the path would name the
        // earlier folder, which other processes may be using.
        production::ProjectReader::setCurrent(nullptr);
        m_pools.reset();
        QDir(pf::Application::workFolderPath()).removeRecursively();
        pf::Application::setIdentifier(m_identifier);
        ResourceTest::TearDown();
    }

    // One one-photo segment per colour, each shown for the display time and joined by
    // dissolves of the transition time.
    std::shared_ptr<KZSectionRenderItem> sectionOf(const std::vector<QColor>& colours, float display, float transition)
    {
        // The length comes to photos x display + (photos - 1) x transition, as the dissolves add
        // their time instead of eating into the photos. Four photos of 2.375 s with dissolves of 1
        // s make 9.5 + 3 = 12.5 s.
        const auto styles = KZQuartzPool::quartzPoolOf(KZQuartzPool::kTypeSlideshow);
        const auto transitions = KZQuartzPool::quartzPoolOf(KZQuartzPool::kTypeTransition);
        auto timeline = KZTimelineItem::timelineOf(0);
        timeline->setupSlideshow([styles] { return styles->infoDicOf(styles->quartzNames().value(0)); },
            [transitions] { return transitions->infoDicOf(QStringLiteral("Dissolve")); });
        for (const QColor& colour : colours) {
            // One flat colour per photo, so that a single pixel at the centre of a frame tells
            // which photo is on show.
            QImage picture(640, 480, QImage::Format_RGB32);
            picture.fill(colour);
            // The counter belongs to the fixture and runs on across calls, so two sections built
            // in one test never share a photo name.
            const QString name = QStringLiteral("photo%1.jpg").arg(m_photos++);
            const auto resource = importItem(userPicture(name, picture, "JPEG"));
            // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
            // returning void.
            EXPECT_TRUE(resource);
            timeline->addOutTo({ resource });
        }
        timeline->applySlideshowDisplayToAll(display);
        timeline->applyTransitionDurationToAll(transition);
        timeline->update(0);
        auto section = std::make_shared<KZSectionRenderItem>();
        section->setOTimeline(timeline);
        return section;
    }

    // The movie comes with a player of its own, which stands still until played. Tests that need
    // to steer the time replace it through setPlayer.
    static std::shared_ptr<ImageRenderVideo> movieOf(std::shared_ptr<KZSectionRenderItem> section)
    {
        auto movie = std::make_shared<ImageRenderVideo>();
        movie->setImageRender(std::move(section));
        return movie;
    }

    // The identifier found at SetUp, put back by TearDown.
    QString m_identifier;
    std::unique_ptr<KZQuartzPool::ScopedPoolsForTesting> m_pools;
    // Kept by the fixture as well as by the reader, so tests can reach the disc through it.
    std::shared_ptr<StandInProject> m_project = std::make_shared<StandInProject>();
    int m_photos = 0;
};

} // namespace

TEST(AutoTimePlayer, RunsWithTheClockOnlyWhilePlaying)
{
    // Starts at 100 rather than 0, so a player that mistook the clock's reading for its position
    // would show 100 at the first check.
    double wall = 100;
    AutoTimePlayer player([&wall] { return wall; });
    EXPECT_FALSE(player.isPlay());
    EXPECT_EQ(player.currentTime(), 0.0) << "the first reading only stamps the clock";

    // The clock is set to wall, then change is applied if there is one, then position and state
    // are read. An empty change means that only time has passed.
    struct Step {
        double wall;
        std::function<void(AutoTimePlayer&)> change;
        double position;
        bool playing;
    };
    // Followed through: play at 100 gives 2 at 102 and 3 at the pause at 103. The 7 s until 110 do
    // not count. The seek to 5 at 111 stays put until play at 112, giving 6 at 113 and 7 at 114.
    // The seek to 1 at 115 does not stop the clock, so 116.5 reads 2.5.
    const Step steps[] = {
        { 100, [](AutoTimePlayer& p) { p.play(); }, 0, true },
        { 102, nullptr, 2, true },
        { 103, [](AutoTimePlayer& p) { p.pause(); }, 3, false },
        { 110, nullptr, 3, false },
        { 111, [](AutoTimePlayer& p) { p.setCurrentTime(5); }, 5, false },
        { 112, [](AutoTimePlayer& p) { p.play(); }, 5, true },
        { 113, nullptr, 6, true },
        // Playing twice adds nothing twice.
        { 114, [](AutoTimePlayer& p) { p.play(); }, 7, true },
        { 115, [](AutoTimePlayer& p) { p.setCurrentTime(1); }, 1, true },
        { 116.5, nullptr, 2.5, true },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.wall);
        // Moved before the change is applied, so that a play, pause or seek takes effect at the
        // step's own time.
        wall = step.wall;
        if (step.change)
            step.change(player);
        EXPECT_DOUBLE_EQ(player.currentTime(), step.position);
        EXPECT_EQ(player.isPlay(), step.playing);
    }

    // The movie's position is the clock's, in engine time.
    auto movie = std::make_shared<ImageRenderVideo>();
    // The new player reads the same variable by reference. The variable is declared before the
    // movie and so outlives it.
    wall = 0;
    movie->setPlayer(std::make_shared<AutoTimePlayer>([&wall] { return wall; }));
    movie->player()->setCurrentTime(4.25);
    EXPECT_EQ(movie->currentTime(), 4250000);
    EXPECT_FALSE(movie->isPlay());
}

TEST_F(SlideshowVideo, AnswersAsAMovieWithoutSoundOrSettingsOfItsOwn)
{
    // Type 0 is a 4:3 disc and type 1 a 16:9 one; the width stays 960 and only the height follows.
    // The 16:9 case runs last, which leaves the disc as SetUp made it for the rest of the test.
    struct Disc {
        int64_t aspect;
        QSizeF size;
    };
    for (const Disc& disc : { Disc { 0, QSizeF(960, 720) }, Disc { 1, QSizeF(960, 540) } }) {
        SCOPED_TRACE(disc.aspect);
        m_project->disc->setAspectType(disc.aspect);
        const auto movie = movieOf(std::make_shared<FixedLengthSection>(12.5f));
        EXPECT_EQ(movie->videoSize(), disc.size);
        EXPECT_EQ(movie->outputVideoSize(), disc.size);
    }

    struct Length {
        float seconds;
        fftime duration;
    };
    // 333.3 s multiplies to 333300000 in single precision (333299987 in double). A length that is
    // no number, below 0 or beyond the longest movie (10 hours) would not convert to engine time.
    const float huge = 1e30f;
    // Negative lengths and NaN count as 0, while anything over 36000 s, infinity included, is held
    // at 36000 s. That limit is 36000000000 in engine time, more than 32 bits can hold.
    for (const Length& length : { Length { 12.5f, 12500000 }, Length { 0, 0 }, Length { 333.3f, 333300000 },
             Length { -3, 0 }, Length { std::numeric_limits<float>::quiet_NaN(), 0 }, Length { 36000, 36000 * kSecond },
             Length { huge, 36000 * kSecond }, Length { std::numeric_limits<float>::infinity(), 36000 * kSecond } }) {
        SCOPED_TRACE(length.seconds);
        EXPECT_EQ(movieOf(std::make_shared<FixedLengthSection>(length.seconds))->duration(), length.duration);
    }

    const auto movie = movieOf(std::make_shared<FixedLengthSection>(12.5f));
    EXPECT_TRUE(movie->hasVideo());
    EXPECT_FALSE(movie->hasAudio());
    float samples[8] = { 1, 1, 1, 1, 1, 1, 1, 1 };
    EXPECT_FALSE(movie->readSample(samples, 0, 4));
    // The limit for any slideshow, not this one's length of 12.5 s.
    EXPECT_EQ(movie->currentVideoMediaMaxTime(), 36000 * kSecond);
    EXPECT_TRUE(movie->musicTqMovies().empty());
    EXPECT_EQ(movie->linePlayer(), AudioPlayer::share());
    EXPECT_EQ(movie->rotate(), 0.0f);
    EXPECT_TRUE(movie->watermark().isNull());
    EXPECT_FALSE(movie->effector());
    // With no separate effector, the movie itself is the settings facade, so the key calls below
    // land on it.
    EXPECT_EQ(movie->effectorObject(), movie);

    // Settings it does not have read as nil and are dropped, without a word in the log.
    testsupport::MessageLog log;
    const auto facade = movie->effectorObject();
    EXPECT_TRUE(facade->valueForKey(QStringLiteral("saturation")).isNil());
    facade->setValueForKey(pf::Value(2.0), QStringLiteral("brightness"));
    facade->setValueForKey(pf::Value(), QStringLiteral("rotate"));
    facade->setValueForKey(pf::Value(90.0f), QStringLiteral("rotate"));
    // The 90 written just before has left no trace.
    EXPECT_EQ(facade->valueForKey(QStringLiteral("rotate")).toDouble(), 0.0);
    EXPECT_TRUE(log.text().isEmpty()) << log.text().toStdString();
}

TEST_F(SlideshowVideo, KeepsOneRendererWhileFramesRunForward)
{
    const auto section = sectionOf({ Qt::red, Qt::green, Qt::blue }, 2, 1);
    const auto other = sectionOf({ Qt::yellow }, 2, 1);
    const auto movie = movieOf(section);
    const auto ctrl = movie->renderCtrl();
    ASSERT_TRUE(ctrl && ctrl->render());
    // Waits for each frame, so the renderer can be inspected as soon as the call returns. No
    // action is needed, as the picture itself is not looked at.
    const auto frameAt
        = [&movie](double seconds) { movie->decodeImageAtTime(fftime(seconds * kSecond), nullptr, true); };

    struct Request {
        const char* what;
        std::function<void()> request;
        bool rebuilds;
    };
    // A renderer is kept for any time from its build time on, not just from the last frame on.
    // Built at 1.0, it serves 2.0 and then 1.5, but 0.5 needs a new one, which serves 3.0. The
    // seek to 2.5 lies after that build time and still forces a new renderer, so it is the seek
    // that counts. The last three cases call the controller directly to choose size and section
    // themselves.
    const Request requests[] = {
        { "the first frame", [&] { frameAt(1.0); }, true },
        { "forward", [&] { frameAt(2.0); }, false },
        { "back, still after the build time", [&] { frameAt(1.5); }, false },
        { "before the build time", [&] { frameAt(0.5); }, true },
        { "forward again", [&] { frameAt(3.0); }, false },
        { "after a seek",
            [&] {
                movie->setCurrentTime(fftime(2.5 * kSecond));
                frameAt(2.5);
            },
            true },
        { "forward after the seek", [&] { frameAt(2.6); }, false },
        { "another size", [&] { ctrl->render(section, QSizeF(320, 180), fftime(2.7 * kSecond)); }, true },
        { "another section", [&] { ctrl->render(other, QSizeF(320, 180), fftime(2.8 * kSecond)); }, true },
        { "the same again", [&] { ctrl->render(other, QSizeF(320, 180), fftime(2.9 * kSecond)); }, false },
    };
    // The renderers made so far stay alive, so that a new one cannot take an old address.
    std::vector<std::shared_ptr<KZTimelineRender>> made;
    for (const Request& r : requests) {
        SCOPED_TRACE(r.what);
        r.request();
        const auto current = ctrl->render()->oRender();
        ASSERT_TRUE(current);
        // A rebuild is recognised by a change of address, compared with the latest renderer made.
        const bool rebuilt = made.empty() || current != made.back();
        EXPECT_EQ(rebuilt, r.rebuilds);
        if (rebuilt)
            made.push_back(current);
    }
    EXPECT_EQ(ctrl->renderItem(), other);
    // The time the renderer was built for, not that of the last frame, which was asked for at 2.9.
    EXPECT_DOUBLE_EQ(ctrl->renderTime(), 2.8);
    EXPECT_EQ(ctrl->imageSize(), QSizeF(320, 180));

    ctrl->clear();
    EXPECT_FALSE(ctrl->render());
    EXPECT_FALSE(ctrl->renderItem());
}

TEST_F(SlideshowVideo, FramesAndThumbnailsShowTheSlideshowAndAnEmptyOneStaysBlank)
{
    struct Case {
        const char* what;
        std::vector<QColor> colours;
        QColor centre;
    };
    const Case cases[] = {
        { "photos", { Qt::red, Qt::blue }, Qt::red },
        { "empty", {}, QColor() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The empty case takes a section that was never given a timeline, so the movie has to cope
        // with that as well as with having no photos.
        const auto section = c.colours.empty() ? std::make_shared<KZSectionRenderItem>() : sectionOf(c.colours, 3, 1);
        const auto movie = movieOf(section);
        // Two photos of 3 s and one dissolve of 1 s make 7 s, or 7000000.
        EXPECT_EQ(movie->duration(), c.colours.empty() ? 0 : fftime(section->duration() * kSecond));

        // Not waiting still hands the frame over before returning.
        std::shared_ptr<LMMovieImageInterface> handed;
        // One second in is well inside the first photo's 3 s, before any dissolve, so the centre
        // has to be red.
        movie->decodeImageAtTime(
            kSecond, [&handed](const auto& image) { handed = image; }, false);
        const auto frame = std::dynamic_pointer_cast<ImageCachedMovieImage>(handed);
        // An empty slideshow must deliver a frame object too, with the full frame size but no
        // picture in it.
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->image_size(), QSizeF(960, 540));
        // Held in a local variable because get_if returns a pointer into it; a temporary would be
        // gone before the pointer is used.
        const LMImageObject held = frame->content();
        const auto content = std::get_if<pf::image::Image>(&held);
        if (c.centre.isValid()) {
            ASSERT_TRUE(content);
            EXPECT_EQ(content->extent().size(), QSizeF(960, 540)) << "rendered at full size";
            const QImage pixels = pixelsOf(*content);
            // The tolerance of 16 leaves room for what JPEG and the rendering do to a flat colour.
            EXPECT_TRUE(near(pixels.pixelColor(480, 270), c.centre, 16));
        } else {
            // Either a content of another kind or a null image passes as blank.
            EXPECT_FALSE(content && !content->isNull()) << "no picture";
        }

        const QImage thumbnail = movie->thumbnailAtTime(kSecond, QSizeF(160, 90));
        EXPECT_EQ(thumbnail.size(), QSize(160, 90));
        if (c.centre.isValid()) {
            EXPECT_TRUE(near(thumbnail.pixelColor(80, 45), c.centre, 16));
            EXPECT_EQ(thumbnail.pixelColor(2, 2).alpha(), 255) << "stretched over the whole image";
        } else {
            // Two opposite corners and the centre must be fully transparent: an empty slideshow
            // yields an image of the requested size, not a black one.
            for (QPoint p : { QPoint(0, 0), QPoint(80, 45), QPoint(159, 89) })
                EXPECT_EQ(thumbnail.pixelColor(p).alpha(), 0);
        }

        // The current frame is the clock's, also when asked for by the current-time marker.
        movie->player()->setCurrentTime(1.0);
        // The clock was never started, so it stays at 1.0 and both ways of asking mean the same
        // moment. Each has to call back before it returns, since the result is checked straight
        // away.
        for (const bool marker : { false, true }) {
            std::shared_ptr<LMMovieImageInterface> current;
            const auto keep = [&current](const auto& image) { current = image; };
            if (marker)
                movie->decodeImageAtTime(kLMCurrentTimeMarker, keep, true);
            else
                movie->decodeCurrentImageWithAction(keep);
            ASSERT_TRUE(current);
            if (c.centre.isValid()) {
                const QImage pixels = pixelsOf(current->currentEffectImage());
                EXPECT_TRUE(near(pixels.pixelColor(480, 270), c.centre, 16)) << marker;
            }
        }
    }
}

TEST_F(SlideshowVideo, TouchesTheMusicPlayerOnlyOnTheMainThread)
{
    const auto music = AudioPlayer::share();
    // The player is shared by the whole process; emptying it first makes sure that the single
    // entry counted later comes from this movie's play.
    music->updatePlayMovies({});
    const auto movie = movieOf(sectionOf({ Qt::red }, 3, 1));
    // This clock never advances, so the movie's position changes by seeks alone, even while it
    // plays.
    double wall = 0;
    movie->setPlayer(std::make_shared<AutoTimePlayer>([&wall] { return wall; }));

    movie->setCurrentTime(2 * kSecond);
    EXPECT_EQ(music->currentTime(), 2 * kSecond) << "a seek on the main thread moves the music";

    // The transcoder seeks from its own thread: the clock moves, the music stays.
    std::thread([&movie] { movie->setCurrentTime(7 * kSecond); }).join();
    // Gives a seek wrongly posted to the main thread the chance to arrive, so that the check of
    // the music's position means something.
    drainMainLoop();
    // Seven seconds is past the section's 3 s: the clock is not held to the movie's length.
    EXPECT_EQ(movie->currentTime(), 7 * kSecond);
    EXPECT_EQ(music->currentTime(), 2 * kSecond);

    // Play from elsewhere reaches the music on the main thread, at the clock's position.
    std::thread([&movie] { movie->play(); }).join();
    // The movie's own state changes at once on the calling thread; only the music waits for the
    // main loop to run.
    EXPECT_TRUE(movie->isPlay());
    drainMainLoop();
    EXPECT_TRUE(music->isPlay());
    EXPECT_EQ(music->play_movies().size(), 1u) << "a slideshow without music plays silence";
    // The music starts from the movie's 7 s and not from the 2 s it was left at. It runs in real
    // time, hence the wide tolerance.
    EXPECT_NEAR(music->playTime(), 7.0, 0.5);

    // On the main thread the pause reaches the music directly, so nothing has to be drained before
    // the checks.
    movie->pause();
    EXPECT_FALSE(movie->isPlay());
    EXPECT_FALSE(music->isPlay());

    // A pause on the main thread before the worker's play arrives there keeps the music quiet.
    std::thread([&movie] { movie->play(); }).join();
    // The worker's play is still queued at this point. When it is run by the drain below, it must
    // respect that the movie has been paused in the meantime.
    movie->pause();
    drainMainLoop();
    EXPECT_FALSE(music->isPlay());
    // Leaves nothing playing in the shared player for the tests that follow.
    music->clearPlayer();
}

TEST_F(SlideshowVideo, ThePairTakesPicturesFromOneMovieAndSoundFromTheOther)
{
    // No photos are needed, as the test is about which of the two movies answers a call, not about
    // what the frames show.
    const auto pictures = movieOf(std::make_shared<FixedLengthSection>(12.5f));
    double wall = 0;
    pictures->setPlayer(std::make_shared<AutoTimePlayer>([&wall] { return wall; }));

    ImageAudioVideo silent;
    silent.setVideoMovie(pictures);
    EXPECT_TRUE(silent.hasVideo());
    EXPECT_FALSE(silent.hasAudio());
    EXPECT_EQ(silent.currentTime(), 0);
    // Room for 64 stereo frames, two floats each.
    float samples[2 * 64] = {};
    EXPECT_FALSE(silent.readSample(samples, 1, 64));
    // A seek on the pair has to move the picture movie's clock, and the pair's own position is
    // read back from there.
    silent.setCurrentTime(3 * kSecond);
    EXPECT_EQ(pictures->currentTime(), 3 * kSecond);
    EXPECT_EQ(silent.duration(), 12500000);
    EXPECT_EQ(silent.videoSize(), QSizeF(960, 540));
    EXPECT_EQ(silent.outputVideoSize(), QSizeF(960, 540));
    EXPECT_EQ(silent.currentVideoMediaMaxTime(), 36000 * kSecond);
    EXPECT_EQ(silent.thumbnailAtTime(0, QSizeF(32, 18)).size(), QSize(32, 18));
    bool handed = false;
    silent.decodeImageAtTime(
        0, [&handed](const auto&) { handed = true; }, false);
    EXPECT_TRUE(handed);

    const QString tone = toneFile();
    ASSERT_FALSE(tone.isEmpty());
    // The wrapper opens the file, and the pair is given the engine movie inside it. The wrapper is
    // kept in a local variable for as long as the pair is in use.
    const auto sound = LMSegmentMovie::movieWithPath<TQMovie>(tone);
    ASSERT_TRUE(sound && sound->movie());
    ImageAudioVideo pair;
    pair.setVideoMovie(pictures);
    pair.setAudioMovie(sound->movie());
    EXPECT_TRUE(pair.hasAudio());
    EXPECT_EQ(pair.duration(), 12500000) << "the pictures' length, not the sound's";
    pair.setCurrentTime(4 * kSecond);
    EXPECT_EQ(pair.currentTime(), 4 * kSecond);
    EXPECT_EQ(pictures->currentTime(), 4 * kSecond);
    // Sound is read as an export does it, with the pictures switched off and pending work flushed
    // first. Both switches are put back after the check.
    pair.setExportMovie(true);
    pair.setDisableVideo(true);
    pair.flushOperation();
    ASSERT_TRUE(pair.readSample(samples, 1, 64));
    // The peak is taken because any single sample may fall where the sine crosses zero. At 48000
    // Hz half a period of 660 Hz is about 36 samples, so 64 frames are sure to hold a crest.
    float loudest = 0;
    for (float s : samples)
        loudest = std::max(loudest, std::abs(s));
    EXPECT_GT(loudest, 0.05f);
    pair.setDisableVideo(false);
    pair.setExportMovie(false);
}

TEST_F(SlideshowVideo, ATitleConvertsToADvdStreamWithAndWithoutMusic)
{
    // Four photos of 2.375 s joined by three dissolves of 1 s.
    for (const bool withMusic : { false, true }) {
        SCOPED_TRACE(withMusic ? "with music" : "alone");
        const auto section = sectionOf({ Qt::red, Qt::green, Qt::blue, Qt::white }, 2.375f, 1.0f);
        // Fatal, because the trim, the frame count and the times of the compared frames all build
        // on this length.
        ASSERT_FLOAT_EQ(section->duration(), 12.5f);
        const auto pictures = movieOf(section);
        ASSERT_EQ(pictures->duration(), 12500000);

        // What the title plays: the slideshow itself, or the pair wrapped around it.
        std::shared_ptr<LMFFMovieInterface> engine = pictures;
        // Declared outside the branch so that the opened sound lives until the conversion is over.
        std::shared_ptr<TQMovie> sound;
        if (withMusic) {
            const QString tone = toneFile();
            ASSERT_FALSE(tone.isEmpty());
            sound = LMSegmentMovie::movieWithPath<TQMovie>(tone);
            ASSERT_TRUE(sound && sound->movie());
            auto pair = std::make_shared<ImageAudioVideo>();
            pair->setVideoMovie(pictures);
            pair->setAudioMovie(sound->movie());
            engine = pair;
        }
        auto title = std::make_shared<TQMovie>();
        title->setMovie(engine);
        // The trim ends at the engine's full length, which is the pictures' 12.5 s even when the
        // 15 s tone is paired with them.
        title->setTrimStop(engine->duration());

        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("title0.dvd"));
        auto converter = std::make_shared<TQVideoConverter>();
        auto delegate = std::make_shared<CountingDelegate>();
        converter->setMovies({ title });
        converter->setPath(target);
        converter->setMovieOutputFormat(testsupport::ntscDVDFormat(16.0f / 9.0f, 8000000, 448000));
        // Set before the start, so the finish cannot be missed.
        converter->setDelegate(delegate);
        converter->startConvert();
        // The conversion goes on after startConvert returns, and the event loop must be kept
        // running for its finish to be noticed.
        ASSERT_TRUE(testsupport::processEventsUntil([&] { return delegate->calls > 0; }, std::chrono::seconds(300)));
        EXPECT_EQ(converter->duration(), 12500000);
        ASSERT_FALSE(converter->isFailed()) << converter->failureReason().toStdString();
        ASSERT_TRUE(QFileInfo(target).isFile());

        QString info;
        // The frames are counted by decoding the stream, not taken from a header. The line printed
        // has the form codec,width,height,frames.
        testsupport::runTool(QStringLiteral("ffprobe"),
            { "-v", "error", "-select_streams", "v", "-count_frames", "-show_entries",
                "stream=codec_name,width,height,nb_read_frames", "-of", "csv=p=0", target },
            &info);
        const QStringList fields = info.trimmed().split(QLatin1Char(','), Qt::SkipEmptyParts);
        ASSERT_EQ(fields.size(), 4) << info.toStdString();
        EXPECT_EQ(fields[0], QStringLiteral("mpeg2video"));
        EXPECT_EQ(fields[1].toInt(), 720);
        EXPECT_EQ(fields[2].toInt(), 480);
        // 12.5 s is about 374.6 frames, so 374 and 375 both pass, while 373 and 376 are more than
        // a frame off.
        EXPECT_NEAR(fields[3].toDouble() * kVideoFrame, 12.5, kVideoFrame);

        // The tone under the pictures, or silence without music.
        const auto decoded = decodedSound(target);
        ASSERT_GT(decoded.size(), size_t(12 * 8000));
        // Measured from 1 to 11, which keeps the beginning and end of the title out of the level.
        if (withMusic)
            EXPECT_GT(rms(decoded, 1, 11), 0.05);
        else
            EXPECT_LT(rms(decoded, 1, 11), 0.001);

        // Frames match the renderer's own at the same times, stretched to the stream's size.
        KZSlideshowRenderController reference;
        // A controller of its own over the same section, built for time 0 so that every compared
        // frame lies ahead of it.
        reference.setupWith(section, QSizeF(960, 540), 0);
        // At 1001/30000 s a frame these fall at about 0.50, 2.67, 5.67, 8.34 and 12.01 s. With
        // dissolves starting at 2.375, 5.75 and 9.125 s, frame 80 lies inside the first one, and
        // the others show each of the four photos in turn.
        for (const int index : { 15, 80, 170, 250, 360 }) {
            SCOPED_TRACE(index);
            const QString png = dir.filePath(QStringLiteral("frame%1.png").arg(index));
            // The backslash reaches ffmpeg and keeps the comma inside eq() from being read as the
            // start of another filter. Frames are numbered from 0, as in the time computed below.
            testsupport::runTool(QStringLiteral("ffmpeg"),
                { "-v", "error", "-i", target, "-vf", QStringLiteral("select=eq(n\\,%1)").arg(index), "-frames:v", "1",
                    png });
            const QImage decodedFrame(png);
            ASSERT_EQ(decodedFrame.size(), QSize(720, 480));
            // Multiplied out in 64-bit engine time before the one division, so nothing is rounded
            // early: frame 15 gives 15 x 1001 x 1000000 / 30000 = 500500.
            const fftime at = fftime(index) * 1001 * kSecond / 30000;
            // The aspect ratio is ignored on purpose: a DVD stores the wide picture squeezed into
            // 720x480 pixels that are not square.
            const QImage expected = pixelsOf(reference.imageAtTime(lm_ff_time_to_double(at)))
                                        .scaled(720, 480, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            ASSERT_FALSE(expected.isNull());
            // A fixed point for the comparison: stream and reference could agree with each other
            // and both be wrong.
            if (index == 15) {
                EXPECT_TRUE(near(decodedFrame.pixelColor(360, 240), Qt::red, 32)) << "the first photo";
            }
            // Sixteen points, at x 90, 270, 450, 630 and y 60, 180, 300, 420, all clear of the
            // edges. The tolerance is twice that of the direct frames, as MPEG-2 coding and two
            // different scalers lie between the pictures.
            for (int y = 60; y < 480; y += 120) {
                for (int x = 90; x < 720; x += 180) {
                    EXPECT_TRUE(near(decodedFrame.pixelColor(x, y), expected.pixelColor(x, y), 32))
                        << x << "," << y << ": " << decodedFrame.pixelColor(x, y).name().toStdString() << " vs "
                        << expected.pixelColor(x, y).name().toStdString();
                }
            }
        }
    }
}
