// Base of objects archived, unarchived and copied by a list of keys: a subclass names its
// persistent keys in allCoderKeys() and everything else walks that list through key-value
// access.
#pragma once

#include "Core/ClassRegistry.h"
#include "Core/KeyedArchive.h"
#include "Core/Object.h"

#include <QStringList>

#include <memory>

class CodingBase : public pf::Object {
    PF_OBJECT_NO_KEYS(CodingBase, pf::Object)

public:
    CodingBase();
    ~CodingBase() override;

    // The persistent keys, in the order they are written, read and copied. Base: none.
    virtual QStringList allCoderKeys() const;

    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    bool initWithCoder(pf::KeyedUnarchiver& coder) override;

    // A new object of the same class with every listed key copied (shallow). Nil when the
    // class is not registered.
    std::shared_ptr<CodingBase> copy() const;
    template <class T>
    std::shared_ptr<T> copyAs() const
    {
        return std::dynamic_pointer_cast<T>(copy());
    }

    // Saves the listed keys straight into the archive's top, atomically. Answers false when a
    // value cannot be archived or the write fails; the old file then stays as it was.
    bool writeToFile(const QString& path, bool atomically = true) const;
    // Restores the listed keys that the file holds. A missing file changes nothing; a damaged
    // one keeps what was read before the damage and logs the reason. Answers whether the
    // whole file was read.
    bool loadWithContentsOfFile(const QString& path);
};
