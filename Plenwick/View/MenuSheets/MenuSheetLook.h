// Drawing and colour steps shared by the menu pane's sheets and their views.
#pragma once

#include <QColor>
#include <QImage>

class QPainter;
class QRectF;
class QWidget;

namespace MenuSheetLook {

// A clear picture to draw on.
QImage transparentImage(int width, int height);
// The light play triangle: its upright edge on the box's left, its point at the middle right.
void fillPlayTriangle(QPainter& painter, const QRectF& box);
// The colour at the opacity, clamped to 0 .. 1.
QColor withAlpha(QColor colour, double alpha);
// The text of a caption or a check box on the sheets' dark grounds.
void setTextColour(QWidget* widget, const QColor& colour);

} // namespace MenuSheetLook
