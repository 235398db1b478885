// View helpers: first responder (keyboard focus in the view's window), screen-to-view point
// conversion, and the timeline's rounded gradient background. Points are in Qt's top-left
// coordinates of the window or view.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;
class QWidget;

namespace ViewExtention {

// The view is its window's focus widget.
bool isFirstResponder(const QWidget* view);
void makeFirstResponder(QWidget* view);

// A screen point in the view's window; (0, 0) when the view has no window yet (its top-level
// widget has not been shown or otherwise given a platform window).
QPointF convertScreenPointToBasePoint(const QWidget* view, const QPointF& screenPoint);
// The mouse location in the view's own coordinates.
QPointF currentScreenPoint(const QWidget* view);

// Clips to the rectangle with 10 x 10 rounded corners and fills it with a vertical gradient
// edge, middle, edge.
void drawTimelineMediaViewGradient(
    QPainter& painter, const QRectF& rect, const QColor& middleColor, const QColor& edgeColor);
// The same in the timeline's colours: middle (105, 105, 115), edges (153, 164, 175).
void drawTimelineMediaViewGradient(QPainter& painter, const QRectF& rect);

} // namespace ViewExtention
