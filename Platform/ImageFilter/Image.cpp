/*
 * Builds a picture as a graph of shared, const nodes and draws it only when asked for pixels.
 * Filter and geometry calls return either the same image or a new one that wraps the current node,
 * merging neighbouring transforms, crops and colour matrices on the way. An image without a node
 * stands for nothing and passes through the calls without being dereferenced. Drawing ends in the
 * raw renderInto, which hands a target buffer to the root node; the other render calls prepare a
 * buffer, then convert the result to the wanted format.
 */
#include "ImageFilter/Image.h"
#include "ImageFilter/ImageNodes.h"
#include "ImageFilter/Scaler.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libavutil/pixfmt.h>
}

namespace pf::image {

namespace {

constexpr double kInfiniteSide = 1e12;
// A setting closer than this to its identity value builds no filter.
constexpr float kNeutral = 0.001f;

// The bound is inclusive, and a NaN compares false, so a NaN setting is not taken for neutral.
bool near(float v, float target)
{
    return std::fabs(v - target) <= kNeutral;
}

// Rows are the output channels red, green, blue, alpha; columns 0 to 3 weigh the input channels
// and column 4 is a constant added on top. The kind is not set here, so folding in withStage
// relies on ColorStage starting out as a matrix.
ColorStage matrixStage(const float m[4][5])
{
    ColorStage s;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            s.m[r][c] = m[r][c];
    return s;
}

} // namespace

QRectF infiniteRect()
{
    return QRectF(-kInfiniteSide / 2, -kInfiniteSide / 2, kInfiniteSide, kInfiniteSide);
}

bool isInfinite(const QRectF& rect)
{
    return rect.width() >= kInfiniteSide / 2 || rect.height() >= kInfiniteSide / 2;
}

Image Image::fromQImage(const QImage& picture)
{
    if (picture.isNull())
        return {};
    QImage pixels = picture;
    // These two layouts go to the node as they are; others are converted once here. Copying the
    // QImage above only shares its data.
    if (pixels.format() != QImage::Format_RGBA8888_Premultiplied && pixels.format() != QImage::Format_RGBX8888)
        pixels = pixels.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    return Image(std::make_shared<SourceNode>(std::move(pixels), 0, 0));
}

Image Image::fromFrame(const AVFrame* frame)
{
    if (!frame || !frame->data[0] || frame->width <= 0 || frame->height <= 0)
        return {};
    // The node gets its own reference, so the caller may unref or free its frame afterwards. On
    // failure av_frame_free copes with a null pointer; on success the reference passes to
    // FrameNode and must not be freed here.
    AVFrame* reference = av_frame_alloc();
    if (!reference || av_frame_ref(reference, frame) < 0) {
        av_frame_free(&reference);
        return {};
    }
    return Image(std::make_shared<FrameNode>(reference));
}

Image Image::withColor(const Color& color)
{
    return Image(std::make_shared<ColorNode>(color));
}

Image Image::emptyInfinite()
{
    // Built on the first call and then shared by later callers.
    static const Image empty = withColor(Color{});
    return empty;
}

QRectF Image::extent() const
{
    return m_node ? m_node->extent() : QRectF();
}

Image Image::transformed(const QTransform& transform) const
{
    if (!m_node || transform.isIdentity())
        return *this;
    // A flat colour looks the same after moving or scaling. This test comes before the
    // invertibility one, so even a collapsing transform leaves the colour as it is.
    if (dynamic_cast<const ColorNode*>(m_node.get()))
        return *this;
    // A transform that squashes the plane to a line or point leaves nothing to sample and has no
    // inverse, so the result is an empty crop. The image still has a node and is not null.
    if (!transform.isInvertible())
        return Image(std::make_shared<CropNode>(m_node, IRect{}));
    if (auto* t = dynamic_cast<const TransformNode*>(m_node.get())) {
        // QTransform applies the left factor first, so the older transform comes first: scale by
        // 2, then move by 10, takes x = 3 to 16. Merging means pixels are resampled once, and
        // opposite moves cancel back to the child.
        const QTransform combined = t->transform() * transform;
        if (combined.isIdentity())
            return Image(t->child());
        return Image(std::make_shared<TransformNode>(t->child(), combined));
    }
    if (auto* s = dynamic_cast<const SourceNode*>(m_node.get())) {
        // A whole-pixel move only shifts the origin of the source, so no pixel is interpolated: a
        // picture at x = 3 moved by 4 sits at x = 7. lround absorbs tiny floating-point errors in
        // the offset.
        if (transform.type() == QTransform::TxTranslate && isIntegral(transform.dx()) && isIntegral(transform.dy()))
            return Image(std::make_shared<SourceNode>(s->picture(), s->x() + int(std::lround(transform.dx())),
                                                      s->y() + int(std::lround(transform.dy()))));
    }
    return Image(std::make_shared<TransformNode>(m_node, transform));
}

Image Image::translated(double dx, double dy) const
{
    return transformed(QTransform::fromTranslate(dx, dy));
}

Image Image::scaled(double sx, double sy) const
{
    return transformed(QTransform::fromScale(sx, sy));
}

// Takes degrees and turns about the origin; for another pivot, translate it to the origin first
// and back afterwards.
Image Image::rotated(double degrees) const
{
    // QTransform turns counter-clockwise in a y-up space.
    QTransform t;
    t.rotate(degrees);
    return transformed(t);
}

Image Image::cropped(const QRectF& rect) const
{
    if (!m_node)
        return *this;
    const QRectF e = extent();
    IRect crop = pixelRect(rect);
    // A crop that already covers the whole image adds no node. An unbounded extent can't be
    // covered, so it skips the test.
    if (!isInfinite(e)) {
        const IRect own = pixelRect(e);
        if (crop.contains(own))
            return *this;
    }
    // Nested crops become one: x from 0 to 100, then from 50 to 150, leaves 50 to 100.
    if (auto* c = dynamic_cast<const CropNode*>(m_node.get()))
        return Image(std::make_shared<CropNode>(c->child(), c->crop().intersected(crop)));
    return Image(std::make_shared<CropNode>(m_node, crop));
}

Image Image::resampled(const QTransform& transform) const
{
    // Pushes a scale or move down through the graph towards the pixels, so that the nodes above
    // work at the final size. QTransform types are ordered, so this accepts moves and scales,
    // while rotation, shear and perspective go to transformed. Each recursion descends to a child,
    // so it ends.
    const bool axisAligned = transform.type() <= QTransform::TxScale && transform.isInvertible();
    if (!m_node || !axisAligned)
        return transformed(transform);
    // A scale already on the way goes down with this one.
    if (auto* t = dynamic_cast<const TransformNode*>(m_node.get()); t && t->transform().type() <= QTransform::TxScale)
        return Image(t->child()).resampled(t->transform() * transform);
    // The crop rect must follow its content: x = 10, width 20 at half size becomes x = 5, width
    // 10, then snaps to pixels.
    if (auto* crop = dynamic_cast<const CropNode*>(m_node.get())) {
        const Image inner = Image(crop->child()).resampled(transform);
        return Image(std::make_shared<CropNode>(inner.m_node, pixelRect(transform.mapRect(toRectF(crop->crop())))));
    }
    // Over a flat colour only the source has detail to resample; the background is reused
    // untouched. Other backgrounds and modes fall through to a plain transform.
    if (auto* composite = dynamic_cast<const CompositeNode*>(m_node.get())) {
        if (composite->mode() == CompositeMode::SourceOver && dynamic_cast<const ColorNode*>(composite->background().get()))
            return Image(composite->source()).resampled(transform).over(Image(composite->background()));
    }
    if (auto* program = dynamic_cast<const ColorProgramNode*>(m_node.get())) {
        // Matrices and monochrome are the same at any size; lights and screens hang on the place.
        const auto& stages = program->stages();
        const bool perColour = std::all_of(stages.begin(), stages.end(), [](const ColorStage& stage) {
            return stage.kind == ColorStage::Kind::Matrix || stage.kind == ColorStage::Kind::Monochrome;
        });
        // One place-dependent stage keeps the whole program above the scale, since its coordinates
        // belong to the unscaled picture.
        if (perColour)
            return Image(std::make_shared<ColorProgramNode>(Image(program->child()).resampled(transform).m_node, stages));
    }
    return transformed(transform);
}

QImage Image::render(const QRectF& region, const QSize& size) const
{
    if (region.isEmpty() || size.isEmpty())
        return {};
    // Moves the region's corner to the origin before scaling; the reverse order would scale the
    // offset too. For a region at x = 100, width 200, drawn 50 wide, x = 300 becomes (300 - 100) *
    // 0.25 = 50. The check above keeps the divisors from being zero.
    const QTransform toSize = QTransform::fromTranslate(-region.x(), -region.y())
        * QTransform::fromScale(size.width() / region.width(), size.height() / region.height());
    return resampled(toSize).render(QRectF(QPointF(0, 0), QSizeF(size)));
}

// Null operands are settled here, so CompositeNode gets two real nodes. A missing source leaves
// the background, except for SourceIn, which then yields nothing; a missing background leaves the
// source only for SourceOver.
Image Image::composited(CompositeMode mode, const Image& background) const
{
    if (!m_node)
        return mode == CompositeMode::SourceIn ? Image() : background;
    if (!background.m_node)
        return mode == CompositeMode::SourceOver ? *this : Image();
    return Image(std::make_shared<CompositeNode>(mode, m_node, background.m_node));
}

namespace {

// Appends a colour stage, folding it into a preceding matrix.
Image withStage(const Image& image, const ColorStage& stage)
{
    if (image.isNull())
        return image;
    std::shared_ptr<const Node> child = image.node();
    std::vector<ColorStage> stages;
    if (auto* program = dynamic_cast<const ColorProgramNode*>(child.get())) {
        // The stages are copied because the existing node may be shared by other images. The new
        // program hangs on the old one's child, so programs don't stack.
        stages = program->stages();
        child = program->child();
    }
    // Only adjacent matrices fold, with the earlier one as first argument; a stage of another kind
    // in between keeps them apart, as order matters. Inverting twice gives 1 - (1 - x) = x, so the
    // stage vanishes and, if it was alone, the child is returned bare.
    if (stage.kind == ColorStage::Kind::Matrix && !stages.empty() && stages.back().kind == ColorStage::Kind::Matrix) {
        stages.back() = ColorStage::multiply(stages.back(), stage);
        if (stages.back().isIdentity())
            stages.pop_back();
    } else {
        stages.push_back(stage);
    }
    if (stages.empty())
        return Image(child);
    return Image(std::make_shared<ColorProgramNode>(child, std::move(stages)));
}

} // namespace

Image Image::colorControls(float saturation, float brightness, float contrast) const
{
    if (near(saturation, 1) && near(brightness, 0) && near(contrast, 1))
        return *this;
    const float s = saturation, c = contrast;
    const float w[3] = {kLumR, kLumG, kLumB};
    // grey mix, then + brightness, then (x - 0.5) * contrast + 0.5
    float m[4][5] = {};
    for (int r = 0; r < 3; ++r) {
        // Saturation 0 gives all three rows the same luminance weights, which is grey; 1 leaves
        // the identity, scaled by contrast.
        for (int k = 0; k < 3; ++k)
            m[r][k] = c * ((r == k ? s : 0.f) + (1 - s) * w[k]);
        // The constant part of (x + brightness - 0.5) * c + 0.5. With c = 2 and brightness 0.1 it
        // is 0.2 - 0.5 = -0.3, so 0.5 becomes 1.0 - 0.3 = 0.7.
        m[r][4] = c * brightness + 0.5f * (1 - c);
    }
    m[3][3] = 1;
    return withStage(*this, matrixStage(m));
}

Image Image::hueAdjust(float angle) const
{
    if (near(angle, 0))
        return *this;
    // Rotation about the grey axis (1, 1, 1).
    const float cs = std::cos(angle), sn = std::sin(angle);
    // The angle is in radians. Each colour row sums to cs + 3 * third = 1, so greys stay put. At a
    // third of a turn cs = -0.5 and third = rs = 0.5, which makes green take the old red, blue the
    // old green and red the old blue.
    const float third = (1 - cs) / 3.f, rs = sn / std::sqrt(3.f);
    float m[4][5] = {{cs + third, third - rs, third + rs, 0, 0},
                     {third + rs, cs + third, third - rs, 0, 0},
                     {third - rs, third + rs, cs + third, 0, 0},
                     {0, 0, 0, 1, 0}};
    return withStage(*this, matrixStage(m));
}

Image Image::exposureAdjust(float ev) const
{
    if (near(ev, 0))
        return *this;
    // Each unit of ev doubles the colour: 1 gives a factor of 2, -1 gives 0.5. Alpha is left
    // alone.
    const float k = std::exp2(ev);
    float m[4][5] = {{k, 0, 0, 0, 0}, {0, k, 0, 0, 0}, {0, 0, k, 0, 0}, {0, 0, 0, 1, 0}};
    return withStage(*this, matrixStage(m));
}

Image Image::colorInvert() const
{
    float m[4][5] = {{-1, 0, 0, 0, 1}, {0, -1, 0, 0, 1}, {0, 0, -1, 0, 1}, {0, 0, 0, 1, 0}};
    return withStage(*this, matrixStage(m));
}

Image Image::colorMonochrome(const Color& color, float intensity) const
{
    if (near(intensity, 0))
        return *this;
    ColorStage s;
    s.kind = ColorStage::Kind::Monochrome;
    s.color = color;
    s.p[0] = intensity;
    return withStage(*this, s);
}

Image Image::sepiaTone(float intensity) const
{
    if (near(intensity, 0))
        return *this;
    static const float sepia[3][3] = {{0.393f, 0.769f, 0.189f}, {0.349f, 0.686f, 0.168f}, {0.272f, 0.534f, 0.131f}};
    float m[4][5] = {};
    // Blends linearly from the identity to the sepia weights: at intensity 0.5 red keeps 0.5 +
    // 0.1965 = 0.6965 of itself.
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            m[r][k] = (1 - intensity) * (r == k ? 1.f : 0.f) + intensity * sepia[r][k];
    m[3][3] = 1;
    return withStage(*this, matrixStage(m));
}

Image Image::multipliedByAlpha(float alpha) const
{
    if (near(alpha, 1))
        return *this;
    // Only the alpha row changes. Successive fades fold by multiplying, so 0.5 twice becomes 0.25.
    float m[4][5] = {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, alpha, 0}};
    return withStage(*this, matrixStage(m));
}

