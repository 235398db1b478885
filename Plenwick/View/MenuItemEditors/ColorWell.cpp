/*
 * A click runs choose(), which opens the modal colour dialog on the current colour, then stores
 * the picked one, repaints and signals. Nothing else emits colorPicked, so a host can call
 * setColor() without hearing its own change back.
 */
#include "View/MenuItemEditors/ColorWell.h"

#include <QColorDialog>
#include <QPainter>

ColorWell::ColorWell(QWidget* parent)
    : QPushButton(parent)
{
    setFixedSize(44, 24);
    connect(this, &QPushButton::clicked, this, &ColorWell::choose);
}

void ColorWell::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void ColorWell::choose()
{
    QColorDialog::ColorDialogOptions options;
    if (m_showsAlpha)
        options |= QColorDialog::ShowAlphaChannel;
    const QColor picked = QColorDialog::getColor(m_color, this, QString(), options);
    // A cancelled dialog returns an invalid colour; the old one then stays.
    if (!picked.isValid())
        return;
    setColor(picked);
    emit colorPicked(picked);
}

void ColorWell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(frame, isEnabled() ? QColor(90, 90, 90) : QColor(60, 60, 60));
    // In the fixed 44 by 24 well this is 36 by 16 pixels from (4, 4), 4 pixels clear of each edge.
    const QRect swatch = frame.adjusted(4, 4, -3, -3);
    // A checkerboard under a translucent colour shows its opacity.
    painter.fillRect(swatch, Qt::white);
    // Odd rows start one 6-pixel square further right; squares crossing the swatch's edge are
    // clipped.
    for (int y = swatch.top(); y <= swatch.bottom(); y += 6)
        for (int x = swatch.left() + ((y - swatch.top()) / 6 % 2) * 6; x <= swatch.right(); x += 12)
            painter.fillRect(QRect(x, y, 6, 6).intersected(swatch), QColor(200, 200, 200));
    QColor shown = m_color;
    if (!isEnabled())
        shown.setAlphaF(shown.alphaF() * 0.4);
    painter.fillRect(swatch, shown);
    painter.setPen(QColor(20, 20, 20));
    painter.drawRect(frame);
}
