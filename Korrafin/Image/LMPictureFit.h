// How a picture is fitted into an output rectangle by zoom type (bottom-left space), for the
// movie image and the older effect stream alike:
//   1 stretch to the rectangle, 2 and 5 the whole picture inside, 3 a centred 16:9 area,
//   4 a centred 4:3 area, 6 fill the width (pan and scan).
// The bitmap image's fits use the same steps.
#pragma once

#include "ImageFilter/Image.h"

#include <QRectF>

#include <cstdint>
#include <optional>

// `rect` scaled by one factor to fit inside `bounds`, centred there. The factor (rect over
// bounds) is taken in single precision and floored at `minScale`, so an empty side gives a
// finite rectangle and a picture grows at most 1 / minScale times.
QRectF lm_scale_rect_in(const QRectF& rect, const QRectF& bounds, float minScale = 0.001f);
// The same, but covering `bounds` and overflowing it on one axis.
QRectF lm_scale_rect_full(const QRectF& rect, const QRectF& bounds, float minScale = 0.001f);
// `rect` scaled to the width of `bounds`, centred there.
QRectF lm_scale_rect_panscan(const QRectF& rect, const QRectF& bounds);
// Where a picture with that extent goes in `rect`; none for an unknown type.
std::optional<QRectF> lm_zoom_rect(const QRectF& picture, int32_t zoomType, const QRectF& rect);
// The picture moved and scaled onto lm_zoom_rect(); null for a null picture, an unknown type,
// or a place with no finite, positive size (an empty or NaN output).
pf::image::Image lm_zoom_image(const pf::image::Image& picture, int32_t zoomType, const QRectF& rect);
