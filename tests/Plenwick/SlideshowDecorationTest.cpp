// The decoration of a slideshow's photos: its record (defaults, copies, equality, archive) and
// the 4:3 canvas it draws each photo onto, read back pixel by pixel.
#include "ArchiveLayout.h"

#include "KZ/Model/Render/KZRenderEditSlideshow.h"

#include "Core/ClassRegistry.h"
#include "Core/KeyedArchive.h"
#include "Core/PropertyList.h"
#include "ImageFilter/Image.h"
#include "support/ArchiveSupport.h"
#include "support/PixelSupport.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using R = KZRenderEditSlideshow;

// Every field away from its default.
std::shared_ptr<R> edited()
{
    // The dirty flag stays unset here, so a test that needs a dirty record sets it itself. With
    // the border on and the background off, the record still counts as edited, since either flag
    // is enough.
    auto record = R::renderEdit();
    record->setBImageBorder(true);
    record->setClBorderColor(QColor(200, 10, 30));
    record->setDBorderRatio(0.35f);
    record->setBImageBackground(false);
    record->setClBackgroundColor(QColor(0, 0, 255));
    record->setDBackgroundRatio(0.25f);
    return record;
}

// The values by archive key, so that a test can drop or replace a single one before the archive is
// built. Widening a ratio from float to double is exact: 0.35f comes back as the same float.
pf::ValueDictionary valuesOf(const R& r)
{
    return {
        { R::kNSCodingImageBorder, pf::Value(r.bImageBorder()) },
        { R::kNSCodingBorderColor, pf::Value(r.clBorderColor()) },
        { R::kNSCodingBorderRatio, pf::Value(double(r.dBorderRatio())) },
        { R::kNSCodingImageBackground, pf::Value(r.bImageBackground()) },
        { R::kNSCodingBackgroundColor, pf::Value(r.clBackgroundColor()) },
        { R::kNSCodingBackgroundRatio, pf::Value(double(r.dBackgroundRatio())) },
    };
}

// Archives hand-made values as if a record had written them, then reads them back as a real
// record. This reaches states the setters cannot produce, such as a missing key or a string for a
// ratio. The archive check is an EXPECT because gtest's fatal ASSERT cannot be used in a function
// that returns a value.
std::shared_ptr<R> restored(const pf::ValueDictionary& values, QString* error)
{
    auto raw = std::make_shared<testsupport::Forged<R>>(values);
    const QByteArray data = pf::KeyedArchiver::archivedData(pf::Value(raw), error);
    EXPECT_FALSE(data.isEmpty()) << error->toStdString();
    return pf::KeyedUnarchiver::unarchivedObject<R>(data, error);
}

// Two absent (invalid) colours match and an absent one never matches a present one. Present
// colours are compared as 8-bit rgba, so differences finer than 1/255 do not count.
bool sameColor(const QColor& a, const QColor& b)
{
    return a.isValid() == b.isValid() && (!a.isValid() || a.rgba() == b.rgba());
}

TEST(SlideshowDecorationRecord, StartsWithTheDefaultsAndIsEditedByEitherFlag)
{
    auto record = R::renderEdit();
    EXPECT_FALSE(record->bImageBorder());
    EXPECT_EQ(record->clBorderColor(), QColor(Qt::white));
    // The f suffix matters: 0.7f widened to double is about 0.69999999, so a comparison with the
    // double 0.7 would fail.
    EXPECT_EQ(record->dBorderRatio(), 0.7f);
    EXPECT_TRUE(record->bImageBackground());
    EXPECT_EQ(record->clBackgroundColor(), QColor(Qt::black));
    EXPECT_EQ(record->dBackgroundRatio(), 1.0f);
    EXPECT_FALSE(record->bIsDirty());
    EXPECT_TRUE(record->isEdited());
    record->setBImageBackground(false);
    EXPECT_FALSE(record->isEdited());
    record->setBImageBorder(true);
    EXPECT_TRUE(record->isEdited());

    // reset restores the defaults and leaves the dirty flag alone.
    auto other = edited();
    other->setBIsDirty(true);
    other->reset();
    // isEqual ignores the dirty flag, which is why the flag needs its own check afterwards.
    EXPECT_TRUE(other->isEqual(R::renderEdit().get()));
    EXPECT_TRUE(other->bIsDirty());
}

