// The frame operations that every frame object handed out by a movie or a player answers.
#pragma once

#include "Korrafin/Image/LMPictureFit.h"

#include "ImageFilter/Image.h"

#include <QSizeF>

#include <memory>

class LMBitmapImage;

class __attribute__((visibility("default"))) LMMovieImageInterface {
public:
    virtual ~LMMovieImageInterface();

    // The edited picture at the output size (bottom-left space, extent (0, 0, output size)).
    virtual pf::image::Image currentEffectImage() const = 0;
    // The edited picture made in a frame of its own pixels (a disc's 720 x 576 shown at 16:9):
    // what currentEffectImage() shows, placed by lm_output_to_frame(); extent the frame's.
    virtual pf::image::Image currentEffectImageInFrame(const LMOutputFrame& frame) const;
    // The unedited frame.
    virtual pf::image::Image currentCIImage() const = 0;
    virtual QSizeF originSize() const = 0;
    virtual QSizeF displaySize() const = 0;
    virtual QSizeF outputSize() const = 0;
    // An independent frame object showing the same picture and settings.
    virtual std::shared_ptr<LMMovieImageInterface> getReferencedMovieImage() const = 0;
};

// Answered by frame objects that can draw their edited frame straight into a bitmap; a caller
// that does not find it draws currentEffectImage() instead.
class __attribute__((visibility("default"))) LMMovieImageBitmapDrawing {
public:
    virtual ~LMMovieImageBitmapDrawing();
    virtual void drawToBitmapImage(const std::shared_ptr<LMBitmapImage>& bitmap) const = 0;
};
