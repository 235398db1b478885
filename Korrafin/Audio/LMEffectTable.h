// The fixed table of named audio effects: each a four-character unit subtype with its
// parameter rows (display name, parameter id, range, default, scale divisor, unit text).
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

struct LMEffectParameter {
    QString name;
    uint32_t id = 0;
    double minimum = 0;
    double maximum = 0;
    double value = 0;
    int scale = 1;
    QString unit;
};

struct LMEffectDescription {
    QString name;
    uint32_t subType = 0;
    std::vector<LMEffectParameter> parameters;
};

class LMEffectTable {
public:
    static constexpr uint32_t fourCC(const char (&code)[5])
    {
        return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8
            | uint32_t(uint8_t(code[3]));
    }

    // Every effect, in table order.
    static const std::vector<LMEffectDescription>& effects();
    // nullptr when there is no such effect.
    static const LMEffectDescription* effectNamed(const QString& name);
    static const LMEffectDescription* effectWithSubType(uint32_t subType);
    // A parameter row of an effect by its id; nullptr when none.
    static const LMEffectParameter* parameter(const LMEffectDescription& effect, uint32_t id);
};
