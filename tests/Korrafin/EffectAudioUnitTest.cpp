/*
 * Checks the audio effects from their parameter tables to the sound they produce. Most tests build
 * an effect from a dictionary holding its name and some parameter values, reset it, feed it
 * interleaved stereo floats at 44100 Hz and read the same number of frames back. Results are
 * mostly judged by RMS or peak level, since filters change phase and need time to settle. A single
 * effect owns a line, and the line holds the unit whose parameters are addressed by row number; a
 * graphic equaliser is a chain of such effects. The last test runs the whole path through a movie.
 */
#include "Korrafin/Audio/LMAudioLine.h"
#include "Korrafin/Audio/LMEffectAudioArrayUnit.h"
#include "Korrafin/Audio/LMEffectAudioUnit.h"
#include "Korrafin/Audio/LMEffectTable.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "MediaFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

using Info = pf::ValueDictionary;

// Both channels carry the same samples, left at 2i and right at 2i + 1. With the default amplitude
// of 0.1, a lift of 20 dB multiplies by ten and peaks at 1.0.
std::vector<float> sine(double frequency, int frames, double amplitude = 0.1)
{
    std::vector<float> samples(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i)
        samples[size_t(2 * i)] = samples[size_t(2 * i + 1)]
            = float(amplitude * std::sin(2 * std::numbers::pi * frequency * i / 44100.0));
    return samples;
}

// The count is in floats, not frames, so both channels go into one figure. An empty range gives 0
// instead of a division by zero.
double rms(const float* samples, size_t count)
{
    double sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    return count ? std::sqrt(sum / double(count)) : 0;
}

// Runs the input through the effect the way the engine movie does, in blocks of 2048 frames.
std::vector<float> processed(LMEffectAudioUnit& effect, const std::vector<float>& input)
{
    // Each run begins with a reset, so one effect can be measured several times in a row, as the
    // parameter test does.
    effect.resetEffectAudioUnit();
    std::vector<float> output(input.size());
    const int frames = int(input.size() / 2);
    for (int done = 0; done < frames; done += 2048) {
        // The last block is whatever remains: 44100 frames make 21 full blocks and one of 1092.
        const int n = std::min(2048, frames - done);
        effect.appendAudioChannelSamples(input.data() + size_t(done) * 2, n);
        effect.readAudioChannelSamples(output.data() + size_t(done) * 2, n);
    }
    return output;
}

// The level change of a sine in dB, measured after the filters have settled.
double liftOf(LMEffectAudioUnit& effect, double frequency)
{
    const int frames = 44100;
    const std::vector<float> input = sine(frequency, frames);
    const std::vector<float> output = processed(effect, input);
    // Halving the frames before doubling keeps the offset even, so the measured part starts on a
    // left sample: 22050 frames are 44100 floats. Input and output are cut at the same place, and
    // ten times the RMS comes out as 20 dB.
    const size_t skip = size_t(frames / 2) * 2;
    return 20
        * std::log10(rms(output.data() + skip, output.size() - skip) / rms(input.data() + skip, input.size() - skip));
}

// The value getters and setters of an effect want the unit itself as an argument. This fetches it
// through the line and gives null for an effect without one.
std::shared_ptr<LMAudioUnit> unitOf(const LMEffectAudioUnit& effect)
{
    return effect.audioLine() ? effect.audioLine()->effectUnit() : nullptr;
}

} // namespace

// These names are also the keys by which settings are looked up and effects are built, so a
// changed spelling breaks more than this list.
TEST(EffectAudioUnit, ListsTheEffectsInTableOrder)
{
    const QStringList expected { "Peak Limiter", "Dynamics Processor", "Low Pass", "High Pass", "Band Pass",
        "High Shelf", "Low Shelf", "Parametric EQ", "Distortion", "N Band EQ", "Graphic EQ 3", "Graphic EQ 10",
        "Graphic EQ 31", "Matrix Reverb", "AU Filter", "Roger Beep", "Net Send", "Multi Band Compressor" };
    EXPECT_EQ(LMEffectAudioUnit::getAllEffects(), expected);
}

