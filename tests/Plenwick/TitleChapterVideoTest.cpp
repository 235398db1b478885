/*
 * Checks how a DVD title turns the movie segments of its chapters into the list it plays, joining
 * neighbours that can be encoded as one and keeping the others apart. The tests cut segments from
 * clips with record() or slideshowRecord(), wrap them with chapter() and title(), and call
 * tqmovies(). ranges() then reduces the result to start and stop pairs for comparison. Segment
 * times are fftime microseconds, while trim items and durations are seconds held as doubles, so
 * both units meet in the same test. The later tests cover empty titles, segments with several kept
 * pieces, and reading a title through the authoring base types.
 */
#include "DVDProduction/DVDChapterVideo.h"
#include "DVDProduction/DVDTitleVideo.h"

#include "AppExtention/Convert/MovieTrimItem.h"
#include "AppExtention/Convert/TQMovie.h"
#include "DVDProduction/ImageRenderVideo.h"

#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMFFMovieEffector.h"

#include "ProjectModelFixtures.h"

#include <QImage>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

using modelfixtures::kSecond;

// One millisecond in fftime units, so 10005 * kMs is 10.005 s and can sit beside multiples of
// kSecond.
constexpr fftime kMs = 1000;

// Opens the file and limits it to start .. stop. When no movie comes back, the null pointer is
// returned untrimmed, so a caller has to check it before applying edits.
std::shared_ptr<TQMovie> record(const QString& path, fftime start, fftime stop)
{
    auto movie = LMSegmentMovie::movieWithPath<TQMovie>(path);
    if (movie) {
        movie->setTrimStart(start);
        movie->setTrimStop(stop);
    }
    return movie;
}

std::shared_ptr<TQMovie> slideshowRecord(fftime start, fftime stop)
{
    auto video = std::make_shared<ImageRenderVideo>();
    video->setImageRender(std::make_shared<modelfixtures::StandInSection>(30));
    auto movie = LMSegmentMovie::movieWithFFmovie<TQMovie>(video);
    movie->setTrimStart(start);
    movie->setTrimStop(stop);
    return movie;
}

std::shared_ptr<production::DVDChapterVideo> chapter(production::DVDChapterVideo::MovieList movies)
{
    auto video = std::make_shared<production::DVDChapterVideo>();
    video->setMovies(std::move(movies));
    return video;
}

// setChapters takes generic object references, so the typed chapter pointers are widened by
// building a new vector from their range. The order is kept, and it decides which segments are
// neighbours.
std::shared_ptr<production::DVDTitleVideo> title(
    const std::vector<std::shared_ptr<production::DVDChapterVideo>>& chapters)
{
    auto video = std::make_shared<production::DVDTitleVideo>();
    video->setChapters(std::vector<pf::ObjectRef>(chapters.begin(), chapters.end()));
    return video;
}

using Range = std::pair<fftime, fftime>;

// Keeps the trim start and stop and drops everything else, so a fade or an engine movie that
// should survive a join needs its own check.
std::vector<Range> ranges(const TQMovie::MovieList& movies)
{
    std::vector<Range> list;
    for (const auto& movie : movies)
        list.emplace_back(movie->trimStart(), movie->trimStop());
    return list;
}

class TitleChapterVideoTest : public modelfixtures::ProjectModelTest { };

} // namespace

