/*
 * Stores a float range as integer slider positions, one per step, and multiplies back by the step
 * on reading.
 */
#include "KZ/UI/KZFloatSlider.h"

#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

KZFloatSlider::KZFloatSlider(float minimum, float maximum, float step, QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
    , m_minimum(minimum)
    , m_maximum(std::max(minimum, maximum))
    , m_step(step > 0 ? step : 1)
{
    setRange(int(std::lround(m_minimum / m_step)), int(std::lround(m_maximum / m_step)));
}

float KZFloatSlider::floatValue() const
{
    // The ends round to whole steps and may overshoot: 0 to 0.5 by 0.3 allows position 2, which is
    // 0.6 and reads as 0.5.
    return std::clamp(float(value()) * m_step, m_minimum, m_maximum);
}

void KZFloatSlider::setFloatValue(float value)
{
    const float clamped = std::isnan(value) ? m_minimum : std::clamp(value, m_minimum, m_maximum);
    const QSignalBlocker quiet(this);
    setValue(int(std::lround(clamped / m_step)));
}
