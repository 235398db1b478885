/*
 * Archiving, unarchiving and copying all hand the list from allCoderKeys() to the key-value
 * helpers, so a subclass that extends the list extends all three together.
 */
#include "DVDLibrary/DLCodingObject.h"

#include "DVDLibrary/DLLog.h"

DLCodingObject::DLCodingObject() = default;
DLCodingObject::~DLCodingObject() = default;

QStringList DLCodingObject::allCoderKeys() const
{
    return {};
}

void DLCodingObject::encodeWithCoder(pf::KeyedArchiver& coder) const
{
    encodeKeys(coder, allCoderKeys());
}

bool DLCodingObject::initWithCoder(pf::KeyedUnarchiver& coder)
{
    return decodeKeys(coder, allCoderKeys());
}

std::shared_ptr<DLCodingObject> DLCodingObject::copy() const
{
    return copyByKeys();
}

std::shared_ptr<DLCodingObject> DLCodingObject::copyByKeys() const
{
    auto other = std::dynamic_pointer_cast<DLCodingObject>(pf::newObjectOfSameClass(*this));
    // Null when the class registry cannot make the object, or when what it makes is no
    // DLCodingObject.
    if (!other) {
        qCWarning(lcSelvedan).noquote() << "cannot copy" << description() << ": its class is not registered";
        return {};
    }
    copyKeysTo(*other, allCoderKeys());
    return other;
}
