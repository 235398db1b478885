// A photo's crop, rotate and colour-effect records and a video's trim record: their clamping
// setters, the edited tolerance, exact equality, copies and archives.
#include "ArchiveLayout.h"

#include "KZ/Model/Render/KZRenderEditCrop.h"
#include "KZ/Model/Render/KZRenderEditEffect.h"
#include "KZ/Model/Render/KZRenderEditRotate.h"
#include "KZ/Model/Render/KZRenderEditTrim.h"

#include "Core/KeyedArchive.h"
#include "support/ArchiveSupport.h"

#include <QRegularExpression>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace {

// NaN is unequal even to itself, so the tests feed it in and check what was stored instead, and do
// not compare a result with it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using testsupport::archived;
using testsupport::restored;

// A 32-bit real as a binary property list stores it: the marker 0x22 and four bytes, big end first.
QByteArray real32(float value)
{
    // The bits are copied into an integer of the same size because a float cannot portably be read
    // through an integer pointer, and the byte order is then set on that integer.
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray bytes(1, '\x22');
    // The four zero bytes make room for the value. Without them qToBigEndian would write past the
    // end of the array. For 0.5f, whose bits are 3F000000, the result is 22 3F 00 00 00.
    bytes.append(5 - 1, '\0');
    qToBigEndian(bits, bytes.data() + 1);
    return bytes;
}

// The archive with one key renamed, so that the record finds it missing.
QByteArray withoutKey(QByteArray data, const QString& key)
{
    // The key must occur once, also as part of a longer key, or the replacement would damage other
    // entries too. Only its last letter changes, so "kNSCodingRatioX" becomes "kNSCodingRatio_".
    // The length stays the same, which keeps the offsets inside a binary property list valid.
    const QByteArray text = key.toLatin1();
    EXPECT_EQ(data.count(text), 1) << key.toStdString();
    QByteArray renamed = text;
    renamed.back() = '_';
    return data.replace(text, renamed);
}

// The archive with one stored float replaced by another.
QByteArray withReal(QByteArray data, float stored, float replacement)
{
    // Marker and value are searched together and five bytes replace five, so the layout of the
    // archive holds. The stored value must be unique in the archive, which is why the records
    // below use a different number for each field.
    EXPECT_EQ(data.count(real32(stored)), 1) << stored;
    return data.replace(real32(stored), real32(replacement));
}

// The tables fill this by position, so the order x, y, w, h must not change: { 0.5f, 0, 0.5f, 1 }
// is the right half at full height.
struct CropValues {
    float x, y, w, h;
};

// Compares within a few units of the last float digit, since offsets such as 1 - 0.8f come from a
// subtraction. A failure is reported at a line in here, so callers that loop set a trace to tell
// which row failed.
void expectCrop(const KZRenderEditCrop& crop, const CropValues& expected)
{
    EXPECT_FLOAT_EQ(crop.dRatioX(), expected.x);
    EXPECT_FLOAT_EQ(crop.dRatioY(), expected.y);
    EXPECT_FLOAT_EQ(crop.dRatioW(), expected.w);
    EXPECT_FLOAT_EQ(crop.dRatioH(), expected.h);
}

// Setter calls made in order, such as a user's edits.
template <class T> using Edits = std::vector<std::pair<void (T::*)(float), float>>;

// The order of the edits is part of each case, because the setters clamp against what earlier
// calls have stored. Swapping two entries can change the result.
template <class T> void apply(T& record, const Edits<T>& edits)
{
    for (const auto& [set, value] : edits)
        (record.*set)(value);
}

// Records with every number away from its reset value, as the archive tests write them.
std::shared_ptr<KZRenderEditCrop> editedCrop()
{
    auto crop = KZRenderEditCrop::editCrop();
    // The sizes go first because a new crop has width and height 1, which leaves no room for an
    // offset. With width 0.7 and height 0.6 there is room for x up to 0.3 and y up to 0.4, so 0.2
    // and 0.3 are stored as given.
    crop->setDRatioW(0.7f);
    crop->setDRatioH(0.6f);
    crop->setDRatioX(0.2f);
    crop->setDRatioY(0.3f);
    return crop;
}

std::shared_ptr<KZRenderEditEffect> editedEffect()
{
    auto effect = KZRenderEditEffect::editEffect();
    // All five strengths lie between 0 and 2, so no clamping changes them, and each differs from
    // the others so that its bytes can be found in the archive.
    effect->setDSaturation(0.25f);
    effect->setDBrightness(1.75f);
    effect->setDContrast(0.4f);
    effect->setDHue(1.3f);
    effect->setDSharpeness(1.9f);
    return effect;
}

