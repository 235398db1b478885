// The transition renderers: "ImageA" at "Time" 0 gives way to "ImageB" at 1, each picture
// fitted and centred over "BackgroundImage" (or black).
#include "Composition/Program.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pf::composition {

namespace {

const QString kEffectKey = QStringLiteral("Effect");

const QStringList& effectNames()
{
    static const QStringList names{QStringLiteral("Dissolve"), QStringLiteral("Slide"), QStringLiteral("Swipe"),
                                   QStringLiteral("Swipe2"), QStringLiteral("ZoomDissolve"),
                                   QStringLiteral("CircleClose"), QStringLiteral("CircleOpen")};
    return names;
}

// One picture over the background, fitted and centred, into the frame.
void drawScene(QImage& frame, const QImage& background, const QImage& picture)
{
    fillBackground(frame, background);
    if (picture.isNull())
        return;
    QPainter painter(&frame);
    drawFitted(painter, picture, QRectF(QPointF(0, 0), QSizeF(frame.size())));
}

// Premultiplied components mixed so that the two weights always sum to one.
void mix(QImage& frame, const QImage& other, double progress)
{
    const int weightB = int(std::lround(std::clamp(progress, 0.0, 1.0) * 256));
    const int weightA = 256 - weightB;
    const qsizetype bytes = qsizetype(frame.width()) * 4;
    for (int y = 0; y < frame.height(); ++y) {
        uchar* a = frame.scanLine(y);
        const uchar* b = other.constScanLine(y);
        for (qsizetype i = 0; i < bytes; ++i)
            a[i] = uchar((a[i] * weightA + b[i] * weightB + 128) >> 8);
    }
}

class DissolveProgram : public Program {
public:
    bool render(RenderPass& pass) override
    {
        QImage& frame = pass.frame();
        const QImage background = pass.picture(pass.image(QStringLiteral("BackgroundImage")));
        const double progress = std::clamp(pass.time(), 0.0, 1.0);
        drawScene(frame, background, pass.picture(pass.image(QStringLiteral("ImageA"))));
        if (m_other.size() != frame.size())
            m_other = QImage(frame.size(), QImage::Format_RGBA8888_Premultiplied);
        drawScene(m_other, background, pass.picture(pass.image(QStringLiteral("ImageB"))));
        mix(frame, m_other, progress);
        return true;
    }

private:
    QImage m_other;
};

} // namespace

void addTransitionRenderers(std::vector<RendererKind>& kinds)
{
    kinds.push_back(RendererKind{
        QStringLiteral("Transition"),
        [](const ValueDictionary& parameters, QString* error) {
            const auto effect = parameters.find(kEffectKey);
            if (effect == parameters.end() || !effectNames().contains(effect->second.toString())) {
                if (error)
                    *error = QStringLiteral("\"Effect\" is none of %1").arg(effectNames().join(QStringLiteral(", ")));
                return false;
            }
            return true;
        },
        [](const Composition&, const QSize&) -> std::unique_ptr<Program> { return std::make_unique<DissolveProgram>(); },
    });
}

} // namespace pf::composition
