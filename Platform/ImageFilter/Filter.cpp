/*
 * Makes image filters by name and runs an input image through them. A mutex-guarded table, seeded
 * from the built-in defaults, maps each name to a factory and its attributes, and filterWithName
 * calls that factory for a new object. Parameters and the input image are then set by key, and
 * nothing is computed until outputImage picks the image operation by comparing the filter's name.
 * The result is not kept: asking for it again runs outputImage again.
 */
#include "ImageFilter/Filter.h"

#include <QColor>
#include <QMutex>
#include <QPointF>
#include <QVector3D>

#include <map>

namespace pf::image {

namespace {

struct Entry {
    Filter::Factory factory;
    Filter::Attributes attributes;
};

// Parameter defaults of the built-in filters.
const std::map<QString, QHash<QString, QVariant>>& builtinDefaults()
{
    static const std::map<QString, QHash<QString, QVariant>> defaults = {
        {QStringLiteral("ColorControls"),
         {{kInputSaturationKey, 1.0}, {kInputBrightnessKey, 0.0}, {kInputContrastKey, 1.0}}},
        {QStringLiteral("HueAdjust"), {{kInputAngleKey, 0.0}}},
        {QStringLiteral("ExposureAdjust"), {{kInputEVKey, 0.5}}},
        {QStringLiteral("ColorInvert"), {}},
        {QStringLiteral("ColorMonochrome"),
         {{kInputColorKey, QColor::fromRgbF(0.6f, 0.45f, 0.3f, 1.f)}, {kInputIntensityKey, 1.0}}},
        {QStringLiteral("SepiaTone"), {{kInputIntensityKey, 1.0}}},
        {QStringLiteral("GaussianBlur"), {{kInputRadiusKey, 10.0}}},
        {QStringLiteral("SharpenLuminance"), {{kInputSharpnessKey, 0.4}, {kInputRadiusKey, 1.69}}},
        {QStringLiteral("SpotLight"),
         {{kInputLightPositionKey, QVector3D(400, 600, 150)},
          {kInputLightPointsAtKey, QVector3D(200, 200, 0)},
          {kInputBrightnessKey, 3.0},
          {kInputConcentrationKey, 0.1},
          {kInputColorKey, QColor::fromRgbF(1, 1, 1, 1)}}},
        {QStringLiteral("LineScreen"),
         {{kInputCenterKey, QPointF(150, 150)}, {kInputAngleKey, 0.0}, {kInputWidthKey, 6.0},
          {kInputSharpnessKey, 0.7}}},
        {QStringLiteral("Gloom"), {{kInputRadiusKey, 10.0}, {kInputIntensityKey, 0.5}}},
        {QStringLiteral("Bloom"), {{kInputRadiusKey, 10.0}, {kInputIntensityKey, 0.5}}},
        {QStringLiteral("HexagonalPixellate"), {{kInputCenterKey, QPointF(150, 150)}, {kInputScaleKey, 8.0}}},
        {QStringLiteral("SourceOverCompositing"), {}},
        {QStringLiteral("SourceInCompositing"), {}},
        {QStringLiteral("DestinationOutCompositing"), {}},
    };
    return defaults;
}

class BuiltinFilter final : public Filter {
public:
    // Copies the defaults into the filter's own hash, so later setValue calls leave the shared
    // table alone. at() throws for a name without an entry; the registry passes only names taken
    // from that table.
    explicit BuiltinFilter(const QString& name) : Filter(name) { parameters() = builtinDefaults().at(name); }
    // Without this override a copy would be a plain Filter. make_shared also needs the public copy
    // constructor below, as the base class's is protected.
    std::shared_ptr<Filter> copy() const override { return std::make_shared<BuiltinFilter>(*this); }
    BuiltinFilter(const BuiltinFilter&) = default;
};

struct Registry {
    QMutex mutex;
    std::map<QString, Entry> entries;

    Registry()
    {
        // Needs no lock: this runs inside the initialisation of the static in registry(), before
        // any caller can hold a reference to the table.
        for (const auto& [name, params] : builtinDefaults()) {
            Q_UNUSED(params);
            // A structured binding cannot be captured by a lambda before C++20, so the factory
            // captures this plain copy, by value because it outlives the loop.
            const QString n = name;
            entries[n] = Entry{[n] { return std::make_shared<BuiltinFilter>(n); },
                               Filter::Attributes{n,
                                                  {kCategoryColorAdjustment, kCategoryVideo, kCategoryStillImage,
                                                   kCategoryInterlaced, kCategoryNonSquarePixels}}};
        }
    }
};

Registry& registry()
{
    static Registry r;
    return r;
}

Color colorOf(const QVariant& v)
{
    return v.canConvert<QColor>() ? Color::fromQColor(v.value<QColor>()) : Color{0, 0, 0, 1};
}

} // namespace

Filter::Filter(QString name) : m_name(std::move(name)) {}

Filter::~Filter() = default;

std::shared_ptr<Filter> Filter::filterWithName(const QString& name)
{
    // The factory is copied under the lock but called after its release. QMutex is not recursive,
    // so a factory that itself asks for filters by name, as a chain might, would otherwise
    // deadlock.
    Factory factory;
    {
        Registry& r = registry();
        QMutexLocker lock(&r.mutex);
        auto it = r.entries.find(name);
        if (it == r.entries.end())
            return nullptr;
        factory = it->second.factory;
    }
    // A name registered with an empty factory gives null here although isRegistered answers true.
    return factory ? factory() : nullptr;
}

void Filter::registerFilterName(const QString& name, Factory factory, const Attributes& attributes)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    // The built-ins are already seeded when registry() returns, so registering one of their names
    // replaces it however early this runs. Filters made before keep their behaviour.
    r.entries[name] = Entry{std::move(factory), attributes};
}

