/*
 * Checks the output graph and the audio line, mostly by counting frames. In the graph,
 * writeSample() queues stereo float frames and render() pulls them through two speed units in
 * turn. The line has such a pair too, but pulls its input from a source callback and passes 1024
 * frames a call to an output callback. Speed shows as input used for output given, so the tests
 * compare the drop in bufferFrames(), or the frames pulled, with the rate times the output.
 */
#include "Korrafin/Audio/LMAudioLine.h"
#include "Korrafin/Audio/LMOutputAudioGraph.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Interleaved stereo with the same value on both sides. The RMS is amplitude / sqrt(2), about
// 0.354 at the default amplitude.
std::vector<float> sine(int frames, float amplitude = 0.5f)
{
    std::vector<float> samples(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i)
        samples[size_t(2 * i)] = samples[size_t(2 * i + 1)]
            = amplitude * float(std::sin(2 * M_PI * 440.0 * i / 44100.0));
    return samples;
}

// Taken over both channels together; an empty vector gives 0 instead of a division by zero.
double rms(const std::vector<float>& samples)
{
    double sum = 0;
    for (float s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

} // namespace

TEST(AudioGraph, SpeedIsSplitOverTwoUnits)
{
    struct Case {
        float rate, first, second;
    };
    // The total speed is the product of both units. A rate that one unit can take leaves the
    // second at 1; further out each takes the square root, so 8 becomes about 2.83 twice. 0.001 is
    // first raised to 0.01, which gives 0.1 twice.
    const Case cases[] = {
        { 2.0f, 2.0f, 1.0f },
        { 0.25f, 0.25f, 1.0f },
        { 8.0f, std::sqrt(8.0f), std::sqrt(8.0f) },
        { 0.1f, std::sqrt(0.1f), std::sqrt(0.1f) },
        { 0.001f, 0.1f, 0.1f },
        { 4.5f, std::sqrt(4.5f), std::sqrt(4.5f) },
    };
    auto graph = std::make_shared<LMOutputAudioGraph>();
    for (const auto& c : cases) {
        graph->setRate(c.rate);
        EXPECT_FLOAT_EQ(graph->rateForNode(LMOutputAudioGraph::speedNode), c.first) << c.rate;
        EXPECT_FLOAT_EQ(graph->rateForNode(LMOutputAudioGraph::speedNode2), c.second) << c.rate;
        EXPECT_NEAR(graph->rate(), std::max(c.rate, 0.01f), 1e-5) << c.rate;
    }
}

TEST(AudioGraph, RenderTakesWholeSlicesOrGivesSilence)
{
    auto graph = std::make_shared<LMOutputAudioGraph>();
    const std::vector<float> queued = sine(1000);
    // Filled with 1.0, so that silence has to be written by render() and cannot just be found
    // there.
    std::vector<float> slice(2 * 512, 1.0f);

    // 300 frames queued: they are taken and the whole slice is silence.
    graph->writeSample(queued.data(), 300);
    graph->render(slice.data(), 512);
    EXPECT_EQ(graph->bufferFrames(), 0u);
    for (float s : slice)
        ASSERT_EQ(s, 0.0f);

    // Enough queued: the oldest frames come out, the rest stay.
    graph->writeSample(queued.data(), 1000);
    graph->render(slice.data(), 512);
    EXPECT_EQ(graph->bufferFrames(), 488u);
    EXPECT_TRUE(std::equal(slice.begin(), slice.end(), queued.begin()));

    // clearBuffer() answers how many frames it dropped: 1000 - 512 = 488.
    EXPECT_EQ(graph->clearBuffer(), 488u);
    EXPECT_EQ(graph->bufferFrames(), 0u);
}

TEST(AudioGraph, SpeedChangesConsumeInputAtTheRate)
{
    // 0.3 and 0.1 need atempo instances chained below their lowest rate of 0.5.
    for (float rate : { 2.0f, 0.3f, 0.1f, 8.0f }) {
        auto graph = std::make_shared<LMOutputAudioGraph>();
        graph->setRate(rate);
        const int warmup = 10;
        const int measured = 40;
        // Enough input for all 50 slices, plus 20000 frames for what the filters hold back, since
        // a queue that runs short gives silence. At rate 2 that is 102400 + 20000 = 122400 frames.
        const int input = int(rate * (warmup + measured) * 1024) + 20000;
        const std::vector<float> samples = sine(input);
        graph->writeSample(samples.data(), uint32_t(input));
        std::vector<float> slice(2 * 1024);
        // The filter holds a window of input before its first output.
        for (int i = 0; i < warmup; ++i)
            graph->render(slice.data(), 1024);
        // Counting starts after the warm-up, so the input taken to fill the filters is left out.
        const double before = graph->bufferFrames();
        std::vector<float> output;
        for (int i = 0; i < measured; ++i) {
            graph->render(slice.data(), 1024);
            output.insert(output.end(), slice.begin(), slice.end());
        }
        const double consumed = before - graph->bufferFrames();
        // At 0.3 the 40 slices should use about 12288 input frames; the tolerance is two slices
        // either way.
        EXPECT_NEAR(consumed, rate * measured * 1024, 2048) << rate;
        // Silence could use up input at the right rate too, so the output must also keep most of
        // the sine's RMS of about 0.354.
        EXPECT_GT(rms(output), 0.25) << rate;
    }
}

TEST(AudioGraph, AudioLineRendersAtItsRate)
{
    auto line = LMAudioLine::audioLine();
    int pulled = 0;
    int delivered = 0;
    // The sine starts over at each pull. The jumps do no harm, as only frame counts are checked
    // here.
    const auto source = [&](void* bytes, int frames) {
        const std::vector<float> samples = sine(frames);
        std::memcpy(bytes, samples.data(), samples.size() * sizeof(float));
        pulled += frames;
    };
    const auto output = [&](void* bytes, int frames) { delivered += bytes ? frames : 0; };

    // Not loaded: nothing is rendered.
    line->processAudioData(output, source);
    EXPECT_EQ(delivered, 0);

    line->load();
    line->setRate(2.0f);
    EXPECT_FLOAT_EQ(line->rate(), 2.0f);
    for (int i = 0; i < 20; ++i)
        line->processAudioData(output, source);
    EXPECT_EQ(delivered, 20 * 1024);
    // Twenty calls give 20480 frames, which at double speed take about 40960 of input; the
    // tolerance covers what the filter takes in ahead.
    EXPECT_NEAR(pulled, 2 * 20 * 1024, 4096);
    EXPECT_EQ(line->audio_samples(), 20 * 1024);

    // The rate lives in the line's two speed units, between its converters.
    std::vector<std::shared_ptr<LMAudioUnit>> units;
    line->enumerateUnitsUsingBlock([&](const auto& unit) { units.push_back(unit); });
    ASSERT_EQ(units.size(), 4u);
    // Enumeration gives both converters first, so the speed units are units[2] and units[3],
    // whatever place they have in the signal path.
    const uint32_t subTypes[] = { LMAudioUnit::kConverterSubType, LMAudioUnit::kConverterSubType,
        LMAudioUnit::kTimePitchSubType, LMAudioUnit::kTimePitchSubType };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(units[i]->subType(), subTypes[i]);
    EXPECT_EQ(line->effectUnit(), units[2]);
    EXPECT_FLOAT_EQ(line->rateForNode(units[2]), 2.0f);
    EXPECT_FLOAT_EQ(line->rateForNode(units[3]), 1.0f);
    // The first unit stays at 2.0, so the line's rate becomes 2.0 * 0.5 = 1.0 with both filters at
    // work.
    line->setRate(0.5f, units[3]);
    EXPECT_FLOAT_EQ(line->rate(), 1.0f);
    // Two chained speed filters hold more input back at first; measure once they run.
    for (int i = 0; i < 10; ++i)
        line->processAudioData(output, source);
    pulled = delivered = 0;
    for (int i = 0; i < 20; ++i)
        line->processAudioData(output, source);
    EXPECT_EQ(delivered, 20 * 1024);
    // At a total rate of 1 the input pulled must match the 20480 frames delivered, though neither
    // unit runs at 1.
    EXPECT_NEAR(pulled, 20 * 1024, 2048);
}

TEST(AudioGraph, FallsBackToTheDummyDriver)
{
    const QByteArray saved = qgetenv("SDL_AUDIODRIVER");
    // SDL cannot open a driver of this name, so start() has to go on to SDL's silent dummy driver
    // and still count as started. The variable holds for the whole process, so it is set again at
    // the end.
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    auto graph = std::make_shared<LMOutputAudioGraph>();
    graph->start();
    EXPECT_TRUE(graph->isStart());
    EXPECT_EQ(graph->driverName(), QStringLiteral("dummy"));
    graph->stop();
    EXPECT_FALSE(graph->isStart());
    EXPECT_TRUE(graph->driverName().isEmpty());
    qputenv("SDL_AUDIODRIVER", saved);
}