TEST(EffectAudioUnit, DescribesParametersAndGraphicBands)
{
    // The position of a row is the parameter number used with the unit elsewhere in these tests: 0
    // is the centre frequency, 1 the Q and 2 the gain.
    const auto parametric = LMEffectAudioUnit::getEffectSettingsByName("Parametric EQ");
    ASSERT_EQ(parametric.size(), 3u);
    const double values[] = { 2000, 1, 0 };
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(parametric[i].at("value").toDouble(), values[i]);
    EXPECT_EQ(parametric[0].at("name").toString(), "Center Freq");
    EXPECT_EQ(parametric[0].at("min").toDouble(), 20);
    EXPECT_EQ(parametric[0].at("max").toDouble(), 20000);
    EXPECT_EQ(parametric[0].at("unit").toString(), "Hz");
    EXPECT_EQ(parametric[2].at("unit").toString(), "dB");

    struct Case {
        QString name;
        size_t count;
        QString first, last;
    };
    // An empty list does not mean that an effect is unknown: "Net Send" exists without parameters
    // and gives the same answer as a name that is not in the table. "Graphic EQ" without a band
    // count is accepted and gives the ten bands.
    const Case cases[] = {
        { "Graphic EQ 31", 31, "20 Hz", "20000 Hz" },
        { "Graphic EQ 10", 10, "40 Hz", "20500 Hz" },
        { "Graphic EQ 3", 3, "80 Hz", "12000 Hz" },
        { "Net Send", 0, {}, {} },
        { "No Such Effect", 0, {}, {} },
        { "Multi Band Compressor", 19, "Pre Gain", "EQ 4" },
        { "Graphic EQ", 10, "40 Hz", "20500 Hz" },
    };
    for (const auto& c : cases) {
        const auto settings = LMEffectAudioUnit::getEffectSettingsByName(c.name);
        ASSERT_EQ(settings.size(), c.count) << c.name.toStdString();
        // front() and back() are undefined on an empty vector, so the effects without rows are
        // checked by their count alone.
        if (c.count) {
            EXPECT_EQ(settings.front().at("name").toString(), c.first) << c.name.toStdString();
            EXPECT_EQ(settings.back().at("name").toString(), c.last) << c.name.toStdString();
        }
    }
    // Any other band count gives the ten bands, each a copy of the last gain row.
    const auto seven = LMEffectAudioUnit::getGraphicEQEffectSettingsByBands(7);
    ASSERT_EQ(seven.size(), 10u);
    EXPECT_EQ(seven[1].at("name").toString(), "80 Hz");
    EXPECT_EQ(seven[1].at("min").toDouble(), -20);
    EXPECT_EQ(seven[1].at("max").toDouble(), 20);
    EXPECT_EQ(seven[1].at("value").toDouble(), 0);
    EXPECT_EQ(seven[1].at("unit").toString(), "dB");
    EXPECT_TRUE(LMEffectAudioUnit::useGraphicEQArray("Graphic EQ 10"));
    EXPECT_FALSE(LMEffectAudioUnit::useGraphicEQArray("Parametric EQ"));
}

