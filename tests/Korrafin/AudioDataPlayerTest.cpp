#include "Korrafin/Audio/LMOutputAudioGraph.h"
#include "Korrafin/Extras/LMAudioDataPlayer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

// Writes a constant (or adds it to what the buffer held, to show what it was given), and
// remembers what it was asked.
class ConstantSource : public LMAudioDataPlayerSource {
public:
    explicit ConstantSource(float value, bool adds = false)
        : m_value(value)
        , m_adds(adds)
    {
    }

    bool audioPlayer(LMAudioDataPlayer&, float* buffer, int frames) override
    {
        lastBuffer = buffer;
        lastFrames = frames;
        ++calls;
        for (int i = 0; i < frames * 2; ++i)
            buffer[i] = m_adds ? buffer[i] + m_value : m_value;
        return true;
    }

    std::atomic<float*> lastBuffer { nullptr };
    std::atomic<int> lastFrames { 0 };
    std::atomic<int> calls { 0 };

private:
    float m_value;
    bool m_adds;
};

std::vector<float> mixed(LMAudioDataPlayer& player, int frames, float before)
{
    std::vector<float> buffer(size_t(frames) * 2, before);
    EXPECT_TRUE(player.readSample(buffer.data(), frames));
    return buffer;
}

bool allEqual(const std::vector<float>& samples, float value)
{
    return std::all_of(samples.begin(), samples.end(), [&](float s) { return s == value; });
}

} // namespace

TEST(AudioDataPlayer, SourcesAreAttachedOnceAndRemovedEverywhere)
{
    LMAudioDataPlayer player;
    auto a = std::make_shared<ConstantSource>(0.1f);
    auto b = std::make_shared<ConstantSource>(0.2f);
    player.attachAudioSource(a);
    player.attachAudioSource(a);
    player.attachAudioSource(nullptr);
    const auto first = player.audioSources();
    ASSERT_EQ(first.size(), 1u);
    player.attachAudioSource(b);
    // A list handed out before stays as it was.
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(player.audioSources(), LMAudioDataPlayer::Sources({ a, b }));
    player.removeAudioSource(std::make_shared<ConstantSource>(0.3f));
    EXPECT_EQ(player.audioSources().size(), 2u);
    player.removeAudioSource(a);
    EXPECT_EQ(player.audioSources(), LMAudioDataPlayer::Sources({ b }));
    player.removeAudioSource(b);
    EXPECT_TRUE(player.audioSources().empty());

    player.setFrames_played(12345);
    player.readSample(std::vector<float>(64).data(), 32);
    EXPECT_EQ(player.frames_played(), 12345);
}

TEST(AudioDataPlayer, MixesSourcesByAddition)
{
    struct Case {
        std::vector<float> values;
        float before;
        float expected;
    };
    const Case cases[] = {
        { {}, 0.25f, 0.25f }, // nothing attached: the buffer stays as it came
        { { 0.5f }, 0.25f, 0.5f }, { { 1.0f, 1.0f }, 0.0f, 2.0f }, // full scale twice: not clipped
        { { 0.5f, -0.25f, 0.125f }, 0.0f, 0.375f },
        { { 0.5f, 0.25f }, 0.125f, 0.875f }, // added onto what the buffer held
    };
    for (const auto& c : cases) {
        LMAudioDataPlayer player;
        for (float v : c.values)
            player.attachAudioSource(std::make_shared<ConstantSource>(v));
        EXPECT_TRUE(allEqual(mixed(player, 512, c.before), c.expected)) << c.values.size();
    }

    // One source writes straight into the caller's buffer; with more, each gets a zero-filled
    // buffer of its own.
    LMAudioDataPlayer player;
    auto only = std::make_shared<ConstantSource>(0.5f, true);
    player.attachAudioSource(only);
    std::vector<float> buffer(2 * 100, 0.0f);
    player.readSample(buffer.data(), 100);
    EXPECT_EQ(only->lastBuffer.load(), buffer.data());
    EXPECT_EQ(only->lastFrames.load(), 100);
    auto second = std::make_shared<ConstantSource>(0.25f, true);
    player.attachAudioSource(second);
    EXPECT_TRUE(allEqual(mixed(player, 100, 1.0f), 1.75f));
    EXPECT_NE(second->lastBuffer.load(), buffer.data());
    // Longer requests than one block mix the same way.
    EXPECT_TRUE(allEqual(mixed(player, 5000, 0.0f), 0.75f));
}

