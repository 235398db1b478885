// Small jobs every layer shares: time strings, re-announcing computed properties, rectangle
// arithmetic for fitting pictures into views and pages, scale conversions, perspective and
// drag math, timing and a few drawing helpers.
//
// Geometry is in the model's space, origin at the lower left. Scale factors, angles and single
// lengths are floats, and the steps noted below really are computed in float: callers compare
// against results that carry float rounding (1920 x 1080 fitted into 720 x 480 is 719.99997...).
#pragma once

#include "AppExtention/Function/Transform3D.h"

#include "Core/SerialQueue.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace pf {
class Object;
}
class QWidget;

class CommonFunction {
public:
    CommonFunction() = delete;

    // Time strings.
    // "hh:mm:ss.mmm"; no guard, callers pass finite non-negative times.
    static QString msTimeStrFromSecond(float seconds);
    // "hh:mm:ss"; negative or NaN gives "00:00:00", the hour field widens past 99.
    static QString timeStrFromSecond(float seconds);
    // "mm:ss"; no guard.
    static QString shortTimeStrFromSecond(float seconds);

    // Announces a change of a computed key: will-change now on this thread, did-change on a
    // later turn of the main loop (even from the main thread), so observers hear it after the
    // current event. The object is held weakly meanwhile: a freed object gets nothing.
    static void flushObject(pf::Object* object, const QString& key);

    // Rectangles, points and sizes.
    static QRectF rectForCenter(const QPointF& center, const QSizeF& size);
    static QRectF rectForPoint(const QPointF& point, const QPointF& other);
    // Aspect fit of source's size into target, centred; at most 100-fold enlargement.
    static QRectF scaleRectIn(const QRectF& source, const QRectF& target);
    // Aspect fill of target, centred.
    static QRectF scaleRectFull(const QRectF& source, const QRectF& target);
    // Grows source about target's centre until it covers target; never shrinks it.
    static QRectF scaleRectContain(const QRectF& source, const QRectF& target);
    static QRectF scaleRectMinLength(const QRectF& source, float length);
    static QPointF centerForRect(const QRectF& rect);
    // Whether the point is in the rectangle, its lower edges included and its upper ones not.
    static bool pointInRect(const QPointF& point, const QRectF& rect)
    {
        return point.x() >= rect.x() && point.x() < rect.x() + rect.width() && point.y() >= rect.y()
            && point.y() < rect.y() + rect.height();
    }

    static QSizeF convertSize(const QSizeF& size, float scale);
    static QPointF convertPoint(const QPointF& point, float scale);
    static QRectF convertRect(const QRectF& rect, float scale);
    static float convertLength(float length, float scale);

    static float minOfOne(float one, float two, float three, float four);
    static float maxOfOne(float one, float two, float three, float four);

    // Perspective math.
    static QPointF convertPointFromTransform(const QPointF& point, const Transform3D& transform);
    static QPointF convertPointToTransform(const QPointF& point, const Transform3D& transform);
    static QRectF rectForPoint(const QPointF& point, const QPointF& other, const Transform3D& transform);
    static float widthForLength(float length, const Transform3D& transform);
    static float heightForLength(float length, const Transform3D& transform);

    // Drag math. Angles in radians, in [0, 2π).
    static float angleForPoint(const QPointF& point);
    static QPointF pointForLength(float length, float angle);
    static double lengthForFixed(const QPointF& fixed, const QPointF& oldDrag, const QPointF& drag);

    // The running system's version (see the source for what that means here); false without
    // writing anything when it cannot be read.
    static bool getSystemVersionMajor(uint32_t* major, uint32_t* minor, uint32_t* bugFix);
    static bool OSIsSnowLeopard();

    // SHA-256 of the UTF-8 bytes as 64 lower-case hex digits; a null string hashes no bytes.
    static QString shaString(const QString& string);

    // Timing.
    static void timeBlock(const std::function<void()>& block);
    // Keeps process-wide call statistics and logs them every 5 seconds; meant for one thread.
    static void timeProfileBlock(const std::function<void()>& block);

    // Calls the member function on the object from a background thread, keeping it alive.
    template <class T>
    static void object(const std::shared_ptr<T>& object, void (T::*selector)())
    {
        if (!object || !selector)
            return;
        pf::runInBackground([object, selector] { ((*object).*selector)(); });
    }

    // Windows and views (main thread).
    // Shows the widget's window, raises it and makes it the active window.
    static void showWindowNib(QWidget* window);
    // Makes the view a child of the superview filling its bounds (shown unless hidden on
    // purpose); without a superview the view only gets the zero rectangle.
    static void setFullSubview(QWidget* view, QWidget* superview);
    // The mouse location in the view's top-left coordinates.
    static QPointF eventMousePointInView(const QWidget* view);

    // The one system font of the application: DejaVu Sans, found through fontconfig, at a size in
    // pixels (at least 1). The platform's own system font differs between platform plugins, so
    // text drawn with it would not measure the same everywhere.
    static QFont systemFont(int pixelSize);

    // Drawing into the current context of this thread (pf::GraphicsContext). Rectangles are in
    // the model's lower-left space of that context.
    static void drawImage(const QImage& image, const QRectF& rect);
    static void drawTitleAtRect(const QRectF& rect, const QString& string, int fontSize, const QColor& color);
    // A new image of the size with the image rotated about the centre by degrees
    // (counter-clockwise), stretched over it; null for an empty size.
    static QImage rotateImage(const QImage& image, const QSizeF& size, float rotate);
    // The image tiled without scaling over the size, anchored at the lower-left corner.
    static QImage getNoScaledImage(const QImage& image, const QSizeF& size);
};
