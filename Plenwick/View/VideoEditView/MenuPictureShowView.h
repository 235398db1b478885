// The watermark tab's image well: shows the chosen watermark picture on a dark rounded ground
// and takes a dropped image file while the sheet edits a picture watermark.
#pragma once

#include <QImage>
#include <QWidget>

class MenuPictureShowView : public QWidget {
    Q_OBJECT

public:
    explicit MenuPictureShowView(QWidget* parent = nullptr);
    ~MenuPictureShowView() override;

    QImage showImage() const { return m_showImage; }
    void setShowImage(const QImage& image);
    // The picture fitted into the destination (y up, as the well's drawing computes it).
    static QRectF sizeMaxInSourceRect(const QSizeF& size, const QRectF& dest);
    // The sheet edits a watermark that is on and a picture.
    static bool videoEditCanUse();
    // Whether a drag may drop here now.
    bool acceptsDropNow() const;
    // The first path that loads as a picture goes to the sheet; answers true regardless.
    static bool performDropOfPaths(const QStringList& paths);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QImage m_showImage;
};
