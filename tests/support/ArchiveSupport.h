// Archives in tests: an object's archive and the object read back, each failing the test when
// there is none, and forged archives, which write exactly the fields they are given under
// another class's name, as an old or damaged archive of that class would hold them (reading
// one back makes a real object of that class).
#pragma once

#include "Core/KeyedArchive.h"
#include "Core/Object.h"
#include "Core/Value.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace testsupport {

inline QByteArray archived(
    const pf::ObjectRef& object, pf::KeyedArchiver::Format format = pf::KeyedArchiver::Format::Binary)
{
    QString error;
    const QByteArray data = pf::KeyedArchiver::archivedData(pf::Value(object), &error, format);
    EXPECT_FALSE(data.isEmpty()) << error.toStdString();
    return data;
}

template <class T> std::shared_ptr<T> restored(const QByteArray& data)
{
    QString error;
    auto object = pf::KeyedUnarchiver::unarchivedObject<T>(data, &error);
    EXPECT_TRUE(object) << error.toStdString();
    return object;
}

template <class T> class Forged : public pf::Object {
public:
    Forged() = default;
    explicit Forged(pf::ValueDictionary fields)
        : fields(std::move(fields))
    {
    }
    QString className() const override { return T::staticClassName(); }
    void encodeWithCoder(pf::KeyedArchiver& coder) const override
    {
        for (const auto& [key, value] : fields)
            coder.encodeValue(value, key);
    }

    pf::ValueDictionary fields;
};

} // namespace testsupport
