// Definitions of accessors that read and write one member under the object's mutex `m_lock`,
// so that a model object can be changed on one thread while another reads it. Use them in
// the class's source file, for accessors the header declares as `Type getter() const` and
// `void setter(Type value)` (weak ones: `std::shared_ptr<Type> getter() const` and
// `void setter(const std::shared_ptr<Type>&)`).
#pragma once

#include <memory>
#include <mutex>
#include <utility>

#define PF_LOCKED_GETTER(Class, Type, getter, member)                                                                  \
    Type Class::getter() const                                                                                         \
    {                                                                                                                  \
        std::lock_guard pf_lock(m_lock);                                                                               \
        return member;                                                                                                 \
    }

#define PF_LOCKED_SETTER(Class, Type, setter, member)                                                                  \
    void Class::setter(Type value)                                                                                     \
    {                                                                                                                  \
        std::lock_guard pf_lock(m_lock);                                                                               \
        member = std::move(value);                                                                                     \
    }

#define PF_LOCKED_PROPERTY(Class, Type, getter, setter, member)                                                        \
    PF_LOCKED_GETTER(Class, Type, getter, member)                                                                      \
    PF_LOCKED_SETTER(Class, Type, setter, member)

// A weak back reference: read as a strong one, nil once the object is gone.
#define PF_LOCKED_WEAK_PROPERTY(Class, Type, getter, setter, member)                                                   \
    std::shared_ptr<Type> Class::getter() const                                                                        \
    {                                                                                                                  \
        std::lock_guard pf_lock(m_lock);                                                                               \
        return member.lock();                                                                                          \
    }                                                                                                                  \
    void Class::setter(const std::shared_ptr<Type>& value)                                                             \
    {                                                                                                                  \
        std::lock_guard pf_lock(m_lock);                                                                               \
        member = value;                                                                                                \
    }
