// The still-picture canvas of the background-picture sheet: it draws the part of the picture
// the sheet shows (its imageCanvasRect) into the canvas rectangle and carries the crop overlay,
// converting the crop between canvas coordinates and the picture's own (the sheet's
// imageCropRect). Coordinates have their origin at the lower left, as the overlay's.
#pragma once

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <memory>

class BackgroundPictureWindowController;
class BgPictureShapeView;

class BgPictureCanvasView : public QWidget {
    Q_OBJECT

public:
    explicit BgPictureCanvasView(QWidget* parent = nullptr);

    QRectF canvasRect() const { return m_canvasRect; }
    void setCanvasRect(const QRectF& rect) { m_canvasRect = rect; }
    QImage image() const { return m_image; }
    void setImage(const QImage& image) { m_image = image; }
    // Canvas points per picture point, and where the picture's origin lands once scaled.
    float imageScale() const { return m_imageScale; }
    QPointF imageOffsetPoint() const { return m_imageOffsetPoint; }
    BgPictureShapeView* shapeView() const;

    static std::shared_ptr<BackgroundPictureWindowController> controller();

    // Sets the canvas rectangle, lays the overlay over the whole view and resets its crop to
    // the whole canvas rectangle.
    void updateViewBoundsWithRect(const QRectF& rect);
    // Shows the picture and maps the sheet's crop (picture coordinates) onto the overlay.
    void flushCanvasRectDrawWithImage(const QImage& image);
    // The overlay changed: its crop goes back to the sheet in picture coordinates.
    void playerCropDidChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF m_canvasRect;
    QImage m_image;
    float m_imageScale = 0;
    QPointF m_imageOffsetPoint;
    QPointer<BgPictureShapeView> m_shapeView;
};
