/*
 * Gives the frame preview its ground colour and hands both static compositing calls straight to
 * ImageExtention. It adds no state or painting of its own, so what appears on screen is up to
 * PlayerFrameView.
 */
#include "View/ClipEditView/ClipEditMovieDisplayView.h"

#include "AppExtention/Function/ImageExtention.h"

ClipEditMovieDisplayView::ClipEditMovieDisplayView(QWidget* parent)
    : PlayerFrameView(QColor::fromRgbF(0.12f, 0.12f, 0.12f, 1.0f), parent)
{
}

ClipEditMovieDisplayView::~ClipEditMovieDisplayView() = default;

pf::image::Image ClipEditMovieDisplayView::composition(
    const QString& filterName, const pf::image::Image& image, const pf::image::Image& background)
{
    return ImageExtention::composition(filterName, image, background);
}

pf::image::Image ClipEditMovieDisplayView::sourceOverImage(
    const pf::image::Image& image, const pf::image::Image& background)
{
    return ImageExtention::sourceOverImage(image, background);
}
