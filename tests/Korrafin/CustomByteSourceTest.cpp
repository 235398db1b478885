/*
 * Checks a WAV file that exists only as code: a 56-byte header followed by three hours of
 * generated samples. The tests climb one layer at a time, from read() on the source, through the
 * FFmpeg byte reader with its seek and read callbacks, to the demuxer and a movie playing the
 * sound. The read offset is the state these layers share: read() starts from it, and the callbacks
 * move it. A subclass replaces the silence with samples that encode their own position, so data
 * taken from a wrong offset shows up as a wrong number.
 */
#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Extras/LMWavSource.h"
#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Movie/LMFFMovie.h"

#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// Three hours at 352800 bytes per second, 10800 * 352800 = 3810240000, plus the header. This is
// beyond a signed 32-bit integer, so offsets have to stay 64-bit all the way.
constexpr int64_t kFileSize = 3810240000LL + 56;

// Serves a ramp: every sample of frame f is f modulo 65536, so a sample tells where it came from.
class RampWavSource : public LMWavSource {
public:
    // One request as readData() received it, kept so that a test can tell which part of a read was
    // passed on and which was answered from the header.
    struct Call {
        int64_t offset;
        int size;
    };
    // Grows with every call and is not cleared, so a test that counts calls needs a fresh source
    // for each case.
    std::vector<Call> calls;

    using LMWavSource::readData;

    // A stereo frame takes 8 bytes, two 4-byte floats, so both channels carry the same value: data
    // bytes 8 to 15 all belong to frame 1. Values stay below 65536, which a float holds exactly,
    // so tests can compare with equality.
    static float sampleAt(int64_t dataByte) { return float((dataByte / 8) % 65536); }

    // The offset counts from the start of the file, header included. When a read begins inside the
    // header the subtraction goes negative and is clamped to 0: offset 50 with size 4 serves the
    // first four data bytes. Offset 1000 maps to data byte 944, which is frame 118.
    int readData(char* buffer, int64_t offset, int size) override
    {
        calls.push_back({ offset, size });
        const int64_t data = std::max<int64_t>(offset - headerSize(), 0);
        for (int i = 0; i < size; ++i) {
            const int64_t byte = data + i;
            const float value = sampleAt(byte);
            char bytes[4];
            qToLittleEndian<float>(value, bytes);
            // The sample is rebuilt for each byte and one byte of it picked, so a request may
            // start or end in the middle of a sample. Data byte 946 is byte 2 of the left sample
            // of frame 118.
            buffer[i] = bytes[byte % 4];
        }
        return size;
    }
};

// Spells the header out field by field, independently of the class under test. The parts add up to
// 12 + 24 + 12 + 8 = 56 bytes.
QByteArray expectedHeader()
{
    QByteArray h;
    // Converts explicitly to little endian, as WAV requires, so the expected bytes do not depend
    // on the host.
    auto add32 = [&](uint32_t v) {
        char b[4];
        qToLittleEndian(v, b);
        h.append(b, 4);
    };
    auto add16 = [&](uint16_t v) {
        char b[2];
        qToLittleEndian(v, b);
        h.append(b, 2);
    };
    h.append("RIFF");
    add32(0);
    h.append("WAVEfmt ");
    add32(16);
    add16(3);
    add16(2);
    add32(44100);
    // Bytes per second: 44100 frames of 8 bytes, where 8 is 2 channels of 32 bits. These fields
    // have to change together.
    add32(352800);
    add16(8);
    add16(32);
    h.append("fact");
    add32(4);
    add32(0);
    h.append("data");
    // Fits an unsigned 32-bit field but not a signed one, hence the suffix.
    add32(3810240000u);
    return h;
}

} // namespace

TEST(CustomByteSource, WavSourceDescribesThreeHoursOfFloatStereo)
{
    LMWavSource source;
    EXPECT_EQ(source.path(), QLatin1String("filename.wav"));
    EXPECT_EQ(source.headerSize(), 56);
    EXPECT_EQ(source.datasize(), 3810240000LL);
    EXPECT_EQ(source.filesize(), kFileSize);
    EXPECT_EQ(source.buffer_size(), 352800);
    EXPECT_EQ(source.header(), expectedHeader());
    EXPECT_EQ(source.header().size(), 56);
}

