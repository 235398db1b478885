// Reading and comparing the fields of the slideshow's edit records. A key missing from an
// archive, or a number that is not finite, leaves the field at its reset value, so that an old
// or damaged archive never gives a photo a zero-sized border or a clear background by accident;
// a value of the wrong kind refuses the archive.
#pragma once

#include "AppExtention/Function/ColorHelper.h"

#include "Core/KeyedArchive.h"

#include <QColor>
#include <QImage>
#include <QLoggingCategory>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>

namespace slideshowcoding {

Q_DECLARE_LOGGING_CATEGORY(lcEditRecord)

// Colours are equal when both are absent, or both present and within 0.01 a component.
inline bool colorsEqual(const QColor& a, const QColor& b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return ColorHelper::kzIsEqual(a, pf::Value(b));
}

inline void refuse(pf::KeyedUnarchiver& coder, const QString& owner, const QString& key, const pf::Value& v)
{
    coder.fail(QStringLiteral("%1 refused the value %2 for the key \"%3\"").arg(owner, v.debugString(), key));
}

inline bool decodeBool(pf::KeyedUnarchiver& coder, const QString& owner, const QString& key, bool& field)
{
    if (!coder.containsValueForKey(key))
        return !coder.failed();
    const pf::Value v = coder.decodeValue(key);
    bool ok = false;
    const bool b = v.toBool(&ok);
    if (coder.failed())
        return false;
    if (!ok) {
        refuse(coder, owner, key, v);
        return false;
    }
    field = b;
    return true;
}

inline bool decodeFloat(pf::KeyedUnarchiver& coder, const QString& owner, const QString& key, float& field)
{
    if (!coder.containsValueForKey(key))
        return !coder.failed();
    const pf::Value v = coder.decodeValue(key);
    bool ok = false;
    const float f = float(v.toDouble(&ok));
    if (coder.failed())
        return false;
    if (!ok) {
        refuse(coder, owner, key, v);
        return false;
    }
    if (std::isfinite(f))
        field = f;
    else
        qCWarning(lcEditRecord).noquote()
            << owner << "keeps its reset value for" << key << "instead of" << v.debugString();
    return true;
}

inline bool decodeInt64(pf::KeyedUnarchiver& coder, const QString& owner, const QString& key, int64_t& field)
{
    if (!coder.containsValueForKey(key))
        return !coder.failed();
    const pf::Value v = coder.decodeValue(key);
    if (coder.failed())
        return false;
    bool ok = false;
    if (v.kind() == pf::Value::Kind::Float || v.kind() == pf::Value::Kind::Double) {
        // A real stands for a whole number only when it is one that fits.
        const double d = v.toDouble();
        if (std::isfinite(d) && std::abs(d) < 9.0e18) {
            field = int64_t(d);
        } else {
            qCWarning(lcEditRecord).noquote()
                << owner << "keeps its reset value for" << key << "instead of" << v.debugString();
        }
        return true;
    }
    const int64_t i = v.toInt64(&ok);
    if (!ok) {
        refuse(coder, owner, key, v);
        return false;
    }
    field = i;
    return true;
}

// A field that may be archived absent (nil), which reads back as the empty value; convert
// answers the value of a stored one, or nothing for a value of the wrong kind.
template <class T, class Convert>
bool decodeNullable(pf::KeyedUnarchiver& coder, const QString& owner, const QString& key, T& field, Convert convert)
{
    if (!coder.containsValueForKey(key))
        return !coder.failed();
    const pf::Value v = coder.decodeValue(key);
    if (coder.failed())
        return false;
    if (v.isNil()) {
        field = T();
        return true;
    }
    const std::optional<T> converted = convert(v);
    if (!converted) {
        refuse(coder, owner, key, v);
        return false;
    }
    field = *converted;
    return true;
}

// The object under the key, none when the key is missing or holds nil; a value of another
// class refuses the archive.
template <class T>
bool decodeObject(pf::KeyedUnarchiver& coder, const QString& owner, const QString& key, std::shared_ptr<T>& field)
{
    if (!coder.containsValueForKey(key))
        return !coder.failed();
    const pf::Value value = coder.decodeValue(key);
    if (coder.failed())
        return false;
    if (value.isNil())
        return true;
    auto object = value.toObject<T>();
    if (!object) {
        refuse(coder, owner, key, value);
        return false;
    }
    field = std::move(object);
    return true;
}

inline bool decodeColor(pf::KeyedUnarchiver& coder, const QString& owner, const QString& key, QColor& field)
{
    return decodeNullable(coder, owner, key, field, [](const pf::Value& v) -> std::optional<QColor> {
        bool ok = false;
        const QColor c = v.toColor(&ok);
        return ok ? std::optional<QColor>(c) : std::nullopt;
    });
}

inline bool decodeString(pf::KeyedUnarchiver& coder, const QString& owner, const QString& key, QString& field)
{
    return decodeNullable(coder, owner, key, field, [](const pf::Value& v) -> std::optional<QString> {
        return v.kind() == pf::Value::Kind::String ? std::optional<QString>(v.toString()) : std::nullopt;
    });
}

inline bool decodeImage(pf::KeyedUnarchiver& coder, const QString& owner, const QString& key, QImage& field)
{
    return decodeNullable(coder, owner, key, field, [](const pf::Value& v) -> std::optional<QImage> {
        return v.kind() == pf::Value::Kind::Image ? std::optional<QImage>(v.toImage()) : std::nullopt;
    });
}

inline pf::Value colorValue(const QColor& color)
{
    return color.isValid() ? pf::Value(color) : pf::Value();
}

} // namespace slideshowcoding
