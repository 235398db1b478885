/*
 * A click opens a colour dialog, and the colour accepted there goes through choose, which updates
 * the swatch and calls the callback.
 */
#include "KZ/UI/KZColorWell.h"

#include <QColorDialog>
#include <QPainter>
#include <QStyleOptionButton>

KZColorWell::KZColorWell(QWidget* parent)
    : QPushButton(parent)
{
    setFixedSize(44, 22);
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { openPanel(); });
}

void KZColorWell::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void KZColorWell::choose(const QColor& color)
{
    if (!color.isValid())
        return;
    // The colour is stored first, so a callback that reads color() sees the new one; picking the
    // same colour again still reports.
    setColor(color);
    if (m_onChange)
        m_onChange(m_color);
}

void KZColorWell::openPanel()
{
    auto* panel = new QColorDialog(m_color, window());
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setOption(QColorDialog::DontUseNativeDialog);
    panel->setWindowModality(Qt::WindowModal);
    connect(panel, &QColorDialog::colorSelected, this, [this](const QColor& color) { choose(color); });
    panel->open();
}

void KZColorWell::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    const QRect swatch = rect().adjusted(6, 5, -6, -5);
    // A factor below 100 darkens, so a disabled well looks dimmed.
    painter.fillRect(swatch, isEnabled() ? m_color : m_color.lighter(60));
    painter.setPen(QColor(30, 30, 30));
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}
