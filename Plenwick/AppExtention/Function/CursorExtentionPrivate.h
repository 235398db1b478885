// Cursors made from pictures, with the hot spot at the picture's centre, and the diagonal
// resize and rotate cursors.
#pragma once

#include <QCursor>
#include <QImage>

namespace CursorExtentionPrivate {

// Hot spot at (width / 2, height / 2), in whole pixels.
QCursor cursorWithImage(const QImage& image);
// Qt cannot read the system's left-right resize picture to turn it, so these are the themes'
// own diagonal resize cursors.
QCursor resizeLeftTopToRightBottom();
QCursor resizeLeftBottomToRightTop();
// The application's picture "resize-rotate-cursor".
QCursor resizeRotate();

} // namespace CursorExtentionPrivate
