/*
 * Draws the sample picture and, when the pointer is inside or a value is changing, the highlight
 * over it. The mouse handlers keep the pointer flag and ask for a redraw; the changing flag is set
 * from outside, and its setter leaves the redraw to the caller. The sheet is held weakly, so once
 * it is gone only the sample is drawn.
 */
#include "View/MenuSheets/ChooseBorderPreviewView.h"

#include "Controller/PlayModeWindowController.h"
#include "View/MenuSheets/MenuSheetLook.h"

#include <QEnterEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// A menu button on a dusky ground: what a highlight is laid over.
QImage sampleButtonImage()
{
    // A new QImage has undefined pixels; the ground below covers all of them before anything
    // translucent is drawn.
    QImage image(240, 135, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, image.height());
    ground.setColorAt(0, QColor(52, 74, 110));
    ground.setColorAt(1, QColor(18, 26, 44));
    painter.fillRect(image.rect(), ground);
    const QRectF button(70, 40, 100, 55);
    painter.setPen(QPen(QColor(230, 230, 230), 3));
    painter.setBrush(QColor(255, 255, 255, 40));
    painter.drawRoundedRect(button, 10, 10);
    MenuSheetLook::fillPlayTriangle(painter, QRectF(108, 52, 28, 31));
    return image;
}

} // namespace

// Knows a single name and returns a null image for others. The picture is drawn at the first
// request and then shared by later ones.
QImage ChooseBorderPreviewView::namedImage(const QString& name)
{
    if (name != QLatin1String("ColorChosenImage"))
        return {};
    static const QImage image = sampleButtonImage();
    return image;
}

ChooseBorderPreviewView::ChooseBorderPreviewView(QWidget* parent)
    : QWidget(parent)
    , m_image(namedImage(QStringLiteral("ColorChosenImage")))
{
    // Moves are heard without a button down, so a pointer already inside is noticed.
    setMouseTracking(true);
}

ChooseBorderPreviewView::~ChooseBorderPreviewView() = default;

void ChooseBorderPreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    painter.drawImage(bounds, m_image);
    auto sheet = controller();
    if (!sheet || (!m_isMouseEntered && !m_isChangingValue))
        return;
    const double width = std::max(0.0, double(sheet->borderWidth()));
    // In a 200 by 100 view a width of 20 leaves 160 by 60 inside, while 60 would make the height
    // -20, and the border then fills the whole view.
    QRectF inner = bounds.adjusted(width, width, -width, -width);
    // A border wider than half the view leaves no inside.
    if (!inner.isValid())
        inner = QRectF();
    QPainterPath ring;
    // With odd-even filling the inner rectangle becomes a hole, so a translucent border does not
    // tint the fill colour inside it.
    ring.setFillRule(Qt::OddEvenFill);
    ring.addRect(bounds);
    if (!inner.isEmpty())
        ring.addRect(inner);
    painter.fillPath(ring, MenuSheetLook::withAlpha(sheet->borderColor(), sheet->borderColorAlpha()));
    if (!inner.isEmpty())
        painter.fillRect(inner, MenuSheetLook::withAlpha(sheet->fillColor(), sheet->fillColorAlpha()));
}

void ChooseBorderPreviewView::enterEvent(QEnterEvent* event)
{
    m_isMouseEntered = true;
    update();
    QWidget::enterEvent(event);
}

void ChooseBorderPreviewView::mouseMoveEvent(QMouseEvent* event)
{
    // Only the first move after entering needs a redraw; later ones change nothing shown.
    if (!m_isMouseEntered) {
        m_isMouseEntered = true;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void ChooseBorderPreviewView::leaveEvent(QEvent* event)
{
    m_isMouseEntered = false;
    update();
    QWidget::leaveEvent(event);
}
