/*
 * Fits an already edited picture into a frame with its own pixel size: it is transformed from
 * output to frame coordinates, then cropped. A null picture or empty frame skips both steps.
 */
#include "Korrafin/Movie/LMMovieImageInterface.h"

LMMovieImageInterface::~LMMovieImageInterface() = default;
LMMovieImageBitmapDrawing::~LMMovieImageBitmapDrawing() = default;

pf::image::Image LMMovieImageInterface::currentEffectImageInFrame(const LMOutputFrame& frame) const
{
    const pf::image::Image edited = currentEffectImage();
    if (edited.isNull() || frame.pixels.isEmpty())
        return edited;
    const QSizeF output = outputSize();
    return edited.transformed(lm_output_to_frame(output, frame)).cropped(lm_frame_rect(output, frame));
}
