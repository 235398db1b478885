/*
 * Builds a graphic equaliser out of single-band parametric effects and runs audio through them in
 * series. The factory turns the settings into bands and keeps the effects that could be made. New
 * samples are queued into the first effect only, and a read then pulls the block through the whole
 * chain. Reset has to reach each effect before audio flows, because each has its own input ring.
 */
#include "Korrafin/Audio/LMEffectAudioArrayUnit.h"

#include <cmath>

namespace {

// The leading integer of a key, as "80 Hz" gives 80; 0 when it has none.
int leadingInteger(const QString& text)
{
    const QString trimmed = text.trimmed();
    int end = 0;
    if (end < trimmed.size() && (trimmed[end] == '-' || trimmed[end] == '+'))
        ++end;
    while (end < trimmed.size() && trimmed[end].isDigit())
        ++end;
    return trimmed.left(end).toInt();
}

} // namespace

LMEffectAudioArrayUnit::LMEffectAudioArrayUnit() = default;

std::shared_ptr<LMEffectAudioArrayUnit> LMEffectAudioArrayUnit::effectAudioWithInfo(const pf::ValueDictionary& info)
{
    // A band of the cascade is a parametric equaliser of the widest Q; its table limits Q 0 to
    // 0.1 and the gain to +-20 dB.
    const pf::ValueDictionary band { { "name", "Parametric EQ" }, { "Q", 0 } };
    std::vector<std::shared_ptr<LMEffectAudioUnit>> effects;
    for (const auto& [key, value] : info) {
        const int frequency = leadingInteger(key);
        bool ok = false;
        const double gain = value.toDouble(&ok);
        // The dictionary's own name entry drops out here, since "Graphic EQ 10" has no leading
        // digits and gives 0. The negated comparison also rejects a NaN gain.
        if (frequency == 0 || !ok || !(std::fabs(gain) >= 0.001))
            continue;
        pf::ValueDictionary settings = band;
        settings["Center Freq"] = frequency;
        settings["Gain"] = gain;
        if (auto effect = LMEffectAudioUnit::effectAudioWithInfo(settings))
            effects.push_back(effect);
    }
    if (effects.empty())
        return nullptr;
    auto cascade = std::make_shared<LMEffectAudioArrayUnit>();
    cascade->m_effects = std::move(effects);
    return cascade;
}

void LMEffectAudioArrayUnit::resetEffectAudioUnit()
{
    for (const auto& effect : m_effects)
        effect->resetEffectAudioUnit();
}

void LMEffectAudioArrayUnit::appendAudioChannelSamples(const void* bytes, int frames)
{
    if (!m_effects.empty())
        m_effects.front()->appendAudioChannelSamples(bytes, frames);
}

void LMEffectAudioArrayUnit::readAudioChannelSamples(void* bytes, int frames)
{
    if (m_effects.empty() || !bytes || frames <= 0)
        return;
    m_effects.front()->readAudioChannelSamples(bytes, frames);
    // The caller's buffer carries one effect's result into the next. Each later effect is fed
    // exactly as many frames as are then read from it.
    for (size_t i = 1; i < m_effects.size(); ++i) {
        m_effects[i]->appendAudioChannelSamples(bytes, frames);
        m_effects[i]->readAudioChannelSamples(bytes, frames);
    }
}
