/*
 * Holds the rectangle for its owner and lets mouse events pass through; userChangedCropRect stores
 * before it calls back, so the handler already reads the new value.
 */
#include "View/VideoEditView/VEPlayerCropOverlay.h"

VEPlayerCropOverlay::VEPlayerCropOverlay(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

VEPlayerCropOverlay::~VEPlayerCropOverlay() = default;

void VEPlayerCropOverlay::setCropRect(const QRectF& rect)
{
    m_cropRect = rect;
    update();
}

void VEPlayerCropOverlay::userChangedCropRect(const QRectF& rect)
{
    setCropRect(rect);
    if (m_changeHandler)
        m_changeHandler();
}
