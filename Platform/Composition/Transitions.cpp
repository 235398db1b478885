// The transition renderers: "ImageA" at "Time" 0 gives way to "ImageB" at 1, each picture
// fitted and centred over "BackgroundImage" (or black).
//
// The two scenes (background and picture) change only with the pictures, so they are composed
// once per change and a frame is only their mix: a few passes over the frame's rows, with the
// tables and rows they need kept between frames.
#include "Composition/Program.h"
#include "Composition/TransitionPixels.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace pf::composition {

namespace {

using pixels::Word;

const QString kEffectKey = QStringLiteral("Effect");

enum class Effect { Dissolve, Slide, Swipe, Swipe2, ZoomDissolve, CircleClose, CircleOpen };

struct EffectName {
    QString name;
    Effect effect;
};

const std::vector<EffectName>& effectNames()
{
    static const std::vector<EffectName> names {
        { QStringLiteral("Dissolve"), Effect::Dissolve },
        { QStringLiteral("Slide"), Effect::Slide },
        { QStringLiteral("Swipe"), Effect::Swipe },
        { QStringLiteral("Swipe2"), Effect::Swipe2 },
        { QStringLiteral("Zoom Dissolve"), Effect::ZoomDissolve },
        { QStringLiteral("Circle Close"), Effect::CircleClose },
        { QStringLiteral("Circle Open"), Effect::CircleOpen },
    };
    return names;
}

const EffectName* effectNamed(const Value& value)
{
    if (value.kind() != Value::Kind::String)
        return nullptr;
    const QString name = value.toString();
    for (const EffectName& entry : effectNames()) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

// The widths of the swipes' soft edges, as parts of the frame's width.
constexpr double kSwipeEdge = 0.15;
constexpr double kDiagonalEdge = 0.2;
// How much larger the outgoing picture has grown when a zoom dissolve ends.
constexpr double kZoomGrowth = 0.5;

// A picture over the background, fitted and centred, as a frame's worth of pixels. It holds
// the nodes of the images it was composed from: they name it, and while it holds them no other
// image can take their place under the same name.
struct Scene {
    std::shared_ptr<const pf::image::Node> background, picture;
    QImage pixels;

    bool holds(const pf::image::Image& otherBackground, const pf::image::Image& otherPicture) const
    {
        return !pixels.isNull() && background == otherBackground.node() && picture == otherPicture.node();
    }
};

class TransitionProgram : public Program {
public:
    TransitionProgram(Effect effect, const QSize& size)
        : m_effect(effect)
        , m_size(size)
        , m_row(size_t(size.width()))
    {
    }

    bool render(RenderPass& pass) override
    {
        QImage& frame = pass.frame();
        // A snapshot still sharing the last frame keeps it; every pixel is drawn anew, so new
        // pixels are cheaper than a copy of the old ones.
        if (!frame.isDetached() || frame.size() != m_size)
            frame = QImage(m_size, QImage::Format_RGBA8888_Premultiplied);
        const pf::image::Image background = pass.image(QStringLiteral("BackgroundImage"));
        const QImage& a = scene(pass, 0, background, pass.image(QStringLiteral("ImageA")));
        const QImage& b = scene(pass, 1, background, pass.image(QStringLiteral("ImageB")));
        const double progress = std::clamp(pass.time(), 0.0, 1.0);
        if (progress <= 0) {
            pixels::copyImage(frame, a);
            return true;
        }
        if (progress >= 1) {
            pixels::copyImage(frame, b);
            return true;
        }
        switch (m_effect) {
        case Effect::Dissolve:
            dissolve(frame, a, b, progress);
            break;
        case Effect::Slide:
            slide(frame, a, b, progress);
            break;
        case Effect::Swipe:
            swipe(frame, a, b, progress, false);
            break;
        case Effect::Swipe2:
            swipe(frame, a, b, progress, true);
            break;
        case Effect::ZoomDissolve:
            zoomDissolve(frame, a, b, progress);
            break;
        case Effect::CircleClose:
            circle(frame, a, b, halfDiagonal() * (1 - progress));
            break;
        case Effect::CircleOpen:
            circle(frame, b, a, halfDiagonal() * progress);
            break;
        }
        return true;
    }

private:
    // The scene of a picture over the background for side 0 (A) or 1 (B): kept while its images
    // stay; the other side's when it holds them (the incoming picture of one transition is the
    // outgoing one of the next); else composed anew.
    const QImage& scene(RenderPass& pass, int side, const pf::image::Image& background, const pf::image::Image& picture)
    {
        Scene& mine = m_scenes[size_t(side)];
        if (mine.holds(background, picture))
            return mine.pixels;
        Scene& other = m_scenes[size_t(1 - side)];
        if (other.holds(background, picture)) {
            if (side == 0)
                std::swap(mine, other);
            else
                mine = other;
            return mine.pixels;
        }
        if (mine.pixels.size() != m_size || !mine.pixels.isDetached())
            mine.pixels = QImage(m_size, QImage::Format_RGBA8888_Premultiplied);
        fillBackground(mine.pixels, pass.picture(background));
        if (const QImage drawn = pass.picture(picture); !drawn.isNull()) {
            QPainter painter(&mine.pixels);
            drawFitted(painter, drawn, QRectF(QPointF(0, 0), QSizeF(m_size)));
        }
        mine.background = background.node();
        mine.picture = picture.node();
        return mine.pixels;
    }

    double halfDiagonal() const { return std::hypot(m_size.width(), m_size.height()) * 0.5; }

    void dissolve(QImage& frame, const QImage& a, const QImage& b, double progress)
    {
        const uint32_t w = pixels::weight(progress);
        for (int y = 0; y < m_size.height(); ++y)
            pixels::mixRow(pixels::row(frame, y), pixels::row(a, y), pixels::row(b, y), m_size.width(), w);
    }

    // B comes in from the right and pushes A out to the left.
    void slide(QImage& frame, const QImage& a, const QImage& b, double progress)
    {
        const int width = m_size.width();
        const int shift = std::clamp(int(std::lround(progress * width)), 0, width);
        for (int y = 0; y < m_size.height(); ++y) {
            Word* out = pixels::row(frame, y);
            std::memcpy(out, pixels::row(a, y) + shift, size_t(width - shift) * sizeof(Word));
            std::memcpy(out + (width - shift), pixels::row(b, y), size_t(shift) * sizeof(Word));
        }
    }

    // A soft edge crossing from left to right, or along the diagonal from the top left corner
    // to the bottom right one; B behind it.
    void swipe(QImage& frame, const QImage& a, const QImage& b, double progress, bool diagonal)
    {
        const double width = m_size.width();
        // Distance along the sweep: x, plus on the diagonal y measured in widths.
        const double rowStep = diagonal ? width / m_size.height() : 0;
        const double length = diagonal ? 2 * width : width;
        const double edge = (diagonal ? kDiagonalEdge : kSwipeEdge) * width;
        const double front = progress * (length + edge);
        for (int y = 0; y < m_size.height(); ++y) {
            const double start = (front - 0.5 - (y + 0.5) * rowStep) / edge;
            pixels::wipeRow(
                pixels::row(frame, y), pixels::row(a, y), pixels::row(b, y), m_size.width(), start, 1 / edge);
        }
    }

    void zoomDissolve(QImage& frame, const QImage& a, const QImage& b, double progress)
    {
        m_sampler.setScale(m_size, 1 + kZoomGrowth * progress);
        const uint32_t w = pixels::weight(progress);
        for (int y = 0; y < m_size.height(); ++y) {
            Word* out = pixels::row(frame, y);
            m_sampler.sampleRow(a, y, 0, m_size.width(), out);
            pixels::mixRow(out, out, pixels::row(b, y), m_size.width(), w);
        }
    }

    // `inner` inside a circle of the radius about the centre, `outer` around it. Once the circle
    // is narrower than the frame's shorter side, the inner scene is scaled down with it so that
    // it stays whole inside.
    void circle(QImage& frame, const QImage& inner, const QImage& outer, double radius)
    {
        const int width = m_size.width(), height = m_size.height();
        m_sampler.setScale(m_size, std::min(1.0, radius / (std::min(width, height) * 0.5)));
        const double cx = width * 0.5, cy = height * 0.5;
        // Pixels within half a pixel of the circle are mixed by how far inside they are.
        const double within = radius - 0.5, beyond = radius + 0.5;
        Word* sampled = m_row.data();
        for (int y = 0; y < height; ++y) {
            Word* out = pixels::row(frame, y);
            const Word* around = pixels::row(outer, y);
            const double dy = y + 0.5 - cy;
            if (beyond <= std::fabs(dy)) {
                std::memcpy(out, around, size_t(width) * sizeof(Word));
                continue;
            }
            const double reach = std::sqrt(beyond * beyond - dy * dy);
            const int x0 = std::clamp(int(std::floor(cx - reach)), 0, width);
            const int x1 = std::clamp(int(std::ceil(cx + reach)), x0, width);
            const Word* in = pixels::row(inner, y);
            if (!m_sampler.isIdentity()) {
                m_sampler.sampleRow(inner, y, x0, x1, sampled);
                in = sampled;
            }
            // Columns wholly inside need no distance.
            int core0 = x1, core1 = x1;
            if (within > std::fabs(dy)) {
                const double coreReach = std::sqrt(within * within - dy * dy);
                core0 = std::clamp(int(std::ceil(cx - coreReach)), x0, x1);
                core1 = std::clamp(int(std::floor(cx + coreReach)), core0, x1);
            }
            std::memcpy(out, around, size_t(x0) * sizeof(Word));
            for (int x = x0; x < core0; ++x)
                out[x] = pixels::mix(around[x], in[x], pixels::weight(beyond - std::hypot(x + 0.5 - cx, dy)));
            std::memcpy(out + core0, in + core0, size_t(core1 - core0) * sizeof(Word));
            for (int x = core1; x < x1; ++x)
                out[x] = pixels::mix(around[x], in[x], pixels::weight(beyond - std::hypot(x + 0.5 - cx, dy)));
            std::memcpy(out + x1, around + x1, size_t(width - x1) * sizeof(Word));
        }
    }

    Effect m_effect;
    QSize m_size;
    std::array<Scene, 2> m_scenes;
    pixels::ScaledSampler m_sampler;
    std::vector<Word> m_row;
};

} // namespace

void addTransitionRenderers(std::vector<RendererKind>& kinds)
{
    kinds.push_back(RendererKind {
        QStringLiteral("Transition"),
        [](const ValueDictionary& parameters, QString* error) {
            const auto effect = parameters.find(kEffectKey);
            if (effect == parameters.end() || !effectNamed(effect->second)) {
                if (error) {
                    QStringList names;
                    for (const EffectName& entry : effectNames())
                        names.append(entry.name);
                    *error = QStringLiteral("\"Effect\" is none of %1").arg(names.join(QStringLiteral(", ")));
                }
                return false;
            }
            return true;
        },
        [](const Composition& composition, const QSize& size) -> std::unique_ptr<Program> {
            const auto effect = composition.parameters().find(kEffectKey);
            const EffectName* named = effect == composition.parameters().end() ? nullptr : effectNamed(effect->second);
            if (!named)
                return nullptr;
            return std::make_unique<TransitionProgram>(named->effect, size);
        },
    });
}

} // namespace pf::composition