TEST(CustomByteSource, ReadsJoinHeaderAndData)
{
    // An empty hook means that readData() must not be called at all.
    struct Case {
        int64_t start;
        int ask;
        int delivered;
        std::optional<RampWavSource::Call> hook;
    };
    // The first case asks for 100 bytes: 56 come from the header and 44 from the hook, which is
    // given the start of the whole read, 0, and not 56. From 50, six header bytes leave 4 for the
    // hook. A read near the end is cut to the 10 bytes left, and one at the end, past it or at a
    // negative offset delivers 0.
    const Case cases[] = {
        { 0, 100, 100, RampWavSource::Call { 0, 44 } },
        { 50, 10, 10, RampWavSource::Call { 50, 4 } },
        { 0, 20, 20, std::nullopt },
        { 56, 100, 100, RampWavSource::Call { 56, 100 } },
        { 1000, 64, 64, RampWavSource::Call { 1000, 64 } },
        { kFileSize - 10, 100, 10, RampWavSource::Call { kFileSize - 10, 10 } },
        { kFileSize, 100, 0, std::nullopt },
        { kFileSize + 5, 100, 0, std::nullopt },
        { -5, 100, 0, std::nullopt },
    };
    const QByteArray header = expectedHeader();
    for (const auto& c : cases) {
        RampWavSource source;
        source.setRead_offset(c.start);
        std::vector<char> buffer(size_t(c.ask), char(0x55));
        ASSERT_EQ(source.read(buffer.data(), c.ask), c.delivered) << c.start;
        // Reading alone does not move the position: the byte reader does.
        EXPECT_EQ(source.read_offset(), c.start);
        // Stops here on a mismatch, since the lines below index calls[0].
        ASSERT_EQ(source.calls.size(), c.hook ? 1u : 0u) << c.start;
        if (c.hook) {
            EXPECT_EQ(source.calls[0].offset, c.hook->offset) << c.start;
            EXPECT_EQ(source.calls[0].size, c.hook->size) << c.start;
        }
        // For a start of 50, i from 0 to 5 covers header bytes 50 to 55, and i = 6 is file byte
        // 56, the first data byte.
        for (int i = 0; i < c.delivered; ++i) {
            const int64_t at = c.start + i;
            if (at < 56) {
                ASSERT_EQ(buffer[size_t(i)], header[int(at)]) << at;
            } else {
                // Data from the start of the data part when the read began in the header.
                const int64_t dataByte = c.start < 56 ? i - (56 - c.start) : at - 56;
                char bytes[4];
                qToLittleEndian<float>(RampWavSource::sampleAt(dataByte), bytes);
                ASSERT_EQ(buffer[size_t(i)], bytes[dataByte % 4]) << at;
            }
        }
    }

    // The class's own data is silence.
    LMWavSource silent;
    // Filled with a value other than 0, so the zeros found later must have been written by read().
    std::vector<char> buffer(100, char(0x55));
    ASSERT_EQ(silent.read(buffer.data(), 100), 100);
    EXPECT_EQ(QByteArray(buffer.data(), 56), header);
    EXPECT_TRUE(std::all_of(buffer.begin() + 56, buffer.end(), [](char b) { return b == 0; }));
}

TEST(CustomByteSource, ByteReaderReadsAndSeeks)
{
    RampWavSource source;
    AVIOContext* io = source.avio_context();
    ASSERT_TRUE(io);
    // Repeated calls return the same context, so a pointer taken earlier stays the one in use.
    EXPECT_EQ(source.avio_context(), io);
    EXPECT_EQ(source.io_context(), io);
    EXPECT_EQ(io->max_packet_size, 352800);
    EXPECT_EQ(io->write_flag, 0);

    struct Case {
        int64_t offset;
        int whence;
        int64_t answer;
        int64_t position;
    };
    // Every case starts from position 100, so 10 from the current position gives 110. A size query
    // answers without moving, and an unsupported mode, including one combined with the force flag,
    // returns an error and leaves the position alone.
    const Case cases[] = {
        { 10, SEEK_SET, 10, 10 },
        { 10, SEEK_CUR, 110, 110 },
        { -6, SEEK_END, kFileSize - 6, kFileSize - 6 },
        { 0, AVSEEK_SIZE, kFileSize, 100 },
        { 10, SEEK_SET | AVSEEK_FORCE, AVERROR(ENOSYS), 100 },
        { 10, 7, AVERROR(ENOSYS), 100 },
    };
    for (const auto& c : cases) {
        source.setRead_offset(100);
        // Calls the callback directly. Going through avio_seek() could be answered from FFmpeg's
        // own buffer and leave the source's offset untouched.
        EXPECT_EQ(io->seek(io->opaque, c.offset, c.whence), c.answer) << c.whence;
        EXPECT_EQ(source.read_offset(), c.position) << c.whence;
    }

    uint8_t bytes[100];
    source.setRead_offset(0);
    EXPECT_EQ(io->read_packet(io->opaque, bytes, 100), 100);
    // Unlike read(), the callback advances the offset by the amount delivered.
    EXPECT_EQ(source.read_offset(), 100);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(bytes), 56), expectedHeader());
    // The end of the stream is FFmpeg's end-of-file code, and moves nothing.
    source.setRead_offset(kFileSize);
    EXPECT_EQ(io->read_packet(io->opaque, bytes, 100), AVERROR_EOF);
    EXPECT_EQ(source.read_offset(), kFileSize);
    EXPECT_EQ(avio_size(io), kFileSize);
}

