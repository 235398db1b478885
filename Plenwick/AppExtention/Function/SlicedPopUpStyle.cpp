/*
 * Draws a combo box, or a push button with a menu, as a bezel with a picture and an elided title
 * on top. A combo box arrives in two calls, the complex control for the bezel and the label for
 * the contents, while a menu button gets both in one. Both paths meet in drawContents, which asks
 * the subclass hooks for rectangles, font and colour. Other controls go to the proxied style
 * unchanged.
 */
#include "AppExtention/Function/SlicedPopUpStyle.h"

#include <QComboBox>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QWidget>

namespace {

// The platform's room for the picture and title: inside the bezel's caps.
constexpr int kLeftInset = 8;
constexpr int kRightInset = 20;
constexpr int kImageSpacing = 4;

} // namespace

// Mini is tested first and wins if both attributes are set; a null widget counts as regular.
int SlicedPopUpStyle::controlSize(const QWidget* widget)
{
    if (widget && widget->testAttribute(Qt::WA_MacMiniSize))
        return 2;
    if (widget && widget->testAttribute(Qt::WA_MacSmallSize))
        return 1;
    return 0;
}

// The rectangle is moved, not resized, so its right edge shifts too. A picture on the left pushes
// the title 2 to the right; one on the right pulls it 3 to the left, and then only for a
// right-aligned title.
QRect SlicedPopUpStyle::adjustTitleRectForImage(QRect rect, bool hasImage, int imagePosition, Qt::Alignment alignment)
{
    if (!hasImage)
        return rect;
    switch (imagePosition) {
    case ImageOnly:
    case ImageOverlaps:
    case ImageAbove:
    case ImageBelow:
        return rect;
    case ImageRight:
        if (alignment & Qt::AlignRight)
            rect.translate(-3, 0);
        return rect;
    case ImageLeft:
    case NoImage:
        rect.translate(2, 0);
        return rect;
    default:
        return rect;
    }
}

QRect SlicedPopUpStyle::imageRectForBounds(const QRect& platformRect, int) const
{
    return platformRect;
}

// The invalid QSize for a null icon counts as empty, which is how drawContents learns that there
// is no picture.
QSize SlicedPopUpStyle::imageSize(const QIcon& icon, const QSize& iconSize) const
{
    return icon.isNull() ? QSize() : iconSize;
}

void SlicedPopUpStyle::drawImage(QPainter* painter, const QIcon& icon, const QRect& rect, bool enabled) const
{
    icon.paint(painter, rect, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
}

QSize SlicedPopUpStyle::sizeFromContents(
    ContentsType type, const QStyleOption* option, const QSize& contentsSize, const QWidget* widget) const
{
    // The platform's size is the lower limit. A longest title of 60 needs 8 + 60 + 20 = 88, which
    // replaces a platform width of 75 but not one of 100.
    QSize size = QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    if (type != CT_ComboBox || !combo)
        return size;
    // Measured in the font drawContents paints with, not the widget's own, or titles could be
    // elided in a box sized for them.
    const QFontMetrics metrics(titleFont(controlSize(widget)));
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i)
        widest = qMax(widest, metrics.horizontalAdvance(combo->itemText(i)));
    // The title shows between the caps.
    size.setWidth(qMax(size.width(), kLeftInset + widest + kRightInset));
    return size;
}

void SlicedPopUpStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    if (control != CC_ComboBox) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Only the bezel: QComboBox paints its label separately, through CE_ComboBoxLabel in
    // drawControl.
    drawBezel(painter, option->rect, option->state & State_Sunken, false);
}

void SlicedPopUpStyle::drawControl(
    ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    if (element == CE_ComboBoxLabel) {
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
            drawContents(painter, combo->rect, combo->currentIcon, combo->iconSize, combo->currentText,
                combo->state & State_Enabled, widget);
            return;
        }
    }
    if (element == CE_PushButton) {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        // A push button without a menu falls through to the proxied style, as does an option of an
        // unexpected type.
        if (button && (button->features & QStyleOptionButton::HasMenu)) {
            // State_On counts as pressed too, so a checked button keeps the pressed bezel.
            drawBezel(painter, button->rect, button->state & (State_Sunken | State_On), true);
            drawContents(painter, button->rect, button->icon, button->iconSize, button->text,
                button->state & State_Enabled, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void SlicedPopUpStyle::drawContents(QPainter* painter, const QRect& frame, const QIcon& icon, const QSize& iconSize,
    const QString& text, bool enabled, const QWidget* widget) const
{
    const int size = controlSize(widget);
    const QRect content = frame.adjusted(kLeftInset, 0, -kRightInset, 0);
    const QSize shown = imageSize(icon, iconSize);
    const bool hasImage = !shown.isEmpty();
    // A pop-up shows its picture left of the title.
    const int position = hasImage ? ImageLeft : NoImage;
    QRect titlePlatform = content;
    if (hasImage) {
        // Centred vertically at the left inset; this is the proposal that imageRectForBounds may
        // adjust.
        const QRect platform(QPoint(content.x(), content.y() + (content.height() - shown.height()) / 2), shown);
        drawImage(painter, icon, imageRectForBounds(platform, position), enabled);
        // QRect::right() is x + width - 1, hence the + 1. In a frame at x 0, a picture 16 wide
        // covers 8 to 23 and the title starts at 28. The unadjusted rectangle is used, so a cell
        // that moves its picture does not move the title with it.
        titlePlatform.setLeft(platform.right() + 1 + kImageSpacing);
    }
    if (text.isEmpty())
        return;
    const QRect titleRect = titleRectForBounds(titlePlatform, size, hasImage, position, Qt::AlignLeft);
    const QFont font = titleFont(size);
    painter->save();
    painter->setFont(font);
    painter->setPen(titleColor(enabled));
    // Elided with the metrics of the font set above and to the adjusted width, so the cut matches
    // what is drawn.
    const QString shownText = QFontMetrics(font).elidedText(text, Qt::ElideRight, titleRect.width());
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, shownText);
    painter->restore();
}
