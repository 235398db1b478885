#include "AppExtention/Convert/TQMovie.h"
#include "AppExtention/Convert/ImageCachedMovieImage.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/DVD/LMDVD.h"
#include "Korrafin/DVD/LMDVDSource.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMFFMovieEffector.h"

#include "StandInMovie.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <gtest/gtest.h>

#include <atomic>

namespace {

// Times of type fftime count microseconds, so a trim item's 0.5 shows up in a piece as kSecond /
// 2, which is 500000.
constexpr fftime kSecond = 1000000;

// A 3 s, 64x48 clip without audio, with chapters starting at the given milliseconds.
QString clipWithChapters(const QString& name, const std::vector<int>& startsMs)
{
    // The picture source is the same for each variant; startsMs only decides whether a chapter
    // list is added to it.
    QStringList args { "-f", "lavfi", "-i", "testsrc2=s=64x48:r=10:d=3" };
    if (!startsMs.empty()) {
        QByteArray meta = ";FFMETADATA1\n";
        for (size_t i = 0; i < startsMs.size(); ++i) {
            // A chapter ends where the next one starts, and the last one ends at the clip's 3000
            // ms. For { 1000, 2000 } this writes 1000 to 2000 and 2000 to 3000, so no chapter
            // covers the first second.
            const int end = i + 1 < startsMs.size() ? startsMs[i + 1] : 3000;
            meta += QStringLiteral("[CHAPTER]\nTIMEBASE=1/1000\nSTART=%1\nEND=%2\n").arg(startsMs[i]).arg(end).toUtf8();
        }
        // The clip's name is part of the metadata file's name, so two chapter variants never
        // overwrite each other's list.
        const QString metaPath = QDir(testsupport::fixtureDirectory()).filePath(name + QStringLiteral(".ffmeta"));
        QFile f(metaPath);
        // A short write counts as a failure too, since a cut chapter list would give a clip that
        // differs from its name.
        if (!f.open(QIODevice::WriteOnly) || f.write(meta) != meta.size())
            return {};
        f.close();
        // The metadata file is the second input, so it has index 1: the picture is mapped from
        // input 0 and the chapters from input 1.
        args += QStringList { "-i", metaPath, "-map", "0:v", "-map_chapters", "1" };
    }
    args += QStringList { "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p" };
    // Matroska is used because it can store chapters.
    return testsupport::ffmpegFixture(name + QStringLiteral(".mkv"), args);
}

// A 4:3 NTSC disc folder, authored once per build tree, whose one title has two audio streams.
QString twoAudioDisc()
{
    // A finished folder is reused as it is, so a change to the recipe below takes effect in an
    // existing build tree only under a new folder name.
    QDir dir(QDir(testsupport::fixtureDirectory()).filePath(QStringLiteral("tqmovie-dvd-v1")));
    const QString folder = dir.filePath(QStringLiteral("Two Audio.dvdmedia"));
    // The marker is written after dvdauthor has succeeded. A folder without it may be half
    // authored, so it is deleted and built again.
    if (QFile::exists(dir.filePath(QStringLiteral("done"))))
        return folder;
    dir.removeRecursively();
    QDir().mkpath(dir.path());
    // Two tones of different pitch are mapped after the picture, which gives the title two audio
    // streams at positions 0 and 1.
    const QString stream = testsupport::ffmpegFixture(QStringLiteral("tqmovie_two_audio.mpg"),
        { "-f", "lavfi", "-i", "testsrc2=s=720x480:r=30000/1001:d=1", "-f", "lavfi", "-i", "sine=f=440:r=48000:d=1",
            "-f", "lavfi", "-i", "sine=f=880:r=48000:d=1", "-map", "0:v", "-map", "1:a", "-map", "2:a", "-target",
            "ntsc-dvd", "-aspect", "4:3" });
    if (stream.isEmpty())
        return {};
    // Both paths are put into XML attributes, so characters such as & and quotes must be escaped
    // or the document would not parse.
    const QByteArray xml = QStringLiteral("<dvdauthor dest=\"%1\">\n<vmgm/>\n<titleset><titles>"
                                          "<video format=\"ntsc\" aspect=\"4:3\"/>\n"
                                          "<pgc><vob file=\"%2\"/></pgc></titles></titleset>\n</dvdauthor>\n")
                               .arg(folder.toHtmlEscaped(), stream.toHtmlEscaped())
                               .toUtf8();
    const QString xmlPath = dir.filePath(QStringLiteral("disc.xml"));
    QFile f(xmlPath);
    if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size())
        return {};
    f.close();
    QProcess dvdauthor;
    // This object starts empty instead of copying the test's own environment, so a VIDEO_FORMAT
    // set outside cannot change the disc's TV standard.
    QProcessEnvironment env;
    env.insert(QStringLiteral("VIDEO_FORMAT"), QStringLiteral("NTSC"));
    dvdauthor.setProcessEnvironment(env);
    dvdauthor.setWorkingDirectory(dir.path());
    dvdauthor.start(QStringLiteral("dvdauthor"), { QStringLiteral("-x"), xmlPath });
    // waitForFinished is also false when the program could not be started or ran longer than 60 s.
    // The exit code means something only after a normal exit, so the status is checked before it.
    if (!dvdauthor.waitForFinished(60000) || dvdauthor.exitStatus() != QProcess::NormalExit
        || dvdauthor.exitCode() != 0) {
        ADD_FAILURE() << "dvdauthor: " << dvdauthor.readAllStandardError().toStdString();
        return {};
    }
    // The file stays empty, as only its existence is looked at. It must come last, after each step
    // that can fail.
    QFile done(dir.filePath(QStringLiteral("done")));
    done.open(QIODevice::WriteOnly);
    return folder;
}

