/*
 * Holds the parameters of one audio unit and turns them into sound processing, either as FFmpeg
 * filter descriptions from filters() or through a Processor of its own run by process(). The
 * constructor fills an effect's parameters from its row table and creates a Processor for three of
 * the subtypes. Setters clamp or refuse values under m_lock, and both rendering paths take a copy
 * of the parameters, so each works on one consistent set. Processors keep delay lines, phases and
 * gate state between blocks until reset().
 */
#include "Korrafin/Audio/LMAudioUnit.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

// Every conversion from seconds, milliseconds or hertz to frames below assumes this sample rate.
constexpr double kRate = 44100.0;
constexpr auto cc = LMEffectTable::fourCC;
using Filter = LMAudioFilterChain::Filter;
using Values = std::map<uint32_t, float>;

// QByteArray::number() writes a decimal point whatever the locale, as filter arguments require.
QByteArray num(double v)
{
    return QByteArray::number(v, 'g', 9);
}

// A missing id reads as 0 rather than failing.
float at(const Values& values, uint32_t id)
{
    const auto it = values.find(id);
    return it == values.end() ? 0.0f : it->second;
}

// Decibels to an amplitude factor: 0 gives 1, 20 gives 10, -6 gives about 0.5.
double fromDB(double db)
{
    return std::pow(10.0, db / 20.0);
}

// The width type names the unit of the width: "q" for a Q factor, "o" for octaves.
Filter equalizer(double frequency, const char* widthType, double width, double gain)
{
    return { "equalizer", "f=" + num(frequency) + ":width_type=" + widthType + ":w=" + num(width) + ":g=" + num(gain) };
}

Filter volume(double db)
{
    return { "volume", "volume=" + num(db) + "dB" };
}

// A compand transfer curve: unchanged up to the threshold, then rising to threshold + head room
// at full scale and no further above it (compand leaves input beyond its last point alone);
// below the threshold (less 30 dB) an expansion by the ratio.
QByteArray compandPoints(double threshold, double headRoom, double expansion)
{
    // With threshold -20, head room 5 and expansion 2 the knee is -50, the bottom -120 and its
    // output -50 - 70 * 2 = -190, so the points are -120/-190, -50/-50, -20/-20, 0/-15 and 60/-15.
    // Holding the threshold at or below -0.5 keeps its point before the one at 0, since the input
    // levels must rise.
    const double t = std::min(threshold, -0.5);
    const double knee = t - 30.0;
    const double bottom = std::min(-120.0, knee - 10.0);
    const double floorOut = knee - (knee - bottom) * expansion;
    const double top = std::min(t + headRoom, 0.0);
    return num(bottom) + "/" + num(floorOut) + "|" + num(knee) + "/" + num(knee) + "|" + num(t) + "/" + num(t) + "|0/"
        + num(top) + "|60/" + num(top);
}

} // namespace

// Own processing for the effects FFmpeg has no filter for.
class LMAudioUnit::Processor {
public:
    virtual ~Processor() = default;
    // Works in place on interleaved stereo, so the buffer holds two floats a frame.
    virtual void process(float* samples, int frames, const Values& values) = 0;
    virtual void reset() = 0;
};