// Two chapters, one segment each: a clip cut at 10 s (0 .. 10 s, then from 10.005 s to 20 s)
// with the case's edits; the segments join into 0 .. 20 s or stay apart.
TEST_F(TitleChapterVideoTest, MergesNeighbouringSegmentsOnlyWhenTheyEncodeAsOne)
{
    const QString clip = modelfixtures::framesClip(200);
    // A second file for the "other file" case, where the times would allow a join but the source
    // differs.
    const QString otherClip = modelfixtures::framesClip(201);
    ASSERT_FALSE(clip.isEmpty());
    ASSERT_FALSE(otherClip.isEmpty());
    const QString subtitles = modelfixtures::subtitleFile(m_dir);

    using Edit = std::function<void(std::shared_ptr<TQMovie> & first, std::shared_ptr<TQMovie> & second)>;
    const auto edits = [](const std::shared_ptr<TQMovie>& movie) { return movie->movie_effector(); };
    const auto watermark = [](const std::shared_ptr<TQMovie>& movie) {
        QImage picture(16, 16, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::red);
        movie->setWatermarkImage(picture);
        movie->setEnableWatermark(true);
        movie->forceUpdateWatermarkImage();
        // A fatal assertion in a lambda leaves just the lambda, so the loop below asks
        // HasFatalFailure() after running the edit and stops the test there.
        ASSERT_FALSE(movie->watermark().isNull());
    };
    const Range whole { 0, 20 * kSecond };
    // The unedited pair when it is not joined. The gap is 10.005 - 10 = 0.005 s, inside the 0.01 s
    // tolerance, so cases that keep these times and expect this list are held apart by their edit
    // and not by the gap.
    const std::vector<Range> apart { { 0, 10 * kSecond }, { 10005 * kMs, 20 * kSecond } };
    struct Case {
        const char* name;
        // Takes both pointers by reference, so a case can change a record in place or put a
        // different one in its stead, as the other-file and slideshow cases do.
        Edit edit;
        std::vector<Range> expected;
    };
    const std::vector<Case> cases = {
        { "plain cut within 0.01 s", [](auto&, auto&) {}, { whole } },
        { "gap of 0.02 s", [](auto&, auto& s) { s->setTrimStart(10020 * kMs); },
            { { 0, 10 * kSecond }, { 10020 * kMs, 20 * kSecond } } },
        { "overlap within 0.01 s", [](auto&, auto& s) { s->setTrimStart(9995 * kMs); }, { whole } },
        { "second fades in", [](auto&, auto& s) { s->setFadeIn(kSecond); }, apart },
        { "second fades out", [](auto&, auto& s) { s->setFadeOut(kSecond); }, apart },
        { "first fades in", [](auto& f, auto&) { f->setFadeIn(kSecond); }, { whole } },
        // The kept fade-out would otherwise move to the joined end.
        { "first fades out", [](auto& f, auto&) { f->setFadeOut(kSecond); }, apart },
        // The kept watermark would otherwise spread over the second.
        { "first has a watermark", [&](auto& f, auto&) { watermark(f); }, apart },
        { "second has a watermark", [&](auto&, auto& s) { watermark(s); }, apart },
        { "other file", [&](auto&, auto& s) { s = record(otherClip, 10005 * kMs, 20 * kSecond); }, apart },
        { "second is trimmed",
            [](auto&, auto& s) {
                // 10.005 + 9.995 = 20 s, the same piece the record already covers. The ranges
                // therefore stay equal, and it is the presence of a trim array on the second
                // segment that prevents the join.
                auto trim = std::make_shared<MovieTrimItem>();
                trim->setStart(10.005);
                trim->setDuration(9.995);
                s->setTrimArray({ trim });
            },
            apart },
        { "first has subtitles", [&](auto& f, auto&) { ASSERT_TRUE(f->engineMovie()->openSubtitle(subtitles)); },
            apart },
        { "second has subtitles", [&](auto&, auto& s) { ASSERT_TRUE(s->engineMovie()->openSubtitle(subtitles)); },
            apart },
        { "crop", [&](auto&, auto& s) { edits(s)->setCropRect(QRectF(0, 0, 32, 24)); }, apart },
        { "output size", [&](auto&, auto& s) { edits(s)->setOutputVideoSize(QSizeF(720, 480)); }, apart },
        { "effect", [&](auto&, auto& s) { edits(s)->setEffectName(QStringLiteral("Sepia")); }, apart },
        { "same effect",
            [&](auto& f, auto& s) {
                // The same effect on both sides still joins, which shows that a difference in
                // effect blocks the join and not the effect itself.
                edits(f)->setEffectName(QStringLiteral("Sepia"));
                edits(s)->setEffectName(QStringLiteral("Sepia"));
            },
            { whole } },
        { "zoom type", [&](auto& f, auto& s) { edits(s)->setZoomType(edits(f)->zoomType() == 1 ? 2 : 1); }, apart },
        { "horizontal flip", [&](auto&, auto& s) { edits(s)->setHflip(true); }, apart },
        { "vertical flip", [&](auto&, auto& s) { edits(s)->setVflip(true); }, apart },
        { "rotation within 0.1", [&](auto&, auto& s) { edits(s)->setRotate(edits(s)->rotate() + 0.05f); }, { whole } },
        { "rotation beyond 0.1", [&](auto&, auto& s) { edits(s)->setRotate(edits(s)->rotate() + 0.5f); }, apart },
        { "brightness within 0.001", [&](auto&, auto& s) { edits(s)->setBrightness(edits(s)->brightness() + 0.0005f); },
            { whole } },
        { "brightness beyond 0.001", [&](auto&, auto& s) { edits(s)->setBrightness(edits(s)->brightness() + 0.01f); },
            apart },
        { "saturation", [&](auto&, auto& s) { edits(s)->setSaturation(edits(s)->saturation() + 0.01f); }, apart },
        { "contrast", [&](auto&, auto& s) { edits(s)->setContrast(edits(s)->contrast() + 0.01f); }, apart },
        { "hue", [&](auto&, auto& s) { edits(s)->setHue(edits(s)->hue() + 0.01f); }, apart },
        { "second is a slideshow", [](auto&, auto& s) { s = slideshowRecord(10005 * kMs, 20 * kSecond); }, apart },
        { "first is a slideshow", [](auto& f, auto&) { f = slideshowRecord(0, 10 * kSecond); }, apart },
        { "one engine movie split at the cut",
            [](auto& f, auto& s) {
                // Here both records share one engine movie object, while the plain case opens the
                // file twice; both ways have to join.
                s = LMSegmentMovie::movieWithFFmovie<TQMovie>(f->movie());
                s->setTrimStart(10005 * kMs);
                s->setTrimStop(20 * kSecond);
            },
            { whole } },
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both records are opened anew for each case, so an edit cannot leak into the next one.
        auto first = record(clip, 0, 10 * kSecond);
        auto second = record(clip, 10005 * kMs, 20 * kSecond);
        ASSERT_TRUE(first && second);
        c.edit(first, second);
        if (::testing::Test::HasFatalFailure())
            return;
        // The segments sit in separate chapters, so a join has to cross the chapter boundary.
        const auto one = chapter({ first });
        const auto two = chapter({ second });
        const auto video = title({ one, two });
        // Read before tqmovies() runs, so the comparisons at the end would show a chapter changed
        // by merging.
        const double firstSeconds = one->duration();
        const double secondSeconds = two->duration();

        const auto merged = video->tqmovies();
        EXPECT_EQ(ranges(merged), c.expected);
        // A fresh list each call, and merging leaves the chapters' records alone.
        const auto again = video->tqmovies();
        EXPECT_EQ(ranges(again), c.expected);
        ASSERT_EQ(again.size(), merged.size());
        // Pointers are compared here, not contents: the two calls must give distinct objects, and
        // none may be a chapter's own record, even when nothing was joined. The size check above
        // keeps the index valid for both lists.
        for (size_t i = 0; i < merged.size(); ++i) {
            EXPECT_NE(again[i], merged[i]);
            EXPECT_NE(merged[i], first);
            EXPECT_NE(merged[i], second);
        }
        EXPECT_EQ(first->trimStop(), 10 * kSecond);
        EXPECT_DOUBLE_EQ(one->duration(), firstSeconds);
        EXPECT_DOUBLE_EQ(two->duration(), secondSeconds);
        // The title adds up its chapters and does not measure the joined range: for the plain cut
        // that is 10 + 9.995 = 19.995 s, although the joined segment spans 20 s.
        EXPECT_DOUBLE_EQ(video->duration(), firstSeconds + secondSeconds);
    }
}

