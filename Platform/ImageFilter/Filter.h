// A named filter object: parameters set by key, an input image, an output image built on
// demand. Filters are made by name from a process-wide registry, so that engine classes can
// add their own (a chain of filters, an alpha filter) beside the built-in ones.
#pragma once

#include "ImageFilter/Image.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace pf::image {

// Parameter keys.
inline const QString kInputImageKey = QStringLiteral("inputImage");
inline const QString kOutputImageKey = QStringLiteral("outputImage");
inline const QString kInputBackgroundImageKey = QStringLiteral("inputBackgroundImage");
inline const QString kInputSaturationKey = QStringLiteral("inputSaturation");
inline const QString kInputBrightnessKey = QStringLiteral("inputBrightness");
inline const QString kInputContrastKey = QStringLiteral("inputContrast");
inline const QString kInputAngleKey = QStringLiteral("inputAngle");
inline const QString kInputEVKey = QStringLiteral("inputEV");
inline const QString kInputRadiusKey = QStringLiteral("inputRadius");
inline const QString kInputSharpnessKey = QStringLiteral("inputSharpness");
inline const QString kInputColorKey = QStringLiteral("inputColor");
inline const QString kInputIntensityKey = QStringLiteral("inputIntensity");
inline const QString kInputCenterKey = QStringLiteral("inputCenter");
inline const QString kInputWidthKey = QStringLiteral("inputWidth");
inline const QString kInputScaleKey = QStringLiteral("inputScale");
inline const QString kInputLightPositionKey = QStringLiteral("inputLightPosition");
inline const QString kInputLightPointsAtKey = QStringLiteral("inputLightPointsAt");
inline const QString kInputConcentrationKey = QStringLiteral("inputConcentration");

// Category names a filter is registered under.
inline const QString kCategoryColorAdjustment = QStringLiteral("ColorAdjustment");
inline const QString kCategoryVideo = QStringLiteral("Video");
inline const QString kCategoryStillImage = QStringLiteral("StillImage");
inline const QString kCategoryInterlaced = QStringLiteral("Interlaced");
inline const QString kCategoryNonSquarePixels = QStringLiteral("NonSquarePixels");

class Filter {
public:
    using Factory = std::function<std::shared_ptr<Filter>()>;
    struct Attributes {
        QString displayName;
        QStringList categories;
    };

    explicit Filter(QString name);
    virtual ~Filter();

    // A new filter of a registered name with its default parameters, or null.
    static std::shared_ptr<Filter> filterWithName(const QString& name);
    // Registers (or replaces) a filter name. Safe from any thread.
    static void registerFilterName(const QString& name, Factory factory, const Attributes& attributes);
    static bool isRegistered(const QString& name);
    static Attributes attributesOfFilterName(const QString& name);
    // The built-in names: ColorControls, HueAdjust, ExposureAdjust, ColorInvert, ColorMonochrome,
    // SepiaTone, GaussianBlur, SharpenLuminance, SpotLight, LineScreen, Gloom, Bloom,
    // HexagonalPixellate, SourceOverCompositing, SourceInCompositing, DestinationOutCompositing.
    static QStringList builtinFilterNames();

    const QString& name() const { return m_name; }

    // Parameters by key: numbers as double, points as QPointF, vectors as QVector3D, colours
    // as QColor, images as pf::image::Image. The input and output image keys work here too.
    virtual void setValue(const QString& key, const QVariant& value);
    virtual QVariant value(const QString& key) const;
    double number(const QString& key) const;

    void setInputImage(const Image& image) { m_inputImage = image; }
    const Image& inputImage() const { return m_inputImage; }

    // The input run through the filter; a null image without input.
    virtual Image outputImage() const;
    // An independent filter with the same parameters (sharing the immutable images).
    virtual std::shared_ptr<Filter> copy() const;

protected:
    Filter(const Filter&) = default;
    QHash<QString, QVariant>& parameters() { return m_parameters; }
    const QHash<QString, QVariant>& parameters() const { return m_parameters; }

private:
    QString m_name;
    Image m_inputImage;
    QHash<QString, QVariant> m_parameters;
};

} // namespace pf::image
