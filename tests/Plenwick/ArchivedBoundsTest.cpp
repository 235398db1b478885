// Sizes and lengths a damaged or crafted project archive may hold: each is bounded where it is
// read, by what the editors and a DVD allow, so that no picture or time built on it grows past
// reason (an allocation of gigabytes, a time that overflows the engine's arithmetic).
#include "AppExtention/Convert/DVDFileSource.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/MenuBackVideoData.h"
#include "AppExtention/Convert/TQMovie.h"
#include "View/MenuEditView/VideoEditTextView/EffectTextImage.h"

#include "Core/GraphicsContext.h"
#include "Korrafin/Movie/LMFFMovieEffector.h"
#include "Korrafin/Movie/LMFFMovieInterface.h"

#include "ProjectModelFixtures.h"
#include "support/ArchiveSupport.h"

#include <QImage>

#include <algorithm>
#include <functional>
#include <limits>

using namespace modelfixtures;

namespace {

// Sends out-of-range values through archiving and decoding and checks that the objects read back
// are bounded. readBack() writes chosen fields directly for a type, while backgroundVideoWith()
// stores damaged edits on an ordinary background video and also loads its movie, since trims can
// be judged only against a real duration. expectPlayableStill() then checks the loaded video and
// draws one frame. The cases are a table of functions run one after another under their own trace
// names.
class ArchivedBounds : public ProjectModelTest { };

// The fields are archived through a Forged<T> and decoded as a T, so the values meet the reading
// code of T and not its setters. Callers assert the pointer before using it.
template <class T> std::shared_ptr<T> readBack(const pf::ValueDictionary& fields)
{
    return testsupport::restored<T>(testsupport::archived(std::make_shared<testsupport::Forged<T>>(fields)));
}

// A background video over a real clip whose stored edits are the given ones, archived, read back
// and loaded as a project load does.
std::shared_ptr<MenuBackVideoData> backgroundVideoWith(const pf::ValueDictionary& edits)
{
    auto video = std::make_shared<MenuBackVideoData>();
    // The clip has to be a real one, because expectPlayableStill() compares the trims with the
    // duration of the opened movie.
    video->setFileSource(DVDFileSource::sourceWithPath(framesClip(40)));
    video->setMovieAttributes(edits);
    auto back = testsupport::restored<MenuBackVideoData>(testsupport::archived(video));
    if (back)
        back->loadTQMovieFromProject();
    return back;
}

// Checks a background video's trims lie inside its movie and its still frame draws.
void expectPlayableStill(const std::shared_ptr<MenuBackVideoData>& video)
{
    // Everything below dereferences these pointers. A failure leaves only this helper, not the
    // test that called it.
    ASSERT_TRUE(video && video->tqmovie() && video->ffmovie());
    const auto movie = video->tqmovie();
    const fftime length = video->ffmovie()->duration();
    // Together these checks demand 0 <= trimStart <= trimStop <= length, whatever order the stored
    // values had.
    EXPECT_GE(movie->trimStart(), 0);
    EXPECT_LE(movie->trimStart(), movie->trimStop());
    EXPECT_LE(movie->trimStop(), length);
    EXPECT_GE(movie->fadeIn(), 0);
    EXPECT_LE(movie->fadeIn(), movie->trimDuration());
    const QSizeF output = video->ffmovie()->effector()->outputVideoSize();
    EXPECT_LE(std::max(output.width(), output.height()), 8192.0);
    QImage canvas(64, 48, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        // The focus makes the canvas the drawing target until the block ends, so the canvas must
        // be declared outside it.
        pf::GraphicsContext::Focus focus(canvas);
        video->drawInRect(QRectF(0, 0, 64, 48), MenuBackVideoData::kStillTime);
    }
    // Drawing fills the cached thumbnail, so a null one means that no frame came out.
    EXPECT_FALSE(video->cached_thumbnail().isNull());
}

} // namespace

TEST_F(ArchivedBounds, SizesAndLengthsFromAnArchiveStayWithinWhatTheDesignAllows)
{
    QFont huge(QStringLiteral("DejaVu Sans"));
    huge.setPixelSize(1000);
    // Both lie five short of the 64-bit limits. Their difference is 2^64 - 11, which no int64_t
    // can hold, so subtracting them before bounding would overflow.
    const int64_t far = std::numeric_limits<int64_t>::max() - 5;
    const int64_t before = std::numeric_limits<int64_t>::min() + 5;
    struct Case {
        const char* what;
        // std::function lets lambdas with and without captures stand in one table.
        std::function<void()> check;
    };
    const Case cases[] = {
        { "a shadow blur beyond the panel's range",
            [] {
                const auto item = readBack<DVDPageItem>({ { QStringLiteral("shadowBlursizeValue"), INT32_MAX } });
                ASSERT_TRUE(item);
                EXPECT_EQ(item->shadowBlursizeValue(), DVDPageItem::kMaxShadowBlur);
                ASSERT_TRUE(item->getItemShadow());
                // The padding grows with the blur, and one more than the largest blur is the most
                // it may reach.
                EXPECT_LE(item->getItemShadow()->padding(), DVDPageItem::kMaxShadowBlur + 1);
            } },
        { "a shadow blur below 0",
            [] {
                const auto item = readBack<DVDPageItem>({ { QStringLiteral("shadowBlursizeValue"), -7 } });
                ASSERT_TRUE(item);
                EXPECT_EQ(item->shadowBlursizeValue(), DVDPageItem::kMinShadowBlur);
            } },
        { "a long text in a huge font",
            [&] {
                // 5000 letters of about a thousand pixels each would make a single line some five
                // million pixels wide.
                const auto text
                    = readBack<EffectTextImage>({ { QStringLiteral("textString"), QString(5000, QLatin1Char('W')) },
                        { QStringLiteral("textFont"), huge } });
                ASSERT_TRUE(text);
                const QSizeF size = text->size();
                EXPECT_LE(std::max(size.width(), size.height()), EffectTextImage::kMaxPictureSide);
                const QImage picture = text->textSourceImage();
                ASSERT_FALSE(picture.isNull());
                EXPECT_LE(std::max(picture.width(), picture.height()), int(EffectTextImage::kMaxPictureSide));
                // The picture is the reported size with each side rounded up, so 100.2 becomes
                // 101; layout and pixels must not be bounded differently.
                EXPECT_EQ(picture.size(), QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))));
            } },
        { "trims far past the video and before its start",
            [&] {
                // Start lies past the end and stop before the beginning, so bounding must also
                // leave them in the right order; the fade is longer than any trimmed length.
                expectPlayableStill(backgroundVideoWith({ { QStringLiteral("trimStart"), pf::Value::integer(far) },
                    { QStringLiteral("trimStop"), pf::Value::integer(before) },
                    { QStringLiteral("fadeIn"), pf::Value::integer(far) } }));
            } },
        { "trims beyond every time",
            [&] {
                // Here the order is right, but both ends lie outside the movie and the length
                // between them overflows.
                expectPlayableStill(backgroundVideoWith({ { QStringLiteral("trimStart"), pf::Value::integer(before) },
                    { QStringLiteral("trimStop"), pf::Value::integer(far) },
                    { QStringLiteral("fadeOut"), pf::Value::integer(before) } }));
            } },
        { "an output picture of gigabytes",
            [] {
                // At four bytes a pixel a picture of this size would take 40 GB.
                expectPlayableStill(backgroundVideoWith(
                    { { QStringLiteral("outputVideoSizeString"), QStringLiteral("{100000, 100000}") } }));
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A failed ASSERT inside a case returns from its lambda only, so the remaining cases still
        // run.
        c.check();
    }
}