// An empty chapter list skips the metadata input altogether, so this clip has no chapters rather
// than one long one.
QString plainClip()
{
    return clipWithChapters(QStringLiteral("tqmovie_plain"), {});
}

// All four values are in seconds; a fade of 0 means none.
std::shared_ptr<MovieTrimItem> trim(double start, double duration, double fadeIn = 0, double fadeOut = 0)
{
    auto item = std::make_shared<MovieTrimItem>();
    item->setStart(start);
    item->setDuration(duration);
    item->setFadeIn(fadeIn);
    item->setFadeOut(fadeOut);
    return item;
}

// Counts the refreshes of the effector's watermark.
class CountingMovie : public TQMovie {
    PF_OBJECT_NO_KEYS(CountingMovie, TQMovie)

public:
    std::atomic<int> refreshes { 0 };
    // Counts first and then runs the real refresh, so a test can check both the number of
    // refreshes and the watermark that arrives in the effector.
    void updateMovieWatermarkImageHelper() override
    {
        ++refreshes;
        TQMovie::updateMovieWatermarkImageHelper();
    }
};


// The colours used here are opaque, so premultiplying leaves their components as given and pixels
// can be compared directly.
QImage solid(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

} // namespace

// Three trims on one record must give three pieces that keep their order, their own fades and the
// record's engine movie.
TEST(TQMovie, TrimsGetTheirPlaceOnTheJoinedTimelineAndPiecesShareTheMovie)
{
    auto record = LMSegmentMovie::movieWithPath<TQMovie>(plainClip());
    ASSERT_TRUE(record);
    auto mosaic = std::make_shared<MosaicItem>();
    record->setMosaicArray({ mosaic });
    record->setThumbnailImage(solid(QSize(4, 4), Qt::red));
    // The trims overlap on purpose, and the second asks for 0.5 s to 3.5 s of a 3 s clip. The
    // pieces are expected to follow the trims as written, with no merging and no cut at the clip's
    // end.
    record->setTrimArray({ trim(0, 2, 0.5, 0.25), trim(0.5, 3), trim(2, 1, 0, 1) });

    const auto valid = record->validTrimArray();
    ASSERT_EQ(valid.size(), 3u);
    // A base is the sum of the lengths before it: the first trim lasts 2 s and the second 3 s, so
    // the bases are 0, 2 s and 5 s.
    const std::vector<fftime> bases { 0, 2 * kSecond, 5 * kSecond };
    for (size_t i = 0; i < valid.size(); ++i) {
        EXPECT_EQ(valid[i]->base(), bases[i]) << i;
        // The record's own items are the ones changed.
        EXPECT_EQ(valid[i], record->trimArray()[i]);
    }

    const auto pieces = record->validTQMovies();
    ASSERT_EQ(pieces.size(), 3u);
    struct Expect {
        fftime start, stop, fadeIn, fadeOut;
    };
    // Each stop is start plus duration: 0.5 s + 3 s gives 3.5 s for the second piece.
    const std::vector<Expect> expected { { 0, 2 * kSecond, kSecond / 2, kSecond / 4 },
        { kSecond / 2, 3 * kSecond + kSecond / 2, 0, 0 }, { 2 * kSecond, 3 * kSecond, 0, kSecond } };
    for (size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pieces[i]->trimStart(), expected[i].start);
        EXPECT_EQ(pieces[i]->trimStop(), expected[i].stop);
        EXPECT_EQ(pieces[i]->fadeIn(), expected[i].fadeIn);
        EXPECT_EQ(pieces[i]->fadeOut(), expected[i].fadeOut);
        EXPECT_EQ(pieces[i]->movie(), record->movie());
        // A piece carries its range in trimStart and trimStop and has no trims of its own, so
        // splitting it again yields exactly one piece.
        EXPECT_TRUE(pieces[i]->trimArray().empty());
        EXPECT_FALSE(pieces[i]->enableWatermark());
        ASSERT_EQ(pieces[i]->mosaicArray().size(), 1u);
        EXPECT_EQ(pieces[i]->mosaicArray()[0], mosaic);
        EXPECT_FALSE(pieces[i]->thumbnail().isNull());
    }
    // One movie, so one set of edits.
    pieces[1]->movie_effector()->setCropRect(QRectF(4, 4, 32, 24));
    EXPECT_EQ(record->movie_effector()->cropRect(), QRectF(4, 4, 32, 24));
    EXPECT_EQ(pieces[2]->movie_effector()->cropRect(), QRectF(4, 4, 32, 24));

    // The record contributes its three pieces and the piece itself one more. The piece from
    // pieces[0] therefore lands at index 3 and still stops at 2 s.
    const auto flat = TQMovie::moviesFromTrimMovies({ record, pieces[0] });
    ASSERT_EQ(flat.size(), 4u);
    EXPECT_EQ(flat[3]->trimStop(), 2 * kSecond);
}