TEST(EffectAudioUnit, FactoryClampsSettingsAndRefusesWhatIsNoEffect)
{
    // A gain of 50 lies above the row's maximum of 20 and is limited to it, so the effect is still
    // built.
    const auto eq = LMEffectAudioUnit::effectAudioWithInfo({ { "name", "Parametric EQ" }, { "Gain", 50 } });
    ASSERT_TRUE(eq);
    const auto unit = unitOf(*eq);
    ASSERT_TRUE(unit);
    EXPECT_EQ(eq->effectNodeValueForKey(2, unit), 20.0f);
    // Rows not given keep the table's defaults.
    EXPECT_EQ(eq->effectNodeValueForKey(0, unit), 2000.0f);
    EXPECT_EQ(eq->effectNodeValueForKey(1, unit), 1.0f);
    // A default outside its own row's range starts at the range's edge.
    const auto reverb = LMEffectAudioUnit::effectAudioWithInfo({ { "name", "Matrix Reverb" } });
    ASSERT_TRUE(reverb);
    EXPECT_FLOAT_EQ(reverb->effectNodeValueForKey(2, unitOf(*reverb)), 0.02f);

    // The factory gives null for an unknown name, for no name at all and for a graphic equaliser
    // with nothing to do. Gains as small as 0.0009 and -0.0005 count as flat, and so do bands that
    // are not mentioned.
    const Info refused[] = {
        { { "name", "No Such Effect" } },
        {},
        { { "name", "Graphic EQ 10" }, { "80 Hz", 0.0009 }, { "160 Hz", -0.0005 } },
        { { "name", "Graphic EQ 31" } },
    };
    for (const auto& info : refused)
        EXPECT_EQ(LMEffectAudioUnit::effectAudioWithInfo(info), nullptr);

    // A graphic equaliser is a cascade of one parametric equaliser per band that is not flat.
    const auto graphic = LMEffectAudioUnit::effectAudioWithInfo(
        { { "name", "Graphic EQ 10" }, { "80 Hz", 6 }, { "160 Hz", 0 }, { "20500 Hz", -30 } });
    const auto cascade = std::dynamic_pointer_cast<LMEffectAudioArrayUnit>(graphic);
    ASSERT_TRUE(cascade);
    ASSERT_EQ(cascade->effects().size(), 2u);
    // (centre, Q, gain) of each band, in the settings' key order.
    std::vector<std::array<float, 3>> bands;
    for (const auto& band : cascade->effects()) {
        const auto u = unitOf(*band);
        bands.push_back({ band->effectNodeValueForKey(0, u), band->effectNodeValueForKey(1, u),
            band->effectNodeValueForKey(2, u) });
    }
    // The band at 20500 Hz comes first because the keys are compared as text, where "20500 Hz"
    // sorts before "80 Hz". Its centre is limited to 20000 and its gain of -30 to -20. The band at
    // 160 Hz has gain 0 and gets no equaliser.
    const std::vector<std::array<float, 3>> expected { { 20000, 0.1f, -20 }, { 80, 0.1f, 6 } };
    EXPECT_EQ(bands, expected);
}

TEST(EffectAudioUnit, EqualisersLiftTheirBandsOnSines)
{
    struct Case {
        Info info;
        double frequency, lift, tolerance;
    };
    // Each effect is measured at one frequency where its gain should show in full. For the N band
    // equaliser the two gains add up: 10 - 4 = 6 dB. The shelves are measured well beyond their
    // corner, at 40 Hz for 200 and at 18000 Hz for 10000, with a wider tolerance than the peaks.
    // "Net Send" must leave the level alone.
    const Case cases[] = {
        { { { "name", "Parametric EQ" }, { "Gain", 50 } }, 2000, 20, 0.3 },
        { { { "name", "Parametric EQ" }, { "Center Freq", 500 }, { "Q", 4 }, { "Gain", -12 } }, 500, -12, 0.3 },
        { { { "name", "Graphic EQ 10" }, { "1280 Hz", 9 } }, 1280, 9, 0.3 },
        { { { "name", "Graphic EQ 31" }, { "500 Hz", -6 } }, 500, -6, 0.3 },
        { { { "name", "N Band EQ" }, { "Frequency", 3000 }, { "Gain", 10 }, { "Global Gain", -4 } }, 3000, 6, 0.3 },
        { { { "name", "Low Shelf" }, { "Cut Off Frequency", 200 }, { "Gain", 12 } }, 40, 12, 1.0 },
        { { { "name", "High Shelf" }, { "Cut Off Frequency", 10000 }, { "Gain", -12 } }, 18000, -12, 1.5 },
        { { { "name", "AU Filter" }, { "Center Freq 2", 1000 }, { "Center Gain 2", 12 } }, 1000, 12, 0.3 },
        { { { "name", "Net Send" } }, 1000, 0, 1e-6 },
    };
    for (const auto& c : cases) {
        const auto effect = LMEffectAudioUnit::effectAudioWithInfo(c.info);
        ASSERT_TRUE(effect) << c.info.at("name").toString().toStdString();
        EXPECT_NEAR(liftOf(*effect, c.frequency), c.lift, c.tolerance) << c.info.at("name").toString().toStdString();
    }
}

