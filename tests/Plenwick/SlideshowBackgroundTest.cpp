// The background a segment's style composition receives: its record (defaults, copies,
// equality, archive) and the images it makes: a colour, a gradient's ends, and a photo cut to
// the composition's aspect.
#include "ArchiveLayout.h"

#include "KZ/Model/Render/KZBackEditSlideshow.h"
#include "KZ/Model/Render/KZBackPicture.h"
#include "KZ/Model/Render/KZRenderEditSlideshow.h"

#include "Core/ClassRegistry.h"
#include "Core/KeyedArchive.h"
#include "support/ArchiveSupport.h"
#include "support/PixelSupport.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

using B = KZBackEditSlideshow;

// A photo resource that hands out its pictures only while they are loaded, and counts the loads.
class StandInPicture : public pf::Object, public KZBackPicture {
    PF_OBJECT_NO_KEYS(StandInPicture, pf::Object)

public:
    QString hashID;
    QImage source;
    QImage preview;
    bool sourceLoaded = false;
    bool previewLoaded = false;
    int sourceLoads = 0;
    int previewLoads = 0;

    // Counts only the change from unloaded to loaded, so repeated requests add nothing. The count
    // has to come before the assignment, which overwrites the state it looks at.
    void setBLoadSource(bool load) override
    {
        sourceLoads += load && !sourceLoaded ? 1 : 0;
        sourceLoaded = load;
    }
    void setBLoadPreview(bool load) override
    {
        previewLoads += load && !previewLoaded ? 1 : 0;
        previewLoaded = load;
    }
    // Gives a null image until a load is requested, so a record that reads the picture without
    // loading it first ends up with no image and fails its test.
    QImage sourcePicture() const override { return sourceLoaded ? source : QImage(); }
    QImage previewPicture() const override { return previewLoaded ? preview : QImage(); }
    bool isSameResource(const KZBackPicture& other) const override
    {
        // A picture of another class fails the cast and counts as a different resource.
        const auto* o = dynamic_cast<const StandInPicture*>(&other);
        return o && o->hashID == hashID;
    }
    void encodeWithCoder(pf::KeyedArchiver& coder) const override
    {
        coder.encodeValue(pf::Value(hashID), QStringLiteral("hash"));
    }
    bool initWithCoder(pf::KeyedUnarchiver& coder) override
    {
        hashID = coder.decodeValue(QStringLiteral("hash")).toString();
        return true;
    }
};

} // namespace

// The archive tests read a StandInPicture back as an object of its own class, for which the
// unarchiver has to find the class in the registry.
PF_REGISTER_CLASS(StandInPicture)

namespace {

// The images may be left out, since the record tests look only at the hash; the image tests pass
// them in.
std::shared_ptr<StandInPicture> standIn(const QString& hash, const QImage& source = {}, const QImage& preview = {})
{
    auto picture = std::make_shared<StandInPicture>();
    picture->hashID = hash;
    picture->source = source;
    picture->preview = preview;
    return picture;
}

// Every field away from its default.
std::shared_ptr<B> edited()
{
    // Because no field keeps its default, a field that is skipped by a copy, a comparison, a reset
    // or the archive shows up as a difference. The dirty flag is left false, as it takes no part
    // in equality.
    auto record = B::backEdit();
    record->setBBackground(true);
    record->setEnBackType(1);
    record->setEnColorType(1);
    record->setEnGradientType(1);
    record->setClBackSingle(QColor(10, 20, 30));
    record->setClBackGradientStart(QColor(200, 0, 0));
    record->setClBackGradientEnd(QColor(0, 0, 200));
    record->setOBack(standIn(QStringLiteral("1234")));
    return record;
}

QImage rgba(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGBA8888);
}

using testsupport::expectNear;
using testsupport::pixelFromBottom;

