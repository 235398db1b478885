// Base of the authoring library's archived classes: a subclass names its persistent keys in
// allCoderKeys(), and archiving, unarchiving and copying walk that list through key-value
// access (write the value read by key; set a value only when the archive holds the key).
#pragma once

#include "Core/ClassRegistry.h"
#include "Core/KeyedArchive.h"
#include "Core/Object.h"

#include <QStringList>

#include <memory>

class __attribute__((visibility("default"))) DLCodingObject : public pf::Object {
    PF_OBJECT_NO_KEYS(DLCodingObject, pf::Object)

public:
    DLCodingObject();
    ~DLCodingObject() override;

    // The persistent keys in the order they are written, read and copied. Base: none.
    virtual QStringList allCoderKeys() const;

    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    bool initWithCoder(pf::KeyedUnarchiver& coder) override;

    // A new object of the same class with every listed key copied. Subclasses that copy
    // deeper override it. Nil when the class is not registered.
    virtual std::shared_ptr<DLCodingObject> copy() const;

    template <class T>
    std::shared_ptr<T> copyAs() const
    {
        return std::dynamic_pointer_cast<T>(copy());
    }

protected:
    // The shallow key-by-key copy that copy() starts from.
    std::shared_ptr<DLCodingObject> copyByKeys() const;
};
