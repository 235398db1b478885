// Reading a style or transition record's fields from an info dictionary, and its thumbnail as
// an archive value. Decoding goes through the edit records' helpers.
#pragma once

#include "KZ/Model/Render/SlideshowEditCoding.h"

#include <QImage>
#include <QString>

namespace quartzinfocoding {

inline pf::Value imageValue(const QImage& image)
{
    return image.isNull() ? pf::Value() : pf::Value(image);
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
