// The allow-list of classes that keyed archives may name. A class is archivable only when it
// is registered here; unarchiving refuses every other class name.
#pragma once

#include "Core/Object.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <type_traits>

namespace pf {

class ClassRegistry {
public:
    using Factory = std::function<ObjectRef()>;

    static ClassRegistry& shared();

    // chain: the class name first, then its super classes up to "NSObject". A name that is
    // already taken, by a class or an alias, is refused and logged: the first one stays.
    bool add(const QStringList& chain, Factory factory);
    // Another name under which old archives stored a registered class; refused like add.
    bool addAlias(const QString& oldName, const QString& name);

    bool contains(const QString& name) const;
    // A new instance, or nil for an unknown class.
    ObjectRef create(const QString& name) const;
    // The class name and its super classes, as "$classes" lists them.
    QStringList classChain(const QString& name) const;

    template <class T>
    static QStringList chainOf()
    {
        if constexpr (std::is_same_v<T, Object>) {
            return {Object::staticClassName()};
        } else {
            QStringList chain{T::staticClassName()};
            chain += chainOf<typename T::Super>();
            return chain;
        }
    }

    template <class T>
    bool add()
    {
        return add(chainOf<T>(), [] { return std::static_pointer_cast<Object>(std::make_shared<T>()); });
    }

private:
    ClassRegistry();
    struct Impl;
    std::unique_ptr<Impl> d;
};

namespace detail {
template <class T>
struct ClassRegistrar {
    ClassRegistrar() { ClassRegistry::shared().add<T>(); }
};
} // namespace detail

// Registers a class at load time. Use once, in the class's source file.
#define PF_REGISTER_CLASS(Class) static const pf::detail::ClassRegistrar<Class> pf_registrar_##Class;

// A new object of the same class as the given one (the copy step's "alloc init"), or nil
// when the class is not registered.
ObjectRef newObjectOfSameClass(const Object& object);

} // namespace pf
