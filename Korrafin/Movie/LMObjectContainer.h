// A box for one object, to carry it out of a block.
#pragma once

#include "Core/Object.h"

#include <memory>
#include <mutex>

class LMObjectContainer : public pf::Object {
    PF_OBJECT_NO_KEYS(LMObjectContainer, pf::Object)

public:
    std::shared_ptr<pf::Object> object() const;
    void setObject(std::shared_ptr<pf::Object> object);

private:
    mutable std::mutex m_lock;
    std::shared_ptr<pf::Object> m_object;
};
