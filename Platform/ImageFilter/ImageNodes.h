// The nodes of an image recipe and the pixel plumbing they share. Internal to the layer.
#pragma once

#include "ImageFilter/Image.h"

#include <QImage>
#include <QRectF>
#include <QTransform>

#include <cmath>
#include <cstdint>
#include <vector>

namespace pf::image {

// Luminance weights (Rec. 709) used by every filter that needs a grey value.
inline constexpr float kLumR = 0.2125f, kLumG = 0.7154f, kLumB = 0.0721f;

// A 0..255 float rounded and clamped to a byte.
inline uchar toByte(float v)
{
    return uchar(v <= 0.f ? 0 : v >= 255.f ? 255 : int(v + 0.5f));
}

// Whole but for float noise: such shifts move pixels without resampling them.
inline bool isIntegral(double v)
{
    return std::fabs(v - std::round(v)) < 1e-6;
}

// A whole-pixel rectangle in bottom-left space: y is the bottom row.
struct IRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool isEmpty() const { return w <= 0 || h <= 0; }
    int right() const { return x + w; }
    int top() const { return y + h; }
    bool contains(const IRect& o) const { return o.x >= x && o.y >= y && o.right() <= right() && o.top() <= top(); }
    bool operator==(const IRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
    IRect intersected(const IRect& o) const;
    IRect adjusted(int margin) const { return {x - margin, y - margin, w + 2 * margin, h + 2 * margin}; }
};

// Pixels of a whole-pixel rectangle: `bits` is its top row, rows go down.
struct Target {
    uchar* bits = nullptr;
    qsizetype stride = 0;
    IRect rect;
    uchar* pixel(int x, int y) const { return bits + qsizetype(rect.top() - 1 - y) * stride + qsizetype(x - rect.x) * 4; }
    uchar* row(int y) const { return bits + qsizetype(rect.top() - 1 - y) * stride; }
    Target sub(const IRect& r) const { return {pixel(r.x, r.top() - 1), stride, r}; }
    void clear() const;
    // Clears every pixel outside `keep` (a part of rect).
    void clearOutside(const IRect& keep) const;
};

// The smallest whole-pixel rectangle holding the pixels of a rectangle, edges rounded to the
// nearest whole pixel (extents in this layer sit on whole pixels but for float noise).
IRect pixelRect(const QRectF& rect);
// The same, clipped to a bound (for infinite extents).
IRect pixelRect(const QRectF& rect, const IRect& bound);
QRectF toRectF(const IRect& r);

// A scratch buffer of premultiplied RGBA pixels, reused from a per-thread pool.
class Scratch {
public:
    explicit Scratch(const IRect& rect);
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const Target& target() const { return m_target; }

private:
    std::vector<uint8_t> m_buffer;
    Target m_target;
};

class Node {
public:
    explicit Node(const QRectF& extent) : m_extent(extent) {}
    virtual ~Node();
    const QRectF& extent() const { return m_extent; }
    // Writes every pixel of the target (clear where the image is).
    virtual void render(const Target& target) const = 0;
    // Stored pixels covering r, when the node is plain pixels at whole-pixel places.
    virtual bool directPixels(const IRect& r, const uchar** bits, qsizetype* stride) const;
    // Renders the pixels of r, borrowing stored ones when possible; `holder` keeps a copy alive.
    Target pixelsOf(const IRect& r, std::unique_ptr<Scratch>& holder) const;

private:
    QRectF m_extent;
};

// A node drawn from one child node.
class UnaryNode : public Node {
public:
    UnaryNode(const QRectF& extent, std::shared_ptr<const Node> child) : Node(extent), m_child(std::move(child)) {}
    const std::shared_ptr<const Node>& child() const { return m_child; }

protected:
    std::shared_ptr<const Node> m_child;
};

class SourceNode final : public Node {
public:
    SourceNode(QImage picture, int x, int y);
    void render(const Target& target) const override;
    bool directPixels(const IRect& r, const uchar** bits, qsizetype* stride) const override;
    const QImage& picture() const { return m_picture; }
    int x() const { return m_x; }
    int y() const { return m_y; }

private:
    QImage m_picture; // RGBA8888_Premultiplied or RGBX8888, top row first
    int m_x, m_y;
};

// A decoded frame held by reference (never copied); its pixels are converted to RGBA only
// where a render needs them.
class FrameNode final : public Node {
public:
    // Takes over a frame that holds its own reference.
    explicit FrameNode(AVFrame* frame);
    ~FrameNode() override;
    void render(const Target& target) const override;
    // The whole frame scaled onto dst (mirrored as asked) straight from its planes, of which
    // only `visible` is drawn: the scaler resamples the planes before it converts, so a
    // smaller picture never converts every source pixel. False when the format needs the
    // general road (alpha, packed or deep samples).
    bool renderScaled(const Target& target, const IRect& dst, const IRect& visible, bool hflip, bool vflip) const;
    const AVFrame* frame() const { return m_frame; }

private:
    AVFrame* m_frame;
};

class ColorNode final : public Node {
public:
    explicit ColorNode(const Color& color);
    void render(const Target& target) const override;
    const Color& color() const { return m_color; }
    uint32_t packed() const { return m_packed; }

private:
    Color m_color;
    uint32_t m_packed; // premultiplied RGBA bytes in memory order
};

class CropNode final : public UnaryNode {
public:
    CropNode(std::shared_ptr<const Node> child, const IRect& crop);
    void render(const Target& target) const override;
    bool directPixels(const IRect& r, const uchar** bits, qsizetype* stride) const override;
    const IRect& crop() const { return m_crop; }

private:
    IRect m_crop;
};

class TransformNode final : public UnaryNode {
public:
    TransformNode(std::shared_ptr<const Node> child, const QTransform& transform);
    void render(const Target& target) const override;
    bool directPixels(const IRect& r, const uchar** bits, qsizetype* stride) const override;
    const QTransform& transform() const { return m_transform; }

private:
    void renderAxisAligned(const Target& target) const;
    void renderQuarterTurn(const Target& target) const;
    void renderGeneral(const Target& target) const;
    QTransform m_transform;
    bool m_integerShift = false;
    int m_dx = 0, m_dy = 0;
};

class CompositeNode final : public Node {
public:
    CompositeNode(CompositeMode mode, std::shared_ptr<const Node> source, std::shared_ptr<const Node> background);
    void render(const Target& target) const override;
    CompositeMode mode() const { return m_mode; }
    const std::shared_ptr<const Node>& source() const { return m_source; }
    const std::shared_ptr<const Node>& background() const { return m_background; }

private:
    CompositeMode m_mode;
    std::shared_ptr<const Node> m_source;
    std::shared_ptr<const Node> m_background;
};

// One step of a per-pixel colour program, on straight components.
struct ColorStage {
    enum class Kind { Matrix, Monochrome, SpotLight, LineScreen };
    Kind kind = Kind::Matrix;
    // Matrix: rows r, g, b, a; columns r, g, b, a, offset.
    float m[4][5] = {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}};
    Color color;         // Monochrome, SpotLight
    float p[8] = {};     // kind parameters
    static ColorStage identity() { return {}; }
    bool isIdentity(float tolerance = 1e-6f) const;
    // When this and next are matrices: the single matrix doing next after this.
    static ColorStage multiply(const ColorStage& first, const ColorStage& next);
};