// With an empty trim array the record's own start, stop and fades describe the single piece.
TEST(TQMovie, WithoutTrimsOnePieceCoversTheRange)
{
    struct Case {
        fftime trimStart, trimStop, fadeIn, fadeOut;
        fftime pieceStop;
    };
    // pieceStop differs from trimStop only in the last case: a start of 2 s with a stop of 1 s
    // gives a piece from 2 s to 2 s, not one of negative length.
    const std::vector<Case> cases {
        { kSecond, 2 * kSecond + kSecond / 2, kSecond / 2, kSecond / 4, 2 * kSecond + kSecond / 2 },
        { 0, 3 * kSecond, 0, 0, 3 * kSecond },
        // A stop before the start gives an empty piece.
        { 2 * kSecond, kSecond, 0, 0, 2 * kSecond },
    };
    auto record = LMSegmentMovie::movieWithPath<TQMovie>(plainClip());
    ASSERT_TRUE(record);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trimStart);
        // One record serves all cases, so each round sets all four values, zeros included, and
        // nothing carries over from the round before.
        record->setTrimStart(c.trimStart);
        record->setTrimStop(c.trimStop);
        record->setFadeIn(c.fadeIn);
        record->setFadeOut(c.fadeOut);
        const auto valid = record->validTrimArray();
        ASSERT_EQ(valid.size(), 1u);
        EXPECT_EQ(valid[0]->base(), 0);
        // The trim that stands for the whole range is made for the answer only; asking for it must
        // not store it in the record.
        EXPECT_TRUE(record->trimArray().empty());
        const auto pieces = record->validTQMovies();
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_EQ(pieces[0]->trimStart(), c.trimStart);
        EXPECT_EQ(pieces[0]->trimStop(), c.pieceStop);
        EXPECT_EQ(pieces[0]->fadeIn(), c.fadeIn);
        EXPECT_EQ(pieces[0]->fadeOut(), c.fadeOut);
    }
}

