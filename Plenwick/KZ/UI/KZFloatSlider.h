// A horizontal slider over a range of floats, kept as whole steps of a fixed size (a tenth of a
// second, a hundredth of a ratio), with the float reading and writing the sheets use.
#pragma once

#include <QSlider>

class KZFloatSlider : public QSlider {
public:
    KZFloatSlider(float minimum, float maximum, float step, QWidget* parent = nullptr);

    float minValue() const { return m_minimum; }
    float maxValue() const { return m_maximum; }
    float step() const { return m_step; }
    float floatValue() const;
    // Clamped into the range and rounded to the nearest step; reports no change.
    void setFloatValue(float value);

private:
    float m_minimum;
    float m_maximum;
    float m_step;
};
