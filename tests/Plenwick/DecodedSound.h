// The sound of an encoded stream read back by the ffmpeg program, for loudness checks.
#pragma once

#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace testsupport {

constexpr int kDecodedSoundRate = 8000;

// The decoded sound as mono floats at 8 kHz; empty when there is none.
inline std::vector<float> decodedSound(const QString& file)
{
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("sound.f32"));
    runTool(QStringLiteral("ffmpeg"),
        { "-v", "error", "-i", file, "-vn", "-ac", "1", "-ar", QString::number(kDecodedSoundRate), "-f", "f32le",
            raw });
    QFile f(raw);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    std::vector<float> samples(size_t(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

// The RMS level between two times; not a number where the sound does not reach, so that a
// missing sound never passes for silence.
inline double rms(const std::vector<float>& s, double from, double to)
{
    const size_t a = size_t(from * kDecodedSoundRate), b = std::min(s.size(), size_t(to * kDecodedSoundRate));
    double sum = 0;
    for (size_t i = a; i < b; ++i)
        sum += double(s[i]) * s[i];
    return b > a ? std::sqrt(sum / double(b - a)) : NAN;
}

// The decoded sound's level between two times.
inline double loudness(const QString& file, double from, double to)
{
    return rms(decodedSound(file), from, to);
}

} // namespace testsupport