namespace {

// Delay, decimation and rounding, a polynomial, a ring modulator and a soft clip, each mixed
// with what came before it, then mixed with the dry input.
class Distortion final : public LMAudioUnit::Processor {
public:
    // Each mix is a crossfade, x + mix * (effect - x), so a mix of 0 leaves that stage's input
    // unchanged. Percent rows are divided by 100 up front; the delay lines, held samples and
    // oscillator phases carry over to the next block.
    void process(float* samples, int frames, const Values& v) override
    {
        // The delay row reads as milliseconds: 500 s of delay line would hold 176 MB.
        const int delay = std::clamp(int(std::lround(at(v, 0) * kRate / 1000.0)), 1, kMaxDelay);
        const double feedback = at(v, 1) / 100.0;
        const double delayMix = at(v, 2) / 100.0;
        // Number of frames one held sample lasts: 0 percent gives 1, 50 gives 8, 100 gives 16.
        const int hold = 1 + int(at(v, 3) / 100.0 * 15.0);
        const double rounding = at(v, 4) / 100.0;
        // Size of a rounding step: 100 percent gives 0.5, 50 percent 2 to the power -8.5, and
        // values near 0 approach 2 to the power -16. At exactly 0 the step is 0, which turns
        // rounding off and avoids dividing by it.
        const double step = rounding > 0 ? std::pow(2.0, -15.0 * (1.0 - rounding) - 1.0) : 0.0;
        const double decimationMix = at(v, 5) / 100.0;
        const double linear = at(v, 6), squared = at(v, 7), cubic = at(v, 8);
        const double polyMix = at(v, 9) / 100.0;
        const double w1 = 2 * std::numbers::pi * at(v, 10) / kRate, w2 = 2 * std::numbers::pi * at(v, 11) / kRate;
        const double balance = at(v, 12) / 100.0;
        const double ringMix = at(v, 13) / 100.0;
        const double clipGain = fromDB(at(v, 14));
        const double finalMix = at(v, 15) / 100.0;
        for (int i = 0; i < frames; ++i) {
            const double carrier = (1 - balance) * std::sin(m_phase1) + balance * std::sin(m_phase2);
            // Wrapping the phases at a full turn keeps them small, so precision does not fade in a
            // long render.
            m_phase1 = std::fmod(m_phase1 + w1, 2 * std::numbers::pi);
            m_phase2 = std::fmod(m_phase2 + w2, 2 * std::numbers::pi);
            // Counted once a frame, outside the channel loop, so left and right hold samples from
            // the same moment.
            const bool sample = m_holdCount++ % hold == 0;
            for (int c = 0; c < 2; ++c) {
                const double dry = samples[2 * i + c];
                auto& line = m_delay[c];
                // Adding the ring's length before subtracting keeps the unsigned sum from going
                // below zero: at write position 0 a delay of 100 reads cell 21951 of 22051. The
                // delay runs from 1 to one less than the length, so the cell read is not the one
                // about to be written.
                const size_t read = (m_write + kMaxDelay + 1 - size_t(delay)) % (kMaxDelay + 1);
                const double echoed = line[read];
                line[m_write] = float(dry + feedback * echoed);
                double x = dry + delayMix * (echoed - dry);
                if (sample)
                    m_held[c] = step > 0 ? std::round(x / step) * step : x;
                x += decimationMix * (m_held[c] - x);
                x += polyMix * (linear * x + squared * x * x + cubic * x * x * x - x);
                x += ringMix * (x * carrier - x);
                // The clip has no mix of its own: it bounds the processed signal to between -1 and
                // 1 even at 0 dB, and the final mix decides how much of it is heard.
                x = std::tanh(clipGain * x);
                samples[2 * i + c] = float(dry + finalMix * (x - dry));
            }
            m_write = (m_write + 1) % (kMaxDelay + 1);
        }
    }
    void reset() override
    {
        for (auto& line : m_delay)
            line.assign(kMaxDelay + 1, 0.0f);
        m_held = {};
        m_write = 0;
        m_holdCount = 0;
        m_phase1 = m_phase2 = 0;
    }
    // Resetting here gives the delay lines their size, which process() relies on when it indexes
    // them.
    Distortion() { reset(); }

private:
    // Half a second, 22050 frames; the ring has one cell more so that this longest delay still
    // differs from the write position.
    static constexpr int kMaxDelay = int(0.5 * kRate);
    std::array<std::vector<float>, 2> m_delay;
    std::array<double, 2> m_held {};
    size_t m_write = 0;
    int64_t m_holdCount = 0;
    double m_phase1 = 0, m_phase2 = 0;
};

// A damped feedback comb and an all-pass, which make up the reverb's small and large rooms.
class Comb {
public:
    // At least one cell is kept, since run() indexes the buffer and takes a remainder by its size.
    void setup(int length, double feedback, double damping)
    {
        m_buffer.assign(size_t(std::max(length, 1)), 0.0f);
        m_index = 0;
        m_store = 0;
        m_feedback = feedback;
        m_damping = damping;
    }
    // The output is the sample stored one buffer length ago. What is fed back first passes a
    // one-pole low-pass: damping 0 returns it unchanged, and higher damping makes the high
    // frequencies die away sooner with each round.
    double run(double input)
    {
        const double out = m_buffer[m_index];
        m_store = out * (1 - m_damping) + m_store * m_damping;
        m_buffer[m_index] = float(input + m_store * m_feedback);
        m_index = (m_index + 1) % m_buffer.size();
        return out;
    }

private:
    std::vector<float> m_buffer;
    size_t m_index = 0;
    double m_store = 0, m_feedback = 0, m_damping = 0;
};

class AllPass {
public:
    void setup(int length)
    {
        m_buffer.assign(size_t(std::max(length, 1)), 0.0f);
        m_index = 0;
    }
    // An input of 1 gives -0.5 at once, then 1 after one buffer length, 0.5 after two, and half as
    // much each further time.
    double run(double input)
    {
        const double delayed = m_buffer[m_index];
        const double out = delayed - 0.5 * input;
        m_buffer[m_index] = float(input + 0.5 * delayed);
        m_index = (m_index + 1) % m_buffer.size();
        return out;
    }

private:
    std::vector<float> m_buffer;
    size_t m_index = 0;
};

// A small and a large room of four combs and two all-passes a channel after a pre-delay;
// density sets the feedback, brightness the damping, the delay ranges the spread of the combs.
class MatrixReverb final : public LMAudioUnit::Processor {
public:
    // Any changed value, the mixes included, sets up all the delay lines again and so drops the
    // tail still ringing.
    void process(float* samples, int frames, const Values& v) override
    {
        if (v != m_configured)
            configure(v);
        const double wet = at(v, 0) / 100.0;
        const double large = at(v, 1) / 100.0;
        for (int i = 0; i < frames; ++i) {
            for (int c = 0; c < 2; ++c) {
                const double dry = samples[2 * i + c];
                auto& pre = m_preDelay[c];
                // The quarter offsets the sum of the four combs. The cell is read before it is
                // overwritten, so the delay equals the full length of the pre-delay line.
                const double input = pre[m_preIndex] * 0.25;
                pre[m_preIndex] = float(dry);
                double rooms[2] = { 0, 0 };
                for (int room = 0; room < 2; ++room) {
                    for (auto& comb : m_combs[room][c])
                        rooms[room] += comb.run(input);
                    for (auto& pass : m_allPasses[room][c])
                        rooms[room] = pass.run(rooms[room]);
                }
                // Crossfades from the small room at 0 to the large one at 1.
                const double reverb = rooms[0] + large * (rooms[1] - rooms[0]);
                samples[2 * i + c] = float(dry + wet * (reverb - dry));
            }
            // Both channels share the index, so it moves once a frame, after both have used their
            // cell.
            m_preIndex = (m_preIndex + 1) % m_preDelay[0].size();
        }
    }
    // A filled set of values differs from an empty one, so the next process() call configures
    // everything from silence.
    void reset() override { m_configured.clear(); }

private:
    void configure(const Values& v)
    {
        m_configured = v;
        // The pre-delay is given in seconds: 0.025 gives 1102 frames. At least one cell is needed
        // for the index to be valid.
        const int pre = std::max(1, int(at(v, 4) * kRate));
        for (auto& line : m_preDelay)
            line.assign(size_t(pre), 0.0f);
        m_preIndex = 0;
        // Small room: size, density (6), brightness (9), range (11); large: delay (5), 7, 10, 8.
        const double sizes[2] = { at(v, 2), at(v, 5) };
        const double densities[2] = { at(v, 6), at(v, 7) };
        const double brightness[2] = { at(v, 9), at(v, 10) };
        const double ranges[2] = { at(v, 11), at(v, 8) };
        for (int room = 0; room < 2; ++room) {
            for (int c = 0; c < 2; ++c) {
                for (int k = 0; k < 4; ++k) {
                    // Channels a few samples apart keep the rooms wide.
                    const double seconds = sizes[room] * (1.0 + ranges[room] * k / 3.0);
                    // The range spreads the combs from the room's size up to size * (1 + range). A
                    // size of 0.0625 s with range 0.5 gives the last comb int(0.09375 * 44100) =
                    // 4134 frames, plus 21, so 4155 on the left and 4178 on the right.
                    const int length = int(seconds * kRate) + 23 * c + 7 * k;
                    // A density from 0 to 1 gives feedback from 0.5 to 0.95, below 1 so that the
                    // tail dies out. Full brightness means no damping.
                    m_combs[room][c][size_t(k)].setup(length, 0.5 + 0.45 * densities[room], 1.0 - brightness[room]);
                }
                m_allPasses[room][c][0].setup(225 + 23 * c);
                m_allPasses[room][c][1].setup(556 + 23 * c);
            }
        }
    }

