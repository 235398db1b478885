// The current drawing context of each thread: lockFocus pushes a painter on an image,
// unlockFocus pops it, and drawing helpers draw into whatever is current.
#pragma once

#include <QImage>
#include <QPainter>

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