std::shared_ptr<KZRenderEditTrim> editedTrim()
{
    auto trim = KZRenderEditTrim::editTrimOf(12.5f);
    trim->setDTrimMin(1.5f);
    // The end starts out equal to the duration. Moving it to 7.25 leaves 12.5 in the archive once,
    // for the duration alone, as withReal needs.
    trim->setDTrimMax(7.25f);
    trim->setDVolume(0.8f);
    // A new trim has solo on, so only a stored false can show that the flag is really saved and
    // read.
    trim->setBSolo(false);
    return trim;
}

} // namespace

TEST(KZRenderEditCrop, SettersHoldTheRectangleInsideThePhoto)
{
    // One auto declaration can hold all four pointers only while the setters share a signature,
    // which the Edits type needs as well.
    const auto X = &KZRenderEditCrop::setDRatioX, Y = &KZRenderEditCrop::setDRatioY, W = &KZRenderEditCrop::setDRatioW,
               H = &KZRenderEditCrop::setDRatioH;
    struct Case {
        const char* what;
        Edits<KZRenderEditCrop> edits;
        CropValues expected;
    };
    // An offset may reach 1 minus the size, and a size that grows pushes the offset back. In the
    // third row width 0.5 lets x be 0.5, then width 0.8 leaves 0.2, so x drops to 1 - 0.8f. In the
    // fifth row height 0.4 holds the requested y of 0.9 at 0.6. A size wins over an offset,
    // whichever was set first.
    const Case cases[] = {
        { "x before the width loses the offset", { { X, 0.5f } }, { 0, 0, 1, 1 } },
        { "x after the width", { { W, 0.5f }, { X, 0.5f } }, { 0.5f, 0, 0.5f, 1 } },
        { "a wider crop moves x back", { { W, 0.5f }, { X, 0.5f }, { W, 0.8f } }, { 1 - 0.8f, 0, 0.8f, 1 } },
        { "a width above 1 keeps 1 and x 0", { { W, 0.5f }, { X, 0.5f }, { W, 1.2f } }, { 0, 0, 1, 1 } },
        { "y and the height alike", { { H, 0.4f }, { Y, 0.9f } }, { 0, 0.6f, 1, 0.4f } },
        { "a taller crop moves y back", { { H, 0.4f }, { Y, 0.6f }, { H, 0.7f } }, { 0, 1 - 0.7f, 1, 0.7f } },
        { "below 0", { { W, 0.5f }, { X, -0.3f } }, { 0, 0, 0.5f, 1 } },
        { "a NaN x takes 0", { { W, 0.5f }, { X, 0.2f }, { X, kNaN } }, { 0, 0, 0.5f, 1 } },
        { "a NaN width takes 0", { { W, kNaN }, { H, kNaN } }, { 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from a new crop, since an offset or size left by the row before would
        // change how its own edits are clamped.
        auto crop = KZRenderEditCrop::editCrop();
        apply(*crop, c.edits);
        expectCrop(*crop, c.expected);
    }
}

TEST(KZRenderEditCrop, EditedBeyondAHundredthAndEqualOnlyWhenExact)
{
    const auto Y = &KZRenderEditCrop::setDRatioY, W = &KZRenderEditCrop::setDRatioW, H = &KZRenderEditCrop::setDRatioH;
    struct Case {
        const char* what;
        Edits<KZRenderEditCrop> edits;
        bool edited;
    };
    // A difference of a hundredth from the reset value still counts as unedited, so 0.99 is not an
    // edit and 0.98 is. The last row lowers the height first, because y has no room to move while
    // the height is 1.
    const Case cases[] = {
        { "new", {}, false },
        { "w 0.995", { { W, 0.995f } }, false },
        { "w 0.99, a hundredth itself", { { W, 0.99f } }, false },
        { "w 0.98", { { W, 0.98f } }, true },
        { "h 0.98", { { H, 0.98f } }, true },
        { "w 0.5", { { W, 0.5f } }, true },
        { "y 0.02", { { H, 0.98f }, { Y, 0.02f } }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto crop = KZRenderEditCrop::editCrop();
        apply(*crop, c.edits);
        EXPECT_EQ(crop->isEdited(), c.edited);
    }
    // x alone within a hundredth of 0, with the width kept whole apart from its own hundredth
    auto nearX = KZRenderEditCrop::editCrop();
    // Width 0.99 leaves about a hundredth of room, just enough for the x that follows. Width and x
    // then both sit at the limit, and two such small differences must not add up to an edit.
    nearX->setDRatioW(0.99f);
    nearX->setDRatioX(0.01f);
    EXPECT_FALSE(nearX->isEdited());

    // isEdited allows a tolerance and isEqual does not. Width 0.995 therefore counts as unedited
    // but still differs from a new crop's 1, and code that looks for changes cannot use one in
    // place of the other.
    auto almost = KZRenderEditCrop::editCrop();
    almost->setDRatioW(0.995f);
    EXPECT_FALSE(almost->isEqual(KZRenderEditCrop::editCrop())) << "unedited, yet not equal";
    EXPECT_TRUE(almost->isEqual(almost->copy()));
    // isEqual takes any object, so it has to check for null and for the class before it reads crop
    // fields.
    EXPECT_FALSE(almost->isEqual(KZRenderEditRotate::editRotate()));
    EXPECT_FALSE(almost->isEqual(nullptr));
}

TEST(KZRenderEditCrop, CopyIsIndependentAndResetKeepsTheWholePhoto)
{
    auto crop = KZRenderEditCrop::editCrop();
    crop->setDRatioW(0.5f);
    crop->setDRatioX(0.25f);
    auto copy = crop->copy();
    copy->setDRatioX(0.1f);
    EXPECT_FLOAT_EQ(crop->dRatioX(), 0.25f);
    crop->reset();
    expectCrop(*crop, { 0, 0, 1, 1 });
    // The crop was just reset to width 1, where x has no room. Taking over x 0.1 works only if the
    // width arrives before a clamped x, or if the fields are copied without clamping.
    crop->keepTheSame(copy);
    expectCrop(*crop, { 0.1f, 0, 0.5f, 1 });
}

TEST(KZRenderEditRotate, TurnsInQuartersAndFlips)
{
    auto rotate = KZRenderEditRotate::editRotate();
    EXPECT_FALSE(rotate->isEdited());
    // The angle wraps to 0 after the fourth turn and does not stay at 360, which would look like
    // an edit.
    for (int i = 0; i < 4; ++i)
        rotate->rotateL();
    EXPECT_EQ(rotate->iRotation(), 0) << "four left turns come round";
    rotate->rotateR();
    // A right turn from 0 gives 270 and not -90, so the stored angle stays a counter-clockwise
    // turn from 0 up to 359.
    EXPECT_EQ(rotate->iRotation(), 270);
    EXPECT_TRUE(rotate->isEdited());

    // Only the first element names std::pair, and the other braces take their type from it. A turn
    // is normal when it keeps width and height in their places, as 0 and 180 do.
    for (const auto& [degrees, normal] : { std::pair { 0, true }, { 90, false }, { 180, true }, { 270, false } }) {
        rotate->setIRotation(degrees);
        EXPECT_EQ(rotate->isNormal(), normal) << degrees;
    }

    // The loop above leaves the angle at 270, which alone would make the record edited. It goes
    // back to 0 so that the checks below depend on the flip.
    rotate->setIRotation(0);
    rotate->flipV();
    EXPECT_TRUE(rotate->bFlipV());
    EXPECT_TRUE(rotate->isEdited());
    rotate->flipV();
    EXPECT_FALSE(rotate->isEdited());

    // A turn read from an archive may be any number; turning it must not overflow.
    rotate->setIRotation(std::numeric_limits<int32_t>::max());
    rotate->rotateL();
    // The largest int32_t leaves 127 when divided by 360, so the turn ends at 217. The expected
    // sum is taken in 64 bits because adding 90 in 32 bits would overflow, which is undefined for
    // signed numbers.
    EXPECT_EQ(rotate->iRotation(), int32_t((int64_t(std::numeric_limits<int32_t>::max()) + 90) % 360));

    auto flipped = KZRenderEditRotate::editRotate();
    flipped->flipH();
    EXPECT_FALSE(flipped->isEqual(KZRenderEditRotate::editRotate()));
    EXPECT_TRUE(flipped->isEqual(flipped->copy()));
}

TEST(KZRenderEditEffect, StrengthsStayBetween0And2AndCountFromAHundredth)
{
    // Pairs each strength with the one test that must notice it. Saturation, brightness and
    // contrast share isEditedColor, while hue and sharpness have their own.
    struct Setter {
        const char* name;
        void (KZRenderEditEffect::*set)(float);
        float (KZRenderEditEffect::*get)() const;
        bool (KZRenderEditEffect::*edited)() const;
    };
    const Setter setters[] = {
        { "saturation", &KZRenderEditEffect::setDSaturation, &KZRenderEditEffect::dSaturation,
            &KZRenderEditEffect::isEditedColor },
        { "brightness", &KZRenderEditEffect::setDBrightness, &KZRenderEditEffect::dBrightness,
            &KZRenderEditEffect::isEditedColor },
        { "contrast", &KZRenderEditEffect::setDContrast, &KZRenderEditEffect::dContrast,
            &KZRenderEditEffect::isEditedColor },
        { "hue", &KZRenderEditEffect::setDHue, &KZRenderEditEffect::dHue, &KZRenderEditEffect::isEditedHue },
        { "sharpness", &KZRenderEditEffect::setDSharpeness, &KZRenderEditEffect::dSharpeness,
            &KZRenderEditEffect::isEditedSharpen },
    };
    struct Case {
        float value, stored;
        bool edited;
    };
    // Values outside the range go to the nearer end and NaN goes to 0, which counts as an edit.
    // Values within a hundredth of 1 are stored as given and not rounded to 1, so 1.009 stays
    // 1.009.
    const Case cases[] = {
        { 3, 2, true },
        { -1, 0, true },
        { kNaN, 0, true },
        { 1.009f, 1.009f, false },
        { 1.01f, 1.01f, false },
        { 0.99f, 0.99f, false },
        { 1.02f, 1.02f, true },
        { 0.5f, 0.5f, true },
    };
    for (const Setter& s : setters) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(s.name) + " " + std::to_string(c.value));
            auto effect = KZRenderEditEffect::editEffect();
            (effect.get()->*s.set)(c.value);
            EXPECT_FLOAT_EQ((effect.get()->*s.get)(), c.stored);
            EXPECT_EQ((effect.get()->*s.edited)(), c.edited);
            // The three answers add up as 0 or 1 each. With the check of the strength's own test
            // above, a sum of 1 proves that the other two stay false.
            const int editedTests = effect->isEditedColor() + effect->isEditedHue() + effect->isEditedSharpen();
            EXPECT_EQ(editedTests, c.edited ? 1 : 0) << "only its own test";
            // Equality has no tolerance here either: 1.009 is unedited and still differs from the
            // 1 of a new record.
            EXPECT_EQ(effect->isEqual(KZRenderEditEffect::editEffect()), c.stored == 1);
            EXPECT_TRUE(effect->isEqual(effect->copy()));
        }
    }
}

