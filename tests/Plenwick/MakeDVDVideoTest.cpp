/*
 * Encodes small discs with MakeDVDVideo and compares the files it leaves with the expected
 * streams, lengths, loudness and failure texts. The helpers build a library from trimmed clips,
 * run the encoder on a second thread while the test thread turns the event loop, and then inspect
 * the output folder with ffprobe and ffmpeg. A few tests skip encoding and check the format and
 * rate arithmetic through static calls. Tests that encode write to a temporary folder, so a
 * listing of that folder shows exactly what a run produced or left after a failure or cancel.
 */
#include "DVDProduction/MakeDVDVideo.h"
#include "DVDProduction/DVDChapterVideo.h"
#include "DVDProduction/DVDFuncLib.h"
#include "DVDProduction/DVDTitleVideo.h"
#include "DVDProduction/ImageRenderVideo.h"

#include "AppExtention/Convert/MusicData.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AudioEdit/MediaItem.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Media/LMMediaSource.h"

#include "DVDLibrary/DVDLibrary.h"

#include "DecodedSound.h"
#include "TinyDiscSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

using tinydisc::clip;
using tinydisc::TinyDisc;
using tinydisc::tone;

// Trim positions are counted in millionths of a second: a trim start of 0.5 becomes 500000.
constexpr fftime kSecond = 1000000;

// Times are in seconds. A negative `to` leaves the movie untrimmed, and `from` is then ignored.
// The result is null when no source or movie could be made from the path.
std::shared_ptr<TQMovie> record(const QString& path, double from = 0, double to = -1)
{
    auto source = LMMediaSource::mediaWithPath(path);
    auto movie = source ? TQMovie::movieWithSource(source) : nullptr;
    if (movie && to >= 0) {
        movie->setTrimStart(fftime(from * kSecond));
        movie->setTrimStop(fftime(to * kSecond));
    }
    return movie;
}

// Puts the movies into a single chapter. An empty list gives a title with no chapter at all, which
// the encoder is expected to turn into one second of video.
pf::ObjectRef title(const TQMovie::MovieList& movies)
{
    auto chapter = std::make_shared<production::DVDChapterVideo>();
    chapter->setMovies(movies);
    auto result = std::make_shared<production::DVDTitleVideo>();
    if (!movies.empty())
        result->setChapters({ chapter });
    return result;
}

// The menu is switched off, so these runs should leave title files alone in the folder. Format 0
// is expected to give 480 lines at 30000/1001 frames per second, and format 1 gives 576 lines at
// 25.
std::shared_ptr<DVDLibrary> disc(const std::vector<pf::ObjectRef>& titles, int64_t format = 0)
{
    auto library = std::make_shared<DVDLibrary>();
    library->setFormat(format);
    library->setDvdBitrate(6000);
    library->setNoMenu(true);
    library->setTitles(titles);
    return library;
}

// Runs the encoder on its own thread while the event loop turns (the converters end there),
// sampling the progress; `during` runs on each turn.
std::vector<double> encode(MakeDVDVideo& maker, const std::shared_ptr<DVDLibrary>& library, const QString& folder,
    const std::function<void()>& during = {})
{
    std::vector<double> samples;
    // Written by the encoder thread and read by the event loop, hence atomic. It is set after
    // makeDVDVideo returns, so true means the run is over, whether it succeeded, failed or was
    // cancelled.
    std::atomic<bool> done { false };
    std::thread run([&] {
        maker.makeDVDVideo(library, folder);
        done = true;
    });
    const bool ended = testsupport::processEventsUntil(
        [&] {
            samples.push_back(maker.progress());
            if (during)
                during();
            return done.load();
        },
        std::chrono::minutes(5));
    // The thread uses this function's locals by reference, so it must end before they go away.
    // Destroying a std::thread that is still joinable would also terminate the process.
    run.join();
    EXPECT_TRUE(ended);
    // The loop samples before it looks at `done`, so its last sample may predate the end of the
    // run. This one is taken after the join and is the final progress that callers compare with
    // 1.0.
    samples.push_back(maker.progress());
    return samples;
}

