// Property lists read from files (XML or binary) as plain values: dictionaries, arrays,
// strings, numbers, truth values and data. The menu templates, the project model and the
// slideshow library keep their settings in them.
#pragma once

#include "Core/Value.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace pf {

// Owns one libplist tree (a plist_t) and frees it however the reading ends.
struct PlistTreeFree {
    void operator()(void* node) const;
};
using PlistTree = std::unique_ptr<void, PlistTreeFree>;

// Parses a property list held in memory, XML or binary, into a libplist tree; null, with the
// reason in error, when it is none. A list whose strings or keys hold a NUL character is
// refused: libplist would stop the process on reading one.
PlistTree plistTreeFromData(const QByteArray& data, QString* error = nullptr);
// Parses a property list held in memory, XML or binary. Nil, with the reason in error, when
// it is no property list.
Value propertyListFromData(const QByteArray& data, QString* error = nullptr);
// Reads a property-list file. Nil, with the reason in error and logged, when the file cannot
// be read or parsed.
Value readPropertyList(const QString& path, QString* error = nullptr);
// The dictionary at the root of a property-list file; ok is false (and the result empty)
// when the file holds none.
ValueDictionary readPropertyListDictionary(const QString& path, bool* ok = nullptr);

// One node of a libplist tree (a plist_t) as a value; kinds without a value (dates, UIDs)
// and trees nested deeper than 64 levels give Nil.
Value valueFromPlistNode(void* node);

} // namespace pf