// Chapter pieces must cover the clip from 0 to its end without gaps, whether or not the source's
// first chapter starts at 0.
TEST(TQMovie, ChapterMoviesFollowTheSourceChapters)
{
    struct Case {
        const char* name;
        std::vector<int> chaptersMs;
    };
    // The first two cases expect the same three ranges. With chapters at 1 s and 2 s only, a piece
    // from 0 to 1 s is added in front of them.
    const std::vector<Case> cases { { "tqmovie_ch_0_1_2", { 0, 1000, 2000 } }, { "tqmovie_ch_1_2", { 1000, 2000 } },
        { "tqmovie_plain", {} } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto record
            = LMSegmentMovie::movieWithPath<TQMovie>(clipWithChapters(QString::fromLatin1(c.name), c.chaptersMs));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->hasChaptersInSource(), !c.chaptersMs.empty());
        // The end is taken from the opened movie, as the container's duration need not be exactly
        // 3 s. The check after it makes sure the last range is not empty.
        const fftime end = record->movie()->duration();
        ASSERT_GT(end, 2 * kSecond);
        const auto chapters = record->getChapterMovies();
        std::vector<std::pair<fftime, fftime>> ranges;
        for (const auto& m : chapters) {
            ranges.emplace_back(m->trimStart(), m->trimStop());
            EXPECT_EQ(m->movie(), record->movie());
        }
        if (c.chaptersMs.empty()) {
            EXPECT_EQ(ranges, (std::vector<std::pair<fftime, fftime>> { { 0, end } }));
        } else {
            EXPECT_EQ(ranges,
                (std::vector<std::pair<fftime, fftime>> {
                    { 0, kSecond }, { kSecond, 2 * kSecond }, { 2 * kSecond, end } }));
        }
    }
}

// Writes each attribute by key, reads it back by the same key, and then checks a few through the
// typed getters.
TEST(TQMovie, AttributeKeysReadAndWrite)
{
    auto record = LMSegmentMovie::movieWithPath<TQMovie>(plainClip());
    ASSERT_TRUE(record);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    const QImage picture = solid(QSize(8, 8), Qt::blue);
    const pf::ValueDictionary attributes {
        { "trimStart", pf::Value::integer(kSecond) },
        { "trimStop", pf::Value::integer(2 * kSecond) },
        { "fadeIn", pf::Value::integer(kSecond / 10) },
        { "fadeOut", pf::Value::integer(kSecond / 5) },
        { "trimArray", pf::Value(pf::ValueArray { pf::Value(trim(0.5, 1)) }) },
        { "enableWatermark", pf::Value(true) },
        { "watermarkType", pf::Value(1) },
        { "watermarkText", pf::Value("Holiday") },
        { "watermarkTextFont", pf::Value(font) },
        { "watermarkTextColor", pf::Value(QColor(Qt::yellow)) },
        { "watermarkImage", pf::Value(picture) },
        { "watermarkRectString", pf::Value("{{0.1, 0.2}, {0.3, 0.4}}") },
        { "watermarkTextSizeString", pf::Value("{0.5, 0.25}") },
        { "watermarkOpacity", pf::Value(0.5f) },
    };
    for (const auto& [key, value] : attributes)
        EXPECT_TRUE(record->setValueForKey(value, key)) << key.toStdString();
    for (const auto& [key, value] : attributes) {
        // The trim array is checked by its content further down instead of by comparing values.
        if (key == QLatin1String("trimArray"))
            continue;
        EXPECT_EQ(record->valueForKey(key), value) << key.toStdString();
    }
    ASSERT_EQ(record->trimArray().size(), 1u);
    EXPECT_EQ(record->trimArray()[0]->start(), 0.5);
    // The strings hold {{x, y}, {width, height}} and {width, height}; the typed getters show that
    // they were parsed, not just kept as text.
    EXPECT_EQ(record->watermarkRect(), QRectF(0.1, 0.2, 0.3, 0.4));
    EXPECT_EQ(record->watermarkTextSize(), QSizeF(0.5, 0.25));

    // nil to a number key stores 0; the movie answers hasAudio whatever is written.
    struct NilCase {
        const char* key;
        pf::Value after;
    };
    for (const NilCase& c :
        std::vector<NilCase> { { "watermarkOpacity", pf::Value(0.0) }, { "enableWatermark", pf::Value(false) },
            { "trimStart", pf::Value(0) }, { "watermarkType", pf::Value(0) } }) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(record->setValueForKey(pf::Value(), QString::fromLatin1(c.key)));
        EXPECT_EQ(record->valueForKey(QString::fromLatin1(c.key)), c.after);
    }
    EXPECT_TRUE(record->setValueForKey(pf::Value(true), QStringLiteral("hasAudio")));
    EXPECT_FALSE(record->hasAudio());
    EXPECT_TRUE(record->hasVideo());
    EXPECT_EQ(record->defaultZoomType(), 5);
}

