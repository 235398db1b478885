/*
 * Runs one table effect over a stream of sound and describes the effects for editing. Loading
 * looks the effect up by name, asks the audio line for a unit, writes the given settings into it
 * and hands it to the line. After a reset has made the input ring, callers append frames to that
 * ring and read the same stream back processed. A read works in slices: for each one the line
 * renders, pulling its input from the ring through one callback and delivering its output through
 * another.
 */
#include "Korrafin/Audio/LMEffectAudioUnit.h"

#include "Korrafin/Audio/LMEffectAudioArrayUnit.h"
#include "Korrafin/Audio/LMEffectTable.h"
#include "Korrafin/Base/LMLog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {
// One frame is two interleaved 32-bit float samples, hence 2 * 4 = 8 bytes; byte counts here are
// frame counts times this.
constexpr int kFrameBytes = 8;
constexpr int kSlice = 1024;
constexpr int kRingCapacity = 0x100000;
constexpr int kSampleRate = 44100;
const QString kGraphicEQPrefix = QStringLiteral("Graphic EQ");

pf::ValueDictionary settingOf(const LMEffectParameter& row)
{
    return { { "name", row.name }, { "max", row.maximum }, { "min", row.minimum }, { "value", row.value },
        { "unit", row.unit } };
}
} // namespace

LMEffectAudioUnit::LMEffectAudioUnit() = default;

QStringList LMEffectAudioUnit::getAllEffects()
{
    QStringList names;
    for (const auto& effect : LMEffectTable::effects())
        names << effect.name;
    return names;
}

std::vector<pf::ValueDictionary> LMEffectAudioUnit::getEffectSettingsByName(const QString& name)
{
    // The band count is the text after the last space, so "Graphic EQ 31" gives 31. A bare
    // "Graphic EQ" leaves "EQ", which reads as 0 and falls back to the 10 bands.
    if (useGraphicEQArray(name))
        return getGraphicEQEffectSettingsByBands(name.mid(name.lastIndexOf(' ') + 1).toInt());
    return getEffectSettingsHelperByName(name);
}

std::vector<pf::ValueDictionary> LMEffectAudioUnit::getEffectSettingsHelperByName(const QString& name)
{
    std::vector<pf::ValueDictionary> settings;
    if (const LMEffectDescription* effect = LMEffectTable::effectNamed(name)) {
        for (const auto& row : effect->parameters)
            settings.push_back(settingOf(row));
    }
    return settings;
}

std::vector<pf::ValueDictionary> LMEffectAudioUnit::getGraphicEQEffectSettingsByBands(int bands)
{
    static const std::vector<int> three { 80, 2500, 12000 };
    static const std::vector<int> ten { 40, 80, 160, 320, 640, 1280, 2560, 5120, 10200, 20500 };
    static const std::vector<int> thirtyOne { 20, 25, 32, 40, 50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500, 630,
        800, 1000, 1200, 1600, 2000, 2500, 3100, 4000, 5000, 6300, 8000, 10000, 12000, 16000, 20000 };
    const std::vector<int>& frequencies = bands == 3 ? three : bands == 31 ? thirtyOne : ten;
    const auto rows = getEffectSettingsHelperByName(QStringLiteral("Graphic EQ 10"));
    std::vector<pf::ValueDictionary> settings;
    for (int frequency : frequencies) {
        // The last row of the table entry is a gain row (-20 to 20 dB, default 0), and it serves
        // as the pattern for each band. Only its name changes, to a form such as "80 Hz", from
        // which the cascade later reads the frequency back.
        pf::ValueDictionary band = rows.back();
        band["name"] = QStringLiteral("%1 Hz").arg(frequency);
        settings.push_back(band);
    }
    return settings;
}

bool LMEffectAudioUnit::useGraphicEQArray(const QString& name)
{
    return name.startsWith(kGraphicEQPrefix);
}

std::shared_ptr<LMEffectAudioUnit> LMEffectAudioUnit::effectAudioWithInfo(const pf::ValueDictionary& info)
{
    const auto name = info.find("name");
    const QString effectName = name == info.end() ? QString() : name->second.toString();
    // The cascade calls this factory again for each band, but under the name "Parametric EQ",
    // which lacks the prefix, so the recursion stops after one level.
    if (useGraphicEQArray(effectName))
        return LMEffectAudioArrayUnit::effectAudioWithInfo(info);
    auto effect = std::make_shared<LMEffectAudioUnit>();
    effect->loadEffect(info);
    return effect->isValid() ? effect : nullptr;
}