TEST(SlideshowBackgroundRecord, StartsWithoutABackgroundForAnySize)
{
    auto record = B::backEdit();
    EXPECT_FALSE(record->bBackground());
    EXPECT_EQ(record->enBackType(), 0);
    EXPECT_EQ(record->enColorType(), 0);
    EXPECT_EQ(record->enGradientType(), 0);
    EXPECT_EQ(record->clBackSingle(), QColor(Qt::black));
    EXPECT_EQ(record->clBackGradientStart(), QColor(0, 255, 0));
    EXPECT_EQ(record->clBackGradientEnd(), QColor(0, 0, 255));
    EXPECT_FALSE(record->oBack());
    EXPECT_FALSE(record->bIsDirty());
    // The background flag is off, so even a valid size such as 320 x 240 gives no image.
    for (const QSizeF& size : { QSizeF(320, 240), QSizeF(1, 1), QSizeF(0, 0) })
        EXPECT_TRUE(record->backgroundOf(size).isNull()) << size.width();
    EXPECT_TRUE(record->previewImage().isNull());

    // Resets a record in which every field was changed and compares it with a fresh one, so a
    // field that reset() forgets makes them unequal.
    auto other = edited();
    other->setBIsDirty(true);
    other->reset();
    EXPECT_TRUE(other->isEqual(record.get()));
    EXPECT_TRUE(other->bIsDirty()) << "reset leaves the dirty flag";
}

TEST(SlideshowBackgroundRecord, ComparesEveryFieldAndThePictureByItsResource)
{
    struct Case {
        const char* change;
        std::function<void(B&)> apply;
        bool equal;
    };
    // Each change is made to a copy of edited(), so a case must set a value different from the one
    // there to count as a change. The two shifts of the single colour place the tolerance between
    // 0.005 and 0.02 per component, that is between about 1.3 and 5.1 steps of 255.
    const Case cases[] = {
        { "nothing", [](B&) {}, true },
        { "dirty flag", [](B& b) { b.setBIsDirty(true); }, true },
        { "background flag", [](B& b) { b.setBBackground(false); }, false },
        { "back type", [](B& b) { b.setEnBackType(2); }, false },
        { "colour type", [](B& b) { b.setEnColorType(0); }, false },
        { "gradient type", [](B& b) { b.setEnGradientType(0); }, false },
        { "single colour by 0.005",
            [](B& b) { b.setClBackSingle(QColor::fromRgbF(10 / 255.f + 0.005f, 20 / 255.f, 30 / 255.f)); }, true },
        { "single colour by 0.02",
            [](B& b) { b.setClBackSingle(QColor::fromRgbF(10 / 255.f + 0.02f, 20 / 255.f, 30 / 255.f)); }, false },
        { "gradient start", [](B& b) { b.setClBackGradientStart(Qt::green); }, false },
        { "gradient end absent", [](B& b) { b.setClBackGradientEnd(QColor()); }, false },
        { "another item of the same picture", [](B& b) { b.setOBack(standIn(QStringLiteral("1234"))); }, true },
        { "another picture", [](B& b) { b.setOBack(standIn(QStringLiteral("99"))); }, false },
        { "no picture", [](B& b) { b.setOBack(nullptr); }, false },
    };
    for (const Case& c : cases) {
        auto original = edited();
        auto copy = original->copy();
        // Compares the pointers: copying the record does not duplicate the picture resource.
        EXPECT_EQ(copy->oBack(), original->oBack()) << "the picture is shared";
        c.apply(*copy);
        // Checked in both directions, because the tolerance and the handling of an absent colour
        // or picture must not depend on which record is asked.
        EXPECT_EQ(original->isEqual(copy.get()), c.equal) << c.change;
        EXPECT_EQ(copy->isEqual(original.get()), c.equal) << c.change;
    }
    EXPECT_TRUE(B::backEdit()->isEqual(B::backEdit().get())) << "two absent pictures";
    // An object of another class and a null pointer are both unequal, and neither may crash the
    // comparison.
    EXPECT_FALSE(B::backEdit()->isEqual(KZRenderEditSlideshow::renderEdit().get()));
    EXPECT_FALSE(B::backEdit()->isEqual(nullptr));

    // A copy starts out unmodified even if its original is dirty.
    auto dirty = edited();
    dirty->setBIsDirty(true);
    EXPECT_FALSE(dirty->copy()->bIsDirty());

    // An object that is no picture resource is refused, the picture kept.
    auto record = edited();
    // Keeps a reference to the old picture, so the check below can tell that the very same object
    // is still there after the refused call.
    const pf::ObjectRef picture = record->oBack();
    record->setOBack(KZRenderEditSlideshow::renderEdit());
    EXPECT_EQ(record->oBack(), picture);
}

