// The common face of the library pickers' tiles: a thumbnail fitted into the bounds inset by
// 10 points, and a yellow rounded mark when the tile's resource is the one in use. Each picker
// says what "in use" means and what a click does.
#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>

class QPainter;

class LibraryTileView : public QWidget {
    Q_OBJECT

public:
    explicit LibraryTileView(QWidget* parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    // The bounds inset by 10 points on every side.
    QRectF imageRect() const;
    // Whether the tile's resource is the one the edited object uses, asked at every paint.
    virtual bool isChosen() const = 0;
    // The yellow rounded mark of a chosen tile, inset by 3 points from the bounds.
    static void drawChosenMark(QPainter& painter, const QRectF& bounds);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};