TEST(SlideshowDecorationRecord, ComparesEveryFieldColoursWithinAHundredthRatiosExactly)
{
    struct Case {
        const char* change;
        std::function<void(R&)> apply;
        bool equal;
    };
    // Each change is applied to a fresh copy of the defaults. 0.7000001f and 0.9999999f lie two
    // float steps from 0.7f and 1.0f, so even a tiny tolerance on the ratios would fail here. The
    // colours do have one: green moved from 1 to 0.995 still matches, moved to 0.98 it does not.
    const Case cases[] = {
        { "nothing", [](R&) {}, true },
        { "dirty flag", [](R& r) { r.setBIsDirty(true); }, true },
        { "border flag", [](R& r) { r.setBImageBorder(true); }, false },
        { "background flag", [](R& r) { r.setBImageBackground(false); }, false },
        { "border ratio 0.7000001", [](R& r) { r.setDBorderRatio(0.7000001f); }, false },
        { "background ratio", [](R& r) { r.setDBackgroundRatio(0.9999999f); }, false },
        { "border colour by 0.005", [](R& r) { r.setClBorderColor(QColor::fromRgbF(1, 0.995f, 1)); }, true },
        { "border colour by 0.02", [](R& r) { r.setClBorderColor(QColor::fromRgbF(1, 0.98f, 1)); }, false },
        { "background colour alpha", [](R& r) { r.setClBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.5f)); }, false },
        { "absent border colour", [](R& r) { r.setClBorderColor(QColor()); }, false },
        // A switched-off border still counts.
        { "colour of the switched-off border", [](R& r) { r.setClBorderColor(Qt::red); }, false },
    };
    for (const Case& c : cases) {
        auto original = R::renderEdit();
        auto copy = original->copy();
        EXPECT_FALSE(copy->bIsDirty());
        c.apply(*copy);
        // Compared in both directions, so an isEqual that looks at one side's fields only, for
        // example at whether its colour is present, is caught.
        EXPECT_EQ(original->isEqual(copy.get()), c.equal) << c.change;
        EXPECT_EQ(copy->isEqual(original.get()), c.equal) << c.change;
    }

    auto a = R::renderEdit();
    auto b = R::renderEdit();
    a->setClBorderColor(QColor());
    b->setClBorderColor(QColor());
    EXPECT_TRUE(a->isEqual(b.get())) << "two absent colours";
    EXPECT_TRUE(a->isEqual(a.get()));
    EXPECT_FALSE(a->isEqual(nullptr));
    // A plain base object has none of the record's fields, so isEqual has to check the class
    // before it reads them.
    EXPECT_FALSE(a->isEqual(std::make_shared<pf::Object>().get())) << "another class";

    // A dirty record's copy starts clean; keepTheSame takes the fields only.
    auto dirty = edited();
    dirty->setBIsDirty(true);
    EXPECT_FALSE(dirty->copy()->bIsDirty());
    auto target = R::renderEdit();
    // The source is dirty and the target clean: equal fields and a target that stays clean show
    // that the flag is not carried over.
    target->keepTheSame(dirty.get());
    EXPECT_TRUE(target->isEqual(dirty.get()));
    EXPECT_FALSE(target->bIsDirty());
}

TEST(SlideshowDecorationRecord, ArchivesUnderItsKeyTextsWithSinglePrecisionRatios)
{
    auto record = edited();
    // Set before archiving so that the clean flag after reading back means something: the flag has
    // no key in the archive and does not survive the round trip.
    record->setBIsDirty(true);
    QString error;
    const QByteArray data = pf::KeyedArchiver::archivedData(pf::Value(record), &error);
    ASSERT_FALSE(data.isEmpty()) << error.toStdString();

    const auto layout = archivelayout::layoutOf(data, QStringLiteral("KZRenderEditSlideshow"));
    EXPECT_EQ(layout.classChain, QStringList({ "KZRenderEditSlideshow", "NSObject" }));
    const auto entries = layout.entriesWith(QStringLiteral("kNSCodingBorderRatio"));
    // Exactly one archived object may carry the ratio key, and the ASSERT keeps entries[0] valid.
    // Its whole key list is compared next, so an added, dropped or renamed key fails.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0],
        QStringList({ "kNSCodingBackgroundColor", "kNSCodingBackgroundRatio", "kNSCodingBorderColor",
            "kNSCodingBorderRatio", "kNSCodingImageBackground", "kNSCodingImageBorder" }));

    // The ratio is the float's own value, not the nearest double to 0.35.
    const pf::Value root = pf::propertyListFromData(data);
    // A keyed archive keeps its objects in one flat list under $objects, so the record's
    // dictionary is found by the key it holds. If no entry has the key, stored stays 0 and the
    // comparison after the loop fails.
    double stored = 0;
    for (const pf::Value& entry : root.toDictionary().at(QStringLiteral("$objects")).toArray()) {
        const auto& dict = entry.toDictionary();
        if (auto it = dict.find(QStringLiteral("kNSCodingBorderRatio")); it != dict.end())
            stored = it->second.toDouble();
    }
    // 0.35f widened is about 0.349999994. Finding that value and not 0.35 shows that the number
    // went through float on its way into the archive.
    EXPECT_EQ(stored, double(0.35f));
    EXPECT_NE(stored, 0.35);

    auto back = pf::KeyedUnarchiver::unarchivedObject<R>(data, &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_TRUE(back->isEqual(record.get()));
    EXPECT_EQ(back->dBorderRatio(), 0.35f);
    EXPECT_EQ(back->clBorderColor().rgba(), QColor(200, 10, 30).rgba());
    EXPECT_FALSE(back->bIsDirty());

    // Absent colours come back absent.
    auto absent = R::renderEdit();
    absent->setClBackgroundColor(QColor());
    auto absentBack = pf::KeyedUnarchiver::unarchivedObject<R>(pf::KeyedArchiver::archivedData(pf::Value(absent)));
    ASSERT_TRUE(absentBack);
    EXPECT_FALSE(absentBack->clBackgroundColor().isValid());
}

