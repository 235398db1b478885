/*
 * Runs a chain of audio units offline: a caller asks for a number of frames, the line pulls input
 * from the caller's source block, processes it and hands the result to an output block. After
 * load() the speed line renders through m_tempo, and its two speed units serve as holders of the
 * rates. After loadLineWithAudioUnit() it renders through m_chain, built from the filters of the
 * units found by following m_links, and then through the units' own processing. m_lock guards the
 * units, links and render state; methods ending in Locked expect the caller to hold it.
 */
#include "Korrafin/Audio/LMAudioLine.h"

#include "Korrafin/Base/LMLog.h"

#include <algorithm>
#include <cstring>

namespace {
// Two interleaved 32-bit floats, left and right, make one frame.
constexpr int kFrameBytes = 8;
constexpr int kSlice = 1024;
} // namespace

std::shared_ptr<LMAudioLine> LMAudioLine::audioLine()
{
    return std::make_shared<LMAudioLine>();
}

// The tempo's rates are set back to 1 because clear() leaves them standing, and a reloaded line
// has fresh speed units with no rate set.
void LMAudioLine::load()
{
    std::lock_guard guard(m_lock);
    if (m_unitCount > 0)
        return;
    // Input converter, output converter and the two speed units.
    m_units = { createAUNode(LMAudioUnit::kConverterType, LMAudioUnit::kConverterSubType),
        createAUNode(LMAudioUnit::kConverterType, LMAudioUnit::kConverterSubType),
        createAUNode(LMAudioUnit::kConverterType, LMAudioUnit::kTimePitchSubType),
        createAUNode(LMAudioUnit::kConverterType, LMAudioUnit::kTimePitchSubType) };
    m_unitCount = 4;
    m_speedLine = true;
    setupAudioUnitLocked();
    m_tempo.setRates(1.0f, 1.0f);
    m_tempo.reset();
}

void LMAudioLine::loadLineWithAudioUnit(const std::shared_ptr<LMAudioUnit>& unit)
{
    std::lock_guard guard(m_lock);
    if (m_unitCount > 0)
        return;
    m_units = { LMAudioUnit::unitWithType(LMAudioUnit::kConverterType, LMAudioUnit::kConverterSubType),
        LMAudioUnit::unitWithType(LMAudioUnit::kConverterType, LMAudioUnit::kConverterSubType), unit };
    m_unitCount = 3;
    if (!setupAudioUnitLocked()) {
        // A null unit makes the setup fail after m_units was filled, so everything is undone here
        // and isLoaded() stays false.
        m_units.clear();
        m_links.clear();
        m_unitCount = 0;
    }
}

// Builds the default links with the converters at the ends: four units give 0 to 2, 2 to 3, 3 to
// 1; three give 0 to 2, 2 to 1. It calls connectLocked() because connectNode() would lock m_lock a
// second time and deadlock.
bool LMAudioLine::setupAudioUnitLocked()
{
    m_links.clear();
    for (const auto& unit : m_units) {
        if (!unit)
            return false;
    }
    if (m_unitCount >= 3) {
        connectLocked(m_units[0], m_units[2]);
        for (int i = 3; i < m_unitCount; ++i)
            connectLocked(m_units[size_t(i - 1)], m_units[size_t(i)]);
        connectLocked(m_units[size_t(m_unitCount - 1)], m_units[1]);
    }
    for (const auto& unit : m_units)
        unit->reset();
    m_chain.reset();
    return true;
}

bool LMAudioLine::connectNode(
    const std::shared_ptr<LMAudioUnit>& source, const std::shared_ptr<LMAudioUnit>& destination)
{
    std::lock_guard guard(m_lock);
    return connectLocked(source, destination);
}

bool LMAudioLine::connectLocked(
    const std::shared_ptr<LMAudioUnit>& source, const std::shared_ptr<LMAudioUnit>& destination)
{
    const auto inLine = [this](const std::shared_ptr<LMAudioUnit>& unit) {
        return std::find(m_units.begin(), m_units.end(), unit) != m_units.end();
    };
    if (!source || !destination || source == destination || !inLine(source) || !inLine(destination)) {
        qCWarning(lcLMAudio) << "conn err node to next";
        return false;
    }
    // One output feeds one input: a new link replaces the source's old one.
    std::erase_if(m_links, [&](const auto& link) { return link.first == source.get(); });
    // The links hold raw pointers. They stay valid because both ends were just found in m_units,
    // which owns them, so m_units and m_links must be emptied together.
    m_links.emplace_back(source.get(), destination.get());
    return true;
}

