// How a picture is fitted into an output rectangle by zoom type (bottom-left space), for the
// movie image and the older effect stream alike:
//   1 stretch to the rectangle, 2 and 5 the whole picture inside, 3 a centred 16:9 area,
//   4 a centred 4:3 area, 6 fill the width (pan and scan).
// The bitmap image's fits use the same steps.
#pragma once

#include "ImageFilter/Image.h"

#include <QRectF>
#include <QSize>
#include <QTransform>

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
// The map that moves and scales a picture of that extent onto lm_zoom_rect() (the two factors
// in single precision); none for an unknown type or a place with no finite, positive size.
std::optional<QTransform> lm_zoom_transform(const QRectF& picture, int32_t zoomType, const QRectF& rect);
// The picture moved and scaled onto lm_zoom_rect(); null for a null picture, an unknown type,
// or a place with no finite, positive size (an empty or NaN output).
pf::image::Image lm_zoom_image(const pf::image::Image& picture, int32_t zoomType, const QRectF& rect);

// The frame an edited picture is made in: its pixels and the display aspect they are shown
// at (a disc's 720 x 480 at 16:9). No pixels: the output itself, in square pixels.
struct LMOutputFrame {
    QSize pixels;
    double displayAspect = 0;
};

// Where the output, as the preview shows it (square pixels of `outputSize`), lies in the
// frame's pixels: stretched over the whole frame when it has the frame's display shape (or the
// frame's shape is not known), else fitted inside it keeping its shape, centred.
QTransform lm_output_to_frame(const QSizeF& outputSize, const LMOutputFrame& frame);
// The frame's pixel rectangle; the output's own when the frame has no pixels.
QRectF lm_frame_rect(const QSizeF& outputSize, const LMOutputFrame& frame);

// Everything that decides where an edited picture goes in a frame.
struct LMPictureGeometry {
    // The picture's extent, in its own pixels: a decoded frame, or a preview copy of one at a
    // reduced size.
    QRectF picture;
    // The size the crop counts in (the stream's coded size); empty: the picture's own. A
    // picture of another size takes the crop in proportion.
    QSizeF codedSize;
    // How wide one of the picture's pixels shows, against its height (the sample aspect);
    // 0 or less: square.
    double pixelAspect = 1;
    // From the bottom, in coded pixels.
    QRectF crop;
    // Mirrored first, then turned counter-clockwise by `rotate` degrees, about the crop centre.
    bool hflip = false;
    bool vflip = false;
    double rotate = 0;
    // How the turned crop fits into the output (lm_zoom_rect).
    int32_t zoomType = 5;
    // The output as the preview shows it, and the frame it is made in.
    QSizeF outputSize;
    LMOutputFrame frame;
};

struct LMPicturePlacement {
    // The crop in the picture's own pixels, within the picture.
    QRectF crop;
    // From the picture's pixels to the frame's (bottom-left space): one map for aspect, turn,
    // fit and frame together, so the picture is resampled once.
    QTransform transform;
    // Where the cropped picture lands in the frame.
    QRectF target;
};

// None when nothing of the picture shows (an empty crop, an unknown zoom type, no room).
std::optional<LMPicturePlacement> lm_picture_placement(const LMPictureGeometry& geometry);
