#include "Korrafin/Audio/LMAudioLine.h"
#include "Korrafin/Audio/LMEffectAudioArrayUnit.h"
#include "Korrafin/Audio/LMEffectAudioUnit.h"
#include "Korrafin/Audio/LMEffectTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

using Info = pf::ValueDictionary;

std::vector<float> sine(double frequency, int frames, double amplitude = 0.1)
{
    std::vector<float> samples(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i)
        samples[size_t(2 * i)] = samples[size_t(2 * i + 1)]
            = float(amplitude * std::sin(2 * std::numbers::pi * frequency * i / 44100.0));
    return samples;
}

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
    effect.resetEffectAudioUnit();
    std::vector<float> output(input.size());
    const int frames = int(input.size() / 2);
    for (int done = 0; done < frames; done += 2048) {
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
    const size_t skip = size_t(frames / 2) * 2;
    return 20 * std::log10(rms(output.data() + skip, output.size() - skip) / rms(input.data() + skip, input.size() - skip));
}

std::shared_ptr<LMAudioUnit> unitOf(const LMEffectAudioUnit& effect)
{
    return effect.audioLine() ? effect.audioLine()->effectUnit() : nullptr;
}

} // namespace

TEST(EffectAudioUnit, ListsTheEffectsInTableOrder)
{
    const QStringList expected { "Peak Limiter", "Dynamics Processor", "Low Pass", "High Pass", "Band Pass",
        "High Shelf", "Low Shelf", "Parametric EQ", "Distortion", "N Band EQ", "Graphic EQ 3", "Graphic EQ 10",
        "Graphic EQ 31", "Matrix Reverb", "AU Filter", "Roger Beep", "Net Send", "Multi Band Compressor" };
    EXPECT_EQ(LMEffectAudioUnit::getAllEffects(), expected);
}

TEST(EffectAudioUnit, DescribesParametersAndGraphicBands)
{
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
    const std::vector<std::array<float, 3>> expected { { 20000, 0.1f, -20 }, { 80, 0.1f, 6 } };
    EXPECT_EQ(bands, expected);
}

TEST(EffectAudioUnit, EqualisersLiftTheirBandsOnSines)
{
    struct Case {
        Info info;
        double frequency, lift, tolerance;
    };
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
