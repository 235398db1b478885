// An object that feeds video into a menu element (and may stand as a title itself).
#pragma once

#include "Core/Object.h"

#include <QPainter>
#include <QSizeF>

#include <cstdint>
#include <vector>

class __attribute__((visibility("default"))) DVDTitleResource {
public:
    virtual ~DVDTitleResource();
    virtual std::vector<pf::ObjectRef> tqmovies() const = 0;
    virtual bool useVideoFrame() const = 0;
    // Draws the element's content for the time into the context.
    virtual void item(const pf::ObjectRef& element, int64_t fillImageAtTime, QPainter* context) = 0;
    virtual void setExportMovie(bool exportMovie) = 0;
    virtual void setCurrentTime(int64_t time) = 0;
    virtual void flushOperation() = 0;
    virtual void setVideoSize(const QSizeF& size) = 0;
};
