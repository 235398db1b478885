// A menu page as the authoring library reads it. The library's own DVDMenu and the
// application's pages adopt it; objects are held as pf::ObjectRef and found with dynamic_cast.
#pragma once

#include "Core/Object.h"

#include <QImage>
#include <QSizeF>

#include <cstdint>
#include <vector>

class __attribute__((visibility("default"))) DVDMenuPage {
public:
    virtual ~DVDMenuPage();
    // The menu element that leads to the page; nil at the top level.
    virtual pf::ObjectRef parent() const = 0;
    // Seconds the page plays.
    virtual double duration() const = 0;
    // 0 = 4:3, anything else 16:9.
    virtual int64_t aspectType() const = 0;
    virtual QSizeF menuSize() const = 0;
    virtual QImage imageAtTime(int64_t time) = 0;
    // The elements in drawing order.
    virtual std::vector<pf::ObjectRef> items() const = 0;
};
