// Draws one drawable thing into a rectangle of the current drawing context
// (pf::GraphicsContext) with a uniform opacity and an optional clip rectangle: a picture, a
// filter image, an engine image (LMDataImage, LMBitmapImage), another drawer, or, without
// content, a drawing block.
//
// Rectangles are in the engine's bottom-left coordinates of the current painter, as
// LMBitmapImage::drawImage takes them: y-up painters use them as they are, top-down ones count
// them from the bottom of their device. Pictures are drawn upright either way.
#pragma once

#include "Korrafin/Image/LMBitmapImage.h"

#include "Core/Object.h"

#include <QRectF>

#include <functional>
#include <memory>

class QPainter;

class LMDrawer : public pf::Object {
    PF_OBJECT_NO_KEYS(LMDrawer, pf::Object)

public:
    using Block = std::function<void()>;

    LMDrawer();
    ~LMDrawer() override;

    // A new drawer at full opacity.
    static std::shared_ptr<LMDrawer> drawer();
    // Alpha, rectangles and content; the block is not copied.
    std::shared_ptr<LMDrawer> copy() const;

    // The content, else the block; with neither nothing is drawn.
    void draw();
    // Draws the object into drawRect at the drawer's opacity, clipped by maskRect; what the
    // drawing throws is logged and dropped.
    void drawWithImage(const LMImageObject& object);
    // Runs the block inside drawWithAlpha with the clip applied.
    void drawWithBlock(const Block& block);
    // Whatever the block draws inside the rectangle ends up at the given opacity as a whole,
    // however its own parts overlap: it is drawn into a layer that is then faded and laid over
    // the context. Drawing outside the rectangle is dropped.
    static void drawWithAlpha(double alpha, const QRectF& rect, const Block& block);
    static void drawImage(const LMImageObject& object, const QRectF& rect);
    // Clips the current painter to maskRect when it is wider and higher than 0.1.
    void applyClipMask() const;

    double alpha() const { return m_alpha; }
    void setAlpha(double alpha) { m_alpha = alpha; }
    QRectF drawRect() const { return m_drawRect; }
    void setDrawRect(const QRectF& rect) { m_drawRect = rect; }
    QRectF maskRect() const { return m_maskRect; }
    void setMaskRect(const QRectF& rect) { m_maskRect = rect; }
    const LMImageObject& content() const { return m_content; }
    void setContent(const LMImageObject& content) { m_content = content; }
    const Block& drawBlock() const { return m_drawBlock; }
    void setDrawBlock(Block block) { m_drawBlock = std::move(block); }

    // A bottom-left rectangle in the painter's current coordinates (see the header comment).
    static QRectF painterRect(const QPainter& painter, const QRectF& rect);

private:
    void drawObject(QPainter& painter, const LMImageObject& object);

    double m_alpha = 1.0;
    QRectF m_drawRect;
    QRectF m_maskRect;
    LMImageObject m_content;
    Block m_drawBlock;
};
