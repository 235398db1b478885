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
    for (const QString& key : allCoderKeys())
        encoder(coder, key);
}

bool DLCodingObject::initWithCoder(pf::KeyedUnarchiver& coder)
{
    for (const QString& key : allCoderKeys()) {
        decoder(coder, key);
        if (coder.failed())
            return false;
    }
    return true;
}

std::shared_ptr<DLCodingObject> DLCodingObject::copy() const
{
    return copyByKeys();
}

std::shared_ptr<DLCodingObject> DLCodingObject::copyByKeys() const
{
    auto other = std::dynamic_pointer_cast<DLCodingObject>(pf::newObjectOfSameClass(*this));
    if (!other) {
        qCWarning(lcSelvedan).noquote() << "cannot copy" << description() << ": its class is not registered";
        return {};
    }
    for (const QString& key : allCoderKeys())
        copyTo(*other, key);
    return other;
}
