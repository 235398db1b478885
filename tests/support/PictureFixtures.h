// Picture fixtures for the picture-reading tests: a camera-sized photo made once by the ffmpeg
// program, and a tiny PNG whose header claims any size.
#pragma once

#include "support/MessageLog.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <cstdint>

namespace testsupport {

inline constexpr int kBigPhotoWidth = 7744;
inline constexpr int kBigPhotoHeight = 5164;

// A 40-megapixel JPEG (7744 x 5164, a 3:2 camera photo): above Qt's default 128 MB limit.
inline QString bigPhotoJpeg()
{
    return ffmpegFixture(QStringLiteral("photo-7744x5164.jpg"),
        { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=s=%1x%2").arg(kBigPhotoWidth).arg(kBigPhotoHeight), QStringLiteral("-frames:v"),
            QStringLiteral("1") });
}

inline uint32_t pngCrc(const QByteArray& bytes)
{
    uint32_t crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= uint8_t(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian<uint32_t>(uint32_t(data.size()), chunk.data());
    const QByteArray body = QByteArray(type) + data;
    chunk += body;
    QByteArray crc(4, '\0');
    qToBigEndian<uint32_t>(pngCrc(body), crc.data());
    return chunk + crc;
}

// A valid PNG signature and header (8-bit RGBA) claiming width x height, followed by a few
// bytes of pixel data: far too few for the size claimed.
inline QByteArray pngClaimingSize(uint32_t width, uint32_t height)
{
    QByteArray header(13, '\0');
    qToBigEndian<uint32_t>(width, header.data());
    qToBigEndian<uint32_t>(height, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 6; // RGBA
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
        + pngChunk("IDAT", qCompress(QByteArray(16, '\0')).mid(4)) + pngChunk("IEND", {});
}

} // namespace testsupport
