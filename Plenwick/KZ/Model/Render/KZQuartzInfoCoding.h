// Reading the composition name and thumbnail of a style or transition record: an archived nil
// reads back empty, a value of another kind refuses the archive. The numbers go through the
// edit records' helpers.
#pragma once

#include "KZ/Model/Render/SlideshowEditCoding.h"

#include <QImage>
#include <QString>

namespace quartzinfocoding {

inline pf::Value imageValue(const QImage& image)
{
    return image.isNull() ? pf::Value() : pf::Value(image);
}

inline bool decodeString(pf::KeyedUnarchiver& coder, const QString& owner, const QString& key, QString& field)
{
    if (!coder.containsValueForKey(key))
        return !coder.failed();
    const pf::Value v = coder.decodeValue(key);
    if (coder.failed())
        return false;
    if (v.isNil()) {
        field = QString();
        return true;
    }
    if (v.kind() != pf::Value::Kind::String) {
        slideshowcoding::refuse(coder, owner, key, v);
        return false;
    }
    field = v.toString();
    return true;
}

inline bool decodeImage(pf::KeyedUnarchiver& coder, const QString& owner, const QString& key, QImage& field)
{
    if (!coder.containsValueForKey(key))
        return !coder.failed();
    const pf::Value v = coder.decodeValue(key);
    if (coder.failed())
        return false;
    if (v.isNil()) {
        field = QImage();
        return true;
    }
    if (v.kind() != pf::Value::Kind::Image) {
        slideshowcoding::refuse(coder, owner, key, v);
        return false;
    }
    field = v.toImage();
    return true;
}

// The platform's conversions of an info dictionary's values: a missing key or a value of
// another kind reads as 0 or NO.
inline const pf::Value& infoValue(const pf::ValueDictionary& info, const QString& key)
{
    static const pf::Value nil;
    const auto found = info.find(key);
    return found == info.end() ? nil : found->second;
}

inline float infoFloat(const pf::ValueDictionary& info, const QString& key)
{
    return float(infoValue(info, key).toDouble());
}

} // namespace quartzinfocoding
