/*
 * Gathers helpers for time strings, rectangle fitting, perspective and drag math, timing, windows
 * and drawing. Rectangles in the drawing code have y pointing up and are flipped by toDevice just
 * before painting, onto the current graphics context or onto an image made its focus. The fitting
 * functions share one ratio, source size over target size, so a value above 1 shrinks the source.
 * Apart from the totals kept by timeProfileBlock, the math and text helpers hold no state between
 * calls.
 */
#include "AppExtention/Function/CommonFunction.h"

#include "AppExtention/Function/ViewExtention.h"

#include "Core/GraphicsContext.h"
#include "Core/MainThread.h"
#include "Core/Object.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QLoggingCategory>
#include <QSysInfo>
#include <QVersionNumber>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <limits>

namespace {

Q_LOGGING_CATEGORY(lcCommon, "plenwick.common")

// Truncation toward zero to 32 bits without undefined behaviour: NaN is 0, out-of-range
// values saturate.
int32_t truncToInt32(double value)
{
    // Tested first, because NaN fails both comparisons below and would reach the cast.
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

// The two-argument MIN/MAX the geometry rules are written in: a NaN first argument yields
// the second.
template <class T>
T minOf(T a, T b)
{
    // A NaN in second place is returned, so the order of the arguments matters.
    return a < b ? a : b;
}

template <class T>
T maxOf(T a, T b)
{
    return a > b ? a : b;
}

// The 100-fold limit, held in float like the ratio it bounds; NaN becomes the limit too.
float floorRatio(float ratio)
{
    const float limit = 0.01f;
    // The ratio is a divisor, so 0.01 allows at most a hundredfold enlargement: a ratio of 0.002
    // becomes 0.01. It also keeps zero out of the divisions that follow.
    return ratio >= limit ? ratio : limit;
}

// A quotient computed in double and kept in float.
float ratioOf(double a, double b)
{
    return float(a / b);
}

// The root (√(B² − 4AC) − B) / 2A of A·s² + B·s + C = 0, or −C / B when A is 0.
double quadraticRoot(double a, double b, double c)
{
    if (a == 0)
        return -c / b;
    // With A = 1, B = 2, C = -3 this gives (4 - 2) / 2 = 1. The callers pass an A and C of
    // opposite sign or zero, so the value under the root is not negative.
    return (std::sqrt(b * b - 4 * a * c) - b) / (2 * a);
}

// Model rectangles have their origin at the lower left; the painter's device at the top left.
QRectF toDevice(const QPainter& painter, const QRectF& rect)
{
    // On a device 100 high, a rectangle at y 10 with height 20 lands at 100 - 10 - 20 = 70.
    // Applying the flip twice gives the first rectangle back.
    const double height = painter.device() ? painter.device()->height() : 0;
    return QRectF(rect.x(), height - rect.y() - rect.height(), rect.width(), rect.height());
}

QImage makeImage(const QSizeF& size)
{
    // Fractions round up so the content is not cut: a width of 10.2 makes 11 pixels. The fill is
    // needed because a new image holds undefined pixels.
    QImage image(int(std::ceil(size.width())), int(std::ceil(size.height())), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Source-over at full opacity, whatever the context was left with.
class PlainDrawing {
public:
    explicit PlainDrawing(QPainter& painter) : m_painter(painter)
    {
        // Saves the whole painter state, so a translation or rotation made while the object lives
        // is undone with it. The object must go before its painter does, which is why it is
        // declared after the focus.
        m_painter.save();
        m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_painter.setOpacity(1.0);
    }
    ~PlainDrawing() { m_painter.restore(); }

private:
    QPainter& m_painter;
};

// Totals since the last report, with times in seconds. One set serves all callers of
// timeProfileBlock, so blocks timed in different places are mixed.
struct ProfileStatistics {
    int32_t count = 0;
    double runTime = 0;
    double lastReport = 0;
};
ProfileStatistics g_profile;

double referenceSeconds()
{
    // Wall-clock time in millisecond steps: shorter blocks may count as 0, and a clock change
    // shows up in the result.
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

} // namespace

// --- time strings

QString CommonFunction::msTimeStrFromSecond(float seconds)
{
    const int32_t t = truncToInt32(seconds);
    // What is left after the whole seconds, cut and not rounded: 3661.5 gives "01:01:01.500".
    const float fraction = (seconds - float(t)) * 1000.0f;
    const int32_t ms = truncToInt32(fraction);
    return QString::asprintf("%02d:%02d:%02d.%03d", t / 3600, (t / 60) % 60, t % 60, ms);
}

QString CommonFunction::timeStrFromSecond(float seconds)
{
    // NaN and negative times show as "00:00:00".
    if (std::isnan(seconds) || seconds < 0)
        seconds = 0;
    const int32_t t = truncToInt32(seconds);
    return QString::asprintf("%02d:%02d:%02d", t / 3600, (t / 60) % 60, t % 60);
}

QString CommonFunction::shortTimeStrFromSecond(float seconds)
{
    const int32_t t = truncToInt32(seconds);
    // Minutes are not carried into hours: 3725 seconds gives "62:05".
    return QString::asprintf("%02d:%02d", t / 60, t % 60);
}

// --- change announcement

void CommonFunction::flushObject(pf::Object* object, const QString& key)
{
    if (!object)
        return;
    // The will-change goes out at once and the did-change from a later turn of the main thread, so
    // the caller has time to change the value in between. The weak pointer lets the object die
    // first, in which case the did-change is left out. It needs an object owned by a shared
    // pointer.
    std::weak_ptr<pf::Object> weak = object->weak_from_this();
    if (weak.expired())
        qCWarning(lcCommon) << "flushObject: object not held by a shared pointer, did-change dropped" << key;
    object->willChangeValueForKey(key);
    pf::MainThread::post([weak, key] {
        if (auto strong = weak.lock())
            strong->didChangeValueForKey(key);
    });
}

// --- rectangles

QRectF CommonFunction::rectForCenter(const QPointF& center, const QSizeF& size)
{
    return QRectF(center.x() - size.width() * 0.5, center.y() - size.height() * 0.5, size.width(), size.height());
}

QRectF CommonFunction::rectForPoint(const QPointF& point, const QPointF& other)
{
    // The corners may come in any order: (5, 1) and (2, 4) give origin (2, 1) and size 3 by 3.
    return QRectF(minOf(point.x(), other.x()), minOf(point.y(), other.y()), std::fabs(point.x() - other.x()),
                  std::fabs(point.y() - other.y()));
}

QRectF CommonFunction::scaleRectIn(const QRectF& source, const QRectF& target)
{
    // The larger ratio makes the whole source fit inside. A 200 by 100 source in a 100 by 100
    // target has ratios 2 and 1, so it becomes 100 by 50 and is centred with 25 free above and
    // below.
    const float r = floorRatio(maxOf(ratioOf(source.width(), target.width()), ratioOf(source.height(), target.height())));
    const double width = source.width() / double(r);
    const double height = source.height() / double(r);
    return QRectF(target.x() + (target.width() - width) * 0.5, target.y() + (target.height() - height) * 0.5, width,
                  height);
}

QRectF CommonFunction::scaleRectFull(const QRectF& source, const QRectF& target)
{
    // The smaller ratio makes the source cover the target and stick out on the other axis. The
    // same 200 by 100 source keeps its size in a 100 by 100 target and starts 50 to the left of
    // it.
    const float r = floorRatio(minOf(ratioOf(source.width(), target.width()), ratioOf(source.height(), target.height())));
    const double width = source.width() / double(r);
    const double height = source.height() / double(r);
    return QRectF(target.x() + (target.width() - width) * 0.5, target.y() + (target.height() - height) * 0.5, width,
                  height);
}

QRectF CommonFunction::scaleRectContain(const QRectF& source, const QRectF& target)
{
    if (target.width() <= 0 || target.height() <= 0)
        return source;
    const float r = floorRatio(minOf(ratioOf(source.width(), target.width()), ratioOf(source.height(), target.height())));
    // A smaller ratio of 1 or more means that both sides already reach the target, so the source
    // is returned as it is; this function only enlarges.
    if (!(r < 1.0f))
        return source;
    const QPointF shift = centerForRect(target) - centerForRect(source);
    return QRectF(source.x() + shift.x(), source.y() + shift.y(), source.width() / double(r),
                  source.height() / double(r));
}

QRectF CommonFunction::scaleRectMinLength(const QRectF& source, float length)
{
    // The target is a square around the source's own centre, so the shorter side grows to the
    // length and the other keeps the proportion: 10 by 40 with length 20 becomes 20 by 80. A
    // length of 0 or less changes nothing.
    return scaleRectContain(source, rectForCenter(centerForRect(source), QSizeF(length, length)));
}

QPointF CommonFunction::centerForRect(const QRectF& rect)
{
    return QPointF(rect.x() + rect.width() * 0.5, rect.y() + rect.height() * 0.5);
}

// --- scale conversions

QSizeF CommonFunction::convertSize(const QSizeF& size, float scale)
{
    return QSizeF(size.width() * double(scale), size.height() * double(scale));
}

QPointF CommonFunction::convertPoint(const QPointF& point, float scale)
{
    return QPointF(point.x() * double(scale), point.y() * double(scale));
}

QRectF CommonFunction::convertRect(const QRectF& rect, float scale)
{
    // The origin is scaled along with the size, so the rectangle also moves unless it starts at
    // (0, 0).
    return QRectF(convertPoint(rect.topLeft(), scale), convertSize(rect.size(), scale));
}

float CommonFunction::convertLength(float length, float scale)
{
    return length * scale;
}

float CommonFunction::minOfOne(float one, float two, float three, float four)
{
    // The fold goes from left to right: a NaN among the first three is dropped together with what
    // came before it, while a NaN in the last place is returned.
    return minOf(minOf(minOf(one, two), three), four);
}

float CommonFunction::maxOfOne(float one, float two, float three, float four)
{
    return maxOf(maxOf(maxOf(one, two), three), four);
}

// --- perspective math

QPointF CommonFunction::convertPointFromTransform(const QPointF& point, const Transform3D& m)
{
    const double x = point.x();
    const double y = point.y();
    // The point is treated as a row vector (x, y, 0, 1) times the matrix, and w is the perspective
    // divisor. With m14 = 0.001 and m44 = 1, x = 1000 gives w = 2, which halves the result.
    float w = float(x * m.m14 + y * m.m24 + m.m44);
    // Keeps points at or behind the eye from dividing by zero or flipping to the other side.
    w = w >= 0.01f ? w : 0.01f;
    return QPointF((x * m.m11 + y * m.m21 + m.m41) / double(w), (x * m.m12 + y * m.m22 + m.m42) / double(w));
}

QPointF CommonFunction::convertPointToTransform(const QPointF& point, const Transform3D& m)
{
    const float a = float(point.x());
    const float b = float(point.y());
    // Undoes convertPointFromTransform: multiplying its two quotients out by w gives A·x + w·y = t
    // and B·x + u·y = v, solved here by Cramer's rule. Here w is a coefficient and not the
    // divisor. The 0.01 floor is not modelled, so the round trip holds only where the divisor was
    // above it.
    const float t = float(m.m41) - float(m.m44) * a;
    const float u = float(m.m24) * b - float(m.m22);
    const float v = float(m.m42) - float(m.m44) * b;
    const float w = float(m.m24) * a - float(m.m21);
    const float A = float(m.m14) * a - float(m.m11);
    const float B = float(m.m14) * b - float(m.m12);
    // The determinant of the two equations. It is 0 when the plane is seen edge on; then no single
    // point answers and the result is not finite.
    const float C = A * u - B * w;
    return QPointF((t * u - v * w) / C, -(t * B - v * A) / C);
}

QRectF CommonFunction::rectForPoint(const QPointF& point, const QPointF& other, const Transform3D& m)
{
    const double dx = point.x() - other.x();
    const double dy = point.y() - other.y();
    // Finds the rectangle around the origin whose projected diagonal has the direction and length
    // of the line between the two points. k is its width over its height, chosen so that the
    // projected diagonal runs along (dx, dy). Only the difference of the points counts, not their
    // position, and the matrix's translation is not used.
    const double k = (m.m22 * dx - m.m21 * dy) / (m.m11 * dy - m.m12 * dx);
    const double half = (m.m14 * k + m.m24) * 0.5;
    const double a = half * half;
    const double r = 2 * std::sqrt(dx * dx + dy * dy) /
                     std::sqrt((k * m.m11 + m.m21) * (k * m.m11 + m.m21) + (k * m.m12 + m.m22) * (k * m.m12 + m.m22));
    // s is the height. The two corners have divisors m44 plus and minus s times half, and setting
    // their projected distance to the wanted one gives this quadratic. With the identity matrix
    // and a difference of (4, 2), k is 2, r is 4 and s is 2, so the result is 4 by 2.
    const double s = quadraticRoot(a * r, 2 * m.m44, -m.m44 * m.m44 * r);
    // k is negative when the diagonal runs the other way, hence the absolute width.
    return rectForCenter(QPointF(0, 0), QSizeF(std::fabs(k * s), s));
}

float CommonFunction::widthForLength(float length, const Transform3D& m)
{
    const double L = length;
    // s is half the width: the points (s, 0) and (-s, 0) must be the given length apart after
    // projection. Without perspective, m11 = 2 and m44 = 1 turn a length of 100 into s = 25 and a
    // width of 50.
    const double s = quadraticRoot(L * m.m14 * m.m14, 2 * std::sqrt(m.m11 * m.m11 + m.m12 * m.m12) * m.m44,
                                   -L * m.m44 * m.m44);
    return float(2 * s);
}

float CommonFunction::heightForLength(float length, const Transform3D& m)
{
    const double L = length;
    // The same equation as in widthForLength for the points (0, s) and (0, -s), so the second
    // matrix row takes the place of the first.
    const double s = quadraticRoot(L * m.m24 * m.m24, 2 * std::sqrt(m.m21 * m.m21 + m.m22 * m.m22) * m.m44,
                                   -L * m.m44 * m.m44);
    return float(2 * s);
}

// --- drag math

float CommonFunction::angleForPoint(const QPointF& point)
{
    const float x = float(point.x());
    const float y = float(point.y());
    const float pi = float(M_PI);
    // The arc sine of the absolute height gives an angle from 0 to π/2, which the two steps below
    // unfold into the right quadrant. For (-1, -1) it goes from π/4 to 3π/4 and then to 5π/4. The
    // zero vector has no direction and gives NaN.
    float angle = std::asin(std::fabs(y) / std::sqrt(x * x + y * y));
    if (x < 0)
        angle = pi - angle;
    if (y < 0)
        angle = 2 * pi - angle;
    return angle;
}

QPointF CommonFunction::pointForLength(float length, float angle)
{
    return QPointF(double(length) * std::cos(double(angle)), double(length) * std::sin(double(angle)));
}

double CommonFunction::lengthForFixed(const QPointF& fixed, const QPointF& oldDrag, const QPointF& drag)
{
    const QPointF oldVector = oldDrag - fixed;
    const QPointF newVector = drag - fixed;
    const double a1 = angleForPoint(oldVector);
    const double a2 = angleForPoint(newVector);
    const double length = std::sqrt(newVector.x() * newVector.x() + newVector.y() * newVector.y());
    // The length of the new drag vector along the old direction. With the fixed point at (0, 0),
    // an old drag to (10, 0) and a new one to (3, 4), the length 5 times cosine 0.6 gives 3.
    // Dragging past the fixed point still gives a positive length.
    return std::fabs(length * std::cos(a2 - a1));
}

// --- system version

// The version of the running operating system release, as QSysInfo::productVersion() gives it
// (VERSION_ID of os-release: "12" on Debian 12, "22.04" on Ubuntu 22.04); missing parts are 0.
// Fails when the release has no numeric version.
bool CommonFunction::getSystemVersionMajor(uint32_t* major, uint32_t* minor, uint32_t* bugFix)
{
    // Parsing stops at the first part that is not numeric, so "22.04" gives 22 and 4. On failure
    // the outputs are left untouched, and null pointers are skipped.
    const QVersionNumber version = QVersionNumber::fromString(QSysInfo::productVersion());
    if (version.isNull() || version.majorVersion() < 0)
        return false;
    if (major)
        *major = uint32_t(version.majorVersion());
    if (minor)
        *minor = uint32_t(qMax(0, version.minorVersion()));
    if (bugFix)
        *bugFix = uint32_t(qMax(0, version.microVersion()));
    return true;
}

// That release of the other platform never runs this build, whatever numbers a Linux
// release carries.
bool CommonFunction::OSIsSnowLeopard()
{
    return false;
}

// --- digest

QString CommonFunction::shaString(const QString& string)
{
    // Hashes the UTF-8 bytes and returns 64 lowercase hexadecimal digits.
    return QString::fromLatin1(QCryptographicHash::hash(string.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// --- timing

void CommonFunction::timeBlock(const std::function<void()>& block)
{
    // The steady clock does not jump when the system time is set.
    const auto start = std::chrono::steady_clock::now();
    block();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    qCInfo(lcCommon).noquote() << QString::asprintf("%f", elapsed.count());
}

void CommonFunction::timeProfileBlock(const std::function<void()>& block)
{
    const double start = referenceSeconds();
    block();
    const double now = referenceSeconds();
    // Calls belong on one thread, as these totals are updated without a lock.
    g_profile.count += 1;
    g_profile.runTime += now - start;
    const double sinceReport = now - g_profile.lastReport;
    // The report gives mean seconds per call, calls per second, seconds covered and calls. A
    // hundred calls of 0.01 s over 6 s give about 0.01, 16.7, 6 and 100. lastReport starts at 0,
    // so the first call reports at once.
    if (sinceReport > 5.0) {
        const double mean = g_profile.runTime / double(qMax(1, g_profile.count));
        qCInfo(lcCommon).noquote() << QString::asprintf("%f %f %f %d", mean, double(g_profile.count) / sinceReport,
                                                        sinceReport, g_profile.count);
        g_profile.lastReport = now;
        g_profile.count = 0;
        g_profile.runTime = 0;
    }
}

// --- windows and views

// Qt restores no windows by itself, so there is no restoration to turn off.
void CommonFunction::showWindowNib(QWidget* window)
{
    if (!window)
        return;
    // Any widget inside the window will do, since its top-level window is the one brought forward.
    QWidget* top = window->window();
    top->show();
    top->raise();
    top->activateWindow();
}

void CommonFunction::setFullSubview(QWidget* view, QWidget* superview)
{
    if (!view)
        return;
    if (!superview) {
        // Without a superview only the geometry is cleared; the parent and visibility stay as they
        // were.
        view->setGeometry(QRect());
        return;
    }
    // Qt hides a widget it reparents; a subview shows unless it was hidden on purpose.
    const bool hiddenOnPurpose = view->isHidden() && view->testAttribute(Qt::WA_WState_ExplicitShowHide);
    // The hidden state has to be read before this call, which changes it. A view already in place
    // is not reparented.
    if (view->parentWidget() != superview)
        view->setParent(superview);
    // Uses rect and not geometry, because a child's position counts from its parent's own corner.
    view->setGeometry(superview->rect());
    if (!hiddenOnPurpose)
        view->show();
}

QPointF CommonFunction::eventMousePointInView(const QWidget* view)
{
    return ViewExtention::currentScreenPoint(view);
}

// --- drawing

void CommonFunction::drawImage(const QImage& image, const QRectF& rect)
{
    QPainter* painter = pf::GraphicsContext::current();
    if (!painter || !painter->isActive() || image.isNull())
        return;
    // The picture keeps its proportions and is centred, so parts of the rectangle may stay
    // unpainted.
    const QRectF fitted = scaleRectIn(QRectF(QPointF(0, 0), QSizeF(image.size())), rect);
    PlainDrawing plain(*painter);
    painter->drawImage(toDevice(*painter, fitted), image);
}

QFont CommonFunction::systemFont(int pixelSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    // Qt accepts only sizes above 0, so smaller ones become 1.
    font.setPixelSize(qMax(1, pixelSize));
    return font;
}

void CommonFunction::drawTitleAtRect(const QRectF& rect, const QString& string, int fontSize, const QColor& color)
{
    QPainter* painter = pf::GraphicsContext::current();
    if (!painter || !painter->isActive())
        return;
    QFont font;
    font.setPixelSize(qMax(1, fontSize));
    const QRectF box = toDevice(*painter, rect);
    // A title wider than the box loses its middle and keeps both ends.
    const QString text = QFontMetricsF(font).elidedText(string, Qt::ElideMiddle, box.width());
    painter->save();
    painter->setFont(font);
    painter->setPen(color);
    painter->drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
    painter->restore();
}

QImage CommonFunction::rotateImage(const QImage& image, const QSizeF& size, float rotate)
{
    // Written as negations so that a NaN size is turned away too.
    if (!(size.width() > 0) || !(size.height() > 0))
        return {};
    QImage result = makeImage(size);
    pf::GraphicsContext::Focus focus(result);
    QPainter* painter = focus.painter();
    if (!painter->isActive())
        return {};
    const QPointF center(size.width() * 0.5, size.height() * 0.5);
    PlainDrawing plain(*painter);
    // The painter applies these to the picture from last to first: the centre moves to the origin,
    // the picture turns, and the centre moves back. The result keeps the given size, so corners
    // turned beyond it are cut off.
    painter->translate(center);
    // The model's angles turn counter-clockwise with y up; the device's y points down.
    painter->rotate(-double(rotate));
    painter->translate(-center);
    // The image is stretched to the full size; a null image leaves the result transparent.
    if (!image.isNull())
        painter->drawImage(QRectF(QPointF(0, 0), size), image);
    return result;
}

QImage CommonFunction::getNoScaledImage(const QImage& image, const QSizeF& size)
{
    const int tileWidth = image.width();
    const int tileHeight = image.height();
    auto count = [](int tile, double length) {
        // The smallest number of tiles that covers the length: tiles of 30 need 4 for a length of
        // 100. If 99 tiles are not enough, or the tile is empty, the count is 0, no tiling is made
        // and the result stays transparent.
        for (int n = 0; n < 100; ++n) {
            if (double(n) * tile >= length)
                return n;
        }
        return 0;
    };
    const int rows = count(tileHeight, size.height());
    const int columns = count(tileWidth, size.width());

    QImage tiled = makeImage(QSizeF(columns * tileWidth, rows * tileHeight));
    if (!tiled.isNull()) {
        // This focus ends with the block, before the tiling is used as a source.
        pf::GraphicsContext::Focus focus(tiled);
        if (QPainter* painter = focus.painter(); painter->isActive()) {
            PlainDrawing plain(*painter);
            // Row 0 is the bottom row, because toDevice flips y.
            for (int row = 0; row < rows; ++row) {
                for (int column = 0; column < columns; ++column)
                    painter->drawImage(toDevice(*painter, QRectF(column * tileWidth, row * tileHeight, tileWidth, tileHeight)), image);
            }
        }
    }

    QImage result = makeImage(size);
    if (result.isNull())
        return result;
    pf::GraphicsContext::Focus focus(result);
    QPainter* painter = focus.painter();
    if (painter->isActive() && !tiled.isNull()) {
        PlainDrawing plain(*painter);
        // The lower-left (0, 0, size) of the tiling lands on the lower-left corner.
        const QRectF source(0, tiled.height() - size.height(), size.width(), size.height());
        // With a tiling 120 high and a wanted height of 100, the source starts 20 down, so cut
        // tiles appear at the top and right edges and whole ones at the lower left.
        painter->drawImage(toDevice(*painter, QRectF(QPointF(0, 0), size)), tiled, source);
    }
    return result;
}