bool Filter::isRegistered(const QString& name)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    return r.entries.count(name) > 0;
}

Filter::Attributes Filter::attributesOfFilterName(const QString& name)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    auto it = r.entries.find(name);
    // An unknown name gives empty attributes, which look the same as a filter registered with
    // empty ones; isRegistered tells the two apart.
    return it == r.entries.end() ? Attributes{} : it->second.attributes;
}

QStringList Filter::builtinFilterNames()
{
    // Read from the defaults table, not the registry, so added filters do not appear and no lock
    // is needed. The map's order makes the list sorted: Bloom comes first.
    QStringList names;
    for (const auto& [name, params] : builtinDefaults()) {
        Q_UNUSED(params);
        names << name;
    }
    return names;
}

void Filter::setValue(const QString& key, const QVariant& value)
{
    // The input image lives in its own member, so parameters() and number() do not see it. A
    // variant that holds no Image resets the input to a null one.
    if (key == kInputImageKey) {
        m_inputImage = value.value<Image>();
        return;
    }
    m_parameters.insert(key, value);
}

QVariant Filter::value(const QString& key) const
{
    if (key == kInputImageKey)
        return m_inputImage.isNull() ? QVariant() : QVariant::fromValue(m_inputImage);
    if (key == kOutputImageKey) {
        // The call is virtual, so a subclass's own output is what this key answers.
        const Image out = outputImage();
        return out.isNull() ? QVariant() : QVariant::fromValue(out);
    }
    return m_parameters.value(key);
}

double Filter::number(const QString& key) const
{
    // A missing or non-numeric parameter counts as 0. A plain Filter("GaussianBlur") has no
    // defaults and so blurs with radius 0, while one made by the built-in factory starts at 10.
    return m_parameters.value(key).toDouble();
}

Image Filter::outputImage() const
{
    const Image& in = m_inputImage;
    if (in.isNull())
        return {};
    auto f = [this](const QString& key) { return float(number(key)); };
    const QString& n = m_name;
    if (n == QLatin1String("ColorControls"))
        return in.colorControls(f(kInputSaturationKey), f(kInputBrightnessKey), f(kInputContrastKey));
    if (n == QLatin1String("HueAdjust"))
        return in.hueAdjust(f(kInputAngleKey));
    if (n == QLatin1String("ExposureAdjust"))
        return in.exposureAdjust(f(kInputEVKey));
    if (n == QLatin1String("ColorInvert"))
        return in.colorInvert();
    if (n == QLatin1String("ColorMonochrome"))
        return in.colorMonochrome(colorOf(m_parameters.value(kInputColorKey)), f(kInputIntensityKey));
    if (n == QLatin1String("SepiaTone"))
        return in.sepiaTone(f(kInputIntensityKey));
    if (n == QLatin1String("GaussianBlur"))
        return in.gaussianBlur(f(kInputRadiusKey));
    if (n == QLatin1String("SharpenLuminance"))
        return in.sharpenLuminance(f(kInputSharpnessKey), f(kInputRadiusKey));
    if (n == QLatin1String("SpotLight"))
        return in.spotLight(m_parameters.value(kInputLightPositionKey).value<QVector3D>(),
                            m_parameters.value(kInputLightPointsAtKey).value<QVector3D>(), f(kInputBrightnessKey),
                            f(kInputConcentrationKey), colorOf(m_parameters.value(kInputColorKey)));
    if (n == QLatin1String("LineScreen"))
        return in.lineScreen(m_parameters.value(kInputCenterKey).toPointF(), f(kInputAngleKey), f(kInputWidthKey),
                             f(kInputSharpnessKey));
    if (n == QLatin1String("Gloom"))
        return in.gloom(f(kInputRadiusKey), f(kInputIntensityKey));
    if (n == QLatin1String("Bloom"))
        return in.bloom(f(kInputRadiusKey), f(kInputIntensityKey));
    if (n == QLatin1String("HexagonalPixellate"))
        return in.hexagonalPixellate(m_parameters.value(kInputCenterKey).toPointF(), f(kInputScaleKey));
    // The compositing filters have no default background: until one is set, a null image is passed
    // on. The input image is the one composited, the background the argument.
    const Image background = m_parameters.value(kInputBackgroundImageKey).value<Image>();
    if (n == QLatin1String("SourceOverCompositing"))
        return in.composited(CompositeMode::SourceOver, background);
    if (n == QLatin1String("SourceInCompositing"))
        return in.composited(CompositeMode::SourceIn, background);
    if (n == QLatin1String("DestinationOutCompositing"))
        return in.composited(CompositeMode::DestinationOut, background);
    // A name without a branch above passes its input through unchanged, so a new entry in
    // builtinDefaults() also needs a branch here.
    return in;
}

std::shared_ptr<Filter> Filter::copy() const
{
    // Uses new because make_shared cannot reach the protected copy constructor. The result is a
    // plain Filter, so a subclass that overrides outputImage must override copy too.
    return std::shared_ptr<Filter>(new Filter(*this));
}

} // namespace pf::image