    Values m_configured;
    std::array<std::vector<float>, 2> m_preDelay;
    size_t m_preIndex = 0;
    std::array<std::array<std::array<Comb, 4>, 2>, 2> m_combs;
    std::array<std::array<std::array<AllPass, 2>, 2>, 2> m_allPasses;
};

// Passes the sound through; when the sound that opened the gate (above the in threshold for
// the in time) falls below the out threshold for the out time, a short beep follows.
class RogerBeep final : public LMAudioUnit::Processor {
public:
    void process(float* samples, int frames, const Values& v) override
    {
        // The times become frame counts: 100 ms is 4410 frames.
        const double inThreshold = at(v, 0), inTime = at(v, 1) / 1000.0 * kRate;
        const double outThreshold = at(v, 2), outTime = at(v, 3) / 1000.0 * kRate;
        const int type = std::clamp(int(std::lround(at(v, 5))), 0, 2);
        const double gain = fromDB(at(v, 6));
        // The envelope jumps up at once and falls to about 37 percent in 10 ms, so the zero
        // crossings of a wave do not read as silence.
        const double release = std::exp(-1.0 / (0.01 * kRate));
        for (int i = 0; i < frames; ++i) {
            const double level = std::max(std::fabs(samples[2 * i]), std::fabs(samples[2 * i + 1]));
            m_envelope = std::max(level, m_envelope * release);
            // The floor of 1e-9, or -180 dB, keeps silence away from the logarithm of zero.
            const double db = 20.0 * std::log10(std::max(m_envelope, 1e-9));
            if (!m_open) {
                // Counts frames in a row: a single frame at or below the threshold starts the in
                // time over.
                m_count = db > inThreshold ? m_count + 1 : 0;
                if (m_count >= inTime) {
                    m_open = true;
                    m_count = 0;
                }
            } else {
                // Closing works the same way the other way round, so a pause shorter than the out
                // time does not set off a beep.
                m_count = db < outThreshold ? m_count + 1 : 0;
                if (m_count >= outTime) {
                    m_open = false;
                    m_count = 0;
                    m_beep = kBeepFrames;
                }
            }
            if (m_beep > 0) {
                // Type 0 one tone, 1 a falling pair, 2 a higher tone.
                const int played = kBeepFrames - m_beep;
                // The pair changes from 1500 to 1000 Hz at frame 5512 of 11025.
                const double frequency = type == 0 ? 1000.0
                    : type == 1                    ? (played < kBeepFrames / 2 ? 1500.0 : 1000.0)
                                                   : 2000.0;
                // The phase runs on across the change of frequency, so the wave has no jump there.
                m_phase = std::fmod(m_phase + 2 * std::numbers::pi * frequency / kRate, 2 * std::numbers::pi);
                // Half of full scale at a gain of 0 dB, added to the sound passing through rather
                // than replacing it.
                const float tone = float(gain * 0.5 * std::sin(m_phase));
                samples[2 * i] += tone;
                samples[2 * i + 1] += tone;
                --m_beep;
            }
        }
    }
    void reset() override
    {
        m_envelope = 0;
        m_open = false;
        m_count = 0;
        m_beep = 0;
        m_phase = 0;
    }

private:
    static constexpr int kBeepFrames = int(0.25 * kRate);
    double m_envelope = 0;
    bool m_open = false;
    double m_count = 0;
    int m_beep = 0;
    double m_phase = 0;
};

// The centre frequencies of the graphic equaliser's 10 and 31 bands.
const std::vector<double>& graphicBands(int count)
{
    static const std::vector<double> ten { 40, 80, 160, 320, 640, 1280, 2560, 5120, 10200, 20500 };
    static const std::vector<double> thirtyOne { 20, 25, 32, 40, 50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500,
        630, 800, 1000, 1200, 1600, 2000, 2500, 3100, 4000, 5000, 6300, 8000, 10000, 12000, 16000, 20000 };
    // Any count other than 31 selects the ten bands.
    return count == 31 ? thirtyOne : ten;
}

} // namespace