TEST(KZRenderEditEffect, StrengthsMapOntoTheFilterRanges)
{
    struct Row {
        const char* name;
        void (KZRenderEditEffect::*set)(float);
        double (KZRenderEditEffect::*input)() const;
        double expected[5]; // at 0, 0.5, 1, 1.5, 2
    };
    // Strength 1 is the middle of the scale, and for contrast and sharpness the slope changes
    // there. Contrast 0.5 lies halfway between 0.25 and 1, giving 0.625, and 1.5 halfway between 1
    // and 4, giving 2.5. Sharpness rises by 0.4 up to strength 1 and by 1.6 after it, so 1.5 gives
    // 1.2. Its neutral strength maps to 0.4 and not to 0.
    const Row rows[] = {
        { "saturation", &KZRenderEditEffect::setDSaturation, &KZRenderEditEffect::p_effectValueSat,
            { 0, 0.5, 1, 1.5, 2 } },
        { "brightness", &KZRenderEditEffect::setDBrightness, &KZRenderEditEffect::p_effectValueBri,
            { -1, -0.5, 0, 0.5, 1 } },
        { "contrast", &KZRenderEditEffect::setDContrast, &KZRenderEditEffect::p_effectValueCon,
            { 0.25, 0.625, 1, 2.5, 4 } },
        { "hue", &KZRenderEditEffect::setDHue, &KZRenderEditEffect::p_effectValueHue,
            { -M_PI, -M_PI / 2, 0, M_PI / 2, M_PI } },
        { "sharpness", &KZRenderEditEffect::setDSharpeness, &KZRenderEditEffect::p_effectValueSha,
            { 0, 0.2, 0.4, 1.2, 2 } },
    };
    const float strengths[5] = { 0, 0.5f, 1, 1.5f, 2 };
    for (const Row& row : rows) {
        for (int i = 0; i < 5; ++i) {
            auto effect = KZRenderEditEffect::editEffect();
            (effect.get()->*row.set)(strengths[i]);
            // The strengths are exact in binary, so the small tolerance covers only rounding in
            // the mapping itself, such as the multiples of pi.
            EXPECT_NEAR((effect.get()->*row.input)(), row.expected[i], 1e-6) << row.name << " at " << strengths[i];
        }
    }
}