// Only rough limits are set, so the exact slope of a filter may change. The pass frequency may
// lose up to 4 dB, while the stop frequency has to fall below a tenth of its level, which is -20
// dB.
TEST(EffectAudioUnit, FiltersPassAndStopTheirBands)
{
    struct Case {
        Info info;
        double pass, stop;
    };
    const Case cases[] = {
        { { { "name", "Low Pass" }, { "Cutoff Frequency", 500 } }, 100, 8000 },
        { { { "name", "High Pass" }, { "Cutoff Frequency", 4000 } }, 12000, 300 },
        { { { "name", "Band Pass" }, { "Center Frequency", 2000 }, { "Bandwidth", 1200 } }, 2000, 12000 },
    };
    for (const auto& c : cases) {
        const auto effect = LMEffectAudioUnit::effectAudioWithInfo(c.info);
        ASSERT_TRUE(effect);
        EXPECT_GT(liftOf(*effect, c.pass), -4) << c.info.at("name").toString().toStdString();
        EXPECT_LT(liftOf(*effect, c.stop), -20) << c.info.at("name").toString().toStdString();
    }
}

TEST(EffectAudioUnit, EveryEffectGivesWholeFiniteBlocksAtItsExtremes)
{
    enum class Setting { Defaults, Minimum, Maximum };
    const std::vector<float> input = sine(1000, 6000, 0.8);
    for (const QString& name : LMEffectAudioUnit::getAllEffects()) {
        for (Setting setting : { Setting::Defaults, Setting::Minimum, Setting::Maximum }) {
            // With the defaults only the name is given, and the factory fills in the table's
            // values. For the two extremes every row of the effect is set to its own minimum or
            // maximum at once.
            Info info { { "name", name } };
            for (const auto& row : LMEffectAudioUnit::getEffectSettingsByName(name)) {
                const char* key = setting == Setting::Minimum ? "min" : "max";
                // A flat graphic equaliser is no effect: its defaults are tried at +-20 instead.
                if (setting != Setting::Defaults || LMEffectAudioUnit::useGraphicEQArray(name))
                    info[row.at("name").toString()] = row.at(setting == Setting::Defaults ? "max" : key);
            }
            const std::string label = name.toStdString() + " " + std::to_string(int(setting));
            const auto effect = LMEffectAudioUnit::effectAudioWithInfo(info);
            ASSERT_TRUE(effect) << label;
            // Every line hands exactly the frames asked for to its output.
            auto cascade = std::dynamic_pointer_cast<LMEffectAudioArrayUnit>(effect);
            // A cascade has one line per band, so each is checked by itself; any other effect is
            // treated as a list of one.
            const auto lines = cascade ? cascade->effects() : std::vector { effect };
            for (const auto& part : lines) {
                int delivered = 0;
                // The output callback comes first, then the number of frames, then the callback
                // that supplies the input. A frame is two floats, hence 8 bytes. The odd number
                // 777 is no multiple of a usual block size, and a null buffer counts as nothing
                // delivered.
                part->audioLine()->processAudioData([&](void* bytes, int n) { delivered += bytes ? n : 0; }, 777,
                    [&](void* bytes, int n) { std::memcpy(bytes, input.data(), size_t(n) * 8); });
                EXPECT_EQ(delivered, 777) << label;
            }
            // The direct pull above has already run sound through the line; processed resets the
            // effect before it starts on its own blocks. The check on each sample catches NaN as
            // well as infinity, which a filter pushed to an extreme could produce.
            const std::vector<float> output = processed(*effect, input);
            for (size_t i = 0; i < output.size(); ++i)
                ASSERT_TRUE(std::isfinite(output[i])) << label << " sample " << i;
        }
    }
}

