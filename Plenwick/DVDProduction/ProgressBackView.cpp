/*
 * Draws a fixed picture of a scrub bar from named images, skipping those that fail to load; it
 * reads no player and takes no input.
 */
#include "DVDProduction/ProgressBackView.h"

#include "AppExtention/Function/SlicedImage.h"

#include <QPainter>

ProgressBackView::ProgressBackView(QWidget* parent)
    : QWidget(parent)
{
}

ProgressBackView::~ProgressBackView() = default;

void ProgressBackView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double h = height();
    // Places are the pictures' lower-left corners measured from the view's lower left.
    auto draw = [&](const QString& name, double x, double y, double width = -1) {
        const QImage image = SlicedImage::named(name);
        if (image.isNull())
            return;
        // A negative width means the picture's own width; only the track is stretched.
        const double w = width < 0 ? image.width() : width;
        // Flips y to Qt's downward rows: in a view 80 high, a picture 10 high at y = 26 gets its
        // top at 80 - 26 - 10 = 44.
        painter.drawImage(QRectF(x, h - y - image.height(), w, image.height()), image);
    };
    draw(QStringLiteral("TimelineBack.png"), 0, 26, width());
    draw(QStringLiteral("PlayBtn2.png"), 220, 32);
    draw(QStringLiteral("ChapterImage.png"), 110, 1);
    draw(QStringLiteral("ChapterImage2.png"), 310, 1);
    draw(QStringLiteral("ChapterImage2.png"), 610, 1);
}