TEST(SlideshowDecorationRecord, AMissingKeyOrANonFiniteRatioReadsAsTheResetValue)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The case table's lambdas capture this record by reference, so it has to outlive them.
    const auto defaults = R::renderEdit();
    struct Case {
        QString key;
        pf::Value value; // nil: the key is left out
        std::function<bool(const R&)> holdsReset;
    };
    const Case cases[] = {
        { R::kNSCodingImageBorder, {}, [&](const R& r) { return r.bImageBorder() == defaults->bImageBorder(); } },
        { R::kNSCodingBorderColor, {},
            [&](const R& r) { return sameColor(r.clBorderColor(), defaults->clBorderColor()); } },
        { R::kNSCodingBorderRatio, {}, [&](const R& r) { return r.dBorderRatio() == defaults->dBorderRatio(); } },
        { R::kNSCodingBorderRatio, pf::Value(double(nan)),
            [&](const R& r) { return r.dBorderRatio() == defaults->dBorderRatio(); } },
        { R::kNSCodingImageBackground, {},
            [&](const R& r) { return r.bImageBackground() == defaults->bImageBackground(); } },
        { R::kNSCodingBackgroundColor, {},
            [&](const R& r) { return sameColor(r.clBackgroundColor(), defaults->clBackgroundColor()); } },
        { R::kNSCodingBackgroundRatio, {},
            [&](const R& r) { return r.dBackgroundRatio() == defaults->dBackgroundRatio(); } },
        { R::kNSCodingBackgroundRatio, pf::Value(-inf),
            [&](const R& r) { return r.dBackgroundRatio() == defaults->dBackgroundRatio(); } },
        // Beyond the float's range is not finite either.
        { R::kNSCodingBackgroundRatio, pf::Value(1e300),
            [&](const R& r) { return r.dBackgroundRatio() == defaults->dBackgroundRatio(); } },
    };
    // Each field here differs from its reset value, such as 0.35 against 0.7 for the border ratio.
    // A field that falls back is therefore told apart from one that was read.
    const auto full = edited();
    for (const Case& c : cases) {
        pf::ValueDictionary values = valuesOf(*full);
        // A nil value stands for a missing key, so the key is erased and no nil is archived. Other
        // values replace the good one under the same key.
        if (c.value.isNil())
            values.erase(c.key);
        else
            values[c.key] = c.value;
        QString error;
        auto back = restored(values, &error);
        ASSERT_TRUE(back) << c.key.toStdString() << " " << error.toStdString();
        EXPECT_TRUE(c.holdsReset(*back)) << c.key.toStdString() << " " << c.value.debugString().toStdString();
        // The other fields are read as written.
        auto expected = full->copy();
        // The expected record is the edited one with just the tested field set back. Comparing
        // whole records afterwards shows that one bad value does not drag the other five fields
        // back to their defaults.
        if (c.key == R::kNSCodingImageBorder)
            expected->setBImageBorder(defaults->bImageBorder());
        if (c.key == R::kNSCodingBorderColor)
            expected->setClBorderColor(defaults->clBorderColor());
        if (c.key == R::kNSCodingBorderRatio)
            expected->setDBorderRatio(defaults->dBorderRatio());
        if (c.key == R::kNSCodingImageBackground)
            expected->setBImageBackground(defaults->bImageBackground());
        if (c.key == R::kNSCodingBackgroundColor)
            expected->setClBackgroundColor(defaults->clBackgroundColor());
        if (c.key == R::kNSCodingBackgroundRatio)
            expected->setDBackgroundRatio(defaults->dBackgroundRatio());
        EXPECT_TRUE(back->isEqual(expected.get())) << c.key.toStdString();
    }

    // A value of the wrong kind refuses the archive with a reason.
    pf::ValueDictionary wrong = valuesOf(*full);
    // In contrast to a missing key or a non-finite number, a string gives no record at all, and
    // the error has to name the key it was found under.
    wrong[R::kNSCodingBorderRatio] = pf::Value(QStringLiteral("wide"));
    QString error;
    EXPECT_FALSE(restored(wrong, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("kNSCodingBorderRatio"))) << error.toStdString();
}

