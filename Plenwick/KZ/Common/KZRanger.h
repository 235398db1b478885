// A plain range of two floats.
#pragma once

#include "Core/Object.h"

// Holds two independent bounds, both starting at 0; the setters store what they get without
// ordering or checking it.
class KZRanger : public pf::Object {
    PF_OBJECT_NO_KEYS(KZRanger, pf::Object)

public:
    float dMin() const { return m_min; }
    void setDMin(float value) { m_min = value; }
    float dMax() const { return m_max; }
    void setDMax(float value) { m_max = value; }

private:
    float m_min = 0;
    float m_max = 0;
};
