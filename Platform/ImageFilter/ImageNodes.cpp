/*
 * Draws a recipe by recursion: a node is asked to fill a target rectangle and passes the parts it
 * needs on to its children, either in the same memory or through a scratch buffer. A target
 * carries pointer, stride and bottom-left rectangle together, so a crop or whole-pixel shift
 * merely narrows or relabels it. A parent that has to read a child's pixels goes through pixelsOf,
 * which borrows stored rows where the child offers them and renders otherwise. Nodes must write
 * the whole target, clear parts included, because scratch memory comes back from a per-thread pool
 * with old contents.
 */
#include "ImageFilter/ImageNodes.h"
#include "ImageFilter/Scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pf::image {

// ---- rectangles and targets ----------------------------------------------------------------

IRect IRect::intersected(const IRect& o) const
{
    const int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const int x1 = std::min(right(), o.right()), y1 = std::min(top(), o.top());
    // Right and top edges are exclusive, so rectangles that merely touch share no pixel. The
    // answer is then the default rectangle at the origin, never one with a negative size.
    if (x1 <= x0 || y1 <= y0)
        return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

namespace {

int roundEdge(double v)
{
    // Held to 2^29 either way, so that the difference of two edges is at most 2^30 and still fits
    // an int.
    constexpr double limit = 1 << 29;
    return int(std::lround(std::clamp(v, -limit, limit)));
}

} // namespace

IRect pixelRect(const QRectF& rect)
{
    if (rect.isEmpty())
        return {};
    // The edges are rounded, not the size, so neighbours that share an edge still meet without gap
    // or overlap: 0.4 to 2.6 becomes 0 to 3. A sliver from 0.6 to 1.4 rounds to 1 and 1 and comes
    // out empty.
    const int x0 = roundEdge(rect.left()), x1 = roundEdge(rect.right());
    const int y0 = roundEdge(rect.top()), y1 = roundEdge(rect.bottom()); // QRectF top() is the smaller y
    if (x1 <= x0 || y1 <= y0)
        return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

IRect pixelRect(const QRectF& rect, const IRect& bound)
{
    // An infinite extent is cut to just around the bound while still in floating point, before any
    // edge is rounded to an int; the last intersection takes the extra pixel of margin off again.
    if (isInfinite(rect))
        return bound.intersected(pixelRect(rect.intersected(toRectF(bound.adjusted(1)))));
    return pixelRect(rect).intersected(bound);
}

QRectF toRectF(const IRect& r)
{
    return QRectF(r.x, r.y, r.w, r.h);
}

void Target::clear() const
{
    if (rect.isEmpty())
        return;
    // Only the rectangle's own bytes are cleared in each row: in a target made by sub() the rest
    // of the stride belongs to the surrounding picture.
    const size_t bytes = size_t(rect.w) * 4;
    for (int i = 0; i < rect.h; ++i)
        std::memset(bits + qsizetype(i) * stride, 0, bytes);
}

// `keep` has to lie inside rect, since the lengths below are computed from its edges without
// further checks; callers pass an intersection with rect. An empty `keep` clears everything.
void Target::clearOutside(const IRect& keep) const
{
    if (keep.isEmpty()) {
        clear();
        return;
    }
    for (int y = rect.y; y < rect.top(); ++y) {
        uchar* line = row(y);
        if (y < keep.y || y >= keep.top()) {
            std::memset(line, 0, size_t(rect.w) * 4);
            continue;
        }
        if (keep.x > rect.x)
            std::memset(line, 0, size_t(keep.x - rect.x) * 4);
        if (keep.right() < rect.right())
            std::memset(line + qsizetype(keep.right() - rect.x) * 4, 0, size_t(rect.right() - keep.right()) * 4);
    }
}

// ---- scratch buffers -----------------------------------------------------------------------

namespace {

// Frames of one size come again and again: keep a few buffers per thread.
std::vector<std::vector<uint8_t>>& scratchPool()
{
    thread_local std::vector<std::vector<uint8_t>> pool;
    return pool;
}

} // namespace

// Takes the smallest pooled buffer that is large enough, leaving bigger ones for bigger requests.
// A reused buffer still holds old pixels, so whoever renders into it must write all of them.
Scratch::Scratch(const IRect& rect)
{
    const size_t bytes = size_t(std::max(rect.w, 0)) * size_t(std::max(rect.h, 0)) * 4;
    auto& pool = scratchPool();
    auto best = pool.end();
    for (auto it = pool.begin(); it != pool.end(); ++it)
        if (it->capacity() >= bytes && (best == pool.end() || it->capacity() < best->capacity()))
            best = it;
    if (best != pool.end()) {
        m_buffer = std::move(*best);
        pool.erase(best);
    }
    // Room for the scaler's overrun past the last row.
    m_buffer.resize(bytes + scaler::kRowOverrun);
    // The pointer is taken only after the resize, which may move the buffer.
    m_target = Target{m_buffer.data(), qsizetype(std::max(rect.w, 0)) * 4, rect};
}

// The buffer goes to the pool of the thread that destroys the object. At most four are kept; a
// further one is simply freed.
Scratch::~Scratch()
{
    auto& pool = scratchPool();
    if (pool.size() < 4 && m_buffer.capacity() > 0)
        pool.push_back(std::move(m_buffer));
}

// ---- base node -----------------------------------------------------------------------------

Node::~Node() = default;

// The default answer sends pixelsOf down its rendering path; nodes that can reach stored pixels
// override it.
bool Node::directPixels(const IRect&, const uchar**, qsizetype*) const
{
    return false;
}

// The result is for reading only, as it may point into a stored picture despite the non-const
// pointer. It stays valid while both this node and `holder` live; `holder` is left alone when the
// pixels are borrowed.
Target Node::pixelsOf(const IRect& r, std::unique_ptr<Scratch>& holder) const
{
    const uchar* bits = nullptr;
    qsizetype stride = 0;
    if (directPixels(r, &bits, &stride))
        return Target{const_cast<uchar*>(bits), stride, r};
    holder = std::make_unique<Scratch>(r);
    render(holder->target());
    return holder->target();
}

// ---- source --------------------------------------------------------------------------------

SourceNode::SourceNode(QImage picture, int x, int y)
    : Node(QRectF(x, y, picture.width(), picture.height())), m_picture(std::move(picture)), m_x(x), m_y(y)
{
}

bool SourceNode::directPixels(const IRect& r, const uchar** bits, qsizetype* stride) const
{
    const IRect own{m_x, m_y, m_picture.width(), m_picture.height()};
    // All of r must be covered: a borrowed block has no way to show clear pixels beyond the
    // picture's edge.
    if (!own.contains(r) || r.isEmpty())
        return false;
    // Stored rows run downwards, so the block starts at r's top row. In a picture 4 rows high at y
    // = 0, an r with y = 1 and h = 2 has its top row at y = 2, which is stored row 4 - 1 - 2 = 1.
    const Target t{const_cast<uchar*>(m_picture.constBits()), m_picture.bytesPerLine(), own};
    *bits = t.pixel(r.x, r.top() - 1);
    *stride = t.stride;
    return true;
}

void SourceNode::render(const Target& target) const
{
    const IRect own{m_x, m_y, m_picture.width(), m_picture.height()};
    const IRect inside = target.rect.intersected(own);
    target.clearOutside(inside);
    if (inside.isEmpty())
        return;
    // constBits() does not detach the implicitly shared picture, so no deep copy is made; the cast
    // only suits Target, and the pixels are just read.
    const Target src{const_cast<uchar*>(m_picture.constBits()), m_picture.bytesPerLine(), own};
    kernels::copyRect(target.sub(inside), src.pixel(inside.x, inside.top() - 1), src.stride);
}

// ---- constant colour -----------------------------------------------------------------------

ColorNode::ColorNode(const Color& color) : Node(infiniteRect()), m_color(color)
{
    // Clamping comes before premultiplying, so no colour byte can exceed the alpha byte. Red 1 at
    // alpha 0.5 gives 127.5, rounded to 128, and the alpha byte is 128 too.
    const float a = std::clamp(color.a, 0.f, 1.f);
    auto byte = [a](float c) { return uint32_t(std::lround(std::clamp(c, 0.f, 1.f) * a * 255.f)); };
    const uchar bytes[4] = {uchar(byte(color.r)), uchar(byte(color.g)), uchar(byte(color.b)),
                            uchar(std::lround(a * 255.f))};
    // Copying bytes rather than shifting them into place keeps the R, G, B, A memory order on any
    // byte order.
    std::memcpy(&m_packed, bytes, 4);
}

void ColorNode::render(const Target& target) const
{
    for (int i = 0; i < target.rect.h; ++i) {
        auto* line = reinterpret_cast<uint32_t*>(target.bits + qsizetype(i) * target.stride);
        std::fill(line, line + target.rect.w, m_packed);
    }
}

// ---- crop ----------------------------------------------------------------------------------

CropNode::CropNode(std::shared_ptr<const Node> child, const IRect& crop)
    : UnaryNode(child->extent().intersected(toRectF(crop)), child), m_crop(crop)
{
}

bool CropNode::directPixels(const IRect& r, const uchar** bits, qsizetype* stride) const
{
    // Outside the crop the image is clear while the child's stored pixels are not, so a request
    // reaching past the crop must be rendered instead.
    return m_crop.contains(r) && m_child->directPixels(r, bits, stride);
}

// The child sees only the part inside the crop and spends no work on the rest, which is why the
// surroundings have to be cleared here.
void CropNode::render(const Target& target) const
{
    const IRect inside = target.rect.intersected(m_crop);
    target.clearOutside(inside);
    if (!inside.isEmpty())
        m_child->render(target.sub(inside));
}

// ---- transform -----------------------------------------------------------------------------

namespace {

QRectF mappedExtent(const QRectF& extent, const QTransform& t)
{
    if (isInfinite(extent))
        return infiniteRect();
    return t.mapRect(extent);
}

} // namespace

// The child is copied rather than moved into the base: the same call reads its extent, and
// arguments may be evaluated in any order, so a move could leave it null too early.
TransformNode::TransformNode(std::shared_ptr<const Node> child, const QTransform& transform)
    : UnaryNode(mappedExtent(child->extent(), transform), child), m_transform(transform)
{
    // Offsets within 1e-6 of a whole number count as whole, and are rounded rather than truncated
    // so that 2.9999999 moves by 3 and not by 2.
    if (transform.type() <= QTransform::TxTranslate && isIntegral(transform.dx()) && isIntegral(transform.dy())) {
        m_integerShift = true;
        m_dx = int(std::lround(transform.dx()));
        m_dy = int(std::lround(transform.dy()));
    }
}

bool TransformNode::directPixels(const IRect& r, const uchar** bits, qsizetype* stride) const
{
    if (!m_integerShift)
        return false;
    // The request is moved back into the child's space: with a shift of 10, output column 12 is
    // the child's column 2.
    return m_child->directPixels(IRect{r.x - m_dx, r.y - m_dy, r.w, r.h}, bits, stride);
}

void TransformNode::render(const Target& target) const
{
    if (m_integerShift) {
        // Same memory under another rectangle: the child writes its pixels directly to their final
        // place, with no copy.
        Target shifted = target;
        shifted.rect.x -= m_dx;
        shifted.rect.y -= m_dy;
        m_child->render(shifted);
        return;
    }
    const bool axisAligned = std::fabs(m_transform.m12()) < 1e-9 && std::fabs(m_transform.m21()) < 1e-9;
    const bool quarterTurn = std::fabs(m_transform.m11()) < 1e-9 && std::fabs(m_transform.m22()) < 1e-9;
    // This test comes first because the two scaling paths work from the child's whole extent,
    // which for an infinite child is no usable picture size.
    if (isInfinite(m_child->extent()))
        renderGeneral(target);
    else if (axisAligned)
        renderAxisAligned(target);
    else if (quarterTurn)
        renderQuarterTurn(target);
    else
        renderGeneral(target);
}

namespace {

// `pixels` (srcW x srcH) scaled and mirrored onto dst, of which only `visible` is drawn.
void scaleOnto(const Target& target, const Target& pixels, int srcW, int srcH, const IRect& dst, const IRect& visible,
    bool hflip, bool vflip)
{
    // Equality also proves that dst lies wholly inside the target, which sub(dst) needs in order
    // to stay within its memory.
    if (visible == dst) {
        kernels::scale(pixels.bits, pixels.stride, srcW, srcH, target.sub(dst), hflip, vflip);
        return;
    }
    // Only part of the scaled picture shows (pan and scan): scale whole, then copy the part.
    Scratch scaled(dst);
    kernels::scale(pixels.bits, pixels.stride, srcW, srcH, scaled.target(), hflip, vflip);
    kernels::copyRect(target.sub(visible), scaled.target().pixel(visible.x, visible.top() - 1), scaled.target().stride);
}

} // namespace

// A scale with translation (and mirroring): the picture's edges snap to whole pixels and the
// FFmpeg scaler does the resampling, straight from the stored pixels when it can.
void TransformNode::renderAxisAligned(const Target& target) const
{
    const IRect src = pixelRect(m_child->extent());
    // The scaler fits the picture to the rounded rectangle, not to the exact factor: 100 x 50 at
    // 0.333 maps to 33.3 x 16.65 and is drawn as 33 x 17.
    const IRect dst = pixelRect(extent());
    const IRect visible = dst.intersected(target.rect);
    target.clearOutside(visible);
    if (visible.isEmpty() || src.isEmpty())
        return;
    // The mapped extent is always a positive rectangle, so mirroring survives only in the signs of
    // the matrix.
    const bool hflip = m_transform.m11() < 0, vflip = m_transform.m22() < 0;
    // A decoded frame made smaller is resampled on its planes, before any pixel is converted.
    if (auto* frame = dynamic_cast<const FrameNode*>(m_child.get()))
        if (dst.w <= src.w && dst.h <= src.h && frame->renderScaled(target, dst, visible, hflip, vflip))
            return;
    // Also reached when the frame declines to be scaled on its planes. The child's whole extent is
    // requested, which a stored picture hands over without a copy.
    std::unique_ptr<Scratch> holder;
    const Target pixels = m_child->pixelsOf(src, holder);
    scaleOnto(target, pixels, src.w, src.h, dst, visible, hflip, vflip);
}

// A quarter turn (with any scale and mirror): the pixels are turned on their side exactly, then
// scaled as above, so a turned picture is resampled as well as an upright one.
void TransformNode::renderQuarterTurn(const Target& target) const
{
    const IRect src = pixelRect(m_child->extent());
    const IRect dst = pixelRect(extent());
    const IRect visible = dst.intersected(target.rect);
    target.clearOutside(visible);
    if (visible.isEmpty() || src.isEmpty())
        return;
    std::unique_ptr<Scratch> holder;
    const Target pixels = m_child->pixelsOf(src, holder);
    // The child's column x becomes row x of the turned picture: output x follows the child's y
    // (by m21) and output y its x (by m12).
    Scratch turned(IRect { src.y, src.x, src.h, src.w });
    const Target& t = turned.target();
    // A transpose: child pixel (x, y) lands at (y, x), so a picture 4 wide and 2 high becomes 2
    // wide and 4 high.
    for (int y = src.y; y < src.top(); ++y) {
        const uchar* in = pixels.pixel(src.x, y);
        for (int x = src.x; x < src.right(); ++x, in += 4)
            std::memcpy(t.pixel(y, x), in, 4);
    }
    // The transpose alone is a mirror image; the flips make it a turn. For 90 degrees
    // counter-clockwise m21 is -1 and m12 is 1, so only the horizontal flip is applied.
    scaleOnto(target, t, src.h, src.w, dst, visible, m_transform.m21() < 0, m_transform.m12() < 0);
}

// Any other affine map: inverse mapping with bilinear sampling; outside the picture is clear,
// so its edges come out antialiased.
void TransformNode::renderGeneral(const Target& target) const
{
    bool invertible = false;
    const QTransform inverse = m_transform.inverted(&invertible);
    // A map that flattens the plane to a line or point covers no pixels, yet the target still has
    // to be written.
    if (!invertible) {
        target.clear();
        return;
    }
    // The target mapped back to the child, with two pixels of margin because each sample also
    // reads the next column and row. Without it, pixels cut off by childRect would read as clear
    // inside the picture.
    const IRect need = pixelRect(inverse.mapRect(toRectF(target.rect)).adjusted(-2, -2, 2, 2));
    const IRect childRect = pixelRect(m_child->extent(), need);
    const IRect visible = pixelRect(extent(), target.rect);
    target.clearOutside(visible);
    if (childRect.isEmpty() || visible.isEmpty())
        return;
    std::unique_ptr<Scratch> holder;
    const Target src = m_child->pixelsOf(childRect, holder);

    // Child pixel (i, j) (bottom-left index in childRect) has its centre at (x + i + .5, y + j + .5).
    const double a = inverse.m11(), b = inverse.m12(), c = inverse.m21(), d = inverse.m22();
    const int sw = childRect.w, sh = childRect.h;
    constexpr int kOne = 1 << 16;
    for (int y = visible.y; y < visible.top(); ++y) {
        uchar* out = target.pixel(visible.x, y);
        const double py = y + 0.5;
        const double px0 = visible.x + 0.5;
        // source position in child pixel units, relative to the first pixel centre
        double sx = a * px0 + c * py + inverse.dx() - childRect.x - 0.5;
        double sy = b * px0 + d * py + inverse.dy() - childRect.y - 0.5;
        // One output pixel to the right moves the source position by (a, b), kept in 16.16 fixed
        // point. Rounding the step costs at most half of 1/65536 pixel, about 0.03 pixel after
        // 4096 columns, and each row starts afresh from the doubles, so the error does not build
        // up downwards.
        const int64_t stepX = int64_t(std::llround(a * kOne)), stepY = int64_t(std::llround(b * kOne));
        int64_t fx = int64_t(std::llround(sx * kOne)), fy = int64_t(std::llround(sy * kOne));
        for (int x = 0; x < visible.w; ++x, out += 4, fx += stepX, fy += stepY) {
            // The shift rounds down for negative positions as well: -0.25 is stored as -16384 and
            // gives index -1 with fraction 0.75, so column 0 gets weight 192 of 256.
            const int64_t ix = fx >> 16, iy = fy >> 16;
            // Index -1 is let through because its right or upper neighbour may be a real pixel;
            // blending that with clear is what softens the edge.
            if (ix < -1 || iy < -1 || ix >= sw || iy >= sh) {
                std::memset(out, 0, 4);
                continue;
            }
            const uint32_t wx = uint32_t(fx & 0xffff) >> 8, wy = uint32_t(fy & 0xffff) >> 8; // 0..255
            static const uchar clearPixel[4] = {0, 0, 0, 0};
            auto at = [&](int64_t i, int64_t j) -> const uchar* {
                if (i < 0 || j < 0 || i >= sw || j >= sh)
                    return clearPixel;
                // j counts from the bottom while the rows are stored from the top, hence the
                // reversal.
                return src.bits + (sh - 1 - j) * src.stride + i * 4;
            };
            const uchar* p00 = at(ix, iy);
            const uchar* p10 = at(ix + 1, iy);
            const uchar* p01 = at(ix, iy + 1);
            const uchar* p11 = at(ix + 1, iy + 1);
            // The four weights always add up to 65536, so an even area keeps its value exactly:
            // 255 * 65536 + 32768, shifted by 16, is 255 again. As the components are
            // premultiplied, blending with clear pixels fades an edge without darkening its
            // colour.
            const uint32_t w00 = (256 - wx) * (256 - wy), w10 = wx * (256 - wy), w01 = (256 - wx) * wy, w11 = wx * wy;
            for (int k = 0; k < 4; ++k)
                out[k] = uchar((p00[k] * w00 + p10[k] * w10 + p01[k] * w01 + p11[k] * w11 + 32768) >> 16);
        }
    }
}

// ---- compositing ---------------------------------------------------------------------------

namespace {

QRectF compositeExtent(CompositeMode mode, const QRectF& source, const QRectF& background)
{
    switch (mode) {
    case CompositeMode::SourceOver:
        if (isInfinite(source) || isInfinite(background))
            return infiniteRect();
        return source.united(background);
    case CompositeMode::SourceIn:
        // An infinite operand does not limit the result, so the other one's extent is returned as
        // it is.
        if (isInfinite(source))
            return background;
        if (isInfinite(background))
            return source;
        return source.intersected(background);
    case CompositeMode::DestinationOut:
        // The source can only take away from the background, so its own extent plays no part.
        return background;
    }
    return background;
}

} // namespace

// The base is initialised before the members, so both extents are read before the pointers are
// moved from. Neither node may be null.
CompositeNode::CompositeNode(CompositeMode mode, std::shared_ptr<const Node> source,
                             std::shared_ptr<const Node> background)
    : Node(compositeExtent(mode, source->extent(), background->extent())), m_mode(mode), m_source(std::move(source)),
      m_background(std::move(background))
{
}

namespace {

// The pixels of `layer` where it meets the target, handed with the target's part to `blend`;
// stored pixels are borrowed rather than copied.
template <class Blend>
void blendLayer(const Node& layer, const Target& target, const IRect& area, Blend blend)
{
    if (area.isEmpty())
        return;
    // Declared here so that rendered pixels outlive the blend call that reads them.
    std::unique_ptr<Scratch> holder;
    const Target pixels = layer.pixelsOf(area, holder);
    blend(target.sub(area), pixels);
}

} // namespace

void CompositeNode::render(const Target& target) const
{
    switch (m_mode) {
    case CompositeMode::SourceOver:
        // This applies only to a bare colour node; a cropped or transformed colour takes the
        // general path below. It needs no scratch buffer for the source.
        if (auto* color = dynamic_cast<const ColorNode*>(m_background.get())) {
            // The picture straight into the target, the colour laid under it in place.
            m_source->render(target);
            kernels::underColor(target, color->packed());
            return;
        }
        // The background must be in the target first, since blending reads it there. Outside the
        // source's extent it stays as it is.
        m_background->render(target);
        blendLayer(*m_source, target, pixelRect(m_source->extent(), target.rect),
                   [](const Target& dst, const Target& src) { kernels::sourceOver(dst, src.bits, src.stride); });
        return;
    case CompositeMode::SourceIn: {
        m_source->render(target);
        const IRect area = pixelRect(m_background->extent(), target.rect);
        // The blend below touches only the background's extent; beyond it the background's alpha
        // is zero, so the source must vanish there.
        target.clearOutside(area);
        blendLayer(*m_background, target, area, [](const Target& dst, const Target& bg) {
            kernels::multiplyByAlphaOf(dst, bg.bits, bg.stride, false);
        });
        return;
    }
    case CompositeMode::DestinationOut:
        m_background->render(target);
        // Where the source does not reach, its alpha counts as zero and the factor is 1, so
        // skipping those pixels leaves the right result.
        blendLayer(*m_source, target, pixelRect(m_source->extent(), target.rect),
                   [](const Target& dst, const Target& src) { kernels::multiplyByAlphaOf(dst, src.bits, src.stride, true); });
        return;
    }
}

// ---- colour program ------------------------------------------------------------------------

bool ColorStage::isIdentity(float tolerance) const
{
    // The other kinds are never treated as identity, whatever their parameters.
    if (kind != Kind::Matrix)
        return false;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            if (std::fabs(m[r][c] - ((r == c) ? 1.f : 0.f)) > tolerance)
                return false;
    return true;
}

// Order matters, and nothing is clamped between the two steps. If `first` adds 0.1 to red and
// `next` doubles it, the product has factor 2 and offset 2 * 0.1 = 0.2, that is 2 * (r + 0.1).
ColorStage ColorStage::multiply(const ColorStage& first, const ColorStage& next)
{
    ColorStage out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 5; ++c) {
            // Only the offset column starts from next's own offset; the loop then adds first's
            // offset as transformed by `next`.
            float v = c == 4 ? next.m[r][4] : 0.f;
            for (int k = 0; k < 4; ++k)
                v += next.m[r][k] * first.m[k][c];
            out.m[r][c] = v;
        }
    }
    return out;
}

ColorProgramNode::ColorProgramNode(std::shared_ptr<const Node> child, std::vector<ColorStage> stages)
    : UnaryNode(child->extent(), child), m_stages(std::move(stages))
{
}

void ColorProgramNode::render(const Target& target) const
{
    // The child draws into the target itself and the stages then rework those pixels in place, so
    // no second buffer is needed.
    m_child->render(target);
    // Restricted to the extent so that a stage with an offset cannot colour the clear
    // surroundings.
    const IRect area = pixelRect(extent(), target.rect);
    if (!area.isEmpty())
        kernels::runColorProgram(target, area, m_stages);
}

} // namespace pf::image
