/*
 * Holds the effect descriptions as constant data and answers lookups on them. The table is built
 * once, on first use, and is shared by all callers from then on; the lookups walk it from the
 * start and return pointers into it. An effect is found by display name when settings are loaded
 * or by subtype, and one of its parameter rows then by id. The rows supply the defaults and
 * limits, so changing a number here changes both what a user interface offers and what a setting
 * is clamped to.
 */
#include "Korrafin/Audio/LMEffectTable.h"

namespace {

using P = LMEffectParameter;

// Makes the rows for a graphic equaliser: the band count first, then 31 gains, 32 rows in all. The
// gains must stay at the end, because the band list for editing copies the last row as its
// pattern.
std::vector<LMEffectParameter> graphicEQRows()
{
    // The id 10000 keeps this row clear of the gain rows, whose ids are the band numbers.
    std::vector<LMEffectParameter> rows { P { "Number Of Bands", 10000, 10, 31, 10, 1, "index" } };
    // Band and id are the same number, so "Gain0" has id 0 and "Gain30" has id 30. The gains have
    // the same +-20 dB range as the Parametric EQ gain row, so a band edited within its limits is
    // not clamped again.
    for (uint32_t band = 0; band <= 30; ++band)
        rows.push_back(P { QStringLiteral("Gain%1").arg(band), band, -20, 20, 0, 1, "dB" });
    return rows;
}

// Builds the whole table by value. The order of the entries is visible outside: it is the order in
// which effect names are listed, and it decides which entry wins when several share a subtype.
std::vector<LMEffectDescription> makeTable()
{
    // Packs four characters with the first in the highest byte, so "pmeq" becomes 0x706D6571. The
    // parameter is an array of exactly five chars, terminator included, so a code of another
    // length does not compile.
    const auto cc = LMEffectTable::fourCC;
    // Low Pass and High Pass each get a copy of these rows; an edit here changes both.
    const std::vector<LMEffectParameter> passFilter {
        P { "Cutoff Frequency", 0, 10, 20000, 6900, 1, "Hz" },
        P { "Resonance", 1, -20, 40, 0, 1, "dB" },
    };
    // A row reads name, id, minimum, maximum, default, scale, unit. The names double as settings
    // keys, matched by exact spelling: the band cascade writes "Center Freq", "Q" and "Gain", so
    // renaming one of those rows would leave its default in force. Names need to be unique only
    // within one effect. Ids may have gaps, as in Dynamics Processor, which goes from 2 to 4, so a
    // row's position cannot stand in for its id. A range also limits what the cascade asks for:
    // its 20500 Hz band ends up at 20000 Hz.
    return {
        { "Peak Limiter", cc("lmtr"),
            {
                P { "Attack Time", 0, 0.001, 0.03, 0.012, 1, "Secs" },
                P { "Decay Time", 1, 0.001, 0.06, 0.024, 1, "Secs" },
                P { "Pre Gain", 2, -40, 40, 0, 1, "dB" },
            } },
        { "Dynamics Processor", cc("dcmp"),
            {
                P { "Threshold", 0, -40, 20, -20, 1, "dB" },
                P { "Head Room", 1, 0.1, 40, 5, 1, "dB" },
                P { "Expansion Ratio", 2, 1, 50, 2, 1, "%" },
                P { "Attack Time", 4, 0.0001, 0.2, 0.001, 1, "Secs" },
                P { "Release Time", 5, 0.01, 3, 0.05, 1, "Secs" },
                P { "Master Gain", 6, -40, 40, 0, 1, "dB" },
            } },
        { "Low Pass", cc("lpas"), passFilter },
        { "High Pass", cc("hpas"), passFilter },
        { "Band Pass", cc("bpas"),
            {
                P { "Center Frequency", 0, 20, 20000, 5000, 1, "Hz" },
                P { "Bandwidth", 1, 100, 12000, 600, 1, "Cents" },
            } },
        { "High Shelf", cc("hshf"),
            {
                P { "Cut Off Frequency", 0, 10000, 20000, 10000, 1, "Hz" },
                P { "Gain", 1, -40, 40, 0, 1, "dB" },
            } },
        { "Low Shelf", cc("lshf"),
            {
                P { "Cut Off Frequency", 0, 10, 200, 80, 1, "Hz" },
                P { "Gain", 1, -40, 40, 0, 1, "dB" },
            } },
        { "Parametric EQ", cc("pmeq"),
            {
                P { "Center Freq", 0, 20, 20000, 2000, 1, "Hz" },
                P { "Q", 1, 0.1, 20, 1, 1, "Hz" },
                P { "Gain", 2, -20, 20, 0, 1, "dB" },
            } },
        { "Distortion", cc("dist"),
            {
                P { "Delay", 0, 0.1, 500, 0.1, 1, "Secs" },
                P { "Decay", 1, 0.1, 50, 1, 1, "%" },
                P { "Delay Mix", 2, 0, 100, 50, 1, "%" },
                P { "Decimation", 3, 0, 100, 50, 1, "%" },
                P { "Rounding", 4, 0, 100, 0, 1, "%" },
                P { "Decimation Mix", 5, 0, 100, 50, 1, "%" },
                P { "Linear Term", 6, 0, 1, 1, 1, "dB" },
                P { "Squared Term", 7, 0, 20, 0, 1, "dB" },
                P { "Cubic Term", 8, 0, 20, 0, 1, "dB" },
                P { "Polynomial Mix", 9, 0, 100, 50, 1, "%" },
                P { "Ring Mod Freq1", 10, 0.5, 8000, 100, 1, "Hz" },
                P { "Ring Mod Freq2", 11, 0.5, 8000, 100, 1, "Hz" },
                P { "Ring Mod Balance", 12, 0, 100, 50, 1, "%" },
                P { "Ring Mod Mix", 13, 0, 100, 0, 1, "%" },
                P { "Soft Clip Gain", 14, -80, 20, -6, 1, "dB" },
                P { "Final Mix", 15, 0, 100, 50, 1, "%" },
            } },
        { "N Band EQ", cc("nbeq"),
            {
                P { "Global Gain", 0, -96, 24, 0, 1, "dB" },
                P { "Frequency", 3000, 20, 20000, 1000, 1, "Hz" },
                P { "Gain", 4000, -96, 24, 0, 1, "dB" },
                P { "Bandwidth", 5000, 0.05, 5, 0.5, 1, "octaves" },
            } },
        { "Graphic EQ 3", cc("greq"), graphicEQRows() },
        { "Graphic EQ 10", cc("greq"), graphicEQRows() },
        { "Graphic EQ 31", cc("greq"), graphicEQRows() },
        { "Matrix Reverb", cc("mrev"),
            {
                P { "Dry Wet Mix", 0, 0, 99.9, 40, 1, "%" },
                P { "Small Large Mix", 1, 0, 100, 50, 1, "%" },
                P { "Small Size", 2, 0.005, 0.02, 0.06, 1, "Secs" },
                P { "Pre Delay", 4, 0.001, 0.03, 0.025, 1, "Secs" },
                P { "Large Delay", 5, 0.001, 0.1, 0.035, 1, "Secs" },
                P { "Small Density", 6, 0, 1, 0.28, 1, "Genr" },
                P { "Large Density", 7, 0, 1, 0.82, 1, "Genr" },
                P { "Large Delay Range", 8, 0, 1, 0.3, 1, "Genr" },
                P { "Small Brightness", 9, 0.1, 1, 0.96, 1, "Genr" },
                P { "Large Brightness", 10, 0.1, 1, 0.49, 1, "Genr" },
                P { "Small Delay Range", 11, 0, 1, 0.5, 1, "Genr" },
                P { "Modulation Rate", 12, 0.001, 2, 1, 1, "Hz" },
                P { "Modulation Depth", 13, 0, 1, 0.2, 1, "Genr" },
            } },
        { "AU Filter", cc("filt"),
            {
                P { "In Gate Threshold", 0, 0, 1, 0, 1, "index" },
                P { "In Gate Threshold Time", 1, 10, 20000, 100, 1, "Hz" },
                P { "Out Gate Threshold", 2, -18, 18, 0, 1, "dB" },
                P { "Out Gate Threshold Time", 3, 10, 20000, 100, 1, "Hz" },
                P { "Sensitivity", 4, -18, 18, 0, 1, "dB" },
                P { "Roger Type", 5, 0.05, 3, 2, 1, "octaves" },
                P { "Center Freq 2", 6, 10, 20000, 100, 1, "Hz" },
                P { "Center Gain 2", 7, -18, 18, 0, 1, "dB" },
                P { "Bandwidth 2", 8, 0.05, 3, 2, 1, "octaves" },
                P { "Center Freq 3", 9, 10, 20000, 100, 1, "Hz" },
                P { "Center Gain 3", 10, -18, 18, 0, 1, "dB" },
                P { "Bandwidth 3", 11, 0.05, 3, 2, 1, "octaves" },
                P { "High Filter Type", 12, 0, 1, 0, 1, "index" },
                P { "High Frequency", 13, 10, 20000, 100, 1, "Hz" },
                P { "High Gain", 14, -18, 18, 0, 1, "dB" },
            } },
        { "Roger Beep", cc("rogr"),
            {
                P { "In Gate Threshold", 0, -80, 0, -6, 1, "dB" },
                P { "In Gate Threshold Time", 1, 0, 1000, 1000, 1, "ms" },
                P { "Out Gate Threshold", 2, -80, 0, -6, 1, "dB" },
                P { "Out Gate Threshold Time", 3, 0, 1000, 1000, 1, "ms" },
                P { "Sensitivity", 4, 0, 2, 2, 1, "index" },
                P { "Roger Type", 5, 0, 2, 0, 1, "index" },
                P { "Roger Gain", 6, -80, 20, -6, 1, "dB" },
            } },
        { "Net Send", cc("nsnd"), {} },
        { "Multi Band Compressor", cc("mcmp"),
            {
                P { "Pre Gain", 0, -40, 40, 0, 1, "dB" },
                P { "Post Gain", 1, -40, 40, 0, 1, "dB" },
                P { "Crossover 1", 2, 20, 20000, 120, 1, "Hz" },
                P { "Crossover 2", 3, 20, 20000, 700, 1, "Hz" },
                P { "Crossover 3", 4, 20, 20000, 3000, 1, "Hz" },
                P { "Threshold 1", 5, -100, 0, -22, 1, "dB" },
                P { "Threshold 2", 6, -100, 0, -32, 1, "dB" },
                P { "Threshold 3", 7, -100, 0, -33, 1, "dB" },
                P { "Threshold 4", 8, -100, 0, -36, 1, "dB" },
                P { "Headroom 1", 9, 0.1, 40, 5, 1, "dB" },
                P { "Headroom 2", 10, 0.1, 40, 12, 1, "dB" },
                P { "Headroom 3", 11, 0.1, 40, 5, 1, "dB" },
                P { "Headroom 4", 12, 0.1, 40, 7.5, 1, "dB" },
                P { "Attack Time", 13, 0.001, 0.2, 0.01, 1, "Secs" },
                P { "Release Time", 14, 0.01, 3, 0.1, 1, "Secs" },
                P { "EQ 1", 15, -20, 20, 0, 1, "dB" },
                P { "EQ 2", 16, -20, 20, 0, 1, "dB" },
                P { "EQ 3", 17, -20, 20, 0, 1, "dB" },
                P { "EQ 4", 18, -20, 20, 0, 1, "dB" },
            } },
    };
}

} // namespace

const std::vector<LMEffectDescription>& LMEffectTable::effects()
{
    // A function-local static is initialised once even when several threads arrive together. It is
    // never changed afterwards, so pointers into it stay good until the program's statics are
    // destroyed.
    static const std::vector<LMEffectDescription> table = makeTable();
    return table;
}

// The match is exact and case-sensitive; "low pass" finds nothing.
const LMEffectDescription* LMEffectTable::effectNamed(const QString& name)
{
    for (const auto& effect : effects()) {
        if (effect.name == name)
            return &effect;
    }
    return nullptr;
}

// The first match wins. The three graphic equalisers share "greq", so that subtype gives "Graphic
// EQ 3"; its rows are the same as those of the other two.
const LMEffectDescription* LMEffectTable::effectWithSubType(uint32_t subType)
{
    for (const auto& effect : effects()) {
        if (effect.subType == subType)
            return &effect;
    }
    return nullptr;
}

// Compares ids instead of indexing, since ids are sparse: N Band EQ has four rows with ids 0,
// 3000, 4000 and 5000.
const LMEffectParameter* LMEffectTable::parameter(const LMEffectDescription& effect, uint32_t id)
{
    for (const auto& row : effect.parameters) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}