// A radius or strength that is no number (or an endless one) would size a kernel from it.
static bool unusable(float radius, float strength = 1)
{
    // The negated comparison also catches NaN, which a plain "radius <= kNeutral" would let
    // through, along with zero and negative radii.
    return !(radius > kNeutral) || !std::isfinite(radius) || !std::isfinite(strength);
}

Image Image::gaussianBlur(float radius) const
{
    if (!m_node || unusable(radius))
        return *this;
    return Image(std::make_shared<SpatialNode>(SpatialNode::Kind::GaussianBlur, m_node, radius, 0.f));
}

Image Image::sharpenLuminance(float sharpness, float radius) const
{
    if (!m_node || near(sharpness, 0) || unusable(radius, sharpness))
        return *this;
    // Sharpness goes first and radius second here, whereas gloom and bloom pass the radius first.
    return Image(std::make_shared<SpatialNode>(SpatialNode::Kind::SharpenLuminance, m_node, sharpness, radius));
}

Image Image::spotLight(const QVector3D& position, const QVector3D& pointsAt, float brightness, float concentration,
                       const Color& color) const
{
    ColorStage s;
    s.kind = ColorStage::Kind::SpotLight;
    s.color = color;
    // If both points coincide, normalized() returns a zero vector, so the stage gets no direction.
    const QVector3D dir = (pointsAt - position).normalized();
    // The parameter order is a contract with the code that runs the stage: position in 0 to 2,
    // unit direction in 3 to 5, then brightness and concentration.
    s.p[0] = position.x();
    s.p[1] = position.y();
    s.p[2] = position.z();
    s.p[3] = dir.x();
    s.p[4] = dir.y();
    s.p[5] = dir.z();
    s.p[6] = brightness;
    s.p[7] = concentration;
    return withStage(*this, s);
}

