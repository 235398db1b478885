/*
 * Feeds generated sound through the resampler, and raw bytes through the FIFO and the ring buffer,
 * checking count, order and content on the way out. The resampler takes whole frames or raw
 * samples, queues them as interleaved stereo float and hands them out by count; a new input format
 * starts that queue afresh. The two byte buffers are tested on their own, with reads and writes
 * that run past what is held or what fits.
 */
#include "Korrafin/Audio/LMFFAudioResample.h"
#include "Korrafin/Audio/LMFIFODataBuffer.h"
#include "Korrafin/Audio/LMRingBuffer.h"
#include "Korrafin/Base/FFmpeg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// A planar float stereo frame of a 440 Hz sine starting at sample `first`.
lmff::FramePtr sineFrame(int rate, int samples, int64_t first, uint64_t layout = AV_CH_LAYOUT_STEREO,
                         AVSampleFormat format = AV_SAMPLE_FMT_FLTP)
{
    // Format, rate, sample count and layout must be set before av_frame_get_buffer(), which sizes
    // the planes from them.
    lmff::FramePtr frame = lmff::makeFrame();
    frame->format = format;
    frame->sample_rate = rate;
    frame->nb_samples = samples;
    av_channel_layout_from_mask(&frame->ch_layout, layout);
    EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
    // Each channel has a plane of its own only in a planar format, so this loop needs planar
    // float, the default. The phase counts from `first`, so successive frames join without a jump.
    for (int c = 0; c < frame->ch_layout.nb_channels; ++c) {
        auto* plane = reinterpret_cast<float*>(frame->extended_data[c]);
        for (int i = 0; i < samples; ++i)
            plane[i] = float(0.5 * std::sin(2 * std::numbers::pi * 440.0 * double(first + i) / rate));
    }
    return frame;
}

} // namespace

TEST(AudioResample, ConvertsPlanar48kToInterleaved44k)
{
    LMFFAudioResample resample;
    EXPECT_EQ(resample.outputSamples(), 0);
    for (int i = 0; i < 48; ++i)
        resample.writeFrame(sineFrame(48000, 1000, int64_t(i) * 1000).get());
    EXPECT_EQ(resample.inFormat().sample_rate, 48000);
    EXPECT_EQ(resample.inFormat().sample_fmt, AV_SAMPLE_FMT_FLTP);
    // One second in, close to one second at 44.1 kHz out (the filter keeps a few back).
    EXPECT_NEAR(resample.outputSamples(), 44100, 200);

    std::vector<float> out(size_t(2) * 44000);
    resample.readSample(out.data(), 44000);
    // Interleaved stereo: both channels alike; 440 Hz gives about 880 sign changes a second.
    int crossings = 0;
    for (size_t i = 1; i < 44000; ++i) {
        EXPECT_FLOAT_EQ(out[2 * i], out[2 * i + 1]);
        if ((out[2 * i] >= 0) != (out[2 * (i - 1)] >= 0))
            ++crossings;
    }
    // The read covers 44000 of the 44100 frames, so the integer expression gives 878, and 872 to
    // 884 crossings pass.
    EXPECT_NEAR(crossings, 880 * 44000 / 44100, 6);
}

TEST(AudioResample, FormatChangeReopensAndDropsQueuedSamples)
{
    LMFFAudioResample resample;
    resample.writeFrame(sineFrame(48000, 4800, 0).get());
    ASSERT_GT(resample.outputSamples(), 4000);
    // 320 samples at 32 kHz last 10 ms, which is 441 frames at 44.1 kHz. Had the 4000 and more
    // from the first frame stayed queued, the count below would be far higher.
    resample.writeFrame(sineFrame(32000, 320, 0).get());
    EXPECT_EQ(resample.inFormat().sample_rate, 32000);
    // Only what the new frame gave is queued.
    EXPECT_LE(resample.outputSamples(), 441);

    resample.clear();
    EXPECT_EQ(resample.outputSamples(), 0);
}

TEST(AudioResample, FrontLeftOnlyConvertsAsMono)
{
    LMFFAudioResample resample;
    resample.writeFrame(sineFrame(44100, 4410, 0, AV_CH_FRONT_LEFT).get());
    ASSERT_GT(resample.outputSamples(), 4000);
    std::vector<float> out(size_t(2) * 4000);
    resample.readSample(out.data(), 4000);
    float peak = 0;
    for (size_t i = 0; i < 4000; ++i) {
        // A centre channel reaches both sides alike.
        EXPECT_FLOAT_EQ(out[2 * i], out[2 * i + 1]);
        peak = std::max(peak, std::fabs(out[2 * i]));
    }
    // The input peaks at 0.5. The limit leaves room for level lost in spreading one channel over
    // two, yet rules out silence, which would pass the equality check above.
    EXPECT_GT(peak, 0.2f);
}