// Converter types leave here with no parameters, so a new speed unit has no rate until one is set.
// Effects start from the table's defaults, clamped to each row's range.
LMAudioUnit::LMAudioUnit(uint32_t type, uint32_t subType)
    : m_type(type)
    , m_subType(subType)
{
    if (type != kEffectType)
        return;
    m_description = LMEffectTable::effectWithSubType(subType);
    if (m_description) {
        for (const auto& row : m_description->parameters)
            m_parameters[row.id] = float(std::clamp(row.value, row.minimum, row.maximum));
    }
    if (subType == cc("dist"))
        m_processor = std::make_unique<Distortion>();
    else if (subType == cc("mrev"))
        m_processor = std::make_unique<MatrixReverb>();
    else if (subType == cc("rogr"))
        m_processor = std::make_unique<RogerBeep>();
}

LMAudioUnit::~LMAudioUnit() = default;

// Answers null for a pair it does not know, and LMAudioLine then refuses to load a line around it.
std::shared_ptr<LMAudioUnit> LMAudioUnit::unitWithType(uint32_t type, uint32_t subType)
{
    const bool known = (type == kConverterType && (subType == kConverterSubType || subType == kTimePitchSubType))
        || (type == kEffectType && LMEffectTable::effectWithSubType(subType));
    return known ? std::make_shared<LMAudioUnit>(type, subType) : nullptr;
}