TEST(AudioDataPlayer, RefillsTheOutputOneBlockWhileItRunsLow)
{
    LMAudioDataPlayer player;
    auto source = std::make_shared<ConstantSource>(0.5f);
    player.attachAudioSource(source);
    const auto graph = player.audioOutputGraph();
    EXPECT_EQ(graph->delegate(), &player);

    // The output pulls as the device would: one block of 2048 frames comes in, 512 go out.
    std::vector<float> slice(2 * 512, 1.0f);
    graph->render(slice.data(), 512);
    EXPECT_TRUE(allEqual(slice, 0.5f));
    EXPECT_EQ(source->lastFrames.load(), 2048);
    EXPECT_EQ(graph->bufferFrames(), 1536u);

    // Below 2048 held frames another block comes; at 2048 or more nothing does.
    player.decodeMoreAudioDataToAudioOutput();
    EXPECT_EQ(graph->bufferFrames(), 3584u);
    player.decodeMoreAudioDataToAudioOutput();
    EXPECT_EQ(graph->bufferFrames(), 3584u);
    EXPECT_EQ(source->calls.load(), 2);
    graph->clearBuffer();
    std::vector<float> held(2 * 2047, 0.0f);
    graph->writeSample(held.data(), 2047);
    player.decodeMoreAudioDataToAudioOutput();
    EXPECT_EQ(graph->bufferFrames(), 2047u + 2048u);

    // Without sources the refill is silence.
    player.removeAudioSource(source);
    graph->clearBuffer();
    graph->render(slice.data(), 512);
    EXPECT_TRUE(allEqual(slice, 0.0f));
    EXPECT_EQ(graph->bufferFrames(), 1536u);
}

TEST(AudioDataPlayer, PlaysThroughTheOutputAndPausesWhenFree)
{
    LMAudioDataPlayer player;
    auto source = std::make_shared<ConstantSource>(0.1f);
    player.attachAudioSource(source);
    player.play();
    ASSERT_TRUE(player.isPlay());
    // The device asks the sources on its own thread.
    EXPECT_TRUE(testsupport::processEventsUntil([&] { return source->calls.load() > 0; }));
    // Pausing keeps the sources.
    player.pause();
    EXPECT_FALSE(player.isPlay());
    EXPECT_EQ(player.audioSources().size(), 1u);

    player.play();
    player.pauseIfFree();
    EXPECT_TRUE(player.isPlay());
    player.removeAudioSource(source);
    player.pauseIfFree();
    EXPECT_FALSE(player.isPlay());
    player.pauseIfFree();
    EXPECT_FALSE(player.isPlay());
}

TEST(AudioDataPlayer, GoingAwayWhilePlayingLetsSourcesGo)
{
    std::weak_ptr<ConstantSource> gone;
    {
        auto player = std::make_shared<LMAudioDataPlayer>();
        auto source = std::make_shared<ConstantSource>(0.1f);
        gone = source;
        player->attachAudioSource(source);
        player->play();
        EXPECT_TRUE(testsupport::processEventsUntil([&] { return source->calls.load() > 0; }));
    }
    EXPECT_TRUE(gone.expired());
}

TEST(AudioDataPlayer, OnePlayerServesTheProcess)
{
    const auto shared = LMAudioDataPlayer::share();
    ASSERT_TRUE(shared);
    EXPECT_EQ(LMAudioDataPlayer::share(), shared);
    EXPECT_FALSE(shared->isPlay());
}