Image Image::lineScreen(const QPointF& center, float angle, float width, float sharpness) const
{
    ColorStage s;
    s.kind = ColorStage::Kind::LineScreen;
    s.p[0] = float(center.x());
    s.p[1] = float(center.y());
    // distance across the lines: along the normal of the line direction
    s.p[2] = -std::sin(angle);
    s.p[3] = std::cos(angle);
    // A zero or negative width is raised to 0.001, so the line spacing stays positive.
    s.p[4] = std::max(width, 1e-3f);
    s.p[5] = std::clamp(sharpness, 0.f, 1.f);
    return withStage(*this, s);
}

Image Image::gloom(float radius, float intensity) const
{
    if (!m_node || near(intensity, 0) || unusable(radius, intensity))
        return *this;
    return Image(std::make_shared<SpatialNode>(SpatialNode::Kind::Gloom, m_node, radius, intensity));
}

Image Image::bloom(float radius, float intensity) const
{
    if (!m_node || near(intensity, 0) || unusable(radius, intensity))
        return *this;
    return Image(std::make_shared<SpatialNode>(SpatialNode::Kind::Bloom, m_node, radius, intensity));
}

Image Image::hexagonalPixellate(const QPointF& center, float scale) const
{
    // A cell smaller than one pixel would change nothing visible.
    if (!m_node || scale < 1.f)
        return *this;
    return Image(std::make_shared<SpatialNode>(SpatialNode::Kind::HexagonalPixellate, m_node, scale, 0.f, center));
}

