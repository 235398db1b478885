// The current drawing context of each thread: lockFocus pushes a painter on an image,
// unlockFocus pops it, and drawing helpers draw into whatever is current.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>

namespace pf::GraphicsContext {

// The painter of the innermost focus on this thread, or null.
QPainter* current();

// Starts painting on the image and makes that painter current.
QPainter* lockFocus(QImage& image);
// Ends the innermost focus of this thread.
void unlockFocus();
int depth();

// Scoped focus on an image.
class Focus {
public:
    explicit Focus(QImage& image) : m_painter(lockFocus(image)) {}
    ~Focus() { unlockFocus(); }
    Focus(const Focus&) = delete;
    Focus& operator=(const Focus&) = delete;
    QPainter* painter() const { return m_painter; }

private:
    QPainter* m_painter;
};

} // namespace pf::GraphicsContext

namespace pf {

// Drawing contexts come in two kinds: plain pictures, whose painters count rows down from the
// top, and the engine's bitmaps, whose painters are already turned y-up. For as long as it
// lives this makes the painter's space top-down over its whole device, whichever kind it is,
// so that one conversion from lower-left points serves both.
class TopDownDrawing {
public:
    explicit TopDownDrawing(QPainter& painter);
    ~TopDownDrawing();
    TopDownDrawing(const TopDownDrawing&) = delete;
    TopDownDrawing& operator=(const TopDownDrawing&) = delete;

    // The height of the space, for turning lower-left rectangles top-down.
    double height() const { return m_height; }
    QRectF fromBottomLeft(const QRectF& rect) const
    {
        return QRectF(rect.x(), m_height - rect.y() - rect.height(), rect.width(), rect.height());
    }

private:
    QPainter& m_painter;
    double m_height = 0;
};

} // namespace pf