TEST(SlideshowBackgroundRecord, ArchivesUnderItsKeyTexts)
{
    auto record = edited();
    // Set only to show that the flag stays out of the archive: the key list below has no entry for
    // it, and the record read back is not dirty.
    record->setBIsDirty(true);
    QString error;
    const QByteArray data = pf::KeyedArchiver::archivedData(pf::Value(record), &error);
    ASSERT_FALSE(data.isEmpty()) << error.toStdString();

    const auto layout = archivelayout::layoutOf(data, QStringLiteral("KZBackEditSlideshow"));
    EXPECT_EQ(layout.classChain, QStringList({ "KZBackEditSlideshow", "NSObject" }));
    const auto entries = layout.entriesWith(QStringLiteral("kNSCodingBackType"));
    // Stops the test unless there is exactly one match, as the next check reads the first entry.
    ASSERT_EQ(entries.size(), 1u);
    // The names are in plain character order, in which capitals come before small letters, so
    // kNSCodingBackType stands ahead of kNSCodingBackground. These texts are the stored format:
    // changing one makes existing archives lose that field.
    EXPECT_EQ(entries[0],
        QStringList({ "kNSCodingBack", "kNSCodingBackGradientEnd", "kNSCodingBackGradientStart", "kNSCodingBackSingle",
            "kNSCodingBackType", "kNSCodingBackground", "kNSCodingColorType", "kNSCodingGradientType" }));

    auto back = pf::KeyedUnarchiver::unarchivedObject<B>(data, &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_TRUE(back->isEqual(record.get()));
    EXPECT_EQ(back->enGradientType(), 1);
    // Compared as 8-bit values, since QColor's own equality also looks at the finer 16-bit
    // components, which need not survive storage exactly.
    EXPECT_EQ(back->clBackGradientStart().rgba(), QColor(200, 0, 0).rgba());
    // The cast proves that the picture came back as its own class and not merely as some object.
    auto picture = std::dynamic_pointer_cast<StandInPicture>(back->oBack());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->hashID, QStringLiteral("1234"));
    EXPECT_FALSE(back->bIsDirty());

    // Without a picture the key holds nothing and reads back as nothing.
    auto plain = pf::KeyedUnarchiver::unarchivedObject<B>(pf::KeyedArchiver::archivedData(pf::Value(B::backEdit())));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->oBack());
}

