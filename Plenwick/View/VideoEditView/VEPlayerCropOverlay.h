// Where the crop and watermark rectangle editor sits over the video sheet's previews. The
// sheet places it (its frame is the fitted picture), gives it the rectangle in its own points
// (y up, from the lower left of its bounds) and the move-only mode, and hears every change
// through the callback. This overlay holds that state and draws nothing; the interactive
// editor takes its place.
#pragma once

#include <QRectF>
#include <QWidget>

#include <functional>

class VEPlayerCropOverlay : public QWidget {
    Q_OBJECT

public:
    explicit VEPlayerCropOverlay(QWidget* parent = nullptr);
    ~VEPlayerCropOverlay() override;

    // In the view's points, y up.
    QRectF cropRect() const { return m_cropRect; }
    void setCropRect(const QRectF& rect);
    // A text watermark can be moved but not resized.
    bool onlyMove() const { return m_onlyMove; }
    void setOnlyMove(bool onlyMove) { m_onlyMove = onlyMove; }
    // The smallest side of the rectangle, in the view's points.
    float minFrameLength() const { return 20; }
    // Run after each change the user makes (not after setCropRect).
    void setChangeHandler(std::function<void()> handler) { m_changeHandler = std::move(handler); }
    // The user's change: stores and tells the sheet.
    void userChangedCropRect(const QRectF& rect);

private:
    QRectF m_cropRect;
    bool m_onlyMove = false;
    std::function<void()> m_changeHandler;
};
