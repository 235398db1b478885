/*
 * Maps class names to factories and super-class chains, so that an object can be made from its
 * name alone. Classes and aliases sit in two hashes under one mutex and share a single set of
 * names. Lookups go through find, which tries the classes first and then follows an alias.
 */
#include "Core/ClassRegistry.h"

#include "Core/Log.h"

#include <QHash>

#include <mutex>

namespace pf {

struct ClassRegistry::Impl {
    mutable std::mutex mutex;
    struct Entry {
        QStringList chain;
        Factory factory;
    };
    QHash<QString, Entry> classes;
    QHash<QString, QString> aliases;

    // The caller must hold the mutex. The result points into the hash, so it must not be used
    // after the lock is released.
    const Entry* find(const QString& name) const
    {
        auto it = classes.constFind(name);
        if (it == classes.constEnd()) {
            auto alias = aliases.constFind(name);
            if (alias == aliases.constEnd())
                return nullptr;
            // Only one step is followed: an alias of an alias finds nothing. An alias may be added
            // before its class, but finds nothing until the class is there.
            it = classes.constFind(alias.value());
            if (it == classes.constEnd())
                return nullptr;
        }
        return &it.value();
    }

    bool taken(const QString& name) const { return classes.contains(name) || aliases.contains(name); }
};

ClassRegistry::ClassRegistry() : d(std::make_unique<Impl>()) {}

ClassRegistry& ClassRegistry::shared()
{
    // Built on first use, so registrars that run at load time find it ready whatever order their
    // source files are initialised in.
    static ClassRegistry registry;
    return registry;
}

bool ClassRegistry::add(const QStringList& chain, Factory factory)
{
    if (chain.isEmpty() || !factory)
        return false;
    std::lock_guard lock(d->mutex);
    // The test and the insert share one lock; QHash::insert would otherwise replace the entry
    // already there.
    if (d->taken(chain.first())) {
        qCWarning(lcObject).noquote() << "the class name" << chain.first()
                                      << "is already registered; the second class is refused";
        return false;
    }
    d->classes.insert(chain.first(), {chain, std::move(factory)});
    return true;
}

bool ClassRegistry::addAlias(const QString& oldName, const QString& name)
{
    std::lock_guard lock(d->mutex);
    if (d->taken(oldName)) {
        qCWarning(lcObject).noquote() << "the class name" << oldName << "is already registered; the alias for" << name
                                      << "is refused";
        return false;
    }
    d->aliases.insert(oldName, name);
    return true;
}

bool ClassRegistry::contains(const QString& name) const
{
    std::lock_guard lock(d->mutex);
    return d->find(name) != nullptr;
}

ObjectRef ClassRegistry::create(const QString& name) const
{
    Factory factory;
    {
        std::lock_guard lock(d->mutex);
        const Impl::Entry* e = d->find(name);
        if (!e)
            return {};
        // The factory is copied so that it can run without the lock; one that called back into the
        // registry would otherwise deadlock.
        factory = e->factory;
    }
    return factory();
}

QStringList ClassRegistry::classChain(const QString& name) const
{
    std::lock_guard lock(d->mutex);
    const Impl::Entry* e = d->find(name);
    return e ? e->chain : QStringList();
}

ObjectRef newObjectOfSameClass(const Object& object)
{
    return ClassRegistry::shared().create(object.className());
}

} // namespace pf
