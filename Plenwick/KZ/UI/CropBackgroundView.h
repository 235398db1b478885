// The working area of the photo crop sheet: the photo fitted into the view with a 12 pt margin,
// darkened outside the crop rectangle that its delegate reports. Rectangles are in this view's
// coordinates with y growing upwards, the space the crop frame view lives in.
#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>

class CropBackgroundViewDelegate {
public:
    virtual ~CropBackgroundViewDelegate();
    // The crop rectangle to keep clear.
    virtual QRectF getVisualCropFrame() = 0;
    // The view's size changed and the photo was laid out again.
    virtual void cropBackgroundViewDidLayout() { }
};

class CropBackgroundView : public QWidget {
    Q_OBJECT

public:
    static constexpr double kMargin = 12;

    explicit CropBackgroundView(QWidget* parent = nullptr);
    ~CropBackgroundView() override;

    CropBackgroundViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(CropBackgroundViewDelegate* delegate) { m_delegate = delegate; }
    QImage displayImage() const { return m_displayImage; }
    void setDisplayImage(const QImage& image) { m_displayImage = image; }
    QRectF displayImageFrame() const { return m_displayImageFrame; }

    // Fits the image into the bounds less the margin, centred; nothing without an image.
    void makeDisplayImageRect();
    // The delegate's crop rectangle, or an empty one without a delegate.
    QRectF getVisualCropFrame() const;
    // A y-up rectangle of this view in widget coordinates.
    QRectF toWidget(const QRectF& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CropBackgroundViewDelegate* m_delegate = nullptr;
    QImage m_displayImage;
    QRectF m_displayImageFrame;
};