TEST(RenderEditArchive, RecordsRoundTripUnderTheirKeysAsSingleFloats)
{
    const auto crop = editedCrop();
    auto rotate = KZRenderEditRotate::editRotate();
    rotate->rotateR();
    rotate->flipH();
    const auto effect = editedEffect();
    const auto trim = editedTrim();

    // Holds records of different classes behind one base reference. The comparison is a function
    // because it has to call isEqual on the original record, which the lambdas capture by
    // reference, so those records must outlive the table.
    struct Case {
        QString className;
        pf::ObjectRef record;
        // Listed alphabetically and compared as a whole list, so an additional, missing or
        // misplaced key fails.
        QStringList keys;
        std::vector<float> floats;
        std::function<bool(const pf::ObjectRef&)> equalsRestored;
    };
    const Case cases[] = {
        { "KZRenderEditCrop", crop, { "kNSCodingRatioH", "kNSCodingRatioW", "kNSCodingRatioX", "kNSCodingRatioY" },
            { 0.7f, 0.6f, 0.2f, 0.3f }, [&](const pf::ObjectRef& r) { return crop->isEqual(r); } },
        { "KZRenderEditRotate", rotate, { "kNSCodingFlipH", "kNSCodingFlipV", "kNSCodingRotation" }, {},
            [&](const pf::ObjectRef& r) { return rotate->isEqual(r); } },
        { "KZRenderEditEffect", effect,
            { "kNSCodingBrightness", "kNSCodingContrast", "kNSCodingHue", "kNSCodingSaturation",
                "kNSCodingSharpeness" },
            { 0.25f, 1.75f, 0.4f, 1.3f, 1.9f }, [&](const pf::ObjectRef& r) { return effect->isEqual(r); } },
        { "KZRenderEditTrim", trim,
            { "kNSCodingDuration", "kNSCodingSolo", "kNSCodingTrimMax", "kNSCodingTrimMin", "kNSCodingVolume" },
            { 12.5f, 1.5f, 7.25f, 0.8f }, [&](const pf::ObjectRef& r) { return trim->isEqual(r); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className.toStdString());
        const QByteArray data = archived(c.record);
        const auto layout = archivelayout::layoutOf(data, c.className);
        // The chain must go straight from the record's class to NSObject. A helper base class that
        // leaked into the archive would show up here.
        EXPECT_EQ(layout.classChain, QStringList({ c.className, "NSObject" }));
        const auto entries = layout.entriesWith(c.keys.first());
        // This stops the test when nothing was found, because front() on an empty result is
        // undefined.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries.front(), c.keys);
        // One match shows both that the value is present and that it was written as a single
        // float, since a double has another marker and eight bytes. The rotate record has no
        // floats and skips this loop.
        for (float value : c.floats)
            EXPECT_EQ(data.count(real32(value)), 1) << value << " as a 32-bit real";
        // Asks for the base class only, so the class of the result has to come from the archive
        // and the className check below means something.
        const auto back = pf::KeyedUnarchiver::unarchivedObject<pf::Object>(data);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->className(), c.className);
        EXPECT_TRUE(c.equalsRestored(back));
    }
    // Checks the angle by its number too, so that this result does not rest on isEqual alone.
    EXPECT_EQ(restored<KZRenderEditRotate>(archived(rotate))->iRotation(), 270);
}

