/*
 * Draws a push button as a three-part picture bezel with the platform style's own label on top.
 * drawControl handles the whole push-button element: it draws the bezel first, then gives
 * QProxyStyle a copy of the option with its colour and rectangle changed. Other elements, and
 * options of another type, go to QProxyStyle unchanged.
 */
#include "AppExtention/Function/CustomTransparentButtonCell.h"

#include "AppExtention/Function/CommonFunction.h"
#include "AppExtention/Function/SlicedImage.h"

#include <QPainter>
#include <QStyleOptionButton>

QColor CustomTransparentButtonCell::interiorColor(bool enabled)
{
    return enabled ? QColor::fromRgbF(1, 1, 1, 1) : QColor::fromRgbF(0.6, 0.6, 0.6, 1);
}

void CustomTransparentButtonCell::drawBezel(QPainter* painter, const QRect& frame, bool pressed)
{
    const QString state = pressed ? QStringLiteral("P") : QStringLiteral("N");
    const QImage left = SlicedImage::named(QStringLiteral("TransparentButtonLeft") + state);
    const QImage fill = SlicedImage::named(QStringLiteral("TransparentButtonFill") + state);
    const QImage right = SlicedImage::named(QStringLiteral("TransparentButtonRight") + state);
    // Heights follow the normal fill so a pressed button does not jump.
    const int height = SlicedImage::named(QStringLiteral("TransparentButtonFillN")).height();
    // With a frame at y 10, 30 high, and a normal fill 22 high, the top lands at 10 + (30 - 22) *
    // 0.5 = 14.
    QRectF bezel(frame);
    bezel.moveTop(frame.y() + (frame.height() - height) * 0.5);
    bezel.setHeight(height);
    SlicedImage::drawThreePart(*painter, bezel, left, fill, right, false);
}

QFont CustomTransparentButtonCell::titleFont(const QFont& cellFont)
{
    // Qt reports a pixel size of -1 for a font set in points; the rounded point size then stands
    // in.
    const int size = cellFont.pixelSize() > 0 ? cellFont.pixelSize() : qRound(cellFont.pointSizeF());
    return CommonFunction::systemFont(size);
}

void CustomTransparentButtonCell::drawControl(
    ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_PushButton || !button) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // A checked button looks the same as one held down.
    drawBezel(painter, button->rect, button->state & (State_Sunken | State_On));
    QStyleOptionButton label(*button);
    label.palette.setColor(QPalette::ButtonText, interiorColor(button->state & State_Enabled));
    label.rect = subElementRect(SE_PushButtonContents, button, widget);
    painter->save();
    // The label is drawn with the painter's font, so it is set here and put back by restore.
    painter->setFont(titleFont(widget ? widget->font() : painter->font()));
    QProxyStyle::drawControl(CE_PushButtonLabel, &label, painter, widget);
    painter->restore();
}