// When ffprobe prints nothing usable, parsing yields an empty document and the answer is an empty
// array, so the callers' codec checks fail rather than crash.
QJsonArray streams(const QString& file)
{
    QString out;
    testsupport::runTool(QStringLiteral("ffprobe"),
        { "-v", "error", "-show_entries",
            "stream=codec_type,codec_name,width,height,r_frame_rate,sample_rate,channels,bit_rate", "-show_entries",
            "format=duration", "-of", "json", file },
        &out);
    return QJsonDocument::fromJson(out.toUtf8()).object().value(QStringLiteral("streams")).toArray();
}

// Seconds, as the container reports them. Text that is not a number becomes 0, which fails the
// callers' range checks.
double duration(const QString& file)
{
    QString out;
    testsupport::runTool(
        QStringLiteral("ffprobe"), { "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file }, &out);
    return out.trimmed().toDouble();
}

// Gives the first stream of that type, or an empty object when there is none. Values read from an
// empty object are empty strings or 0, so a missing stream shows up as a mismatch.
QJsonObject streamOf(const QJsonArray& list, const QString& type)
{
    for (const auto& value : list)
        if (value.toObject().value(QStringLiteral("codec_type")).toString() == type)
            return value.toObject();
    return {};
}

// Lists a checksum for each decoded frame instead of hashing the file, so two encodes compare by
// their content and timing and not by container bytes.
QString framemd5(const QString& file)
{
    QString out;
    testsupport::runTool(QStringLiteral("ffmpeg"), { "-v", "error", "-i", file, "-f", "framemd5", "-" }, &out);
    return out;
}

// Folders are listed too, so a directory left in the output is noticed, and sorting by name lets
// callers compare against a fixed list.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

using testsupport::loudness;

} // namespace

TEST(MakeDVDVideo, TitleFormatFollowsTheDiscAndHoldsTheRateToDiscLimits)
{
    struct Case {
        int64_t format, aspect, kbps;
        int width, height, framerate, frameTime;
        float ratio;
        int videoBitrate;
    };
    // The disc's kbps become bits per second and are held between 500000 and 8000000: 6000 gives
    // 6000000, 90000 is cut to 8000000, and 0 and -5 are raised to 500000. Frame rate is framerate
    // over frameTime, so 30000 over 1001 is about 29.97. Aspect type 1 gives 16:9, while 0 and 2
    // give 4:3.
    const Case cases[] = {
        { 0, 0, 6000, 720, 480, 30000, 1001, 4.0f / 3.0f, 6000000 },
        { 1, 1, 8000, 720, 576, 25, 1, 16.0f / 9.0f, 8000000 },
        { 0, 2, 0, 720, 480, 30000, 1001, 4.0f / 3.0f, 500000 },
        { 1, 0, 90000, 720, 576, 25, 1, 4.0f / 3.0f, 8000000 },
        { 0, 1, -5, 720, 480, 30000, 1001, 16.0f / 9.0f, 500000 },
    };
    for (const Case& c : cases) {
        auto library = std::make_shared<DVDLibrary>();
        library->setFormat(c.format);
        library->setAspectType(c.aspect);
        library->setDvdBitrate(c.kbps);
        const auto f = MakeDVDVideo::movieOutputFormat(library);
        SCOPED_TRACE(c.kbps);
        EXPECT_EQ(f.width, c.width);
        EXPECT_EQ(f.height, c.height);
        EXPECT_EQ(f.framerate, c.framerate);
        EXPECT_EQ(f.frameTime, c.frameTime);
        EXPECT_FLOAT_EQ(f.aspect, c.ratio);
        EXPECT_EQ(f.video_bitrate, c.videoBitrate);
        EXPECT_EQ(f.video_codec, lm_get_codec_id_by_name(QStringLiteral("mpeg2")));
        EXPECT_EQ(f.audio_codec, lm_get_codec_id_by_name(QStringLiteral("ac3")));
        EXPECT_EQ(f.sample_rate, 48000);
        EXPECT_EQ(f.audio_bitrate, 448000);
        EXPECT_EQ(f.channel_layout, lm_get_default_movie_file_ouput_format().channel_layout);
    }
}

TEST(MakeDVDVideo, MenuCapComesFromTheMenuBudgetAndIsAppliedOnlyAboveTwoHundredKbps)
{
    struct Case {
        double menuSeconds;
        int capKbps;
        int menuBitrate; // for an 8000 kbps disc
    };
    // The cap shrinks as the menu gets longer. It replaces the title rate when it is above 200
    // kbps and lower than that rate: 1521 gives 1521000, while 132343 leaves 8000000. Exactly 200,
    // or a negative cap, is ignored. The durations 0.5, 0 and NAN must share one finite cap;
    // 7981661 times 1000 does not fit a 32-bit int, so the comparison has to survive that size.
    const Case cases[] = {
        { 3600, 1521, 1521000 },
        { 60, 132343, 8000000 },
        { 0.5, 7981661, 8000000 },
        { 0, 7981661, 8000000 },
        { NAN, 7981661, 8000000 },
        { 8903, 200, 8000000 },
        { 20000, -296, 8000000 },
    };
    auto library = std::make_shared<DVDLibrary>();
    library->setDvdBitrate(8000);
    const auto titleFormat = MakeDVDVideo::movieOutputFormat(library);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menuSeconds);
        const int cap = MakeDVDVideo::getDvdSizeToBitrate(985661440, c.menuSeconds);
        EXPECT_EQ(cap, c.capKbps);
        const auto menu = MakeDVDVideo::menuOutputFormat(titleFormat, cap);
        EXPECT_EQ(menu.video_bitrate, c.menuBitrate);
        EXPECT_EQ(menu.frameTime, titleFormat.frameTime);
    }
}

