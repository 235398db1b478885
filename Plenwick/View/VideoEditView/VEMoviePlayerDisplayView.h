// A preview of the video sheet: the player's current frame fitted into the view on a grey
// ground, edited, or unedited at its origin size when showOrigin is set.
#pragma once

#include "View/PlayerFrameView.h"

class VEMoviePlayerDisplayView : public PlayerFrameView {
    Q_OBJECT

public:
    explicit VEMoviePlayerDisplayView(QWidget* parent = nullptr);

protected:
    QSizeF originSizeOf(const LMMovieImageInterface& frame) const override;
};