TEST(SlideshowBackgroundRecord, AMissingKeyReadsAsTheResetValueAndAWrongValueRefusesTheArchive)
{
    const auto full = edited();
    // The same values as edited(), but spelled out by key, so that a case can leave one out or put
    // in a value of the wrong kind.
    const pf::ValueDictionary written = {
        { B::kNSCodingBackground, pf::Value(true) },
        { B::kNSCodingBackType, pf::Value::integer(1) },
        { B::kNSCodingColorType, pf::Value::integer(1) },
        { B::kNSCodingGradientType, pf::Value::integer(1) },
        { B::kNSCodingBackSingle, pf::Value(full->clBackSingle()) },
        { B::kNSCodingBackGradientStart, pf::Value(full->clBackGradientStart()) },
        { B::kNSCodingBackGradientEnd, pf::Value(full->clBackGradientEnd()) },
        { B::kNSCodingBack, pf::Value(full->oBack()) },
    };
    // Archives the raw values in place of a real record and reads the data as a B. The result is
    // null if the archive is refused, with the reason in error.
    const auto restore = [](const pf::ValueDictionary& values, QString* error) {
        auto raw = std::make_shared<testsupport::Forged<B>>(values);
        return pf::KeyedUnarchiver::unarchivedObject<B>(pf::KeyedArchiver::archivedData(pf::Value(raw)), error);
    };
    struct Case {
        QString key;
        pf::Value value; // nil: the key is left out
        // Puts the field that belongs to the key back to its default in the expected record.
        std::function<void(B&)> reset;
    };
    const auto defaults = B::backEdit();
    // Each default differs from the value in edited(), so a fallback can be told from a value that
    // was read. The colour type is not left out but stored as not-a-number, which has to fall back
    // to the default too and must not refuse the archive.
    const Case cases[] = {
        { B::kNSCodingBackground, {}, [&](B& b) { b.setBBackground(defaults->bBackground()); } },
        { B::kNSCodingBackType, {}, [&](B& b) { b.setEnBackType(defaults->enBackType()); } },
        { B::kNSCodingColorType, pf::Value(std::numeric_limits<double>::quiet_NaN()),
            [&](B& b) { b.setEnColorType(defaults->enColorType()); } },
        { B::kNSCodingGradientType, {}, [&](B& b) { b.setEnGradientType(defaults->enGradientType()); } },
        { B::kNSCodingBackSingle, {}, [&](B& b) { b.setClBackSingle(defaults->clBackSingle()); } },
        { B::kNSCodingBackGradientStart, {}, [&](B& b) { b.setClBackGradientStart(defaults->clBackGradientStart()); } },
        { B::kNSCodingBackGradientEnd, {}, [&](B& b) { b.setClBackGradientEnd(defaults->clBackGradientEnd()); } },
        { B::kNSCodingBack, {}, [&](B& b) { b.setOBack(nullptr); } },
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so only one key differs from the complete set.
        pf::ValueDictionary values = written;
        if (c.value.isNil())
            values.erase(c.key);
        else
            values[c.key] = c.value;
        QString error;
        auto back = restore(values, &error);
        ASSERT_TRUE(back) << c.key.toStdString() << " " << error.toStdString();
        // The expected record is the full one with this single field reset, which also proves that
        // one missing key leaves the other seven fields alone.
        auto expected = full->copy();
        c.reset(*expected);
        EXPECT_TRUE(back->isEqual(expected.get())) << c.key.toStdString();
        // Holds even when the key for the gradient's end is missing: the default blue is used and
        // not an invalid colour.
        EXPECT_EQ(back->clBackGradientEnd().isValid(), true) << c.key.toStdString();
    }

    struct Wrong {
        QString key;
        pf::Value value;
    };
    // A text for a number, a number for a colour, and an object that is no picture resource. The
    // setter ignores such an object and keeps the old picture, but reading it from an archive
    // fails as a whole.
    const Wrong wrongs[] = {
        { B::kNSCodingBackType, pf::Value(QStringLiteral("picture")) },
        { B::kNSCodingBackSingle, pf::Value(1.0) },
        { B::kNSCodingBack, pf::Value(KZRenderEditSlideshow::renderEdit()) },
    };
    for (const Wrong& w : wrongs) {
        pf::ValueDictionary values = written;
        values[w.key] = w.value;
        QString error;
        EXPECT_FALSE(restore(values, &error)) << w.key.toStdString();
        // The message has to name the key at fault, so a damaged archive can be traced to its
        // field.
        EXPECT_TRUE(error.contains(w.key)) << error.toStdString();
    }
}

// --- Images ----------------------------------------------------------------------------------

