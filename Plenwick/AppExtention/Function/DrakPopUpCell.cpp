/*
 * Supplies the pictures, title place, font and icon drawing for a dark pop-up by overriding
 * SlicedPopUpStyle. bezelImageNames picks three picture names for the state, and drawBezel loads
 * and joins them. The title font and offset are the same for each control size.
 */
#include "AppExtention/Function/DrakPopUpCell.h"

#include "AppExtention/Function/CommonFunction.h"
#include "AppExtention/Function/SlicedImage.h"

#include <QPainter>

namespace {

const QString kActionImageName = QStringLiteral("NSActionTemplate");

} // namespace

QColor DrakPopUpCell::foregroundColor(bool enabled)
{
    return enabled ? QColor::fromRgbF(1, 1, 1, 1) : QColor::fromRgbF(0.6, 0.6, 0.6, 1);
}

// The right-hand pull-down names do not follow the pattern of the others, so they cannot be built
// by adding a state letter.
QStringList DrakPopUpCell::bezelImageNames(bool pressed, bool pullsDown)
{
    if (pressed)
        return { QStringLiteral("DrakPopUpLeftP.tiff"), QStringLiteral("DrakPopUpFillP.tiff"),
            pullsDown ? QStringLiteral("DrakPopUplDownRightP.tif") : QStringLiteral("DrakPopUpRightP.tiff") };
    return { QStringLiteral("DrakPopUpLeftN.tiff"), QStringLiteral("DrakPopUpFillN.tiff"),
        pullsDown ? QStringLiteral("DrakPopUpDownRightN.tif") : QStringLiteral("DrakPopUpRightN.tiff") };
}

void DrakPopUpCell::drawBezel(QPainter* painter, const QRect& frame, bool pressed, bool pullsDown) const
{
    const QStringList names = bezelImageNames(pressed, pullsDown);
    QRectF bezel(frame);
    // The height comes from the normal fill in both states, so pressing does not change it.
    bezel.setHeight(SlicedImage::named(QStringLiteral("DrakPopUpFillN.tiff")).height());
    SlicedImage::drawThreePart(*painter, bezel, SlicedImage::named(names[0]), SlicedImage::named(names[1]),
        SlicedImage::named(names[2]), false);
}

QRect DrakPopUpCell::titleRectForBounds(
    const QRect& platformRect, int, bool hasImage, int imagePosition, Qt::Alignment alignment) const
{
    // A rectangle at (20, 10) and 60 wide becomes (18, 6) and 66 wide.
    QRect rect = platformRect.translated(-2, -4);
    rect.setWidth(rect.width() + 6);
    return adjustTitleRectForImage(rect, hasImage, imagePosition, alignment);
}

QFont DrakPopUpCell::titleFont(int) const
{
    return CommonFunction::systemFont(13);
}

QSize DrakPopUpCell::imageSize(const QIcon& icon, const QSize& iconSize) const
{
    // A null icon gives an invalid QSize, which counts as empty.
    if (icon.isNull())
        return {};
    return icon.name() == kActionImageName ? QSize(10, 10) : iconSize;
}

void DrakPopUpCell::drawImage(QPainter* painter, const QIcon& icon, const QRect& rect, bool) const
{
    // Drawn whole and upright, as the picture is.
    painter->save();
    // The painter may arrive with another mode or opacity, so both are set here and undone by
    // restore.
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setOpacity(1.0);
    // The enabled flag is ignored and the normal pixmap requested, so a disabled pop-up's icon is
    // not greyed.
    painter->drawPixmap(rect, icon.pixmap(rect.size()));
    painter->restore();
}