// Aspect type 2 gets the wide menu size here, although the title format expects 4:3 for the same
// type. The locale pairs share a language across different countries, such as French in Canada and
// in France, so the answer has to come from the country.
TEST(DVDFuncLib, MenuSizeAndTheNTSCCountries)
{
    EXPECT_EQ(DVDFuncLib::menuSizeForAspectType(0), QSizeF(640, 480));
    EXPECT_EQ(DVDFuncLib::menuSizeForAspectType(1), QSizeF(854, 480));
    EXPECT_EQ(DVDFuncLib::menuSizeForAspectType(2), QSizeF(854, 480));

    const std::pair<QLocale, bool> cases[] = {
        { QLocale(QLocale::English, QLocale::UnitedStates), true },
        { QLocale(QLocale::Japanese, QLocale::Japan), true },
        { QLocale(QLocale::French, QLocale::Canada), true },
        { QLocale(QLocale::Korean, QLocale::SouthKorea), true },
        { QLocale(QLocale::Chinese, QLocale::Taiwan), true },
        { QLocale(QLocale::English, QLocale::UnitedKingdom), false },
        { QLocale(QLocale::French, QLocale::France), false },
        { QLocale(QLocale::Chinese, QLocale::China), false },
        { QLocale(QLocale::Spanish, QLocale::Mexico), false },
    };
    for (const auto& [locale, ntsc] : cases)
        EXPECT_EQ(DVDFuncLib::isDefaultUseDVDNTSC(locale), ntsc) << locale.name().toStdString();
}