// --- Drawing ---------------------------------------------------------------------------------

// A photo of the size in red with a yellow 60 x 60 mark in its upper-left corner, so that a
// flipped or shifted drawing shows.
pf::image::Image photo(int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(255, 0, 0));
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // picture is handed on. QImage rows count from the top, which puts the mark in the upper left.
    QPainter(&picture).fillRect(QRect(0, 0, 60, 60), QColor(255, 255, 0));
    return pf::image::Image::fromQImage(picture);
}

QImage pixelsOf(const pf::image::Image& image)
{
    // RGBA8888 is not premultiplied, so a half-transparent blue pixel reads as full blue with
    // alpha 128 and not as a darkened blue.
    return image.render(image.extent(), QImage::Format_RGBA8888);
}

using testsupport::pixelFromBottom;

TEST(SlideshowDecorationDrawing, PadsToFourThirdsInSinglePrecision)
{
    struct Case {
        QSizeF extent;
        QSize canvas;
        QPointF photoOrigin; // lower left
    };
    // A photo wider than 4:3 gets height: 1200 x 3/4 = 900, so 50 rows below and above 800. A
    // narrower one gets width: 800 x 4/3 = 1066.67, cut to 1066, so 133 columns on either side.
    // 1001 x 3/4 = 750.75 is cut to 750, which is the photo's own height, so nothing is added.
    const Case cases[] = {
        { { 1200, 800 }, { 1200, 900 }, { 0, 50 } },
        { { 800, 800 }, { 1066, 800 }, { 133, 0 } },
        { { 1024, 768 }, { 1024, 768 }, { 0, 0 } },
        { { 1001, 750 }, { 1001, 750 }, { 0, 0 } },
        { { 600, 900 }, { 1200, 900 }, { 300, 0 } },
        // Rounded to whole pixels first.
        { { 1199.6, 800.4 }, { 1200, 900 }, { 0, 50 } },
    };
    auto record = R::renderEdit();
    // Without the background the padding stays transparent, so alpha 0 right beside the photo
    // marks its edge.
    record->setBImageBackground(false);
    for (const Case& c : cases) {
        // Rounded up so that the picture covers a fractional extent like 1199.6 x 800.4; the crop
        // below then gives the source exactly that extent.
        QImage picture(qCeil(c.extent.width()), qCeil(c.extent.height()), QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(255, 0, 0));
        // Moved to (37, 11) so that the source does not start at the origin. The canvas still has
        // to start at (0, 0), with the photo placed by the padding alone.
        const auto source
            = pf::image::Image::fromQImage(picture).cropped(QRectF(QPointF(0, 0), c.extent)).translated(37, 11);
        const pf::image::Image result = record->render(source);
        ASSERT_FALSE(result.isNull()) << c.extent.width();
        EXPECT_EQ(result.extent(), QRectF(QPointF(0, 0), QSizeF(c.canvas))) << c.extent.width();
        const QImage pixels = pixelsOf(result);
        const int x0 = int(c.photoOrigin.x());
        const int y0 = int(c.photoOrigin.y());
        EXPECT_EQ(pixelFromBottom(pixels, x0, y0).red(), 255) << c.extent.width();
        // Without padding on this side there is no pixel before the photo to look at.
        if (x0 > 0) {
            EXPECT_EQ(pixelFromBottom(pixels, x0 - 1, y0).alpha(), 0) << c.extent.width();
        }
        if (y0 > 0) {
            EXPECT_EQ(pixelFromBottom(pixels, x0, y0 - 1).alpha(), 0) << c.extent.width();
        }
    }
}