// Walks the links from unit 0 until one leads to unit 1. If a link is missing it answers an empty
// list, not the part walked so far, so a broken line applies no effect at all.
std::vector<std::shared_ptr<LMAudioUnit>> LMAudioLine::processingUnitsLocked() const
{
    std::vector<std::shared_ptr<LMAudioUnit>> chain;
    if (m_units.size() < 2)
        return chain;
    const LMAudioUnit* at = m_units[0].get();
    // A path without a loop cannot be longer than the number of units, so passing that bound ends
    // the walk.
    while (chain.size() <= m_units.size()) {
        const auto link = std::find_if(m_links.begin(), m_links.end(), [at](const auto& l) { return l.first == at; });
        if (link == m_links.end())
            return {};
        if (link->second == m_units[1].get())
            return chain;
        const auto unit
            = std::find_if(m_units.begin(), m_units.end(), [&](const auto& u) { return u.get() == link->second; });
        chain.push_back(*unit);
        at = link->second;
    }
    // A loop of links.
    return {};
}

std::shared_ptr<LMAudioUnit> LMAudioLine::effectUnit() const
{
    std::lock_guard guard(m_lock);
    return m_units.size() > 2 ? m_units[2] : nullptr;
}

double LMAudioLine::effectLatency() const
{
    const auto unit = effectUnit();
    if (!unit) {
        qCWarning(lcLMAudio).noquote() << QString::asprintf("latency err %f %d", 0.0, -1);
        return 0;
    }
    return unit->latency();
}

int LMAudioLine::maxFramesPerSlice() const
{
    const auto unit = effectUnit();
    if (!unit) {
        qCWarning(lcLMAudio).noquote() << QString::asprintf("slice err %d %d", 0, -1);
        return 0;
    }
    return unit->maxFramesPerSlice();
}

std::shared_ptr<LMAudioUnit> LMAudioLine::createAUNode(uint32_t type, uint32_t subType) const
{
    return LMAudioUnit::unitWithType(type, subType);
}

// The units are copied first and the block runs without the lock, so it may call back into the
// line, for example to connectNode(). The copies also keep the units alive if the line is cleared
// meanwhile.
void LMAudioLine::enumerateUnitsUsingBlock(const std::function<void(const std::shared_ptr<LMAudioUnit>&)>& block) const
{
    std::vector<std::shared_ptr<LMAudioUnit>> units;
    {
        std::lock_guard guard(m_lock);
        units = m_units;
    }
    for (const auto& unit : units)
        block(unit);
}

bool LMAudioLine::isLoaded() const
{
    std::lock_guard guard(m_lock);
    return m_unitCount > 0;
}

// Leaves the frame count and the tempo's rates as they are; resetAudioLine() zeroes the count and
// load() the rates.
void LMAudioLine::clear()
{
    std::lock_guard guard(m_lock);
    m_readAudioBlock = nullptr;
    m_tempo.reset();
    m_chain.reset();
    m_units.clear();
    m_links.clear();
    m_unitCount = 0;
    m_speedLine = false;
}

// On the speed line the split goes to the units first and is read back from them, so rateForNode()
// and the tempo agree. A rate of 2 gives units of 2 and 1, a rate of 9 gives 3 and 3.
void LMAudioLine::setRate(float rate)
{
    float first = 1.0f;
    float second = 1.0f;
    LMAudioTempo::splitRate(rate, &first, &second);
    std::lock_guard guard(m_lock);
    if (!m_speedLine) {
        m_tempo.setRates(first, second);
        return;
    }
    m_units[2]->setParameter(0, first);
    m_units[3]->setParameter(0, second);
    applySpeedUnitsLocked();
}

void LMAudioLine::setRate(float rate, const std::shared_ptr<LMAudioUnit>& node)
{
    std::lock_guard guard(m_lock);
    if (!node || !node->setParameter(0, rate))
        return;
    if (m_speedLine)
        applySpeedUnitsLocked();
}