// An unknown id leaves the caller's float untouched; LMAudioLine relies on this to keep its
// default rate of 1.
bool LMAudioUnit::parameter(uint32_t id, float* value) const
{
    std::lock_guard guard(m_lock);
    const auto it = m_parameters.find(id);
    if (it == m_parameters.end())
        return false;
    if (value)
        *value = it->second;
    return true;
}

bool LMAudioUnit::setParameter(uint32_t id, float value)
{
    // Speed units have no row table, so their one parameter is checked by hand: a positive finite
    // rate under id 0.
    if (m_type == kConverterType && m_subType == kTimePitchSubType) {
        if (id != 0 || !std::isfinite(value) || value <= 0)
            return false;
        std::lock_guard guard(m_lock);
        m_parameters[0] = value;
        return true;
    }
    // Out-of-range values are clamped to the row and still answer true; unknown ids and non-finite
    // values are refused. Clamping would not catch NaN, hence the separate test.
    const LMEffectParameter* row = m_description ? LMEffectTable::parameter(*m_description, id) : nullptr;
    if (!row || !std::isfinite(value))
        return false;
    std::lock_guard guard(m_lock);
    m_parameters[id] = float(std::clamp(double(value), row->minimum, row->maximum));
    return true;
}

// Takes m_lock itself, so it must not be called with the lock held.
float LMAudioUnit::value(uint32_t id) const
{
    std::lock_guard guard(m_lock);
    return at(m_parameters, id);
}

double LMAudioUnit::latency() const
{
    // The limiter looks ahead by its attack time; every other unit answers at once.
    return m_type == kEffectType && m_subType == cc("lmtr") ? double(value(0)) : 0.0;
}

int LMAudioUnit::maxFramesPerSlice() const
{
    return 4096;
}

