#include "View/VideoEditView/VEMoviePlayerDisplayView.h"

#include "Korrafin/Movie/LMMovieImageInterface.h"

VEMoviePlayerDisplayView::VEMoviePlayerDisplayView(QWidget* parent)
    : PlayerFrameView(QColor::fromRgbF(0.2f, 0.2f, 0.2f, 1.0f), parent)
{
}

// The sheet sizes its origin view by the source's pixels, so the picture keeps them too.
QSizeF VEMoviePlayerDisplayView::originSizeOf(const LMMovieImageInterface& frame) const
{
    return frame.originSize();
}