TEST(SlideshowBackgroundImage, FillsOneColourOrAGradientFromItsStartEnd)
{
    // The back type and the colour type are both still 0 here, which selects the single colour.
    auto record = B::backEdit();
    record->setBBackground(true);
    record->setClBackSingle(QColor(255, 0, 0));
    // Fractions of a pixel are cut off and not rounded: 320.7 x 240.9 gives 320 x 240, where
    // rounding would give 321 x 241.
    const QImage single = rgba(record->backgroundOf(QSizeF(320.7, 240.9)));
    ASSERT_EQ(single.size(), QSize(320, 240));
    for (const QPoint& p : { QPoint(0, 0), QPoint(319, 0), QPoint(0, 239), QPoint(319, 239), QPoint(160, 120) })
        EXPECT_EQ(single.pixelColor(p), QColor(255, 0, 0)) << p.x() << "," << p.y();

    const QColor start(0, 255, 0);
    const QColor end(0, 0, 255);
    // Colour type 1 selects the gradient, and with gradient type still 0 it runs from left to
    // right, with the same colours at every height.
    record->setEnColorType(1);
    const QImage across = rgba(record->backgroundOf(QSizeF(320, 240)));
    ASSERT_EQ(across.size(), QSize(320, 240));
    for (int y : { 0, 120, 239 }) {
        // The outermost pixel need not hold the end colour exactly. Its centre lies half a pixel
        // in, 0.5 / 320 of the way, which shifts a channel by about 0.4 of 255; the tolerance of 3
        // covers this.
        expectNear(pixelFromBottom(across, 0, y), start, 3, "left edge");
        expectNear(pixelFromBottom(across, 319, y), end, 3, "right edge");
    }

    // Gradient type 1 turns the direction to bottom to top. Rows are counted from the bottom here,
    // so row 0 holds the start colour and row 239 the end colour.
    record->setEnGradientType(1);
    const QImage upwards = rgba(record->backgroundOf(QSizeF(320, 240)));
    ASSERT_EQ(upwards.size(), QSize(320, 240));
    for (int x : { 0, 160, 319 }) {
        expectNear(pixelFromBottom(upwards, x, 0), start, 3, "bottom edge");
        expectNear(pixelFromBottom(upwards, x, 239), end, 3, "top edge");
    }

    // A size below one pixel is refused, not drawn.
    EXPECT_TRUE(record->backgroundOf(QSizeF(0, 240)).isNull());
    // A height of 0.5 is cut to 0, so it is refused just like the width of 0 above.
    EXPECT_TRUE(record->backgroundOf(QSizeF(320, 0.5)).isNull());
}

TEST(SlideshowBackgroundImage, CutsThePictureToTheAspectAndReducesItToCover)
{
    // 1600 x 900: red outer 200 columns on each side; the middle 1200 x 900 yellow above, green below.
    QImage source(1600, 900, QImage::Format_RGB32);
    source.fill(QColor(255, 0, 0));
    {
        // The inner block ends the painter before the image is used any further.
        QPainter painter(&source);
        // The target of 640 x 480 has the aspect 4:3, and 900 * 4 / 3 = 1200, so exactly this
        // middle part should remain and the red columns should go.
        painter.fillRect(QRect(200, 0, 1200, 450), QColor(255, 255, 0));
        painter.fillRect(QRect(200, 450, 1200, 450), QColor(0, 255, 0));
    }
    // The preview's pixels are never filled in, as only its size is looked at.
    auto picture = standIn(QStringLiteral("77"), source, QImage(160, 90, QImage::Format_RGB32));
    auto record = B::backEdit();
    record->setBBackground(true);
    // Back type 1 selects the picture. Without one the result is null, and the single colour is
    // not used in its place.
    record->setEnBackType(1);
    EXPECT_TRUE(record->backgroundOf(QSizeF(640, 480)).isNull()) << "no picture";

    record->setOBack(picture);
    const QImage image = rgba(record->backgroundOf(QSizeF(640, 480)));
    // The cut part of 1200 x 900 is reduced by 480 / 900, which gives 640 x 480.
    ASSERT_EQ(image.size(), QSize(640, 480));
    // Columns 2 and 637 lie close to the sides, where red would show if the cut were too wide or
    // off centre. Rows 400 and 80 from the bottom check that the picture is not upside down.
    for (int x : { 2, 320, 637 }) {
        expectNear(pixelFromBottom(image, x, 400), QColor(255, 255, 0), 4, "upper half");
        expectNear(pixelFromBottom(image, x, 80), QColor(0, 255, 0), 4, "lower half");
    }
    // One call loads the source once. Releasing it matters because the record keeps the resource,
    // and with it a full-size photo would stay in memory.
    EXPECT_EQ(picture->sourceLoads, 1);
    EXPECT_FALSE(picture->sourceLoaded) << "released after the call";

    // A smaller picture is cut but not enlarged.
    picture->source = source.scaled(320, 180);
    EXPECT_EQ(record->backgroundOf(QSizeF(640, 480)).size(), QSize(240, 180));

    // No source picture: no image.
    picture->source = QImage();
    EXPECT_TRUE(record->backgroundOf(QSizeF(640, 480)).isNull());

    // The preview is loaded for the call and released.
    EXPECT_EQ(record->previewImage().size(), QSize(160, 90));
    EXPECT_EQ(picture->previewLoads, 1);
    EXPECT_FALSE(picture->previewLoaded);
}

} // namespace