TEST(MakeDVDVideo, TitlesBecomeDVDStreamsAndAnEmptyTitleOneSecond)
{
    const QString source = clip();
    ASSERT_FALSE(source.isEmpty());
    // Both formats go through the same checks, with a fresh folder and encoder each time so
    // nothing carries over.
    for (const int64_t format : { 0, 1 }) {
        SCOPED_TRACE(format);
        QTemporaryDir work;
        MakeDVDVideo maker;
        EXPECT_EQ(maker.progress(), 0);
        const auto samples = encode(maker, disc({ title({ record(source) }), title({}) }, format), work.path());
        ASSERT_FALSE(maker.isFailed()) << maker.failureText().toStdString();
        EXPECT_EQ(filesIn(work.path()), QStringList({ "title0.dvd", "title1.dvd" }));
        // Progress may pause but must not step back, even when the encoder moves from one title to
        // the next.
        EXPECT_TRUE(std::is_sorted(samples.begin(), samples.end()));
        EXPECT_DOUBLE_EQ(samples.back(), 1.0);

        const QString title0 = work.filePath(QStringLiteral("title0.dvd"));
        const auto list = streams(title0);
        const auto video = streamOf(list, QStringLiteral("video"));
        const auto audio = streamOf(list, QStringLiteral("audio"));
        EXPECT_EQ(video.value(QStringLiteral("codec_name")).toString(), QStringLiteral("mpeg2video"));
        EXPECT_EQ(video.value(QStringLiteral("width")).toInt(), 720);
        EXPECT_EQ(video.value(QStringLiteral("height")).toInt(), format == 0 ? 480 : 576);
        EXPECT_EQ(video.value(QStringLiteral("r_frame_rate")).toString(),
            format == 0 ? QStringLiteral("30000/1001") : QStringLiteral("25/1"));
        EXPECT_EQ(audio.value(QStringLiteral("codec_name")).toString(), QStringLiteral("ac3"));
        // ffprobe writes width, height and channels as JSON numbers but sample and bit rates as
        // strings, which is why these are compared as text.
        EXPECT_EQ(audio.value(QStringLiteral("sample_rate")).toString(), QStringLiteral("48000"));
        EXPECT_EQ(audio.value(QStringLiteral("channels")).toInt(), 2);
        EXPECT_EQ(audio.value(QStringLiteral("bit_rate")).toString(), QStringLiteral("448000"));
        // The tolerance leaves room for whole video frames and audio packets, which rarely end
        // exactly on the second.
        EXPECT_NEAR(duration(title0), 3.0, 0.15);

        const QString title1 = work.filePath(QStringLiteral("title1.dvd"));
        EXPECT_FALSE(streamOf(streams(title1), QStringLiteral("video")).isEmpty());
        EXPECT_NEAR(duration(title1), 1.0, 0.15);
    }
}

TEST(MakeDVDVideo, ConversionsAtOnceGiveTheSameStreamsAsOneAtATime)
{
    const QString source = clip();
    ASSERT_FALSE(source.isEmpty());
    // Four one-second pieces, the last overlapping the first two. Since the pieces differ, swapped
    // outputs would change the checksums.
    const std::pair<double, double> trims[] = { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 0.5, 1.5 } };
    std::vector<QStringList> sums;
    for (const int atOnce : { 1, 4 }) {
        QTemporaryDir work;
        std::vector<pf::ObjectRef> titles;
        for (const auto& [from, to] : trims)
            titles.push_back(title({ record(source, from, to) }));
        MakeDVDVideo maker;
        maker.setMaxConcurrentConversions(atOnce);
        const auto samples = encode(maker, disc(titles), work.path());
        ASSERT_FALSE(maker.isFailed()) << maker.failureText().toStdString();
        EXPECT_TRUE(std::is_sorted(samples.begin(), samples.end()));
        QStringList run;
        for (size_t i = 0; i < std::size(trims); ++i)
            run << framemd5(work.filePath(QStringLiteral("title%1.dvd").arg(i)));
        sums.push_back(run);
    }
    // Two failed checksum runs would both give empty text and compare equal, so emptiness is ruled
    // out before the two lists are compared.
    for (const auto& sum : sums[0])
        EXPECT_FALSE(sum.isEmpty());
    EXPECT_EQ(sums[0], sums[1]);
}

