// The text source of a menu item: renders the item's text and knows its owning item.
#pragma once

#include "Core/Object.h"

#include <QImage>

class __attribute__((visibility("default"))) DVDMenuTextResource {
public:
    virtual ~DVDMenuTextResource();
    virtual QImage textSourceImage() = 0;
    // The owning element; held weakly.
    virtual void setMenuItem(const pf::ObjectRef& item) = 0;
    // A copy for a copied item. Named apart from copy(), which the archiving bases of both
    // libraries declare with their own return types.
    virtual pf::ObjectRef copyTextSource() const = 0;
};
