// The frame operations that every frame object handed out by a movie or a player answers.
#pragma once

#include "Korrafin/Base/LMPlacedImage.h"

#include <QSizeF>

#include <memory>

class __attribute__((visibility("default"))) LMMovieImageInterface {
public:
    virtual ~LMMovieImageInterface();

    // The edited picture at the output size.
    virtual LMPlacedImage currentEffectImage() const = 0;
    // The unedited frame.
    virtual LMPlacedImage currentCIImage() const = 0;
    virtual QSizeF originSize() const = 0;
    virtual QSizeF displaySize() const = 0;
    virtual QSizeF outputSize() const = 0;
    // An independent frame object showing the same picture and settings.
    virtual std::shared_ptr<LMMovieImageInterface> getReferencedMovieImage() const = 0;
};