TEST(SlideshowDecorationDrawing, PutsTheBorderedPhotoAtItsPlaceOnTheFilledCanvas)
{
    auto record = R::renderEdit();
    record->setBImageBorder(true);
    record->setClBorderColor(QColor(255, 255, 255));
    record->setClBackgroundColor(QColor(0, 0, 255));
    // A ratio of 0.5 becomes the fill's opacity: 0.5 x 255 = 127.5, hence an alpha of 128 give or
    // take 1.
    record->setDBackgroundRatio(0.5f);
    const QImage canvas = pixelsOf(record->render(photo(1200, 800)));
    ASSERT_EQ(canvas.size(), QSize(1200, 900));

    // Fill: blue at half opacity below and above the photo.
    for (int y : { 0, 49, 850, 899 }) {
        const QColor fill = pixelFromBottom(canvas, 600, y);
        EXPECT_NEAR(fill.alpha(), 128, 1) << y;
        EXPECT_EQ(fill.red(), 0) << y;
        EXPECT_GT(fill.blue(), 250) << y;
    }
    // The ring: 21 pixels of white inside each edge of the photo at (0, 50), 1200 x 800.
    const auto isWhite = [](const QColor& c) { return c == QColor(255, 255, 255); };
    const auto isRed = [](const QColor& c) { return c == QColor(255, 0, 0); };
    // Checked on both sides of the ring's inner edge: white columns 0 to 20 and 1179 to 1199,
    // white rows 50 to 70 and 829 to 849, with red starting one pixel further in. The border ratio
    // is still the default 0.7.
    EXPECT_TRUE(isWhite(pixelFromBottom(canvas, 0, 450)));
    EXPECT_TRUE(isWhite(pixelFromBottom(canvas, 20, 450)));
    EXPECT_TRUE(isRed(pixelFromBottom(canvas, 21, 450)));
    EXPECT_TRUE(isWhite(pixelFromBottom(canvas, 1199, 450)));
    EXPECT_TRUE(isWhite(pixelFromBottom(canvas, 1179, 450)));
    EXPECT_TRUE(isRed(pixelFromBottom(canvas, 1178, 450)));
    EXPECT_TRUE(isWhite(pixelFromBottom(canvas, 600, 50)));
    EXPECT_TRUE(isWhite(pixelFromBottom(canvas, 600, 70)));
    EXPECT_TRUE(isRed(pixelFromBottom(canvas, 600, 71)));
    EXPECT_TRUE(isWhite(pixelFromBottom(canvas, 600, 849)));
    EXPECT_TRUE(isWhite(pixelFromBottom(canvas, 600, 829)));
    EXPECT_TRUE(isRed(pixelFromBottom(canvas, 600, 828)));
    // The photo's upper-left mark stays upper left, just inside the ring.
    EXPECT_EQ(pixelFromBottom(canvas, 40, 810), QColor(255, 255, 0));
    // A photo flipped top to bottom would show its yellow mark here, as it would then cover rows
    // 50 to 109. One mirrored left to right would show it at (1150, 810), in columns 1140 to 1199.
    EXPECT_TRUE(isRed(pixelFromBottom(canvas, 40, 100)));
    EXPECT_TRUE(isRed(pixelFromBottom(canvas, 1150, 810)));
}

TEST(SlideshowDecorationDrawing, LeavesTheSidesClearWithoutBackground)
{
    auto record = R::renderEdit();
    record->setBImageBackground(false);
    const QImage canvas = pixelsOf(record->render(photo(800, 800)));
    ASSERT_EQ(canvas.size(), QSize(1066, 800));
    // The photo covers columns 133 to 932, because 133 + 800 = 933. Columns 132 and 933 are the
    // clear ones touching it, 0 and 1065 the canvas edges.
    for (int x : { 0, 132, 933, 1065 })
        EXPECT_EQ(pixelFromBottom(canvas, x, 400).alpha(), 0) << x;
    EXPECT_EQ(pixelFromBottom(canvas, 133, 400), QColor(255, 0, 0));
    EXPECT_EQ(pixelFromBottom(canvas, 932, 400), QColor(255, 0, 0));
    EXPECT_EQ(pixelFromBottom(canvas, 150, 780), QColor(255, 255, 0));
}

TEST(SlideshowDecorationDrawing, AnswersNilForNoPhotoOrNoPixel)
{
    auto record = R::renderEdit();
    EXPECT_TRUE(record->render(pf::image::Image()).isNull());
    // The extent is rounded to whole pixels first, so 0.4 x 0.4 becomes 0 x 0. In the next case a
    // height of 0.3 becomes 0, and one empty side is enough to give no image.
    EXPECT_TRUE(record->render(photo(100, 100).cropped(QRectF(0, 0, 0.4, 0.4))).isNull());
    EXPECT_TRUE(record->render(photo(100, 100).cropped(QRectF(0, 0, 100, 0.3))).isNull());
    EXPECT_TRUE(record->render(pf::image::Image::withColor({ 1, 0, 0, 1 })).isNull()) << "unbounded";
}

} // namespace
