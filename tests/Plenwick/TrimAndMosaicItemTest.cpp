/*
 * Checks how times in seconds, held as doubles, become whole microseconds and back, and what
 * survives an archive. The trim item and the transformer must agree on the conversion: 1.5 s is
 * 1500000, and a fraction of a microsecond is cut off toward zero. The trim and mosaic tests send
 * their items through one shared helper that archives to bytes and reads a new object back. Values
 * that the coder keys do not name are expected to return at their defaults.
 */
#include "AppExtention/Convert/Double2LMFFTimeTransformer.h"
#include "AppExtention/Convert/MosaicItem.h"
#include "AppExtention/Convert/MovieTrimItem.h"

#include "Core/KeyedArchive.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Errors are reported with EXPECT, so the helper still returns after a failure and the result may
// be null. Callers assert on it before using it.
template <class T> std::shared_ptr<T> archivedAndBack(const std::shared_ptr<T>& object)
{
    QString error;
    const QByteArray data = pf::KeyedArchiver::archivedData(pf::Value(object), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    auto back = pf::KeyedUnarchiver::unarchivedObject<T>(data, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return back;
}

} // namespace

TEST(MovieTrimItem, TimesAndDescription)
{
    // Each case gives the two inputs, the expected stop in seconds, the three expected times in
    // microseconds and the text. A null description means that the text is not compared.
    struct Case {
        double start, duration;
        double stop;
        fftime startTime, stopTime, durationTime;
        const char* description;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The stop time is cut from the sum in seconds, not added up from the two cut times. In the
    // third case 1.5 and 1.9 microseconds each give 1, but their sum of 3.4 gives 3, not 2. The
    // description rounds to six decimals instead, so the same start reads 0.000002.
    const std::vector<Case> cases = {
        { 1.5, 2.25, 3.75, 1500000, 3750000, 2250000, "1.500000 2.250000" },
        { 0, 0, 0, 0, 0, 0, "0.000000 0.000000" },
        // Truncated toward zero, on both sides of it.
        { 0.0000015, 0.0000019, 0.0000034, 1, 3, 1, "0.000002 0.000002" },
        { -0.0000015, 2, 1.9999985, -1, 1999998, 2000000, "-0.000002 2.000000" },
        // A time that is not a number, or too large, is no time at all.
        { nan, 1, nan, 0, 0, 1000000, "nan 1.000000" },
        { 1e300, 1, 1e300, 0, 0, 1000000, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        MovieTrimItem item;
        item.setStart(c.start);
        item.setDuration(c.duration);
        // NaN is equal to nothing, itself included, so it needs a check of its own.
        if (std::isnan(c.stop))
            EXPECT_TRUE(std::isnan(item.stop()));
        else
            EXPECT_DOUBLE_EQ(item.stop(), c.stop);
        EXPECT_EQ(item.startTime(), c.startTime);
        EXPECT_EQ(item.stopTime(), c.stopTime);
        EXPECT_EQ(item.durationTime(), c.durationTime);
        if (c.description) {
            EXPECT_EQ(item.description(), QString::fromLatin1(c.description));
        }
    }
}

TEST(MovieTrimItem, ArchiveAndCopyKeepOnlyTheFourArchivedValues)
{
    auto item = std::make_shared<MovieTrimItem>();
    EXPECT_EQ(item->allCoderKeys(),
        (QStringList { QStringLiteral("start"), QStringLiteral("duration"), QStringLiteral("fadeIn"),
            QStringLiteral("fadeOut") }));
    item->setStart(1.25);
    item->setDuration(3.5);
    item->setFadeIn(0.5);
    item->setFadeOut(0.75);
    // The three base values are set to something other than zero, so that the zeros expected below
    // prove they were left behind.
    item->setBase(7000000);
    item->setBaseStartTime(1000000);
    item->setBaseStopTime(9000000);

    // A copy must drop the same values as an archive, so both results go through the same checks.
    const std::vector<std::pair<const char*, std::shared_ptr<MovieTrimItem>>> results
        = { { "archive", archivedAndBack(item) }, { "copy", item->copyAs<MovieTrimItem>() } };
    for (const auto& [how, back] : results) {
        SCOPED_TRACE(how);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->start(), 1.25);
        EXPECT_EQ(back->duration(), 3.5);
        EXPECT_EQ(back->fadeIn(), 0.5);
        EXPECT_EQ(back->fadeOut(), 0.75);
        EXPECT_EQ(back->base(), 0);
        EXPECT_EQ(back->baseStartTime(), 0);
        EXPECT_EQ(back->baseStopTime(), 0);
    }
}

TEST(MosaicItem, ModeSelectsTheRegionAndAnArchiveComesBackInModeZero)
{
    auto item = std::make_shared<MosaicItem>();
    EXPECT_EQ(item->allCoderKeys(),
        (QStringList { QStringLiteral("mosaicRect"), QStringLiteral("startTime"), QStringLiteral("endTime") }));
    const QRectF first(0.1, 0.2, 0.3, 0.4);
    const QRectF second(0.5, 0.5, 0.25, 0.125);
    // A new item is in mode 0, so this rectangle goes to the first region. The setter writes to
    // whichever region the mode selects at that moment.
    item->setMosaicRect(first);
    item->setMosaicMode(1);
    item->setMosaicRect(second);
    EXPECT_EQ(item->rectForMode0(), first);
    EXPECT_EQ(item->rectForMode1(), second);
    EXPECT_EQ(item->mosaicRect(), second);
    // Any mode but 0 is the second region.
    item->setMosaicMode(-3);
    EXPECT_EQ(item->mosaicRect(), second);
    item->setMosaicMode(0);
    EXPECT_EQ(item->mosaicRect(), first);

    // Archiving in mode 1 stores the second region under the one key mosaicRect. The mode is not
    // archived, so the new item reads it in mode 0 and puts it in the first region. The original
    // first region is lost.
    item->setMosaicMode(1);
    item->setStartTime(2000000);
    // An end that is negative and before the start is kept as it is, not clamped or swapped.
    item->setEndTime(-5);
    auto back = archivedAndBack(item);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->mosaicMode(), 0);
    EXPECT_EQ(back->rectForMode0(), second);
    EXPECT_EQ(back->mosaicRect(), second);
    EXPECT_EQ(back->startTime(), 2000000);
    EXPECT_EQ(back->endTime(), -5);
    // Key-value access reaches the current region too, as the archive does.
    EXPECT_EQ(back->valueForKey(QStringLiteral("mosaicRect")), pf::Value(second));
}

TEST(Double2LMFFTimeTransformer, FoundByNameAndConvertsBothWays)
{
    auto t = pf::ValueTransformer::valueTransformerForName(QStringLiteral("Double2LMFFTimeTransformer"));
    ASSERT_TRUE(std::dynamic_pointer_cast<Double2LMFFTimeTransformer>(t));
    EXPECT_TRUE(t->allowsReverseTransformation());
    EXPECT_EQ(t->transformedValueKind(), pf::Value::Kind::Double);

    struct Forward {
        pf::Value time;
        double seconds;
    };
    // The fraction of a microsecond is dropped before the division: 1500000.9 gives exactly 1.5,
    // not 1.5000009. The result is a Double for whole and fractional input alike.
    for (const Forward& c : std::vector<Forward> { { pf::Value::integer(1500000), 1.5 },
             { pf::Value::integer(-250000), -0.25 }, { pf::Value(0), 0 }, { pf::Value(1500000.9), 1.5 } }) {
        SCOPED_TRACE(c.time.debugString().toStdString());
        const pf::Value out = t->transformedValue(c.time);
        EXPECT_EQ(out.kind(), pf::Value::Kind::Double);
        EXPECT_DOUBLE_EQ(out.toDouble(), c.seconds);
    }
    struct Reverse {
        pf::Value seconds;
        int64_t time;
    };
    // The way back cuts toward zero too, so 1.5 microseconds gives 1 and -1.5 gives -1. The result
    // is an Int, also when the seconds came as a Double.
    for (const Reverse& c : std::vector<Reverse> { { pf::Value(1.5), 1500000 }, { pf::Value(0.0000015), 1 },
             { pf::Value(-0.0000015), -1 }, { pf::Value(3), 3000000 } }) {
        SCOPED_TRACE(c.seconds.debugString().toStdString());
        const pf::Value out = t->reverseTransformedValue(c.seconds);
        EXPECT_EQ(out.kind(), pf::Value::Kind::Int);
        EXPECT_EQ(out.toInt64(), c.time);
    }
}
