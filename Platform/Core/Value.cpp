/*
 * Implements a tagged value on a variant whose active alternative is its kind. Reads come in two
 * families: number kinds convert into one another, while the others answer only for their exact
 * kind and otherwise give a fallback, with the outcome reported through an optional ok. Equality
 * and the log text pick a branch by kind and then go through those same reads, so a change to a
 * conversion also changes what counts as equal.
 */
#include "Core/Value.h"
#include "Core/Object.h"

#include <cmath>
#include <limits>

namespace pf {

namespace {
// Returned by reference when a value holds no array or dictionary, so they need to outlive the
// call.
const ValueArray kEmptyArray;
const ValueDictionary kEmptyDictionary;

void setOk(bool* ok, bool value)
{
    if (ok)
        *ok = value;
}

// The held value of type T, or `fallback` when the value holds something else.
template <class T, class Storage>
T heldOr(const Storage& storage, bool* ok, T fallback = T())
{
    auto p = std::get_if<T>(&storage);
    setOk(ok, p != nullptr);
    return p ? *p : fallback;
}
} // namespace

// The width is only a label: v is neither checked against it nor cut to it, so integer(300, 8)
// still reads back as 300.
Value Value::integer(int64_t v, int bits)
{
    Value value;
    value.m_v = v;
    value.m_bits = bits;
    return value;
}

Value Value::unsignedInteger(uint64_t v, int bits)
{
    Value value;
    value.m_v = v;
    value.m_bits = bits;
    return value;
}

Value::Kind Value::kind() const
{
    // The cast works because the alternatives of Storage stand in the same order as the names in
    // Kind. A new kind must take the same place in both, and in the table of kindName().
    return static_cast<Kind>(m_v.index());
}

bool Value::isNumber() const
{
    switch (kind()) {
    case Kind::Bool:
    case Kind::Int:
    case Kind::UInt:
    case Kind::Float:
    case Kind::Double:
        return true;
    default:
        return false;
    }
}

// A number is true when it is not zero, so 0.5 and NaN both give true. A string gives false with
// ok false, whatever its text.
bool Value::toBool(bool* ok) const
{
    bool isNum = isNumber();
    setOk(ok, isNum);
    if (!isNum)
        return false;
    if (auto b = std::get_if<bool>(&m_v))
        return *b;
    return toDouble() != 0.0;
}

// A number outside the 64-bit range saturates: the plain conversion is undefined there.
static int64_t saturatedInt64(double d)
{
    // NaN and both infinities give 0; only finite numbers reach the limits below.
    if (!std::isfinite(d))
        return 0;
    // This is 2^63, one more than the largest int64_t. That largest value has no exact double, so
    // the test uses 2^63 with >=. At the lower end -2^63 is itself a valid int64_t, so that test
    // is strict.
    if (d >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    if (d < -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return int64_t(d);
}

int64_t Value::toInt64(bool* ok) const
{
    setOk(ok, true);
    switch (kind()) {
    case Kind::Bool: return std::get<bool>(m_v) ? 1 : 0;
    case Kind::Int: return std::get<int64_t>(m_v);
    case Kind::UInt: return int64_t(std::get<uint64_t>(m_v));
    case Kind::Float: return saturatedInt64(std::get<float>(m_v));
    case Kind::Double: return saturatedInt64(std::get<double>(m_v));
    default: setOk(ok, false); return 0;
    }
}

uint64_t Value::toUInt64(bool* ok) const
{
    if (kind() == Kind::UInt) {
        setOk(ok, true);
        return std::get<uint64_t>(m_v);
    }
    // Other numbers pass through int64_t first: -1 wraps to the largest uint64_t, and 2.7 loses
    // its fraction and gives 2.
    return uint64_t(toInt64(ok));
}

double Value::toDouble(bool* ok) const
{
    setOk(ok, true);
    switch (kind()) {
    case Kind::Bool: return std::get<bool>(m_v) ? 1.0 : 0.0;
    case Kind::Int: return double(std::get<int64_t>(m_v));
    case Kind::UInt: return double(std::get<uint64_t>(m_v));
    case Kind::Float: return double(std::get<float>(m_v));
    case Kind::Double: return std::get<double>(m_v);
    default: setOk(ok, false); return 0.0;
    }
}

QString Value::toString(bool* ok) const
{
    return heldOr<QString>(m_v, ok);
}

QByteArray Value::toData(bool* ok) const
{
    return heldOr<QByteArray>(m_v, ok);
}

const ValueArray& Value::toArray(bool* ok) const
{
    auto a = std::get_if<std::shared_ptr<const ValueArray>>(&m_v);
    setOk(ok, a != nullptr);
    return a ? **a : kEmptyArray;
}

const ValueDictionary& Value::toDictionary(bool* ok) const
{
    auto d = std::get_if<std::shared_ptr<const ValueDictionary>>(&m_v);
    setOk(ok, d != nullptr);
    return d ? **d : kEmptyDictionary;
}

QRectF Value::toRect(bool* ok) const
{
    return heldOr<QRectF>(m_v, ok);
}

QSizeF Value::toSize(bool* ok) const
{
    // A default QSizeF is -1 by -1, Qt's mark for an invalid size, so a zero size is passed as the
    // fallback.
    return heldOr<QSizeF>(m_v, ok, QSizeF(0, 0));
}

QPointF Value::toPoint(bool* ok) const
{
    return heldOr<QPointF>(m_v, ok);
}

QImage Value::toImage(bool* ok) const
{
    return heldOr<QImage>(m_v, ok);
}

QColor Value::toColor(bool* ok) const
{
    return heldOr<QColor>(m_v, ok);
}

QFont Value::toFont(bool* ok) const
{
    return heldOr<QFont>(m_v, ok);
}

Gradient Value::toGradient(bool* ok) const
{
    return heldOr<Gradient>(m_v, ok);
}

ObjectRef Value::toObject() const
{
    return heldOr<ObjectRef>(m_v, nullptr);
}

// Numbers compare by value across kinds and widths, so true, 1 and 1.0 are equal; other kinds must
// match first.
bool Value::operator==(const Value& other) const
{
    if (isNumber() && other.isNumber()) {
        // One floating side turns both into doubles: NaN then differs even from itself, and
        // integers beyond 2^53 may be rounded, so the integer 2^53 + 1 equals the double 2^53.
        if (kind() == Kind::Double || kind() == Kind::Float || other.kind() == Kind::Double || other.kind() == Kind::Float)
            return toDouble() == other.toDouble();
        if (kind() == Kind::UInt || other.kind() == Kind::UInt)
            return toUInt64() == other.toUInt64() && (toInt64() >= 0) == (other.toInt64() >= 0);
        return toInt64() == other.toInt64();
    }
    if (kind() != other.kind())
        return false;
    switch (kind()) {
    case Kind::Nil: return true;
    case Kind::String: return toString() == other.toString();
    case Kind::Data: return toData() == other.toData();
    // Elements are compared with this same operator, so an array holding 1 equals one holding 1.0,
    // and nested containers are followed to their full depth.
    case Kind::Array: return toArray() == other.toArray();
    case Kind::Dictionary: return toDictionary() == other.toDictionary();
    case Kind::Rect: return toRect() == other.toRect();
    case Kind::Size: return toSize() == other.toSize();
    case Kind::Point: return toPoint() == other.toPoint();
    case Kind::Image: return toImage() == other.toImage();
    case Kind::Color: return toColor() == other.toColor();
    case Kind::Font: return toFont() == other.toFont();
    case Kind::Gradient: return toGradient() == other.toGradient();
    case Kind::Object: return toObject() == other.toObject();
    default: return false;
    }
}

const char* Value::kindName(Kind kind)
{
    static const char* const names[] = {"nil", "bool", "int", "uint", "float", "double", "string", "data",
                                        "array", "dictionary", "rect", "size", "point", "image", "color", "font", "gradient", "object"};
    return names[int(kind)];
}

QString Value::debugString() const
{
    switch (kind()) {
    case Kind::Nil: return QStringLiteral("nil");
    case Kind::Bool: return toBool() ? QStringLiteral("YES") : QStringLiteral("NO");
    case Kind::Int: return QString::number(toInt64());
    case Kind::UInt: return QString::number(toUInt64());
    case Kind::Float:
    // 17 significant digits are enough to read the same double back.
    case Kind::Double: return QString::number(toDouble(), 'g', 17);
    case Kind::String: return QLatin1Char('"') + toString() + QLatin1Char('"');
    case Kind::Data: return QStringLiteral("<data %1 bytes>").arg(toData().size());
    case Kind::Array: return QStringLiteral("<array %1>").arg(toArray().size());
    case Kind::Dictionary: return QStringLiteral("<dictionary %1>").arg(toDictionary().size());
    case Kind::Rect: {
        QRectF r = toRect();
        return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    case Kind::Size: return QStringLiteral("{%1, %2}").arg(toSize().width()).arg(toSize().height());
    case Kind::Point: return QStringLiteral("{%1, %2}").arg(toPoint().x()).arg(toPoint().y());
    case Kind::Image: return QStringLiteral("<image %1x%2>").arg(toImage().width()).arg(toImage().height());
    case Kind::Color: return toColor().name(QColor::HexArgb);
    case Kind::Font: {
        QFont f = toFont();
        // Qt gives a pixel size of -1 for a font sized in points, so the point size is printed
        // then.
        return QStringLiteral("<font %1 %2>").arg(f.family()).arg(f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF());
    }
    case Kind::Gradient: return QStringLiteral("<gradient %1 stops>").arg(toGradient().stops().size());
    case Kind::Object: {
        auto o = toObject();
        return QStringLiteral("<%1 %2>").arg(o->className()).arg(quintptr(o.get()), 0, 16);
    }
    }
    return {};
}

} // namespace pf
