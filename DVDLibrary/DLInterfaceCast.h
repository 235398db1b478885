// Finding an interface on an object of the model, as the authoring library meets pages,
// elements, titles and chapters only through their interfaces.
#pragma once

#include "Core/Object.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace dl {

template <class I>
I* as(const pf::ObjectRef& object)
{
    return dynamic_cast<I*>(object.get());
}

template <class I>
bool adopts(const pf::ObjectRef& object)
{
    return as<I>(object) != nullptr;
}

// Position of an object in a list by identity; -1 when absent.
inline int64_t indexOf(const std::vector<pf::ObjectRef>& list, const pf::ObjectRef& object)
{
    if (!object)
        return -1;
    auto it = std::find(list.begin(), list.end(), object);
    return it == list.end() ? -1 : int64_t(it - list.begin());
}

inline bool contains(const std::vector<pf::ObjectRef>& list, const pf::ObjectRef& object)
{
    return indexOf(list, object) >= 0;
}

// The shared reference of an object that lives in a shared_ptr (all model objects do).
inline pf::ObjectRef self(const pf::Object* object)
{
    return object ? std::const_pointer_cast<pf::Object>(object->weak_from_this().lock()) : pf::ObjectRef();
}

} // namespace dl
