// One element of a menu page as the authoring library reads it. Frames are menu points
// with the origin at the lower left.
#pragma once

#include "Core/Object.h"
#include "DVDLibrary/DLShadow.h"

#include <QImage>
#include <QRectF>

#include <cstdint>
#include <optional>

class __attribute__((visibility("default"))) DVDMenuElement {
public:
    virtual ~DVDMenuElement();
    // Degrees, about the centre of the frame.
    virtual double rotation() const = 0;
    // Below -99 the element is drawn behind the background.
    virtual int32_t level() const = 0;
    virtual bool isValid() const = 0;
    // The highlight of the button is a frame, not a filled area.
    virtual bool highlightModeEmptyInDVD() const = 0;
    virtual bool isStaticItem() const = 0;
    virtual bool isTextItem() const = 0;
    virtual bool isButtonItem() const = 0;
    virtual QRectF frame() const = 0;
    virtual QImage imageAtTime(int64_t time) = 0;
    // The target object, or nil.
    virtual pf::ObjectRef jump() const = 0;
    virtual std::optional<DLShadow> shadow() const = 0;
    virtual double roundValue() const = 0;
};