TEST_F(TitleChapterVideoTest, KeepsFadesAndJoinsAcrossSeveralChapters)
{
    const QString clip = modelfixtures::framesClip(200);
    ASSERT_FALSE(clip.isEmpty());
    // a, b and c touch exactly at 5 s and 8 s, while d starts 3 s after c ends. The fade-in is on
    // the first of the run, where it can stay at the joined start.
    auto a = record(clip, 2 * kSecond, 5 * kSecond);
    a->setFadeIn(kSecond);
    const auto b = record(clip, 5 * kSecond, 8 * kSecond);
    const auto c = record(clip, 8 * kSecond, 12 * kSecond);
    const auto d = record(clip, 15 * kSecond, 18 * kSecond);
    const auto video = title({ chapter({ a }), chapter({ b, c }), chapter({ d }) });

    const auto merged = video->tqmovies();
    EXPECT_EQ(ranges(merged), (std::vector<Range> { { 2 * kSecond, 12 * kSecond }, { 15 * kSecond, 18 * kSecond } }));
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0]->fadeIn(), kSecond);
    // The joined segment runs on the engine movie of its first part, although b and c were opened
    // separately.
    EXPECT_EQ(merged[0]->movie(), a->movie());
    // 3 + 3 + 4 + 3 = 13 s; the hole between 12 s and 15 s does not count.
    EXPECT_NEAR(video->duration(), 13.0, 1e-9);

    // A single chapter, as the preview asks for it.
    const production::DVDTitleVideo::ChapterList middle { video->chapterVideos().at(1) };
    // Works on a bare chapter list without a title. b and c join inside their one chapter, and
    // without a before them the range starts at 5 s.
    EXPECT_EQ(ranges(production::DVDTitleVideo::tqmoviesForChapters(middle)),
        (std::vector<Range> { { 5 * kSecond, 12 * kSecond } }));
}