void Image::renderInto(uchar* bits, qsizetype bytesPerRow, const QRect& region) const
{
    // bits is the pixel at the region's top-left corner, not at the image's origin. The region is
    // in image coordinates and fixes how many rows and pixels the buffer must hold.
    const Target t{bits, bytesPerRow, IRect{region.x(), region.y(), region.width(), region.height()}};
    if (t.rect.isEmpty() || !bits)
        return;
    // A null image still wipes the buffer, so the caller doesn't see stale pixels.
    if (!m_node)
        t.clear();
    else
        m_node->render(t);
}

QImage Image::render(const QRectF& region, QImage::Format format) const
{
    const IRect r = pixelRect(region);
    if (r.isEmpty() || isInfinite(region))
        return {};
    // New QImage memory is uninitialised, so the result relies on the drawing to fill the whole
    // rect, including parts outside the picture.
    QImage out(r.w, r.h, QImage::Format_RGBA8888_Premultiplied);
    if (out.isNull())
        return {};
    renderInto(out.bits(), out.bytesPerLine(), QRect(r.x, r.y, r.w, r.h));
    if (format != out.format())
        return out.convertToFormat(format);
    return out;
}

bool Image::renderInto(QImage& target, const QPointF& regionOrigin) const
{
    if (target.isNull())
        return false;
    // The target sets the size and only the origin is rounded: 10.6 starts at pixel 11.
    const QRect region(int(std::lround(regionOrigin.x())), int(std::lround(regionOrigin.y())), target.width(),
                       target.height());
    switch (target.format()) {
    case QImage::Format_RGBA8888_Premultiplied:
    case QImage::Format_RGBX8888:
        renderInto(target.bits(), target.bytesPerLine(), region);
        return true;
    case QImage::Format_RGBA8888:
        // Straight alpha: the layer's premultiplied pixels are divided back.
        renderInto(target.bits(), target.bytesPerLine(), region);
        // Works in place on the buffer just drawn; the rect starts at 0, 0 because only its size
        // matters here.
        kernels::unpremultiply(Target {target.bits(), target.bytesPerLine(), IRect {0, 0, target.width(), target.height()}});
        return true;
    default: {
        QImage pixels(target.size(), QImage::Format_RGBA8888_Premultiplied);
        renderInto(pixels.bits(), pixels.bytesPerLine(), region);
        // The target is replaced by a new image, so pixel pointers taken from it before the call
        // no longer belong to it.
        target = pixels.convertToFormat(target.format());
        return !target.isNull();
    }
    }
}