TEST(RenderEditArchive, AMissingOrNonFiniteNumberReadsAsTheResetValue)
{
    const QByteArray cropData = archived(editedCrop());
    struct CropCase {
        const char* key;
        float stored;
        float (KZRenderEditCrop::*get)() const;
        float reset;
    };
    // The reset value is not what a setter makes of bad input. A NaN width given to the setter
    // becomes 0, an empty crop, while a NaN width read from an archive becomes 1, the whole photo.
    // The stored numbers must match those in editedCrop.
    const CropCase cropCases[] = {
        { "kNSCodingRatioX", 0.2f, &KZRenderEditCrop::dRatioX, 0 },
        { "kNSCodingRatioY", 0.3f, &KZRenderEditCrop::dRatioY, 0 },
        { "kNSCodingRatioW", 0.7f, &KZRenderEditCrop::dRatioW, 1 },
        { "kNSCodingRatioH", 0.6f, &KZRenderEditCrop::dRatioH, 1 },
    };
    for (const CropCase& c : cropCases) {
        SCOPED_TRACE(c.key);
        // Both helpers take the archive by value, so each damage is applied to an intact copy and
        // one fault is tested at a time.
        for (const QByteArray& damaged :
            { withoutKey(cropData, c.key), withReal(cropData, c.stored, kNaN), withReal(cropData, c.stored, -kInf) }) {
            auto back = restored<KZRenderEditCrop>(damaged);
            ASSERT_TRUE(back);
            EXPECT_EQ((back.get()->*c.get)(), c.reset);
        }
    }

    const QByteArray effectData = archived(editedEffect());
    struct EffectCase {
        const char* key;
        float stored;
        float (KZRenderEditEffect::*get)() const;
    };
    // Here too reading differs from setting: an unusable strength reads as the neutral 1, while
    // the setter turns NaN into 0, the strongest edit downwards.
    const EffectCase effectCases[] = {
        { "kNSCodingSaturation", 0.25f, &KZRenderEditEffect::dSaturation },
        { "kNSCodingBrightness", 1.75f, &KZRenderEditEffect::dBrightness },
        { "kNSCodingContrast", 0.4f, &KZRenderEditEffect::dContrast },
        { "kNSCodingHue", 1.3f, &KZRenderEditEffect::dHue },
        { "kNSCodingSharpeness", 1.9f, &KZRenderEditEffect::dSharpeness },
    };
    for (const EffectCase& c : effectCases) {
        SCOPED_TRACE(c.key);
        for (const QByteArray& damaged : { withoutKey(effectData, c.key), withReal(effectData, c.stored, kInf) }) {
            auto back = restored<KZRenderEditEffect>(damaged);
            ASSERT_TRUE(back);
            EXPECT_EQ((back.get()->*c.get)(), 1.0f);
        }
    }

    const auto trim = editedTrim();
    const QByteArray trimData = archived(trim);
    struct TrimCase {
        const char* key;
        float stored;
        std::function<void(const KZRenderEditTrim&)> check;
    };
    // The end has no fixed reset value. When it is lost it falls back to the duration read from
    // the same archive, so 7.25 becomes 12.5 and the whole video is kept.
    const TrimCase trimCases[] = {
        { "kNSCodingTrimMin", 1.5f, [](const auto& t) { EXPECT_EQ(t.dTrimMin(), 0.0f); } },
        { "kNSCodingTrimMax", 7.25f, [](const auto& t) { EXPECT_EQ(t.dTrimMax(), 12.5f) << "the whole video"; } },
        { "kNSCodingDuration", 12.5f,
            [](const auto& t) {
                // The end of 7.25 is still in this archive, so the ratio below would divide it by
                // 0. It has to give 0 and not infinity.
                EXPECT_EQ(t.dDuration(), 0.0f);
                EXPECT_EQ(t.trimRatioMax(), 0.0f) << "no ratio of no length";
            } },
        { "kNSCodingVolume", 0.8f, [](const auto& t) { EXPECT_EQ(t.dVolume(), 1.0f); } },
    };
    for (const TrimCase& c : trimCases) {
        SCOPED_TRACE(c.key);
        for (const QByteArray& damaged : { withoutKey(trimData, c.key), withReal(trimData, c.stored, kNaN) }) {
            auto back = restored<KZRenderEditTrim>(damaged);
            ASSERT_TRUE(back);
            c.check(*back);
        }
    }
    // A number beyond the float range, or no number at all, in the readable form of the archive
    // (0.8 is the volume's stored value).
    const QByteArray xml = pf::KeyedArchiver::archivedData(pf::Value(trim), nullptr, pf::KeyedArchiver::Format::Xml);
    // The nearest float to 0.8 is about 0.8000000119 when written as a double. The pattern fixes
    // the first digits and leaves the rest open, so it does not depend on how many digits are
    // printed.
    const QRegularExpression volume(QStringLiteral("<real>0\\.80000001\\d*</real>"));
    // 1e300 is a valid double but becomes unusable when narrowed to a float, so a check made on
    // the double alone would let it through. The string tests a value of the wrong type.
    for (const char* stored : { "<real>1e300</real>", "<string>loud</string>" }) {
        QString text = QString::fromUtf8(xml);
        // Without exactly one match the replacement would change nothing or too much, and the
        // checks below would say nothing about the volume.
        ASSERT_EQ(text.count(volume), 1);
        text.replace(volume, QString::fromLatin1(stored));
        auto back = restored<KZRenderEditTrim>(text.toUtf8());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->dVolume(), 1.0f) << stored;
        // One unusable value costs only its own field, and the rest of the record is still read.
        EXPECT_EQ(back->dTrimMax(), 7.25f);
    }

    auto noSolo = restored<KZRenderEditTrim>(withoutKey(trimData, "kNSCodingSolo"));
    ASSERT_TRUE(noSolo);
    // The record was archived with solo off, so true can only be the default for the missing key.
    EXPECT_TRUE(noSolo->bSolo());
}