TEST(EffectAudioUnit, BlocksComeBackInPlaceWithoutGaps)
{
    // 2500 frames go through three slices (1024, 1024, 452); an identity effect and a flat
    // equaliser give back what went in, with nothing lost or inserted between blocks.
    std::vector<float> input(size_t(2) * 5000);
    // Neighbouring floats of this slow wave differ by up to 0.0005, more than the tolerance of
    // 1e-4, so swapped channels or a shift by one frame would be noticed.
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = float(std::sin(double(i) * 0.001)) * 0.5f;
    for (const char* name : { "Net Send", "Parametric EQ" }) {
        const auto effect = LMEffectAudioUnit::effectAudioWithInfo({ { "name", name } });
        ASSERT_TRUE(effect);
        effect->resetEffectAudioUnit();
        // The input stays within 0.5 on either side of zero, so a sample left at 9 shows a place
        // that was never written.
        std::vector<float> output(input.size(), 9.0f);
        for (int block = 0; block < 2; ++block) {
            effect->appendAudioChannelSamples(input.data() + size_t(block) * 5000, 2500);
            effect->readAudioChannelSamples(output.data() + size_t(block) * 5000, 2500);
        }
        for (size_t i = 0; i < output.size(); ++i)
            ASSERT_NEAR(output[i], input[i], 1e-4) << name << " sample " << i;
        // Reading as many frames as were appended must empty the ring buffer. Anything left over
        // would delay the following blocks.
        EXPECT_EQ(effect->ringBuffer()->dataCount(), 0);
    }
}

// A limiter that looks ahead gives its sound out late. The reset puts silence into the ring buffer
// beforehand, so the first read already finds as many frames as it asks for.
TEST(EffectAudioUnit, LimiterLatencyPrefillsSilence)
{
    struct Case {
        double attack;
        int frames;
    };
    // (int)(L x 44100) + 2, rounded down to a multiple of 4.
    const Case cases[] = { { 0.001, 44 }, { 0.012, 528 }, { 0.03, 1324 } };
    for (const auto& c : cases) {
        const auto limiter
            = LMEffectAudioUnit::effectAudioWithInfo({ { "name", "Peak Limiter" }, { "Attack Time", c.attack } });
        ASSERT_TRUE(limiter);
        EXPECT_NEAR(limiter->audioLine()->effectLatency(), c.attack, 1e-6);
        limiter->resetEffectAudioUnit();
        // The ring buffer counts bytes, 8 for each stereo frame. For 0.012 s: 0.012 x 44100 =
        // 529.2, cut to 529, plus 2 is 531, and the multiple of 4 below it is 528 frames.
        EXPECT_EQ(limiter->ringBuffer()->dataCount(), c.frames * 8) << c.attack;
    }
    const auto eq = LMEffectAudioUnit::effectAudioWithInfo({ { "name", "Parametric EQ" } });
    eq->resetEffectAudioUnit();
    // Without latency no silence is put in, so the buffer is empty after a reset.
    EXPECT_EQ(eq->audioLine()->effectLatency(), 0.0);
    EXPECT_EQ(eq->ringBuffer()->dataCount(), 0);
}