bool Image::renderToFrame(AVFrame* frame, const QRectF& region) const
{
    if (!frame || !frame->data[0] || frame->width <= 0 || frame->height <= 0)
        return false;
    const IRect r = pixelRect(region);
    if (r.isEmpty() || isInfinite(region))
        return false;
    // Tries the cheapest route first: straight into the frame if the graph allows, then RGBA of
    // exactly the region's size in place, and otherwise through a scratch buffer and the scaler.
    if (m_node && renderFrameDirect(*m_node, frame, r))
        return true;
    // Frames with alpha keep it straight; without, premultiplied pixels are the picture over black.
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    // An unknown format has no descriptor and is treated as having no alpha. Without alpha,
    // half-transparent white stays at its premultiplied mid-grey, just as it looks over black.
    const bool straight = descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA);
    if (frame->format == AV_PIX_FMT_RGBA && frame->width == r.w && frame->height == r.h) {
        renderInto(frame->data[0], frame->linesize[0], QRect(r.x, r.y, r.w, r.h));
        kernels::unpremultiply(Target {frame->data[0], frame->linesize[0], IRect {0, 0, r.w, r.h}});
        return true;
    }
    Scratch pixels(r);
    renderInto(pixels.target().bits, pixels.target().stride, QRect(r.x, r.y, r.w, r.h));
    if (straight)
        kernels::unpremultiply(pixels.target());
    return scaler::convert(pixels.target().bits, pixels.target().stride, r.w, r.h, frame);
}

} // namespace pf::image