TEST(KZRenderEditTrim, MadeForAVideoOfSomeLength)
{
    // A length of 0 gives no record, so callers must be ready for null. A length of -2 does give
    // one, with its end at -2, so a record that exists is no proof of a positive length.
    EXPECT_FALSE(KZRenderEditTrim::editTrimOf(0));
    auto trim = KZRenderEditTrim::editTrimOf(12.5f);
    ASSERT_TRUE(trim);
    EXPECT_EQ(trim->dTrimMin(), 0.0f);
    EXPECT_EQ(trim->dTrimMax(), 12.5f);
    EXPECT_EQ(trim->dVolume(), 1.0f);
    EXPECT_TRUE(trim->bSolo());
    EXPECT_EQ(trim->trimedDuraton(), 12.5f);
    auto negative = KZRenderEditTrim::editTrimOf(-2);
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->dTrimMax(), -2.0f);

    trim->setDTrimMin(1.5f);
    trim->setDTrimMax(7);
    // Both times are printed with one decimal, also for a whole number such as 7.0.
    EXPECT_EQ(trim->description(), QStringLiteral("KZRenderEditTrim  -  Min:1.5  -  Max:7.0"));
    trim->reset();
    EXPECT_EQ(trim->dTrimMax(), 12.5f) << "the duration stays";
}

