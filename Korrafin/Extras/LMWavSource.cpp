/*
 * Lays a WAV header in front of sample data and serves the two as one stream. A read is cut to the
 * stream's end, takes what it needs from the header and passes the rest through the clamping
 * readData() to the virtual hook.
 */
#include "Korrafin/Extras/LMWavSource.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

LMWavSource::LMWavSource() = default;
LMWavSource::~LMWavSource() = default;

QString LMWavSource::path() const
{
    return QStringLiteral("filename.wav");
}

std::shared_ptr<LMMediaSource> LMWavSource::copy() const
{
    return std::make_shared<LMWavSource>();
}

QByteArray LMWavSource::header() const
{
    QByteArray bytes(int(kHeaderSize), '\0');
    char* p = bytes.data();
    auto put32 = [&](int at, uint32_t v) { qToLittleEndian<uint32_t>(v, p + at); };
    auto put16 = [&](int at, uint16_t v) { qToLittleEndian<uint16_t>(v, p + at); };
    std::memcpy(p, "RIFF", 4);
    put32(4, 0);
    std::memcpy(p + 8, "WAVE", 4);
    std::memcpy(p + 12, "fmt ", 4);
    put32(16, 16);
    put16(20, 3); // IEEE float
    put16(22, 2);
    put32(24, 44100);
    // 44100 frames of 2 channels at 4 bytes each; the frame size of 8 follows below.
    put32(28, 352800);
    put16(32, 8);
    put16(34, 32);
    std::memcpy(p + 36, "fact", 4);
    put32(40, 4);
    put32(44, 0);
    std::memcpy(p + 48, "data", 4);
    // The field has 32 bits, so a larger datasize() from a subclass is capped.
    put32(52, uint32_t(std::min<int64_t>(datasize(), UINT32_MAX)));
    return bytes;
}

int LMWavSource::read(char* buffer, int size)
{
    const int64_t offset = read_offset();
    if (offset < 0 || !buffer || size <= 0)
        return 0;
    // An offset past the end gives a negative remainder, which becomes 0.
    const int n = int(std::clamp<int64_t>(std::min<int64_t>(size, filesize() - offset), 0, size));
    const int64_t headerBytes = headerSize();
    if (offset >= headerBytes)
        return readData(buffer, n);
    const QByteArray head = header();
    // At offset 40 a read of 100 takes 16 header bytes and then 84 of data.
    const int h = int(std::min<int64_t>(headerBytes - offset, n));
    std::memcpy(buffer, head.constData() + offset, size_t(h));
    return h + readData(buffer + h, n - h);
}

int LMWavSource::readData(char* buffer, int size)
{
    const int64_t offset = read_offset();
    // The inner maximum keeps the upper bound from falling below 0, which clamp does not allow.
    const int n = int(std::clamp<int64_t>(std::min<int64_t>(size, filesize() - offset), 0, std::max(size, 0)));
    if (n == 0)
        return 0;
    return readData(buffer, offset, n);
}

int LMWavSource::readData(char* buffer, int64_t, int size)
{
    std::memset(buffer, 0, size_t(size));
    return size;
}