TEST(AudioResample, ReadingMoreThanQueuedLeavesTheRestOfTheBuffer)
{
    LMFFAudioResample resample;
    LMFFAudioFormat in{AV_SAMPLE_FMT_FLT, AV_CH_LAYOUT_STEREO, 44100};
    // Raw samples carry no format, unlike a frame, so it is set by hand first. The rate equals the
    // output rate, so 600 frames in are exactly 600 out.
    resample.convertFormat(in, resample.outFormat());
    std::vector<float> input(size_t(2) * 600, 0.25f);
    resample.writeSample(input.data(), 600);
    ASSERT_EQ(resample.outputSamples(), 600);

    // 7.0 marks what was not written: floats 0 to 1199 get the 600 queued frames, 1200 to 2047
    // must still hold the marker.
    std::vector<float> out(size_t(2) * 1024, 7.0f);
    // The answer is 0 although only 600 of 1024 frames were there, so a caller learns of a short
    // read from outputSamples() beforehand.
    EXPECT_EQ(resample.readSample(out.data(), 1024), 0);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_FLOAT_EQ(out[2 * 599 + 1], 0.25f);
    EXPECT_FLOAT_EQ(out[2 * 600], 7.0f);
    EXPECT_FLOAT_EQ(out.back(), 7.0f);
    EXPECT_EQ(resample.outputSamples(), 0);

    lmff::FramePtr frame = lmff::makeFrame();
    std::vector<float> target(16, 1.0f);
    frame->data[0] = reinterpret_cast<uint8_t*>(target.data());
    frame->nb_samples = 8;
    // With no input and an empty queue, the room for 8 frames announced in nb_samples is answered
    // with the 0 frames delivered.
    resample.convertFrame(nullptr, frame.get());
    EXPECT_EQ(frame->nb_samples, 0);
    // `target` is destroyed before `frame`, which would otherwise be left pointing into freed
    // memory.
    frame->data[0] = nullptr;
}

TEST(FIFODataBuffer, ReadsAcrossTheSwapInOrder)
{
    LMFIFODataBuffer fifo;
    char scratch[32] = {};
    EXPECT_EQ(fifo.readBytes(scratch, 8), 0u);

    const char first[] = "0123456789";
    EXPECT_TRUE(fifo.appendBytes(first, 10));
    char out[32] = {};
    EXPECT_EQ(fifo.readBytes(out, 4), 4u);
    EXPECT_EQ(QByteArray(out, 4), QByteArray("0123"));
    // Six bytes are left of the first ten; with these five that makes 11, and the read asking for
    // 20 gets just those, in order of arrival.
    EXPECT_TRUE(fifo.appendBytes("abcde", 5));
    EXPECT_EQ(fifo.length(), 11u);
    EXPECT_EQ(fifo.readBytes(out, 20), 11u);
    EXPECT_EQ(QByteArray(out, 11), QByteArray("456789abcde"));
    EXPECT_EQ(fifo.length(), 0u);

    fifo.appendBytes("xyz", 3);
    fifo.clear();
    EXPECT_EQ(fifo.length(), 0u);
    EXPECT_EQ(fifo.readBytes(out, 3), 0u);
}

TEST(RingBuffer, WrapsAroundAndKeepsOrder)
{
    auto ring = LMRingBuffer::bufferWithSize(8);
    const char fill[] = "ABCDEFGH";
    ring->appendData(fill, 8);
    char out[16] = {};
    ring->fillData(out, 4); // oldest byte now at offset 4
    ring->appendData("ij", 2); // stored at offsets 0 and 1
    ASSERT_EQ(ring->dataCount(), 6);
    ASSERT_EQ(ring->readIndex(), 4);

    // Six of the eight bytes are in use, so "kl" goes in and "mno" is dropped; unread bytes are
    // not overwritten.
    ring->appendData("klmno", 5); // only two fit, at offsets 2 and 3
    EXPECT_EQ(ring->dataCount(), 8);

    char all[10];
    std::memset(all, '.', sizeof all);
    // Reads offsets 4 to 7 ("EFGH"), then 0 to 3 ("ijkl"). After all eight bytes the read index is
    // back at 4, and the last two places of `all` keep their dots.
    ring->fillData(all, 10);
    EXPECT_EQ(QByteArray(all, 10), QByteArray("EFGHijkl.."));
    EXPECT_EQ(ring->readIndex(), 4);
    EXPECT_EQ(ring->dataCount(), 0);

    ring->appendData("zz", 2);
    ring->clearData();
    EXPECT_EQ(ring->dataCount(), 0);
}