// Steps count titles from 1 and files count from 0, so "title 2" in a failure text is title1.dvd.
// A failed check must stop the run before anything is encoded, hence the empty list for the
// vanished clip. A failed encode keeps the title finished before it.
TEST(MakeDVDVideo, TheFirstFailureNamesItsStepAndStopsTheRest)
{
    const QString source = clip();
    ASSERT_FALSE(source.isEmpty());
    struct Case {
        const char* name;
        // Spoils the run; answers the text the failure must hold.
        std::function<QString(const QTemporaryDir& work, const QString& vanishing)> spoil;
        const char* step;
        QStringList left;
    };
    const Case cases[] = {
        { "vanished clip",
            [](const QTemporaryDir&, const QString& vanishing) {
                QFile::remove(vanishing);
                return vanishing;
            },
            "checking title 2", {} },
        { "target taken by a folder",
            [](const QTemporaryDir& work, const QString&) {
                // The folder has a child, so it cannot be removed as an empty directory, and the
                // encoder cannot create a file under that name.
                QDir(work.path()).mkpath(QStringLiteral("title1.dvd/kept"));
                return QStringLiteral("title1.dvd");
            },
            "encoding title 2 (title1.dvd)", { "title0.dvd", "title1.dvd" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir work;
        QTemporaryDir sources;
        const QString vanishing = sources.filePath(QStringLiteral("clip copy.mkv"));
        ASSERT_TRUE(QFile::copy(source, vanishing));
        // Built before the spoiling, because record() needs the file to be present; the loss must
        // be discovered by the encoder itself.
        const auto library = disc(
            { title({ record(source, 0, 1) }), title({ record(vanishing, 0, 1) }), title({ record(source, 1, 2) }) });
        const QString named = c.spoil(work, vanishing);
        MakeDVDVideo maker;
        // With one conversion at a time, title0.dvd is finished before the second title starts and
        // the third has not begun. Running them together would make the leftovers depend on
        // timing.
        maker.setMaxConcurrentConversions(1);
        encode(maker, library, work.path());
        EXPECT_TRUE(maker.isFailed());
        EXPECT_FALSE(maker.isCancelled());
        EXPECT_TRUE(maker.failureText().startsWith(QLatin1String(c.step))) << maker.failureText().toStdString();
        EXPECT_TRUE(maker.failureText().contains(named)) << maker.failureText().toStdString();
        EXPECT_EQ(filesIn(work.path()), c.left);
    }
}

TEST(MakeDVDVideo, ACancelStartsNothingLater)
{
    const QString source = clip();
    ASSERT_FALSE(source.isEmpty());
    QTemporaryDir work;
    MakeDVDVideo maker;
    maker.setMaxConcurrentConversions(1);
    const auto library
        = disc({ title({ record(source) }), title({ record(source, 0, 2) }), title({ record(source, 1, 3) }) });
    // The callback runs on the event loop thread while the encoder works on its own, and it may
    // call cancel() on several turns, so repeated calls must do no harm.
    encode(maker, library, work.path(), [&] {
        if (maker.progress() > 0)
            maker.cancel();
    });
    EXPECT_TRUE(maker.isCancelled());
    // A cancel is reported apart from a failure; the two states must not be set together here.
    EXPECT_FALSE(maker.isFailed());
    // The cancel came while a title was converting: at most the titles before it are there.
    const QStringList left = filesIn(work.path());
    EXPECT_LE(left.size(), 1) << left.join(' ').toStdString();
    EXPECT_FALSE(left.contains(QStringLiteral("title2.dvd")));
}

// A clip title, a title of two slideshows with music under the second only, and a two-button
// menu page with music.
TEST_F(TinyDisc, TitlesSlideshowMusicAndTheMenuBecomeTheDiscsStreams)
{
    auto dvd = build();
    ASSERT_TRUE(dvd);
    ASSERT_EQ(dvd->menus().size(), 1u);
    ASSERT_EQ(dvd->titles().size(), 2u);
    ASSERT_TRUE(tinydisc::giveSecondTitleSlideshows(dvd));

    QTemporaryDir work;
    MakeDVDVideo maker;
    const auto samples = encode(maker, dvd, work.path());
    ASSERT_FALSE(maker.isFailed()) << maker.failureText().toStdString();
    EXPECT_TRUE(std::is_sorted(samples.begin(), samples.end()));
    EXPECT_DOUBLE_EQ(samples.back(), 1.0);
    // The music file made for the second title stays beside the finished streams, so it belongs in
    // the expected listing.
    EXPECT_EQ(
        filesIn(work.path()), QStringList({ "menu0.dvd", "title0.dvd", "title1.dvd", "title_music_temp-1-1.dvd" }));

    // The slideshow title is silent for its first second and sounds the tone in its second.
    const QString slideshows = work.filePath(QStringLiteral("title1.dvd"));
    EXPECT_NEAR(duration(slideshows), 2.0, 0.15);
    // The windows stay a tenth of a second away from the change at one second and from both ends,
    // so a slightly shifted boundary does not disturb the measurement.
    EXPECT_LT(loudness(slideshows, 0.1, 0.9), 0.01);
    EXPECT_GT(loudness(slideshows, 1.1, 1.9), 0.05);

    const auto menu = streams(work.filePath(QStringLiteral("menu0.dvd")));
    const auto video = streamOf(menu, QStringLiteral("video"));
    EXPECT_EQ(video.value(QStringLiteral("codec_name")).toString(), QStringLiteral("mpeg2video"));
    EXPECT_EQ(video.value(QStringLiteral("width")).toInt(), 720);
    EXPECT_EQ(video.value(QStringLiteral("height")).toInt(), 480);
    EXPECT_EQ(video.value(QStringLiteral("r_frame_rate")).toString(), QStringLiteral("30000/1001"));
    EXPECT_EQ(
        streamOf(menu, QStringLiteral("audio")).value(QStringLiteral("codec_name")).toString(), QStringLiteral("ac3"));
    // The menu's buttons travel as a subpicture stream, which ffprobe reports under this codec
    // name.
    EXPECT_EQ(streamOf(menu, QStringLiteral("subtitle")).value(QStringLiteral("codec_name")).toString(),
        QStringLiteral("dvd_subtitle"));
    EXPECT_GT(loudness(work.filePath(QStringLiteral("menu0.dvd")), 0.2, 1.5), 0.05);
}

// A failing subpicture tool and music that went away are named with their step; a cancel
// during the page's conversion starts no subpicture step. Either way nothing is left.
TEST_F(TinyDisc, AMenuStoppedByAFailureOrACancelLeavesNothing)
{
    QTemporaryDir tools;
    {
        QFile spumux(tools.filePath(QStringLiteral("spumux")));
        ASSERT_TRUE(spumux.open(QIODevice::WriteOnly));
        spumux.write("#!/bin/sh\necho 'ERR: no room for the buttons' >&2\nexit 3\n");
        spumux.close();
        // Without the execute permission the script could not be started, and the search through
        // PATH would pass over it.
        spumux.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    // Put in front, the failing script is found before an installed spumux, while the remaining
    // entries keep the other tools reachable.
    qputenv("PATH", QFile::encodeName(tools.path()) + ':' + path);
    auto dvd = build();
    ASSERT_TRUE(dvd);
    ASSERT_EQ(dvd->menus().size(), 1u);
    // Without titles, the menu is the sole source of output, so the folder must end up empty in
    // each case.
    dvd->setTitles({});
    auto page = std::dynamic_pointer_cast<DVDPage>(dvd->menus().front());
    // One case deletes its music, so it works on a copy and leaves the shared tone in place.
    const QString music = copyOf(tone(), QStringLiteral("music.wav"));

    enum class Stop { FailingTool, Cancel, VanishedMusic };
    struct Case {
        Stop stop;
        const char* step;
        QString named;
    };
    // The vanished music has to come last: it changes the page that the cases share and removes
    // the file for good, so a case after it would stop at the same check.
    const Case cases[] = {
        { Stop::FailingTool, "menu 1 subpictures", QStringLiteral("spumux exited with status 3") },
        { Stop::Cancel, "", {} },
        { Stop::VanishedMusic, "checking menu 1", music },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.stop));
        if (c.stop == Stop::VanishedMusic) {
            page->setMusic(MusicData::musicDataWithPath(music));
            ASSERT_TRUE(QFile::remove(music));
        }
        QTemporaryDir work;
        MakeDVDVideo maker;
        encode(maker, dvd, work.path(), [&] {
            // Music weighs nothing: progress shows the page's own conversion.
            if (c.stop == Stop::Cancel && maker.progress() > 0)
                maker.cancel();
        });
        EXPECT_EQ(maker.isCancelled(), c.stop == Stop::Cancel);
        // This also covers the cancel case: the failing spumux is still on PATH, so starting the
        // subpicture step after the cancel would risk turning the run into a failure.
        EXPECT_EQ(maker.isFailed(), c.stop != Stop::Cancel);
        if (c.stop != Stop::Cancel) {
            EXPECT_TRUE(maker.failureText().startsWith(QLatin1String(c.step))) << maker.failureText().toStdString();
            EXPECT_TRUE(maker.failureText().contains(c.named)) << maker.failureText().toStdString();
        }
        EXPECT_TRUE(filesIn(work.path()).isEmpty()) << filesIn(work.path()).join(' ').toStdString();
    }
    // The environment belongs to the whole process, so tests that run later need the earlier PATH
    // back to find the real tool.
    qputenv("PATH", path);
}
