// The chapter sheet's preview: the player's current frame fitted into the view on a dark grey
// ground, with its video edits unless showOrigin is set.
#pragma once

#include "ImageFilter/Image.h"
#include "View/PlayerFrameView.h"

class ClipEditMovieDisplayView : public PlayerFrameView {
    Q_OBJECT

public:
    explicit ClipEditMovieDisplayView(QWidget* parent = nullptr);
    ~ClipEditMovieDisplayView() override;

    static pf::image::Image composition(
        const QString& filterName, const pf::image::Image& image, const pf::image::Image& background);
    static pf::image::Image sourceOverImage(const pf::image::Image& image, const pf::image::Image& background);
};
