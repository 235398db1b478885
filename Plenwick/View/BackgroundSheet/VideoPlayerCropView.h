// The crop rectangle over a video preview: eight handles (four corners in keep-proportion
// mode), the area outside the rectangle darkened, drags of a handle or of the whole rectangle,
// and arrow-key nudges of one point. The owner sets the frame over the displayed picture and
// the rectangle, and is told after every change; mapping to video pixels is the owner's.
#pragma once

#include "View/BackgroundSheet/CropRectView.h"

// What an owner of a crop overlay answers.
class VideoPlayerCropViewDelegate {
public:
    virtual ~VideoPlayerCropViewDelegate() = default;
    virtual void playerCropDidChanged() = 0;
};

class VideoPlayerCropView : public SquareHandleCropView {
    Q_OBJECT

public:
    explicit VideoPlayerCropView(QWidget* parent = nullptr);

    // The owner, not retained: it clears itself before it goes.
    VideoPlayerCropViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(VideoPlayerCropViewDelegate* delegate) { m_delegate = delegate; }
    VideoPlayerCropViewDelegate* controller() const { return m_delegate; }

    // Only the corners can be dragged and width and height keep the ratio they had at the press.
    bool keepOriginalProportion() const { return m_keepOriginalProportion; }
    void setKeepOriginalProportion(bool keep);
    // Width over height of the rectangle, taken at each press in keep-proportion mode.
    float originalSizeProportion() const { return m_originalSizeProportion; }

    bool allowDragType(unsigned kind) const override;

    // One step of a free drag, a move or a nudge, from window point a to b, and of a drag
    // keeping the proportion. Both set the rectangle.
    void doDragAction(unsigned kind, const QPointF& a, const QPointF& b, const QRectF& old);
    void doDragActionForOrigin(unsigned kind, const QPointF& a, const QPointF& b, const QRectF& old);

protected:
    QRectF dragStep(unsigned kind, const QPointF& from, const QPointF& to, const QRectF& old) override;
    void pressBegins() override;
    void cropDidChange(bool release) override;
    void drawCrop(QPainter& painter) override;

private:
    QRectF freeDrag(unsigned kind, const QPointF& d, const QRectF& old) const;
    QRectF proportionalDrag(unsigned kind, const QPointF& d, const QRectF& old) const;
    void tellDelegate();

    VideoPlayerCropViewDelegate* m_delegate = nullptr;
    bool m_keepOriginalProportion = false;
    float m_originalSizeProportion = 0;
};
