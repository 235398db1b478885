// The text forms of rectangles, sizes and points: "{{x, y}, {w, h}}", "{w, h}", "{x, y}".
// Reading is lenient, as templates written by hand need: the numbers are taken in order,
// whatever stands between them, and missing ones are 0.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace pf {

QString stringFromRect(const QRectF& rect);
QString stringFromSize(const QSizeF& size);
QString stringFromPoint(const QPointF& point);

// ok is false when the text held fewer numbers than the shape has.
QRectF rectFromString(const QString& text, bool* ok = nullptr);
QSizeF sizeFromString(const QString& text, bool* ok = nullptr);
QPointF pointFromString(const QString& text, bool* ok = nullptr);

// The shortest decimal text that reads back as the same double.
QString shortestNumber(double value);

} // namespace pf