TEST(KZRenderEditTrim, SettersKeepASecondBetweenTheEnds)
{
    const auto Min = &KZRenderEditTrim::setDTrimMin, Max = &KZRenderEditTrim::setDTrimMax,
               Volume = &KZRenderEditTrim::setDVolume;
    struct Case {
        const char* what;
        float duration;
        Edits<KZRenderEditTrim> edits;
        float min, max, volume;
    };
    // The setter called last gives way to the other end. With the end at 5, a start of 4.5 is held
    // at 4, but with the start at 4.5, an end of 5 is raised to 5.5. A NaN end takes the start
    // plus one second, here 5. A video of 0.6 seconds has no room for that second, so the start
    // stays 0 and the end 0.6.
    const Case cases[] = {
        { "start held a second before the end", 12.5f, { { Min, 12 } }, 11.5f, 12.5f, 1 },
        { "start not below 0", 12.5f, { { Min, -3 } }, 0, 12.5f, 1 },
        { "a NaN start takes 0", 12.5f, { { Min, 3 }, { Min, kNaN } }, 0, 12.5f, 1 },
        { "end held a second after the start", 12.5f, { { Min, 4 }, { Max, 4.2f } }, 4, 5, 1 },
        { "end not beyond the video", 12.5f, { { Min, 4 }, { Max, 20 } }, 4, 12.5f, 1 },
        { "a NaN end takes its lower bound", 12.5f, { { Min, 4 }, { Max, kNaN } }, 4, 5, 1 },
        { "end first, then start", 12.5f, { { Max, 5 }, { Min, 4.5f } }, 4, 5, 1 },
        { "start first, then end", 12.5f, { { Min, 4.5f }, { Max, 5 } }, 4.5f, 5.5f, 1 },
        { "a video under a second keeps its length", 0.6f, { { Max, 0.1f }, { Max, 3 }, { Min, 0.3f } }, 0, 0.6f, 1 },
        { "volume has no upper bound", 12.5f, { { Volume, 2.5f } }, 0, 12.5f, 2.5f },
        { "volume not below 0", 12.5f, { { Volume, -1 } }, 0, 12.5f, 0 },
        { "a NaN volume takes 0", 12.5f, { { Volume, kNaN } }, 0, 12.5f, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto trim = KZRenderEditTrim::editTrimOf(c.duration);
        apply(*trim, c.edits);
        EXPECT_FLOAT_EQ(trim->dTrimMin(), c.min);
        EXPECT_FLOAT_EQ(trim->dTrimMax(), c.max);
        EXPECT_FLOAT_EQ(trim->dVolume(), c.volume);
    }
}

TEST(KZRenderEditTrim, MapsTimesAndRatiosIntoTheVideo)
{
    auto trim = KZRenderEditTrim::editTrimOf(4);
    trim->setDTrimMin(2);
    // The time counts from the start of the trim at 2, so 1 maps to 3, and 3 would give 5 but is
    // held at 4. Going back, -5 gives -3 and is held at 0, the start of the video and not of the
    // trim.
    for (const auto& [time, mapped] : { std::pair { 3.0f, 4.0f }, { 1.0f, 3.0f }, { -5.0f, 0.0f } })
        EXPECT_EQ(trim->mappedTime(time), mapped) << time;

    EXPECT_FLOAT_EQ(trim->trimRatioMin(), 0.5f);
    EXPECT_FLOAT_EQ(trim->trimRatioMax(), 1.0f);
    // A ratio is a share of the whole duration of 4, so 0.25 is 1 second and 0.5 is 2. The two
    // ends then lie exactly one second apart, the least the setters allow, and neither is moved.
    trim->updateTrimRatioMin(0.25f);
    EXPECT_FLOAT_EQ(trim->dTrimMin(), 1.0f);
    trim->updateTrimRatioMax(0.5f);
    EXPECT_FLOAT_EQ(trim->dTrimMax(), 2.0f);
    // A ratio outside 0 to 1 is refused and leaves the record as it was. The time setters behave
    // differently, as they turn -3 or NaN into 0.
    for (float wrong : { -0.1f, 1.1f, kNaN }) {
        trim->updateTrimRatioMin(wrong);
        trim->updateTrimRatioMax(wrong);
        EXPECT_FLOAT_EQ(trim->dTrimMin(), 1.0f) << "refused: " << wrong;
        EXPECT_FLOAT_EQ(trim->dTrimMax(), 2.0f) << "refused: " << wrong;
    }

    // The ends are still 1 and 2 seconds, so both ratios would divide by 0 without a check for it.
    trim->setDDuration(0);
    EXPECT_EQ(trim->trimRatioMin(), 0.0f);
    EXPECT_EQ(trim->trimRatioMax(), 0.0f);
}

TEST(KZRenderEditTrim, EqualOnlyWhenEveryFieldIs)
{
    auto trim = KZRenderEditTrim::editTrimOf(12.5f);
    trim->setDTrimMin(1);
    auto copy = trim->copy();
    EXPECT_TRUE(trim->isEqual(copy));
    copy->setDTrimMin(2);
    EXPECT_EQ(trim->dTrimMin(), 1.0f) << "the copy is independent";

    struct Case {
        const char* what;
        std::function<void(KZRenderEditTrim&)> edit;
    };
    // Each row changes one field of a new copy, so a field left out of isEqual makes its own row
    // fail. The NaN row follows from the comparison itself, since NaN equals no number.
    const Case cases[] = {
        { "solo", [](auto& t) { t.setBSolo(false); } },
        { "volume", [](auto& t) { t.setDVolume(0.9f); } },
        { "duration", [](auto& t) { t.setDDuration(12.6f); } },
        { "end", [](auto& t) { t.setDTrimMax(12); } },
        { "a NaN is never equal", [](auto& t) { t.setDDuration(kNaN); } },
    };
    for (const Case& c : cases) {
        auto other = trim->copy();
        c.edit(*other);
        EXPECT_FALSE(trim->isEqual(other)) << c.what;
    }
    EXPECT_FALSE(trim->isEqual(KZRenderEditCrop::editCrop()));

    // The static form exists for pairs where either side may be null. Two nulls are equal, one
    // null is not, and two records are compared field by field.
    EXPECT_TRUE(KZRenderEditTrim::isEqualTrim(nullptr, nullptr)) << "two pictures without a trim";
    EXPECT_FALSE(KZRenderEditTrim::isEqualTrim(trim, nullptr));
    EXPECT_FALSE(KZRenderEditTrim::isEqualTrim(nullptr, trim));
    EXPECT_TRUE(KZRenderEditTrim::isEqualTrim(trim, trim->copy()));
}
