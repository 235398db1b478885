// An image well: shows a picture fitted and centred, and takes a picture file or picture data
// dropped on it.
#pragma once

#include <QImage>
#include <QWidget>

class ImageWell : public QWidget {
    Q_OBJECT

public:
    explicit ImageWell(QWidget* parent = nullptr);

    QImage image() const { return m_image; }
    // Shows the picture (null shows an empty well); tells no one.
    void setImage(const QImage& image);

signals:
    // A picture was dropped; image() already answers it.
    void imageDropped(const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QImage m_image;
};