class ColorProgramNode final : public UnaryNode {
public:
    ColorProgramNode(std::shared_ptr<const Node> child, std::vector<ColorStage> stages);
    void render(const Target& target) const override;
    const std::vector<ColorStage>& stages() const { return m_stages; }

private:
    std::vector<ColorStage> m_stages;
};

class SpatialNode final : public UnaryNode {
public:
    enum class Kind { GaussianBlur, SharpenLuminance, Gloom, Bloom, HexagonalPixellate };
    SpatialNode(Kind kind, std::shared_ptr<const Node> child, float a, float b, QPointF center = {});
    void render(const Target& target) const override;

private:
    Kind m_kind;
    float m_a, m_b; // radius/sharpness/scale, intensity/radius
    QPointF m_center;
};

// Kernels shared by the nodes.
namespace kernels {
// Copies r of src into dst (same rect), bytewise.
void copyRect(const Target& dst, const uchar* srcBits, qsizetype srcStride);
// Mirrors a row of w RGBA pixels.
void reverseRow(uchar* row, int w);
// Scales a w x h block into the target's whole rect (flips mirror the picture).
void scale(const uchar* srcBits, qsizetype srcStride, int srcW, int srcH, const Target& dst, bool hflip, bool vflip);
// dst = src + dst * (1 - src.a) over dst's rect, src laid out like dst.
void sourceOver(const Target& dst, const uchar* srcBits, qsizetype srcStride);
// Lays a constant premultiplied colour under the target's pixels.
void underColor(const Target& dst, uint32_t packed);
// dst = dst * other.a (SourceIn) or dst * (1 - other.a) (DestinationOut).
void multiplyByAlphaOf(const Target& dst, const uchar* otherBits, qsizetype otherStride, bool inverse);
void runColorProgram(const Target& t, const IRect& area, const std::vector<ColorStage>& stages);
// Premultiplied pixels to straight ones, for targets that keep alpha apart.
void unpremultiply(const Target& t);
// The stages over one row of n straight float RGBA pixels (0..1) whose first pixel is at
// (x0, y), clamped as runColorProgram clamps them.
void runStagesOnRow(const std::vector<ColorStage>& stages, float* row, int n, int x0, int y);
bool keepsAlpha(const ColorStage& stage);
} // namespace kernels

// Renders an edited frame straight from a decoded YUV 4:2:0 frame into a YUV 4:2:0 frame of
// the region's size when the recipe allows it (a crop and an axis-aligned scale of the frame,
// per-pixel colour stages, laid over a constant colour): one scaler pass on the YUV planes,
// the colour stages at the output size. Answers false, touching nothing, otherwise.
bool renderFrameDirect(const Node& node, AVFrame* frame, const IRect& region);

} // namespace pf::image
