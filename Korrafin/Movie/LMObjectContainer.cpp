/*
 * Guards one shared pointer with a mutex; a returned copy keeps its object alive after
 * replacement.
 */
#include "Korrafin/Movie/LMObjectContainer.h"

std::shared_ptr<pf::Object> LMObjectContainer::object() const
{
    std::lock_guard guard(m_lock);
    return m_object;
}

void LMObjectContainer::setObject(std::shared_ptr<pf::Object> object)
{
    std::lock_guard guard(m_lock);
    m_object = std::move(object);
}
