// The crop and watermark rectangle over the video sheet's previews. On the crop tab it edits
// the crop of the unedited picture (orange and white dashes, the outside darkened); on the
// watermark tab it edits the watermark's box (a plain white border). Eight square handles
// resize it, the body moves it, arrow keys nudge it by one point; in move-only mode (a text
// watermark) there are no handles. The sheet places it, gives it the rectangle in its own
// points (y up, from the lower left of its bounds) and hears every change the user makes.
#pragma once

#include "View/BackgroundSheet/CropRectView.h"

#include <functional>

class VEPlayerCropView : public SquareHandleCropView {
    Q_OBJECT

public:
    explicit VEPlayerCropView(QWidget* parent = nullptr);
    ~VEPlayerCropView() override;

    // A text watermark can be moved but not resized.
    bool onlyMove() const { return m_onlyMove; }
    void setOnlyMove(bool onlyMove);

    // The owner's answer to a change; without one the rectangle still changes, unannounced.
    void setChangeHandler(std::function<void()> handler) { m_changeHandler = std::move(handler); }

    bool allowDragType(unsigned kind) const override;
    // One step of a drag, a move or a nudge, from point a to b (view coordinates) starting from
    // the old rectangle; sets the rectangle.
    void doDragAction(unsigned kind, const QPointF& a, const QPointF& b, const QRectF& old);

    // Tells the owner that the user changed the rectangle.
    void playerCropDidChanged();
    // A change made for the user: stores the rectangle and tells the owner.
    void userChangedCropRect(const QRectF& rect);

protected:
    QRectF dragStep(unsigned kind, const QPointF& from, const QPointF& to, const QRectF& old) override;
    void cropDidChange(bool release) override;
    void drawCrop(QPainter& painter) override;

private:
    // Filled squares for every offered handle kind, in the painter's colour.
    void drawDragPointRect(QPainter& painter, const QColor& colour) const;
    // Whether the sheet shows its watermark tab: the style follows it at every redraw.
    static bool editingWatermark();

    bool m_onlyMove = false;
    std::function<void()> m_changeHandler;
};