TEST(EffectAudioUnit, DynamicsHoldLoudSinesDown)
{
    // A sine at 0.5 (-6 dBFS) raised by 20 dB: the limiter keeps it under full scale; the
    // compressors bring it well below what the gain alone would make.
    struct Case {
        Info info;
        double most;
    };
    const Case cases[] = {
        { { { "name", "Peak Limiter" }, { "Pre Gain", 20 } }, 1.01 },
        { { { "name", "Dynamics Processor" }, { "Threshold", -30 }, { "Head Room", 6 }, { "Master Gain", 20 } }, 2.0 },
        { { { "name", "Multi Band Compressor" }, { "Pre Gain", 20 } }, 2.0 },
    };
    // Gain alone would raise the peak of 0.5 by a factor of ten to 5.0, far above each of the
    // limits in the table.
    const std::vector<float> input = sine(1000, 44100, 0.5);
    for (const auto& c : cases) {
        const auto effect = LMEffectAudioUnit::effectAudioWithInfo(c.info);
        ASSERT_TRUE(effect);
        const std::vector<float> output = processed(*effect, input);
        float peak = 0;
        // Only the second half is searched, because the gain reduction needs some time to take
        // hold and the start of the tone may overshoot.
        for (size_t i = output.size() / 2; i < output.size(); ++i)
            peak = std::max(peak, std::fabs(output[i]));
        const std::string label = c.info.at("name").toString().toStdString();
        EXPECT_LT(peak, c.most) << label;
        // The lower limit keeps an effect that falls silent from passing as one that holds the
        // level down.
        EXPECT_GT(peak, 0.05) << label;
    }
}

TEST(EffectAudioUnit, ParameterChangesReachTheSound)
{
    const auto eq = LMEffectAudioUnit::effectAudioWithInfo({ { "name", "Parametric EQ" } });
    ASSERT_TRUE(eq);
    // The default gain is 0 dB, so the equaliser starts out flat; this is the level that the later
    // change is compared with.
    EXPECT_NEAR(liftOf(*eq, 2000), 0, 0.1);
    const auto unit = unitOf(*eq);
    // The value comes before the parameter number. The new gain has to survive the reset with
    // which the next measurement begins.
    eq->setEffectNodeValue(12, 2, unit);
    EXPECT_NEAR(liftOf(*eq, 2000), 12, 0.3);
    // Out of range values are limited; unknown parameters are refused.
    eq->setEffectNodeValue(-99, 2, unit);
    EXPECT_EQ(eq->effectNodeValueForKey(2, unit), -20.0f);
    eq->setEffectNodeValue(5, 77, unit);
    // Reading an unknown parameter gives 0 rather than an error, so a result of 0 does not tell
    // whether the parameter exists.
    EXPECT_EQ(eq->effectNodeValueForKey(77, unit), 0.0f);
}

