// One cell of the background slideshow's photo grid: the photo's preview fitted into it, a
// yellow mark when it is the selected photo. A press in it selects the photo and hands the
// press on to the grid, which may start a drag.
#pragma once

#include <QRectF>
#include <QWidget>

#include <memory>

class BackPictureItem;

class MultiListImageItemView : public QWidget {
    Q_OBJECT

public:
    explicit MultiListImageItemView(QWidget* parent = nullptr);
    ~MultiListImageItemView() override;

    // The photo shown; not retained (the sheet's list holds it).
    std::shared_ptr<BackPictureItem> data() const { return m_data.lock(); }
    void setData(const std::shared_ptr<BackPictureItem>& data);

    // The bounds inset by 5 (the clickable area), the same in the grid's coordinates, and the
    // area of the thumbnail (inset by 5 more).
    QRectF contentRect() const;
    QRectF contentFrame() const;
    QRectF imageRect() const;
    // Keeps a picture of the cell in its photo, for dragging.
    void setDraggedImage();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::weak_ptr<BackPictureItem> m_data;
};