void LMEffectAudioUnit::loadEffect(const pf::ValueDictionary& info)
{
    m_audioLine = LMAudioLine::audioLine();
    const auto name = info.find("name");
    const LMEffectDescription* effect
        = name == info.end() ? nullptr : LMEffectTable::effectNamed(name->second.toString());
    std::shared_ptr<LMAudioUnit> unit;
    if (effect)
        unit = m_audioLine->createAUNode(LMAudioUnit::kEffectType, effect->subType);
    if (unit) {
        for (const auto& row : effect->parameters) {
            const auto given = info.find(row.name);
            bool ok = false;
            const double number = given == info.end() ? 0.0 : given->second.toDouble(&ok);
            // A setting that is missing, not numeric or not finite leaves the unit's own default
            // in place. The finite check matters because clamping would let NaN through.
            if (!ok || !std::isfinite(number))
                continue;
            // The range is in displayed units, so clamping comes before the division by the scale.
            // A Q of 0 for Parametric EQ becomes 0.1 / 1 = 0.1.
            setEffectNodeValue(float(std::clamp(number, row.minimum, row.maximum) / row.scale), row.id, unit);
        }
    }
    m_audioLine->loadLineWithAudioUnit(unit);
}

bool LMEffectAudioUnit::isValid() const
{
    return m_audioLine && m_audioLine->isLoaded();
}

void LMEffectAudioUnit::resetEffectAudioUnit()
{
    if (m_audioLine)
        m_audioLine->resetAudioLine();
    fillAudioEffectLatency();
}

void LMEffectAudioUnit::fillAudioEffectLatency()
{
    if (m_ringBuffer)
        m_ringBuffer->clearData();
    else
        m_ringBuffer = LMRingBuffer::bufferWithSize(kRingCapacity);
    const double latency = m_audioLine ? m_audioLine->effectLatency() : 0.0;
    if (latency == 0)
        return;
    // A latency of 0.01 s gives 441 + 2 = 443 frames, cut down to a multiple of four: 440 frames,
    // or 3520 bytes of silence queued ahead of the first input. Latencies shorter than two frames
    // add none.
    const int frames = int(latency * kSampleRate) + 2;
    if (frames < 4)
        return;
    const std::vector<uint8_t> silence(size_t(frames / 4 * 4) * kFrameBytes, 0);
    m_ringBuffer->appendData(silence.data(), int(silence.size()));
}

void LMEffectAudioUnit::appendAudioChannelSamples(const void* bytes, int frames)
{
    // Without a ring, that is before the first reset, the samples are dropped.
    if (m_ringBuffer && bytes && frames > 0)
        m_ringBuffer->appendData(bytes, frames * kFrameBytes);
}

void LMEffectAudioUnit::readAudioChannelSamples(void* bytes, int frames)
{
    if (!bytes || frames <= 0)
        return;
    std::array<uint8_t, size_t(kSlice) * kFrameBytes> slice;
    auto* out = static_cast<uint8_t*>(bytes);
    for (int done = 0; done < frames; done += kSlice) {
        const int n = std::min(kSlice, frames - done);
        // Clearing first means that frames the line does not deliver come out as silence instead
        // of leftovers. A read of 2500 frames runs as slices of 1024, 1024 and 452.
        slice.fill(0);
        processAudioChannelSliceSamplesFrames(n, slice.data());
        std::memcpy(out + size_t(done) * kFrameBytes, slice.data(), size_t(n) * kFrameBytes);
    }
}

void LMEffectAudioUnit::processAudioChannelSliceSamplesFrames(int frames, void* output)
{
    if (!m_audioLine || !output || frames <= 0 || frames > kSlice)
        return;
    // The callback holds its own reference, which keeps the ring alive for as long as the callback
    // exists.
    const auto ring = m_ringBuffer;
    m_audioLine->processAudioData(
        [output](void* bytes, int n) {
            if (bytes && n > 0)
                std::memcpy(output, bytes, size_t(n) * kFrameBytes);
        },
        frames,
        [ring](void* bytes, int n) {
            if (ring)
                ring->fillData(bytes, n * kFrameBytes);
        });
}

float LMEffectAudioUnit::effectNodeValueForKey(uint32_t key, const std::shared_ptr<LMAudioUnit>& node) const
{
    float value = 0;
    if (!node || !node->parameter(key, &value)) {
        qCWarning(lcLMAudio).noquote() << QString::asprintf("effect value err %u", key);
        // The caller cannot tell this 0 from a parameter that really is 0; only the log shows the
        // difference.
        return 0;
    }
    return value;
}

void LMEffectAudioUnit::setEffectNodeValue(float value, uint32_t key, const std::shared_ptr<LMAudioUnit>& node)
{
    if (!node || !node->setParameter(key, value))
        qCWarning(lcLMAudio).noquote() << QString::asprintf("effect value write err %u", key);
}