// Positions are set in output pixels but stored as fractions of the output size, so the watermark
// keeps its relative place when the size changes.
TEST(TQMovie, WatermarkGeometryIsFractionsOfTheOutputSize)
{
    struct Case {
        QSizeF output;
        QPointF point;
        QRectF stored;
    };
    // For 720x480 the point (72, 120) is stored as 72 / 720 = 0.1 and 120 / 480 = 0.25. The 0.3 by
    // 0.3 is the size a new record starts with, which setting the point leaves alone.
    const std::vector<Case> cases {
        { QSizeF(720, 480), QPointF(72, 120), QRectF(0.1, 0.25, 0.3, 0.3) },
        // Below one pixel counts as one: the pixels are stored as they are.
        { QSizeF(0, 0), QPointF(72, 120), QRectF(72, 120, 0.3, 0.3) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output.width());
        auto record = LMSegmentMovie::movieWithPath<TQMovie>(plainClip());
        ASSERT_TRUE(record);
        record->setVideoOutputSize(c.output);
        record->setWatermarkPoint(c.point);
        EXPECT_EQ(record->watermarkRect(), c.stored);
        EXPECT_EQ(record->watermarkPoint(), c.point);
    }
    auto record = LMSegmentMovie::movieWithPath<TQMovie>(plainClip());
    record->setVideoOutputSize(QSizeF(200, 100));
    // Type 1 keeps its size in watermarkTextSize, type 0 in watermarkRect; both take their
    // position from watermarkRect.
    record->setWatermarkType(1);
    // On 200x100 the size 100x50 becomes 0.5 by 0.5 and goes to the text size, while the rectangle
    // keeps its 0.3 by 0.3 and takes only the position.
    record->setRealWatermarkRect(QRectF(20, 10, 100, 50));
    EXPECT_EQ(record->watermarkTextSize(), QSizeF(0.5, 0.5));
    EXPECT_EQ(record->watermarkRect(), QRectF(0.1, 0.1, 0.3, 0.3));
    EXPECT_EQ(record->realWatermarkRect(), QRectF(20, 10, 100, 50));
    record->setWatermarkType(0);
    // Back on type 0 the rectangle's own size counts again: 0.3 * 200 = 60 and 0.3 * 100 = 30.
    EXPECT_EQ(record->realWatermarkRect(), QRectF(20, 10, 60, 30));
}

