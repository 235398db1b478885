// A boxed value as key-value access and the keyed archive move it: nil, numbers at their own
// width, strings, data, arrays, dictionaries, geometry, images, colours, fonts, gradients and
// objects.
#pragma once

#include "Core/Gradient.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <variant>
#include <vector>

namespace pf {

// Object stays incomplete here, which shared_ptr allows. Code that calls toObject<T>() or boxes a
// pointer to a derived class needs the full class definitions.
class Object;
using ObjectRef = std::shared_ptr<Object>;

class Value;
using ValueArray = std::vector<Value>;
using ValueDictionary = std::map<QString, Value>;

class Value {
public:
    enum class Kind { Nil, Bool, Int, UInt, Float, Double, String, Data, Array, Dictionary, Rect, Size, Point, Image, Color, Font, Gradient, Object };

    Value() = default;
    Value(std::nullptr_t) {}
    // A raw object pointer would land here, since pointers convert to bool, and be boxed as a
    // truth value; pass objects as shared_ptr.
    Value(bool v) : m_v(v) {}
    // The width kept is that of the argument's type, though the number is stored in 64 bits:
    // Value(5) answers 32 from integerBits().
    Value(int v) : m_v(int64_t(v)), m_bits(32) {}
    Value(long v) : m_v(int64_t(v)), m_bits(64) {}
    Value(long long v) : m_v(int64_t(v)), m_bits(64) {}
    Value(unsigned v) : m_v(uint64_t(v)), m_bits(32) {}
    Value(unsigned long v) : m_v(uint64_t(v)), m_bits(64) {}
    Value(unsigned long long v) : m_v(uint64_t(v)), m_bits(64) {}
    Value(float v) : m_v(v) {}
    Value(double v) : m_v(v) {}
    // A null pointer gives an empty string of kind String, not Nil.
    Value(const char* s) : m_v(QString::fromUtf8(s)) {}
    Value(const QString& s) : m_v(s) {}
    Value(const QByteArray& d) : m_v(d) {}
    // The container moves into a shared const block, so copies of the Value share it at the cost
    // of a pointer. To change it, copy the container out, edit the copy and box that.
    Value(ValueArray a) : m_v(std::make_shared<const ValueArray>(std::move(a))) {}
    Value(ValueDictionary d) : m_v(std::make_shared<const ValueDictionary>(std::move(d))) {}
    Value(const QRectF& r) : m_v(r) {}
    Value(const QSizeF& s) : m_v(s) {}
    Value(const QPointF& p) : m_v(p) {}
    Value(const QImage& i) : m_v(i) {}
    Value(const QColor& c) : m_v(c) {}
    Value(const QFont& f) : m_v(f) {}
    Value(const Gradient& g) : m_v(g) {}
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    Value(const std::shared_ptr<T>& o)
    {
        // A null pointer leaves the value Nil, which is why debugString() can use the pointer of
        // kind Object unchecked.
        if (o)
            m_v = std::static_pointer_cast<Object>(o);
    }

    // Integers with an explicit width (8, 16, 32 or 64 bits).
    static Value integer(int64_t v, int bits = 64);
    static Value unsignedInteger(uint64_t v, int bits = 64);

    Kind kind() const;
    bool isNil() const { return kind() == Kind::Nil; }
    bool isNumber() const;
    // Width in bits of an integer value (0 for other kinds).
    int integerBits() const { return isNumber() ? m_bits : 0; }

    // Conversions answer false through ok when the kind does not fit.
    bool toBool(bool* ok = nullptr) const;
    int64_t toInt64(bool* ok = nullptr) const;
    uint64_t toUInt64(bool* ok = nullptr) const;
    double toDouble(bool* ok = nullptr) const;
    QString toString(bool* ok = nullptr) const;
    QByteArray toData(bool* ok = nullptr) const;
    // The reference leads to the container this value holds, or to a common empty one on a wrong
    // kind; do not keep it past a change or the end of this value.
    const ValueArray& toArray(bool* ok = nullptr) const;
    const ValueDictionary& toDictionary(bool* ok = nullptr) const;
    QRectF toRect(bool* ok = nullptr) const;
    QSizeF toSize(bool* ok = nullptr) const;
    QPointF toPoint(bool* ok = nullptr) const;
    QImage toImage(bool* ok = nullptr) const;
    QColor toColor(bool* ok = nullptr) const;
    QFont toFont(bool* ok = nullptr) const;
    Gradient toGradient(bool* ok = nullptr) const;
    ObjectRef toObject() const;
    template <class T>
    std::shared_ptr<T> toObject() const
    {
        return std::dynamic_pointer_cast<T>(toObject());
    }

    // Value equality; objects compare by identity.
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    // A short description for logs.
    QString debugString() const;
    static const char* kindName(Kind kind);

private:
    using Storage = std::variant<std::monostate, bool, int64_t, uint64_t, float, double, QString, QByteArray,
                                 std::shared_ptr<const ValueArray>, std::shared_ptr<const ValueDictionary>, QRectF,
                                 QSizeF, QPointF, QImage, QColor, QFont, Gradient, ObjectRef>;
    // Arrays and dictionaries sit behind pointers since Value is not yet complete at this point. A
    // move empties such a pointer but keeps the kind, so assign to a moved-from value before
    // reading it.
    Storage m_v;
    // Equality ignores the width, so a 32-bit 5 equals a 64-bit 5.
    int m_bits = 64;
};

} // namespace pf
