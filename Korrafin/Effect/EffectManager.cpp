/*
 * Builds a table of preconfigured filters once and hands out copies of its entries. The static
 * calls go to the shared manager, whose constructor fills the table through makeEffects. That
 * table uses small helpers which look up a filter by its registered name and set its parameters,
 * or wrap several filters in an ArrayFilter. The stored filters serve as templates: callers
 * receive copies, so one video's input image and settings do not reach another's.
 */
#include "Korrafin/Effect/EffectManager.h"

#include "Korrafin/Effect/ArrayFilter.h"

#include <QColor>
#include <QPointF>
#include <QVector3D>

#include <mutex>

using pf::image::Filter;

namespace {

// Parameters are single-precision numbers.
QVariant num(float v)
{
    // Widening keeps the float's rounding: 0.7f arrives as about 0.69999999, not as the double
    // 0.7.
    return double(v);
}

// Components run from 0 to 1, so byte colours are divided by 255 first: 132 becomes about 0.518.
// Alpha is fixed at opaque.
QVariant rgb(float r, float g, float b)
{
    return QColor::fromRgbF(r, g, b, 1.f);
}

// Looks the filter up by its registered name, which is separate from the effect name shown to the
// user, then sets the pairs in the order given. Parameters not listed stay as the new filter had
// them.
std::shared_ptr<Filter> make(const QString& name, std::initializer_list<std::pair<QString, QVariant>> values)
{
    auto filter = Filter::filterWithName(name);
    for (const auto& [key, value] : values)
        filter->setValue(key, value);
    return filter;
}

// All three arguments are plain floats, so swapping two still compiles; the order is saturation,
// brightness, contrast.
std::shared_ptr<Filter> colorControls(float saturation, float brightness, float contrast)
{
    using namespace pf::image;
    return make(QStringLiteral("ColorControls"), {{kInputSaturationKey, num(saturation)},
                                                  {kInputBrightnessKey, num(brightness)},
                                                  {kInputContrastKey, num(contrast)}});
}

std::shared_ptr<Filter> monochrome(float r, float g, float b)
{
    using namespace pf::image;
    return make(QStringLiteral("ColorMonochrome"), {{kInputColorKey, rgb(r, g, b)}, {kInputIntensityKey, num(1.f)}});
}

// The vector's order is the processing order. The chain is made directly, without going through
// the filter registry.
std::shared_ptr<Filter> chain(std::vector<std::shared_ptr<Filter>> filters)
{
    auto array = ArrayFilter::filterWithName();
    array->setFilters(std::move(filters));
    return array;
}

} // namespace

// makeEffects runs while m_effects is still being constructed, so it must not read that member.
EffectManager::EffectManager() : m_effects(makeEffects()) {}

EffectManager::~EffectManager() = default;

std::shared_ptr<EffectManager> EffectManager::manager()
{
    static std::shared_ptr<EffectManager> shared;
    static std::once_flag once;
    // Concurrent first callers wait here until the table is complete. The table is built inside
    // this call, so nothing makeEffects reaches may call manager() or the static lookups: they
    // would wait on the same flag. If construction throws, the flag stays unset and the next call
    // tries again.
    std::call_once(once, [] {
        ArrayFilter::initialize();
        shared = std::make_shared<EffectManager>();
    });
    return shared;
}

