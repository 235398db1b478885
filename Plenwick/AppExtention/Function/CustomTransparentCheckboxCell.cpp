/*
 * Draws a check box as one state picture followed by a title with a shadow, and tells Qt where
 * both parts lie. boxRect is the shared source of the box's position: drawControl paints there,
 * and subElementRect reports it and starts the title to its right. pixelMetric reports the
 * matching indicator size. Elements and metrics not handled here fall through to QProxyStyle.
 */
#include "AppExtention/Function/CustomTransparentCheckboxCell.h"

#include "AppExtention/Function/CustomTransparentButtonCell.h"
#include "AppExtention/Function/SlicedImage.h"

#include <QPainter>
#include <QStyleOptionButton>

#include <cmath>

namespace {

// Layout measures the unchecked, unpressed picture, while drawControl places the box by the size
// of the picture it draws. The two agree as long as the state pictures share one size.
QSize boxSize()
{
    return SlicedImage::named(QStringLiteral("TransparentCheckboxOffN")).size();
}

} // namespace

QColor CustomTransparentCheckboxCell::interiorColor(bool enabled)
{
    return enabled ? QColor::fromRgbF(1, 1, 1, 0.9) : QColor::fromRgbF(0.6, 0.6, 0.6, 1);
}

QString CustomTransparentCheckboxCell::boxImageName(bool highlighted, bool on)
{
    if (on)
        return highlighted ? QStringLiteral("TransparentCheckboxOnP") : QStringLiteral("TransparentCheckboxOnN");
    return highlighted ? QStringLiteral("TransparentCheckboxOffP") : QStringLiteral("TransparentCheckboxOffN");
}

// The top works out as y + (H + h) / 2 - 15, which centres a picture 15 high. A frame at y 0, 20
// high, with such a picture gives 20 - 2.5 - 15 = 2.5, and lround takes halves away from zero, so
// 3.
QRect CustomTransparentCheckboxCell::boxRect(const QRect& frame, const QSize& imageSize)
{
    // The frame counts from the top, as the flipped view the box was laid out for.
    const float y
        = float(frame.y()) + float(frame.height()) - (float(frame.height()) - float(imageSize.height())) / 2.0f - 15.0f;
    return QRect(QPoint(frame.x() + 1, int(std::lround(y))), imageSize);
}

QRect CustomTransparentCheckboxCell::subElementRect(
    SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    switch (element) {
    case SE_CheckBoxIndicator:
        return boxRect(option->rect, boxSize());
    case SE_CheckBoxContents: {
        const QRect box = boxRect(option->rect, boxSize());
        // QRect::right() is the last pixel inside, hence the + 1 here and below. In a frame 100
        // wide at x 0, a box 14 wide starts at 1 and ends at 14; with a spacing of 4 the title
        // starts at 19 and is 81 wide.
        const int left = box.right() + 1 + QProxyStyle::pixelMetric(PM_CheckBoxLabelSpacing, option, widget);
        return QRect(left, option->rect.y(), qMax(0, option->rect.right() + 1 - left), option->rect.height());
    }
    default:
        return QProxyStyle::subElementRect(element, option, widget);
    }
}

int CustomTransparentCheckboxCell::pixelMetric(
    PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_IndicatorWidth:
        // The extra pixel is the gap boxRect leaves at the left of the frame.
        return boxSize().width() + 1;
    case PM_IndicatorHeight:
        return boxSize().height();
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void CustomTransparentCheckboxCell::drawControl(
    ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const auto* box = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_CheckBox || !box) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const bool enabled = box->state & State_Enabled;
    const bool on = box->state & (State_On | State_NoChange);
    const QImage image = SlicedImage::named(boxImageName(box->state & State_Sunken, on));
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Dims the picture of a disabled box; restore keeps this from reaching the title, which has
    // its own disabled colour.
    painter->setOpacity(enabled ? 1.0 : 0.6);
    painter->drawImage(boxRect(box->rect, image.size()), image);
    painter->restore();

    if (box->text.isEmpty())
        return;
    const QRect textRect = subElementRect(SE_CheckBoxContents, box, widget);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
    painter->save();
    painter->setFont(CustomTransparentButtonCell::titleFont(widget ? widget->font() : painter->font()));
    // The platform's default shadow: a third of black, one pixel down, no blur.
    painter->setPen(QColor::fromRgbF(0, 0, 0, 1.0 / 3.0));
    // The shadow goes first so that the title covers it.
    painter->drawText(textRect.translated(0, 1), flags, box->text);
    painter->setPen(interiorColor(enabled));
    painter->drawText(textRect, flags, box->text);
    painter->restore();
}
