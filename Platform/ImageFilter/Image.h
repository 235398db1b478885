// An image of the filter layer: an immutable recipe (a small graph of sources, transforms,
// crops, compositing and filters) that is evaluated only when rendered, and only over the
// region asked for.
//
// Coordinates are the bottom-left space of the engine: y grows upwards, a source picture's
// lower-left corner sits at the origin, a crop rectangle counts from the bottom and a positive
// rotation turns counter-clockwise. Rendering flips once, into top-down rows.
//
// Pixels are 8-bit RGBA, premultiplied by alpha. Colour filters work on straight (unpremultiplied)
// components in the stored encoding; consecutive colour filters are folded into one pass.
#pragma once

#include <QColor>
#include <QImage>
#include <QMetaType>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <QVector3D>

#include <memory>

struct AVFrame;

namespace pf::image {

class Node;

// Straight colour components in 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 0;
    static Color fromQColor(const QColor& c) { return {float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF())}; }
    QColor toQColor() const { return QColor::fromRgbF(r, g, b, a); }
};

// The extent of images that cover the whole plane.
QRectF infiniteRect();
bool isInfinite(const QRectF& rect);

enum class CompositeMode {
    SourceOver,     // source laid over the background
    SourceIn,       // source kept where the background is, weighted by its alpha
    DestinationOut, // background kept where the source is not
};

class Image {
public:
    Image() = default;

    // A picture with its lower-left corner at the origin. Premultiplied RGBA and opaque RGBX
    // pictures are used without a copy; every other format is converted once.
    static Image fromQImage(const QImage& picture);
    // A decoded frame (any format the scaler reads) with its lower-left corner at the origin,
    // held by a new reference of its buffers: nothing is copied, and the pixels are converted
    // only where a render needs them. The frame's buffers must not be written afterwards.
    static Image fromFrame(const AVFrame* frame);
    // A constant colour over the whole plane.
    static Image withColor(const Color& color);
    // The fully transparent image over the whole plane.
    static Image emptyInfinite();

    bool isNull() const { return !m_node; }
    // The rectangle outside which the image is transparent; infiniteRect() when unbounded.
    QRectF extent() const;

    // Geometry (bottom-left space). Transforms compose into one before any pixel is touched.
    Image transformed(const QTransform& transform) const;
    Image translated(double dx, double dy) const;
    Image scaled(double sx, double sy) const;
    Image rotated(double degrees) const;
    Image cropped(const QRectF& rect) const;
    // The image under an axis-aligned scale and move, for a picture only shown at another size:
    // the map goes under crops, composites over a colour and colour matrices down to the
    // sources, so that their pixels are resampled once, at the size shown, before anything else
    // touches them. Crops round to whole pixels of the result.
    Image resampled(const QTransform& transform) const;

    // This image as the source of a composite over (or with) the background.
    Image composited(CompositeMode mode, const Image& background) const;
    Image over(const Image& background) const { return composited(CompositeMode::SourceOver, background); }

    // Colour filters. Settings at their identity answer the image itself.
    // Saturation mixes with the luminance (0 grey, 1 unchanged), brightness is added, contrast
    // stretches about 0.5.
    Image colorControls(float saturation, float brightness, float contrast) const;
    // Turns the hue about the grey axis by the angle in radians.
    Image hueAdjust(float angle) const;
    // Multiplies the colour by 2^ev.
    Image exposureAdjust(float ev) const;
    Image colorInvert() const;
    // Shades of one colour: black, the colour at middle luminance, white; mixed by intensity.
    Image colorMonochrome(const Color& color, float intensity) const;
    Image sepiaTone(float intensity) const;
    // Multiplies all four premultiplied components by alpha.
    Image multipliedByAlpha(float alpha) const;

    // Spatial and positional filters.
    // Gaussian blur with the radius as standard deviation; outside the extent counts as clear,
    // so the result reaches three radii further.
    Image gaussianBlur(float radius) const;
    // Unsharp masking of the luminance only.
    Image sharpenLuminance(float sharpness, float radius = 1.69f) const;
    // A light at `position` aimed at `pointsAt` shining on the picture plane (z = 0).
    Image spotLight(const QVector3D& position, const QVector3D& pointsAt, float brightness, float concentration,
                    const Color& color) const;
    // A halftone of parallel lines `width` apart, turned by `angle` radians about `center`.
    Image lineScreen(const QPointF& center, float angle, float width, float sharpness) const;
    // Highlights dulled by a blurred copy (multiply), mixed by intensity.
    Image gloom(float radius, float intensity) const;
    // A glow from a blurred copy (screen), mixed by intensity.
    Image bloom(float radius, float intensity) const;
    // Hexagons `scale` pixels apart, each the colour of the picture at its centre.
    Image hexagonalPixellate(const QPointF& center, float scale) const;

    // Rendering. The region is rounded to whole pixels; row 0 of the result is its top row.
    QImage render(const QRectF& region, QImage::Format format = QImage::Format_RGBA8888_Premultiplied) const;
    // The region resampled to a size (a picture shown smaller or larger): the scale goes down
    // to the sources first (resampled), so they are resampled once, at that size.
    QImage render(const QRectF& region, const QSize& size) const;
    // Into existing RGBA-ordered pixels (premultiplied; opaque results equal straight RGBA).
    void renderInto(uchar* bits, qsizetype bytesPerRow, const QRect& regionBottomLeft) const;
    // Into a picture of the region's size (RGBA8888 kinds directly, other formats through a copy).
    bool renderInto(QImage& target, const QPointF& regionOrigin) const;
    // Into an FFmpeg frame with allocated planes: RGBA frames directly, any other format the
    // scaler writes through one conversion. The region is scaled to the frame's size when they differ.
    // An edited YUV 4:2:0 frame going into a YUV 4:2:0 frame of the region's size skips the RGBA
    // pixels altogether when its edits are a crop, an axis-aligned fit or flip and per-pixel colour.
    bool renderToFrame(AVFrame* frame, const QRectF& region) const;

    const std::shared_ptr<const Node>& node() const { return m_node; }
    explicit Image(std::shared_ptr<const Node> node) : m_node(std::move(node)) {}

private:
    std::shared_ptr<const Node> m_node;
};

} // namespace pf::image

Q_DECLARE_METATYPE(pf::image::Image)