// Each call builds a new table with new filters and leaves the manager's own table alone.
EffectManager::Effects EffectManager::makeEffects() const
{
    using namespace pf::image;
    Effects effects;
    // The hash has no order of its own, so the name list carries the display order. Names must be
    // unique: a repeated one would be listed twice, while the hash kept only the later filter.
    auto add = [&effects](const QString& name, std::shared_ptr<Filter> filter) {
        effects.effectNames << name;
        effects.filters.insert(name, std::move(filter));
    };
    add(QStringLiteral("1935"), colorControls(0.f, 0.00949f, 1.353f));
    add(QStringLiteral("1955"), colorControls(0.f, 0.3592f, 1.6258f));
    add(QStringLiteral("1960"), colorControls(0.664f, 0.2781f, 1.407f));
    add(QStringLiteral("1970"), colorControls(0.8281f, 0.1744f, 1.5788f));
    add(QStringLiteral("Color Invert"), make(QStringLiteral("ColorInvert"), {}));
    add(QStringLiteral("Exposure"), make(QStringLiteral("ExposureAdjust"), {{kInputEVKey, num(3.0f)}}));
    add(QStringLiteral("Blur"), make(QStringLiteral("GaussianBlur"), {{kInputRadiusKey, num(10.f)}}));
    add(QStringLiteral("Sharpen"), make(QStringLiteral("SharpenLuminance"), {{kInputSharpnessKey, num(10.f)}}));
    add(QStringLiteral("Vibrance"), colorControls(1.58f, -0.02f, 1.08f));
    add(QStringLiteral("Big Softie"), colorControls(0.718f, 0.f, 1.0f));
    add(QStringLiteral("SpotLight"),
        make(QStringLiteral("SpotLight"), {{QStringLiteral("inputLightPosition"), QVector3D(400, 400, 1000)},
                                           {QStringLiteral("inputLightPointsAt"), QVector3D(200, 200, 0)},
                                           {kInputBrightnessKey, num(4.5f)},
                                           {QStringLiteral("inputConcentration"), num(1.5f)},
                                           {kInputColorKey, QColor::fromRgbF(1, 1, 1, 1)}}));
    add(QStringLiteral("Line Screen"),
        make(QStringLiteral("LineScreen"), {{kInputCenterKey, QPointF(0, 0)},
                                            {kInputAngleKey, num(180.f)},
                                            {kInputWidthKey, num(5.f)},
                                            {kInputSharpnessKey, num(0.7f)}}));
    add(QStringLiteral("Black White"), monochrome(0.6f, 0.6f, 0.6f));
    // The monochrome result is what the exposure step brightens. Both filters are new objects, not
    // shared with the "Black White" entry.
    add(QStringLiteral("Blackout B&W"),
        chain({monochrome(0.6f, 0.6f, 0.6f), make(QStringLiteral("ExposureAdjust"), {{kInputEVKey, num(2.5478f)}})}));
    add(QStringLiteral("Color Control"), make(QStringLiteral("HueAdjust"), {{kInputAngleKey, num(3.14f)}}));
    add(QStringLiteral("Monochrome"), monochrome(132 / 255.f, 97 / 255.f, 153 / 255.f));
    // Gloom runs first and the colour controls work on its output; the plain "Gloom" entry below
    // uses the same radius and intensity without that second step.
    add(QStringLiteral("Glow"),
        chain({make(QStringLiteral("Gloom"), {{kInputRadiusKey, num(30.f)}, {kInputIntensityKey, num(1.f)}}),
               colorControls(1.f, 0.25f, 2.2f)}));
    add(QStringLiteral("Gloom"),
        make(QStringLiteral("Gloom"), {{kInputRadiusKey, num(30.f)}, {kInputIntensityKey, num(1.f)}}));
    add(QStringLiteral("Bloom"),
        make(QStringLiteral("Bloom"), {{kInputRadiusKey, num(40.f)}, {kInputIntensityKey, num(1.f)}}));
    add(QStringLiteral("Pixellate"),
        make(QStringLiteral("HexagonalPixellate"), {{kInputCenterKey, QPointF(0, 0)}, {kInputScaleKey, num(8.f)}}));
    add(QStringLiteral("Bright"), colorControls(1.9f, 0.3f, 1.78f));
    add(QStringLiteral("Copper"), monochrome(43 / 255.f, 222 / 255.f, 248 / 255.f));
    add(QStringLiteral("Classical"), make(QStringLiteral("SepiaTone"), {{kInputIntensityKey, num(1.f)}}));
    add(QStringLiteral("New Effection"), monochrome(252 / 255.f, 146 / 255.f, 41 / 255.f));
    return effects;
}

std::shared_ptr<Filter> EffectManager::instanceFilterWithName(const QString& name) const
{
    // The match is exact and case-sensitive: "blur" does not find "Blur". A name stored with a
    // null filter is answered like an unknown one.
    const auto it = m_effects.filters.constFind(name);
    if (it == m_effects.filters.constEnd() || !*it)
        return nullptr;
    return (*it)->copy();
}

QStringList EffectManager::instanceAllFilterNames() const
{
    return m_effects.effectNames;
}

std::shared_ptr<Filter> EffectManager::filterWithName(const QString& name)
{
    return manager()->instanceFilterWithName(name);
}

QStringList EffectManager::allFilterNames()
{
    return manager()->instanceAllFilterNames();
}

// Names without a filter are skipped, so the result can be shorter than allFilterNames(); do not
// pair the two lists by index. Every call makes new copies.
std::vector<std::shared_ptr<Filter>> EffectManager::allFilters()
{
    std::vector<std::shared_ptr<Filter>> filters;
    for (const QString& name : allFilterNames())
        if (auto filter = filterWithName(name))
            filters.push_back(std::move(filter));
    return filters;
}