// The parameters are copied once, so that all arguments come from the same moment even if a setter
// runs meanwhile. An empty list means that FFmpeg has nothing to do for this unit.
std::vector<LMAudioFilterChain::Filter> LMAudioUnit::filters() const
{
    if (m_type != kEffectType)
        return {};
    Values v;
    {
        std::lock_guard guard(m_lock);
        v = m_parameters;
    }
    const uint32_t s = m_subType;
    if (s == cc("pmeq"))
        return { equalizer(at(v, 0), "q", at(v, 1), at(v, 2)) };
    if (s == cc("nbeq"))
        return { equalizer(at(v, 3000), "o", at(v, 5000), at(v, 4000)), volume(at(v, 0)) };
    if (s == cc("lpas") || s == cc("hpas")) {
        // The resonance is the gain at the cutoff, which for these filters is Q.
        const QByteArray args = "f=" + num(at(v, 0)) + ":width_type=q:w=" + num(fromDB(at(v, 1)));
        return { { s == cc("lpas") ? "lowpass" : "highpass", args } };
    }
    // The bandwidth row is in cents, 1200 to the octave, so 600 becomes half an octave.
    if (s == cc("bpas"))
        return { { "bandpass", "f=" + num(at(v, 0)) + ":width_type=o:w=" + num(at(v, 1) / 1200.0) } };
    if (s == cc("hshf") || s == cc("lshf"))
        return { { s == cc("hshf") ? "highshelf" : "lowshelf", "f=" + num(at(v, 0)) + ":g=" + num(at(v, 1)) } };
    if (s == cc("greq")) {
        const int count = int(std::lround(at(v, 10000))) == 31 ? 31 : 10;
        const auto& bands = graphicBands(count);
        std::vector<Filter> filters;
        for (int band = 0; band < count; ++band) {
            const double gain = at(v, uint32_t(band));
            // Bands at practically 0 dB add no filter, so a flat equaliser yields an empty list.
            if (std::fabs(gain) >= 0.001)
                filters.push_back(equalizer(std::min(bands[size_t(band)], 20000.0), "q", 0.1, gain));
        }
        return filters;
    }
    if (s == cc("lmtr")) {
        // The pre gain goes before the limiter, whose own input level spans only +-36 dB; the
        // limiter's automatic level would undo the gain.
        return { volume(at(v, 2)),
            { "alimiter", "attack=" + num(at(v, 0) * 1000.0) + ":release=" + num(at(v, 1) * 1000.0) + ":level=0" } };
    }
    if (s == cc("dcmp")) {
        // The time rows go in as they are, because compand takes seconds, unlike alimiter above,
        // which takes milliseconds.
        const QByteArray args = "attacks=" + num(at(v, 4)) + ":decays=" + num(at(v, 5))
            + ":points=" + compandPoints(at(v, 0), at(v, 1), at(v, 2)) + ":gain=" + num(at(v, 6));
        return { { "compand", args } };
    }
    if (s == cc("mcmp")) {
        // Crossovers in rising order, each band's top edge a little above the last.
        std::array<double, 3> crossovers { at(v, 2), at(v, 3), at(v, 4) };
        // Rows of 500, 500 and 200 sort to 200, 500, 500 and then become 200, 500, 501, so no band
        // is left without width.
        std::sort(crossovers.begin(), crossovers.end());
        for (size_t i = 1; i < crossovers.size(); ++i)
            crossovers[i] = std::max(crossovers[i], crossovers[i - 1] + 1.0);
        // The last band ends just below 22050 Hz, half the sample rate.
        const double tops[4] = { crossovers[0], crossovers[1], crossovers[2], 22000.0 };
        QByteArray bands;
        for (uint32_t band = 0; band < 4; ++band) {
            if (band > 0)
                bands += " | ";
            // Each band reads attack,decay, soft knee, points, top frequency, delay, initial
            // volume and gain, parted by spaces. The points use commas here because mcompand takes
            // the bar as the divider between bands. An expansion of 1 leaves levels below the
            // threshold unchanged.
            bands += num(at(v, 13)) + "," + num(at(v, 14)) + " 6 "
                + compandPoints(at(v, 5 + band), at(v, 9 + band), 1.0).replace('|', ',') + " " + num(tops[band])
                + " 0 0 " + num(at(v, 15 + band));
        }
        return { volume(at(v, 0)), { "mcompand", "args=" + bands }, volume(at(v, 1)) };
    }
    if (s == cc("filt")) {
        // The gate rows are kept as settings only.
        return { equalizer(at(v, 6), "o", at(v, 8), at(v, 7)), equalizer(at(v, 9), "o", at(v, 11), at(v, 10)),
            { "highshelf", "f=" + num(at(v, 13)) + ":g=" + num(at(v, 14)) } };
    }
    // The three subtypes with a Processor end up here; process() does their work.
    return {};
}

// The lock covers just the copy, so setters do not wait for the processing and a change is heard
// from the next block on.
void LMAudioUnit::process(float* samples, int frames)
{
    if (!m_processor || !samples || frames <= 0)
        return;
    Values v;
    {
        std::lock_guard guard(m_lock);
        v = m_parameters;
    }
    m_processor->process(samples, frames, v);
}

// Clears the history and keeps the parameters. Neither this nor process() guards the processor's
// state with m_lock; LMAudioLine calls both under its own lock, and any other caller must keep
// them apart as well.
void LMAudioUnit::reset()
{
    if (m_processor)
        m_processor->reset();
}