TEST(CustomByteSource, EngineDecodesThreeHoursOfSilence)
{
    auto source = std::make_shared<LMWavSource>();
    ASSERT_TRUE(source->open());
    const AVStream* stream = source->formatContext()->streams[0];
    EXPECT_EQ(stream->codecpar->codec_id, AV_CODEC_ID_PCM_F32LE);
    EXPECT_EQ(stream->codecpar->ch_layout.nb_channels, 2);
    EXPECT_EQ(stream->codecpar->sample_rate, 44100);
    // Durations are in microseconds, so dividing by 1e6 gives seconds.
    EXPECT_NEAR(double(source->duration()) / 1e6, 10800.0, 0.01);

    auto medias = source->createMedias();
    ASSERT_EQ(medias.size(), 1u);
    auto movie = std::make_shared<LMFFMovie>();
    movie->openMedias(medias);
    EXPECT_NEAR(double(movie->duration()) / 1e6, 10800.0, 0.01);
    EXPECT_EQ(movie->audios().size(), 1u);
    // Room for 2048 interleaved stereo frames, filled with 1.0 so that the first silent block has
    // to be really written.
    std::vector<float> block(size_t(2) * 2048, 1.0f);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(movie->readSample(block.data(), 0, 2048));
        ASSERT_TRUE(std::all_of(block.begin(), block.end(), [](float s) { return s == 0.0f; }));
    }

    // A source that serves samples is heard through the same road, from its first frame.
    auto ramp = std::make_shared<RampWavSource>();
    auto rampMovie = std::make_shared<LMFFMovie>();
    rampMovie->openMedias(ramp->createMedias());
    ASSERT_TRUE(rampMovie->readSample(block.data(), 0, 2048));
    // Equality with the frame number, up to 2047, shows that samples far outside the usual -1 to 1
    // range arrive neither scaled nor clipped.
    for (int frame : { 0, 1, 100, 2047 }) {
        EXPECT_EQ(block[size_t(2 * frame)], float(frame)) << frame;
        EXPECT_EQ(block[size_t(2 * frame + 1)], float(frame)) << frame;
    }
}

TEST(CustomByteSource, DemuxerSeeksIntoServedSamples)
{
    auto source = std::make_shared<RampWavSource>();
    ASSERT_TRUE(source->open());
    AVFormatContext* context = source->formatContext();
    lmff::PacketPtr packet = lmff::makePacket();
    // Jumps forward, back, then close to the end, where the byte offset, 10799 * 352800, no longer
    // fits a signed 32-bit integer.
    for (const double seconds : { 3600.0, 17.5, 10799.0 }) {
        // Stream index -1 makes FFmpeg take the timestamp in microseconds.
        ASSERT_GE(av_seek_frame(context, -1, int64_t(seconds * 1e6), AVSEEK_FLAG_BACKWARD), 0) << seconds;
        ASSERT_GE(av_read_frame(context, packet.get()), 0) << seconds;
        EXPECT_NEAR(double(packet->pts) / 44100.0, seconds, 0.05) << seconds;
        ASSERT_GE(packet->size, 16);
        const float first = qFromLittleEndian<float>(packet->data);
        const float second = qFromLittleEndian<float>(packet->data + 8);
        // The timestamp counts frames, so it predicts the sample: a packet at exactly 3600 s has
        // pts 158760000 and must begin with 31808. A seek that reported one place and read another
        // would fail here.
        EXPECT_EQ(first, float(packet->pts % 65536)) << seconds;
        EXPECT_EQ(second, float((packet->pts + 1) % 65536)) << seconds;
        // The packet is reused, so its data reference is released before the next read fills it.
        av_packet_unref(packet.get());
    }
}