TEST(TQMovie, WatermarkRendersItsVisiblePartWithItsOpacity)
{
    auto record = LMSegmentMovie::movieWithPath<TQMovie>(plainClip());
    ASSERT_TRUE(record);
    record->setVideoOutputSize(QSizeF(200, 100));
    record->setEnableWatermark(true);
    record->setWatermarkImage(solid(QSize(10, 10), QColor(200, 100, 40)));
    // Half of it past the right edge.
    record->setRealWatermarkRect(QRectF(150, 20, 100, 40));
    // This builds the cached picture within the call; updateMovieWatermarkImage would leave it to
    // the event loop.
    record->forceUpdateWatermarkImage();
    const QImage cache = record->watermarkCacheImage();
    // The rectangle runs from x = 150 to 250 and the frame ends at 200, so 50 of its 100 columns
    // remain, with all 40 rows.
    EXPECT_EQ(cache.size(), QSize(50, 40));
    EXPECT_EQ(cache.pixelColor(25, 20), QColor(200, 100, 40));

    struct Case {
        float opacity;
        int alpha;
    };
    for (const Case& c : std::vector<Case> { { 1.0f, 255 }, { 0.5f, 128 } }) {
        SCOPED_TRACE(c.opacity);
        record->setWatermarkOpacity(c.opacity);
        const QImage out = record->watermark().render(QRectF(0, 0, 200, 100));
        // The rows of the result run from the bottom up: y 20 to 60 lands on rows 40 to 80, so row
        // 100 - 40 is the watermark's middle. Column 175 is the middle of its visible 150 to 200,
        // and the bytes are in the order red, green, blue, alpha.
        ASSERT_EQ(out.size(), QSize(200, 100));
        // Premultiplied: all four components scale with the opacity.
        const uchar* px = out.constScanLine(100 - 40) + 175 * 4;
        EXPECT_NEAR(px[0], 200 * c.opacity, 1.5);
        EXPECT_NEAR(px[1], 100 * c.opacity, 1.5);
        EXPECT_NEAR(px[2], 40 * c.opacity, 1.5);
        EXPECT_NEAR(px[3], c.alpha, 1.5);
        // Outside the watermark nothing is drawn.
        EXPECT_EQ(out.constScanLine(10)[10 * 4 + 3], 0);
    }

    // A rectangle that misses the frame gives no watermark.
    record->setWatermarkPoint(QPointF(300, 20));
    // The picture made for the earlier rectangle is dropped, so the answer depends on the new
    // position.
    record->setWatermarkCacheImage({});
    EXPECT_TRUE(record->watermark().isNull());
    // A disabled watermark without a cache neither.
    record->setWatermarkPoint(QPointF(10, 10));
    // The point was moved back inside the frame first, so being disabled is the reason for the
    // null watermark here.
    record->setEnableWatermark(false);
    EXPECT_TRUE(record->watermark().isNull());
}

TEST(TQMovie, TextWatermarkFillsItsRectangle)
{
    auto record = LMSegmentMovie::movieWithPath<TQMovie>(plainClip());
    ASSERT_TRUE(record);
    record->setVideoOutputSize(QSizeF(200, 100));
    record->setEnableWatermark(true);
    record->setWatermarkType(1);
    record->setWatermarkText(QStringLiteral("MMMM"));
    record->setRealWatermarkRect(QRectF(10, 10, 120, 30));
    record->forceUpdateWatermarkImage();
    const QImage cache = record->watermarkCacheImage();
    ASSERT_EQ(cache.size(), QSize(120, 30));
    // Ink reaches across the rectangle, not just the font's own 80-pixel width of a glyph.
    int left = cache.width(), right = -1;
    // Finds the outermost columns with clearly visible ink; the threshold leaves out faint edge
    // pixels. A picture without ink would leave left at 120 and right at -1, which fails both
    // checks below.
    for (int y = 0; y < cache.height(); ++y)
        for (int x = 0; x < cache.width(); ++x)
            if (qAlpha(cache.pixel(x, y)) > 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // The ink has to come within 15 pixels of either side of the 120 pixel wide rectangle.
    EXPECT_LT(left, 15);
    EXPECT_GT(right, 105);

    // Empty text renders a transparent picture of the visible size.
    record->setWatermarkText(QString());
    record->forceUpdateWatermarkImage();
    ASSERT_EQ(record->watermarkCacheImage().size(), QSize(120, 30));
    EXPECT_EQ(qAlpha(record->watermarkCacheImage().pixel(60, 15)), 0);
}

TEST(TQMovie, QuickUpdatesCauseOneRefresh)
{
    auto record = LMSegmentMovie::movieWithPath<CountingMovie>(plainClip());
    ASSERT_TRUE(record);
    record->setVideoOutputSize(QSizeF(64, 48));
    record->setEnableWatermark(true);
    record->setWatermarkImage(solid(QSize(4, 4), Qt::white));
    for (int i = 0; i < 3; ++i)
        record->updateMovieWatermarkImage();
    // The three requests only schedule work; no refresh runs until the event loop turns.
    EXPECT_EQ(record->refreshes, 0);
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return record->refreshes > 0; }));
    // Waiting a little longer gives a second, unwanted refresh the time to show up in the count.
    testsupport::processEventsFor(std::chrono::milliseconds(20));
    EXPECT_EQ(record->refreshes, 1);
    EXPECT_FALSE(record->movie_effector()->watermark().isNull());

    // A new output size takes the watermark off until it is pushed again; the pieces push it.
    record->setVideoOutputSize(QSizeF(64, 48));
    // The size set here equals the old one, so the reset happens on each set and not only on a
    // real change.
    EXPECT_TRUE(record->movie_effector()->watermark().isNull());
    EXPECT_TRUE(record->watermarkCacheImage().isNull());
    // Called for its side effect: building the pieces puts the watermark back into the effector
    // they share with the record.
    record->validTQMovies();
    EXPECT_FALSE(record->movie_effector()->watermark().isNull());
}