float LMAudioLine::rateForNode(const std::shared_ptr<LMAudioUnit>& node) const
{
    float rate = 0;
    return node && node->parameter(0, &rate) ? rate : 0.0f;
}

// Needs the speed line, since it indexes units 2 and 3. A speed unit that was never given a rate
// leaves the float untouched, so the 1.0 set beforehand counts.
void LMAudioLine::applySpeedUnitsLocked()
{
    float first = 1.0f;
    float second = 1.0f;
    m_units[2]->parameter(0, &first);
    m_units[3]->parameter(0, &second);
    m_tempo.setRates(first, second);
}

// Takes no m_lock, as LMAudioTempo guards its own rates, so a source or output block may call it
// during a render.
float LMAudioLine::rate() const
{
    return m_tempo.firstRate() * m_tempo.secondRate();
}

void LMAudioLine::processAudioData(const AudioBlock& output, const AudioBlock& source)
{
    processAudioData(output, kSlice, source);
}

// On a loaded line the lock is held through the render and the output call, so neither block may
// call a method that takes m_lock. An unloaded line or a frame count of zero or less reports null
// and 0 to the output, with the lock already released.
void LMAudioLine::processAudioData(const AudioBlock& output, int frames, const AudioBlock& source)
{
    std::unique_lock guard(m_lock);
    if (m_unitCount == 0 || frames <= 0) {
        guard.unlock();
        if (output)
            output(nullptr, 0);
        return;
    }
    m_readAudioBlock = source;
    // The buffer is reused, so the bytes given to the output hold good until the next render and
    // must be copied to be kept.
    m_renderBuffer.assign(size_t(frames) * kFrameBytes, 0);
    m_audioSamples += frames;
    const bool rendered = m_speedLine
        ? m_tempo.process(m_renderBuffer.data(), frames, [this](void* bytes, int n) { readAudioSampleData(bytes, n); })
        : renderEffectLocked(m_renderBuffer.data(), frames);
    // Dropping the source here keeps the line from holding on to whatever the block captured.
    m_readAudioBlock = nullptr;
    if (!output)
        return;
    // An exception from the output block is dropped; the lock is released either way.
    try {
        if (rendered)
            output(m_renderBuffer.data(), frames);
        else
            output(nullptr, 0);
    } catch (...) {
    }
}

// Filters are gathered anew on each render, so parameter changes take effect with the next block.
// The units' own processing runs on the result of the whole filter chain; an effect unit has
// either filters or a processor, not both.
bool LMAudioLine::renderEffectLocked(void* bytes, int frames)
{
    const auto units = processingUnitsLocked();
    std::vector<LMAudioFilterChain::Filter> filters;
    for (const auto& unit : units) {
        const auto more = unit->filters();
        filters.insert(filters.end(), more.begin(), more.end());
    }
    m_chain.setFilters(filters);
    const bool rendered = m_chain.process(bytes, frames, [this](void* in, int n) { readAudioSampleData(in, n); });
    for (const auto& unit : units)
        unit->process(static_cast<float*>(bytes), frames);
    return rendered;
}

// Feeds both render paths. Without a source it supplies silence; otherwise it asks in slices, so
// 2500 frames become requests for 1024, 1024 and 452.
void LMAudioLine::readAudioSampleData(void* bytes, int frames)
{
    auto* out = static_cast<uint8_t*>(bytes);
    if (!m_readAudioBlock) {
        std::memset(out, 0, size_t(frames) * kFrameBytes);
        return;
    }
    for (int done = 0; done < frames; done += kSlice)
        m_readAudioBlock(out + size_t(done) * kFrameBytes, std::min(kSlice, frames - done));
}

void LMAudioLine::resetAudioLine()
{
    std::lock_guard guard(m_lock);
    m_tempo.reset();
    // libavfilter has no reset: the effect's graph is built anew on the next render.
    m_chain.reset();
    for (const auto& unit : m_units)
        unit->reset();
    m_audioSamples = 0;
}

int64_t LMAudioLine::audio_samples() const
{
    std::lock_guard guard(m_lock);
    return m_audioSamples;
}
