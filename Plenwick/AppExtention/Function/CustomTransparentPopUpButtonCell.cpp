/*
 * Draws the bezel of a pop-up from three pictures and shifts the platform's image and title
 * rectangles to suit them. It overrides the drawing and layout methods of SlicedPopUpStyle, and
 * each result depends on the arguments alone.
 */
#include "AppExtention/Function/CustomTransparentPopUpButtonCell.h"

#include "AppExtention/Function/CommonFunction.h"
#include "AppExtention/Function/SlicedImage.h"

QColor CustomTransparentPopUpButtonCell::interiorColor(bool enabled)
{
    return QColor::fromRgbF(1, 1, 1, enabled ? 1.0 : 0.6);
}

void CustomTransparentPopUpButtonCell::drawBezel(
    QPainter* painter, const QRect& frame, bool pressed, bool pullsDown) const
{
    const QString state = pressed ? QStringLiteral("P") : QStringLiteral("N");
    const QImage left = SlicedImage::named(QStringLiteral("TransparentPopUpLeft") + state);
    const QImage fill = SlicedImage::named(QStringLiteral("TransparentPopUpFill") + state);
    const QImage right = SlicedImage::named(
        (pullsDown ? QStringLiteral("TransparentPopUpPullDownRight") : QStringLiteral("TransparentPopUpRight"))
        + state);
    // The bezel keeps the frame's top and takes its height from the fill of the current state, so
    // it is not centred in a taller frame.
    QRectF bezel(frame);
    bezel.setHeight(fill.height());
    SlicedImage::drawThreePart(*painter, bezel, left, fill, right, false);
}

QRect CustomTransparentPopUpButtonCell::imageRectForBounds(const QRect& platformRect, int imagePosition) const
{
    // One pixel up for each position, then sideways by position: a rectangle at (10, 5) goes to
    // (14, 4) for ImageOnly and to (9, 4) for NoImage.
    QRect rect = platformRect.translated(0, -1);
    switch (imagePosition) {
    case ImageOnly:
    case ImageOverlaps:
    case ImageAbove:
    case ImageBelow:
        rect.translate(4, 0);
        break;
    case ImageRight:
        rect.translate(3, 0);
        break;
    case ImageLeft:
    case NoImage:
        rect.translate(-1, 0);
        break;
    default:
        break;
    }
    return rect;
}

QRect CustomTransparentPopUpButtonCell::titleRectForBounds(
    const QRect& platformRect, int controlSize, bool hasImage, int imagePosition, Qt::Alignment alignment) const
{
    // At size 0, a rectangle at (20, 5) and 60 wide becomes (18, 2) and 66 wide, so its right edge
    // moves out by 4.
    QRect rect = platformRect.translated(-2, controlSize == 0 ? -3 : -1);
    rect.setWidth(rect.width() + 6);
    return adjustTitleRectForImage(rect, hasImage, imagePosition, alignment);
}

QFont CustomTransparentPopUpButtonCell::titleFont(int controlSize) const
{
    return CommonFunction::systemFont(controlSize == 0 ? 13 : 11);
}
