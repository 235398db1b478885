/*
 * Paints a scroll bar from cap and fill pictures over a translucent grey. A style of its own works
 * out the knob's place from the range, page step and position; Qt asks that style when handling
 * the mouse, and knobRect asks it when painting. setUp installs the style and fixes the direction
 * from the frame's shape, which then decides the set of pictures to draw.
 */
#include "AppExtention/Function/CustomScroller.h"

#include "AppExtention/Function/SlicedImage.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionSlider>

// Two caps and a fill for the knob and for the slot, in each direction. images() fills the members
// by position, so their order must match the list there.
struct CustomScroller::Images {
    QImage knobTop, knobVerticalFill, knobBottom, slotTop, slotVerticalFill, slotBottom;
    QImage knobLeft, knobHorizontalFill, knobRight, slotLeft, slotHorizontalFill, slotRight;
};

namespace {

// Lays the scroll bar out without arrows: the slot is the whole bar, so the knob's place that
// the mouse finds is the one drawn.
class NoArrowScrollerStyle : public QProxyStyle {
public:
    QRect subControlRect(
        ComplexControl control, const QStyleOptionComplex* option, SubControl sub, const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar)
            return QProxyStyle::subControlRect(control, option, sub, widget);
        const QRect slot = bar->rect;
        const bool vertical = bar->orientation == Qt::Vertical;
        const int length = vertical ? slot.height() : slot.width();
        // Taken in 64 bits because the difference of two ints can overflow an int.
        const qint64 range = qint64(bar->maximum) - bar->minimum;
        int knobLength = length;
        if (range > 0) {
            const qint64 page = qMax(bar->pageStep, 0);
            // The knob's share of the bar is the page's share of the whole content: 200 pixels,
            // range 300 and page 100 give 200 * 100 / 400 = 50.
            knobLength = int(qint64(length) * page / qMax<qint64>(range + page, 1));
            // The minimum is itself capped at the bar's length, so the bounds stay in order on a
            // tiny bar: 10 pixels long gives a knob of 10, not 16.
            knobLength
                = qBound(qMin(length, proxy()->pixelMetric(PM_ScrollBarSliderMin, bar, widget)), knobLength, length);
        }
        // Uses the slider position rather than the value, so the knob follows a drag even while
        // the value lags behind. With a 50 pixel knob on 200 pixels, position 150 of 0 to 300
        // starts it at 75.
        const int knobStart = QStyle::sliderPositionFromValue(
            bar->minimum, bar->maximum, bar->sliderPosition, length - knobLength, bar->upsideDown);
        auto along = [&](int start, int size) {
            return vertical ? QRect(slot.x(), slot.y() + start, slot.width(), size)
                            : QRect(slot.x() + start, slot.y(), size, slot.height());
        };
        switch (sub) {
        case SC_ScrollBarGroove:
            return slot;
        case SC_ScrollBarSlider:
            return along(knobStart, knobLength);
        // The page areas are what the knob leaves on either side: for a knob from 75 to 125 on 200
        // pixels, 0 to 75 here and 125 to 200 below.
        case SC_ScrollBarSubPage:
            return along(0, knobStart);
        case SC_ScrollBarAddPage:
            return along(knobStart + knobLength, length - knobStart - knobLength);
        // Arrow buttons and other parts get an empty rectangle, so they take no room.
        default:
            return {};
        }
    }

    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option, const QPoint& point,
        const QWidget* widget) const override
    {
        if (control != CC_ScrollBar)
            return QProxyStyle::hitTestComplexControl(control, option, point, widget);
        // Tests the rectangles computed above instead of the base style's, so clicks agree with
        // this layout.
        for (SubControl sub : { SC_ScrollBarSlider, SC_ScrollBarSubPage, SC_ScrollBarAddPage }) {
            if (subControlRect(control, option, sub, widget).contains(point))
                return sub;
        }
        return SC_None;
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        // The knob is at least its two caps long.
        if (metric == PM_ScrollBarSliderMin)
            return 16;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

CustomScroller::CustomScroller(const QRect& frame, QWidget* parent)
    : QScrollBar(parent)
{
    setUp(frame);
}

// The direction comes from the geometry the widget has at this moment; a later resize does not
// change it.
CustomScroller::CustomScroller(QWidget* parent)
    : QScrollBar(parent)
{
    setUp(geometry());
}

// The scroll area takes ownership of the new bars and deletes those they replace, so pointers to
// the old ones must not be kept.
void CustomScroller::useIn(QAbstractScrollArea* view)
{
    if (!view)
        return;
    // Each made in its direction's shape, which decides how it draws.
    view->setVerticalScrollBar(new CustomScroller(QRect(0, 0, 15, 200)));
    view->setHorizontalScrollBar(new CustomScroller(QRect(0, 0, 200, 15)));
}

void CustomScroller::setUp(const QRect& frame)
{
    images();
    auto* style = new NoArrowScrollerStyle;
    // setStyle does not take ownership; as a child, the style is deleted along with the bar.
    style->setParent(this);
    setStyle(style);
    setGeometry(frame);
    // Narrower than tall is vertical: 15 x 200 gives 0.075, 200 x 15 gives about 13.3. A square or
    // a zero height, which the first test keeps out of the division, is horizontal.
    m_vertical = frame.height() > 0 && double(frame.width()) / double(frame.height()) < 1.0;
    setOrientation(m_vertical ? Qt::Vertical : Qt::Horizontal);
    setValue(0);
}

const CustomScroller::Images& CustomScroller::images()
{
    // Loaded once, on first use, and shared by all the bars.
    static const Images shared = [] {
        auto named = [](const char* name) { return SlicedImage::named(QString::fromLatin1(name)); };
        return Images { named("TransparentScrollerKnobTop.tif"), named("TransparentScrollerKnobVerticalFill.tif"),
            named("TransparentScrollerKnobBottom.tif"), named("TransparentScrollerSlotTop.tif"),
            named("TransparentScrollerSlotVerticalFill.tif"), named("TransparentScrollerSlotBottom.tif"),
            named("TransparentScrollerKnobLeft.tif"), named("TransparentScrollerKnobHorizontalFill.tif"),
            named("TransparentScrollerKnobRight.tif"), named("TransparentScrollerSlotLeft.tif"),
            named("TransparentScrollerSlotHorizontalFill.tif"), named("TransparentScrollerSlotRight.tif") };
    }();
    return shared;
}

QColor CustomScroller::backgroundColor()
{
    return QColor::fromRgbF(0.53, 0.53, 0.53, 0.555);
}

void CustomScroller::drawKnobSlotInRect(QPainter& painter, const QRect& rect, bool) const
{
    const Images& i = images();
    if (m_vertical)
        SlicedImage::drawThreePart(painter, rect, i.slotTop, i.slotVerticalFill, i.slotBottom, true);
    else
        SlicedImage::drawThreePart(painter, rect, i.slotLeft, i.slotHorizontalFill, i.slotRight, false);
}

// Builds the option from the bar's current state on each call, so the knob needs no cached place
// to keep in step.
QRect CustomScroller::knobRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

void CustomScroller::drawKnob(QPainter& painter) const
{
    const Images& i = images();
    if (m_vertical)
        SlicedImage::drawThreePart(painter, knobRect(), i.knobTop, i.knobVerticalFill, i.knobBottom, true);
    else
        SlicedImage::drawThreePart(painter, knobRect(), i.knobLeft, i.knobHorizontalFill, i.knobRight, false);
}

void CustomScroller::paintEvent(QPaintEvent*)
{
    // Painted back to front: the grey, then the slot, then the knob on top.
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor());
    drawKnobSlotInRect(painter, rect(), false);
    // As the platform's scroller: no knob when there is nothing to scroll or it is disabled.
    if (isEnabled() && maximum() > minimum())
        drawKnob(painter);
}
