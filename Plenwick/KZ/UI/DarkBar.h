// The ground of the dark bars along the top of a window or pane: a gradient from grey 0.13 at
// the top to 0.14 at the bottom with a grey 0.03 line along the top row.
#pragma once

class QPainter;

namespace DarkBar {

// Paints a bar of the given size from the painter's origin. With bottomEdge, also a grey 0.03
// line along the bottom row under a grey 0.15 one; those go first, so that a bar too low for
// all three keeps its top line.
void paint(QPainter& painter, int width, int height, bool bottomEdge);

} // namespace DarkBar