// A disc title starts with an explicit stream choice: audio stream 0 out of the two, and an empty
// set for subtitles, which selects none.
TEST(TQMovie, ADVDTitleDecodesItsFirstAudioStreamAndNoSubtitle)
{
    const QString folder = twoAudioDisc();
    ASSERT_FALSE(folder.isEmpty());
    const auto dvd = LMDVD::open(folder);
    ASSERT_TRUE(dvd);
    const auto sources = dvd->titleSources();
    ASSERT_EQ(sources.size(), 1u);
    const auto record = TQMovie::movieWithSource(sources[0]);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->engineMovie()->selectAudioStreams(), (LMIndexSet { std::set<int64_t> { 0 } }));
    EXPECT_EQ(record->engineMovie()->selectSubtitleStreams(), (LMIndexSet { std::set<int64_t> {} }));
    // Titles from a disc answer 4 here, while the plain clip in the attribute test answers 5.
    EXPECT_EQ(record->defaultZoomType(), 4);

    // A file gets no stream selection.
    const auto file = LMSegmentMovie::movieWithPath<TQMovie>(plainClip());
    ASSERT_TRUE(file);
    EXPECT_NE(file->engineMovie()->selectAudioStreams(), (LMIndexSet { std::set<int64_t> { 0 } }));
}

TEST(TQMovie, EmptyMovieAndStandIn)
{
    auto empty = TQMovie::movieWithEmptyFFMovie();
    ASSERT_TRUE(empty);
    // The empty movie reports a fixed length of 360000 s, or 100 hours, although its engine movie
    // has none.
    EXPECT_EQ(empty->trimDuration(), 360000 * kSecond);
    EXPECT_FALSE(empty->hasAudio());
    EXPECT_FALSE(empty->hasVideo());
    // Its engine movie has no length, so no chapter piece either.
    EXPECT_TRUE(empty->getChapterMovies().empty());

    auto standIn = std::make_shared<StandInMovie>();
    auto record = LMSegmentMovie::movieWithFFmovie<TQMovie>(standIn);
    ASSERT_TRUE(record);
    record->setEnableWatermark(true);
    record->setTrimArray({ trim(0, 1), trim(2, 1) });
    const auto pieces = record->validTQMovies();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[1]->movie(), standIn);
    EXPECT_TRUE(record->getChapterMovies().empty());
    EXPECT_FALSE(record->hasChaptersInSource());
    // The callback stores the frame in this variable, so it must have run before the decode call
    // returns for the check below to see it.
    std::shared_ptr<LMMovieImageInterface> frame;
    pieces[0]->movie()->decodeImageAtTime(
        0, [&](const auto& image) { frame = image; }, true);
    EXPECT_TRUE(std::dynamic_pointer_cast<ImageCachedMovieImage>(frame));
}