TEST(EffectAudioUnit, LineAroundAUnit)
{
    auto line = LMAudioLine::audioLine();
    // A unit is made only if type and subtype are both known: the first call has an unknown
    // subtype, the second a known one under the wrong type.
    EXPECT_EQ(line->createAUNode(LMAudioUnit::kEffectType, LMEffectTable::fourCC("zzzz")), nullptr);
    EXPECT_EQ(line->createAUNode(LMEffectTable::fourCC("aumu"), LMEffectTable::fourCC("pmeq")), nullptr);
    // Loading null leaves the line unloaded, and its getters then answer with null or 0, so they
    // can be called before a unit is there.
    line->loadLineWithAudioUnit(nullptr);
    EXPECT_FALSE(line->isLoaded());
    EXPECT_EQ(line->effectUnit(), nullptr);
    EXPECT_EQ(line->effectLatency(), 0.0);
    EXPECT_EQ(line->maxFramesPerSlice(), 0);

    const auto unit = line->createAUNode(LMAudioUnit::kEffectType, LMEffectTable::fourCC("pmeq"));
    ASSERT_TRUE(unit);
    line->loadLineWithAudioUnit(unit);
    ASSERT_TRUE(line->isLoaded());
    EXPECT_EQ(line->effectUnit(), unit);
    // The line has to accept more than the slices of 1024 frames into which the effect cuts its
    // blocks.
    EXPECT_GT(line->maxFramesPerSlice(), 1024);
    std::vector<uint32_t> subTypes;
    line->enumerateUnitsUsingBlock([&](const auto& u) { subTypes.push_back(u->subType()); });
    // The two converters are listed ahead of the effect. The relinking further down relies on this
    // order when it picks the first two units.
    const std::vector<uint32_t> expected { LMAudioUnit::kConverterSubType, LMAudioUnit::kConverterSubType,
        LMEffectTable::fourCC("pmeq") };
    EXPECT_EQ(subTypes, expected);

    // Loaded lines ignore a second load; a unit outside the line cannot be linked.
    line->loadLineWithAudioUnit(line->createAUNode(LMAudioUnit::kEffectType, LMEffectTable::fourCC("lpas")));
    // The first unit stays in place, so another effect needs a line of its own or a clear() first.
    EXPECT_EQ(line->effectUnit(), unit);
    EXPECT_FALSE(line->connectNode(unit, line->createAUNode(LMAudioUnit::kEffectType, LMEffectTable::fourCC("lpas"))));
    EXPECT_FALSE(line->connectNode(unit, unit));

    // The links carry the sound: with the effect taken out of the chain, it no longer acts.
    unit->setParameter(2, 20);
    const std::vector<float> input = sine(2000, 4096);
    // Pulls sound straight from the line, without the ring buffer of an effect, so the result
    // depends only on how the units are linked.
    const auto lift = [&] {
        line->resetAudioLine();
        std::vector<float> output;
        for (int block = 0; block < 4; ++block)
            line->processAudioData(
                [&](void* bytes, int n) {
                    const auto* f = static_cast<const float*>(bytes);
                    output.insert(output.end(), f, f + size_t(n) * 2);
                },
                [&, at = 0](void* bytes, int n) mutable {
                    std::memcpy(bytes, input.data() + size_t(at) * 2, size_t(n) * 8);
                    at = (at + n) % 4096;
                });
        // The first 4096 floats, or 2048 frames, are left out while the filter settles.
        return 20 * std::log10(rms(output.data() + 4096, output.size() - 4096) / rms(input.data(), input.size()));
    };
    EXPECT_NEAR(lift(), 20, 0.5);
    std::shared_ptr<LMAudioUnit> ends[2];
    int i = 0;
    line->enumerateUnitsUsingBlock([&](const auto& u) {
        // The effect is third in the list, and the limit of two keeps it out of the array.
        if (i < 2)
            ends[i++] = u;
    });
    // Linking one converter directly to the other leads the sound past the effect. Its gain is
    // still set to 20, yet the lift has to drop to 0.
    EXPECT_TRUE(line->connectNode(ends[0], ends[1]));
    EXPECT_NEAR(lift(), 0, 0.01);

    line->clear();
    EXPECT_FALSE(line->isLoaded());
    EXPECT_EQ(line->effectUnit(), nullptr);
}

