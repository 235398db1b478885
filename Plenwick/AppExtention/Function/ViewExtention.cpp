/*
 * Handles keyboard focus, maps screen points into a window or view, and paints a rounded gradient.
 * The focus and mapping functions accept a null view. The mouse position builds on the
 * screen-to-window mapping, and the short gradient call on the one that takes colours.
 */
#include "AppExtention/Function/ViewExtention.h"

#include <QCursor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace ViewExtention {

bool isFirstResponder(const QWidget* view)
{
    // Asks the view's own window, not the application, so it can be true while that window is
    // inactive.
    return view && view->window()->focusWidget() == view;
}

void makeFirstResponder(QWidget* view)
{
    if (view)
        view->setFocus(Qt::OtherFocusReason);
}

QPointF convertScreenPointToBasePoint(const QWidget* view, const QPointF& screenPoint)
{
    if (!view || !view->window()->windowHandle())
        return QPointF(0, 0);
    return view->window()->mapFromGlobal(screenPoint);
}

QPointF currentScreenPoint(const QWidget* view)
{
    if (!view)
        return QPointF(0, 0);
    // Two steps, from the screen to the window and then from the window down to the view.
    const QPointF base = convertScreenPointToBasePoint(view, QPointF(QCursor::pos()));
    return view->mapFrom(view->window(), base);
}

void drawTimelineMediaViewGradient(
    QPainter& painter, const QRectF& rect, const QColor& middleColor, const QColor& edgeColor)
{
    QPainterPath clip;
    clip.addRoundedRect(rect, 10, 10);
    // At 90 degrees the gradient runs along y; edge, middle, edge reads the same either way.
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    // For a rectangle from y 0 to 40, the edge colour lies at 0 and 40 and the middle colour at
    // 20.
    gradient.setColorAt(0, edgeColor);
    gradient.setColorAt(0.5, middleColor);
    gradient.setColorAt(1, edgeColor);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Intersecting keeps a clip the caller has already set; the restore below then brings back
    // that clip and the render hint.
    painter.setClipPath(clip, Qt::IntersectClip);
    painter.fillRect(rect, gradient);
    painter.restore();
}

void drawTimelineMediaViewGradient(QPainter& painter, const QRectF& rect)
{
    drawTimelineMediaViewGradient(painter, rect, QColor(105, 105, 115), QColor(153, 164, 175));
}

} // namespace ViewExtention
