/*
 * Fills just the area being repainted with one opaque dark grey and draws nothing else.
 */
#include "AudioEdit/AudioEditBgView.h"

#include <QPaintEvent>
#include <QPainter>

AudioEditBgView::AudioEditBgView(QWidget* parent)
    : QWidget(parent)
{
}

void AudioEditBgView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor::fromRgbF(0.17, 0.17, 0.17, 1.0));
}