TEST(EffectAudioUnit, OwnProcessingShapesTheSound)
{
    // 0.2 s of a loud sine, then 0.8 s of silence: what each effect leaves in the silence.
    std::vector<float> input = sine(440, 44100, 0.5);
    // The first 8820 frames, 0.2 s, keep the sine. Two floats per frame put the start of the
    // silence at index 17640.
    std::fill(input.begin() + 2 * 8820, input.end(), 0.0f);
    struct Case {
        Info info;
        bool tail;
    };
    // A reverb rings on and the beep sounds after the tone has ended, so both must leave something
    // in the silence. The sine peaks at about -6 dB, above a gate threshold of -20 but below one
    // of 0. The distortion has its delay mixed out, so nothing may linger.
    const Case cases[] = {
        { { { "name", "Matrix Reverb" }, { "Dry Wet Mix", 90 } }, true },
        { { { "name", "Roger Beep" }, { "In Gate Threshold", -20 }, { "In Gate Threshold Time", 10 },
              { "Out Gate Threshold", -40 }, { "Out Gate Threshold Time", 10 }, { "Roger Gain", 0 } },
            true },
        // The gate never opens for a sound below its threshold: no beep.
        { { { "name", "Roger Beep" }, { "In Gate Threshold", 0 }, { "In Gate Threshold Time", 10 } }, false },
        { { { "name", "Distortion" }, { "Delay Mix", 0 } }, false },
    };
    for (const auto& c : cases) {
        const auto effect = LMEffectAudioUnit::effectAudioWithInfo(c.info);
        ASSERT_TRUE(effect);
        const std::vector<float> output = processed(*effect, input);
        // Another 4410 frames, 0.1 s, are skipped after the sine stops, so a brief ringing of
        // filters does not count as a tail. The measurement covers the remaining 0.7 s.
        const size_t silence = size_t(2) * 8820 + 2 * 4410;
        const double tail = rms(output.data() + silence, output.size() - silence);
        const std::string label = c.info.at("name").toString().toStdString();
        if (c.tail)
            EXPECT_GT(tail, 0.01) << label;
        else
            EXPECT_LT(tail, 1e-4) << label;
    }

    // Hard soft-clipping squares a sine off: its peak stays below full scale while its level rises.
    const auto clip = LMEffectAudioUnit::effectAudioWithInfo({ { "name", "Distortion" }, { "Soft Clip Gain", 20 },
        { "Final Mix", 100 }, { "Delay Mix", 0 }, { "Decimation Mix", 0 }, { "Polynomial Mix", 0 } });
    const std::vector<float> loud = sine(440, 8820, 0.5);
    const std::vector<float> clipped = processed(*clip, loud);
    float peak = 0;
    for (float s : clipped)
        peak = std::max(peak, std::fabs(s));
    EXPECT_LE(peak, 1.0f);
    // The sine has an RMS of 0.5 / sqrt(2), about 0.354, so the result must exceed about 0.53
    // while no sample passes 1.0.
    EXPECT_GT(rms(clipped.data(), clipped.size()), 1.5 * rms(loud.data(), loud.size()));
}

TEST(EffectAudioUnit, MovieMixesThroughItsEffect)
{
    // 2 s of a 2 kHz tone at 0.05.
    const QString tone = testsupport::ffmpegFixture(QStringLiteral("effect_tone_2k.mkv"),
        { "-f", "lavfi", "-i", "aevalsrc=exprs=0.05*sin(2*PI*2000*t)|0.05*sin(2*PI*2000*t):s=44100:d=2", "-c:a",
            "pcm_f32le" });
    // Each call opens a movie of its own, so no filter state carries over between the settings
    // compared. An empty optional stands for playing without an effect.
    const auto levelOf = [&](const std::optional<Info>& settings) {
        auto movie = std::make_shared<LMFFMovie>();
        movie->openMedias(mediafixtures::mediasOf(tone));
        movie->updateEffectAudioWithInfo(settings);
        std::vector<float> block(size_t(2) * 2048);
        // The first blocks hold the decoder's start and the filter settling.
        for (int i = 0; i < 8; ++i)
            movie->readSample(block.data(), 0, 2048);
        double sum = 0;
        // Eight blocks are dropped and eight measured, 32768 frames or about 0.74 s together,
        // which stays well within the tone of 2 s.
        for (int i = 0; i < 8; ++i) {
            movie->readSample(block.data(), 0, 2048);
            sum += rms(block.data(), block.size());
        }
        return sum / 8;
    };
    const double plain = levelOf(std::nullopt);
    // A sine of amplitude 0.05 has an RMS of about 0.035. The check makes sure that the tone was
    // decoded at all before its level is used as a divisor.
    ASSERT_GT(plain, 0.03);
    const Info lifted { { "name", "Parametric EQ" }, { "Gain", 50 } };
    // The gain of 50 is limited to 20 dB here as well, which brings the tone from 0.05 to 0.5,
    // still below full scale.
    EXPECT_NEAR(20 * std::log10(levelOf(lifted) / plain), 20, 0.3);
    // Settings that make no effect leave the sound as it was.
    EXPECT_NEAR(levelOf(Info { { "name", "No Such Effect" } }), plain, 1e-6);
}