TEST_F(TitleChapterVideoTest, ATitleWithoutChaptersIsEmpty)
{
    production::DVDTitleVideo video;
    EXPECT_TRUE(video.tqmovies().empty());
    EXPECT_EQ(video.duration(), 0.0);
    EXPECT_FALSE(video.isWarningVideo());
    // A missing pair of segments answers false, so a caller may ask before it has two neighbours.
    EXPECT_FALSE(production::DVDTitleVideo::canJoinVideo(nullptr, nullptr));

    // A chapter without segments is a different empty case from a title without chapters; it adds
    // no time and no entry to the list.
    const auto empty = chapter({});
    EXPECT_EQ(empty->duration(), 0.0);
    EXPECT_EQ(empty->durationForTqMovies({}), 0);
    EXPECT_TRUE(title({ empty })->tqmovies().empty());
}

// A record with several kept pieces gives all of them, not only its last.
TEST_F(TitleChapterVideoTest, ARecordWithSeveralPiecesKeepsThemAll)
{
    const QString clip = modelfixtures::framesClip(200);
    ASSERT_FALSE(clip.isEmpty());
    auto trimmed = record(clip, 0, 20 * kSecond);
    auto piece = [](double start, double length) {
        auto trim = std::make_shared<MovieTrimItem>();
        trim->setStart(start);
        trim->setDuration(length);
        return trim;
    };
    // The arguments are start and length in seconds, so the kept pieces are 1 .. 3 s and 6 .. 9 s.
    trimmed->setTrimArray({ piece(1, 2), piece(6, 3) });
    const auto follower = record(clip, 9 * kSecond, 11 * kSecond);
    // Both records now use one engine movie. The follower starts at 9 s, exactly where the last
    // piece ends, so the two become 6 .. 11 s while the first piece stays alone.
    follower->setMovie(trimmed->movie());
    const auto video = title({ chapter({ trimmed, follower }) });

    EXPECT_EQ(ranges(video->tqmovies()),
        (std::vector<Range> { { 1 * kSecond, 3 * kSecond }, { 6 * kSecond, 11 * kSecond } }));
}

// The authoring library reads the application's objects through its own protocols.
TEST_F(TitleChapterVideoTest, AnswersTheAuthoringProtocols)
{
    const auto leading = std::make_shared<pf::Object>();
    auto one = chapter({});
    one->setTitles({ leading });
    auto video = title({ one });
    video->setIsWarningVideo(true);

    // Binds to the global DVDTitleVideo type, not the production class of the same name, so the
    // calls below go through the base interface.
    const ::DVDTitleVideo& protocol = *video;
    EXPECT_TRUE(protocol.isWarningVideo());
    ASSERT_EQ(protocol.chapters().size(), 1u);
    // The interface hands out generic references, so the chapter's own interface is reached by a
    // cast, which gives null if the object does not implement it.
    const auto* seen = dynamic_cast<const ::DVDChapterVideo*>(protocol.chapters()[0].get());
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->titles(), std::vector<pf::ObjectRef> { leading });
}
