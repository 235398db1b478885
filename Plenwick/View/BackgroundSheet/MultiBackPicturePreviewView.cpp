/*
 * Paints a dark box and over it either the sheet's selected photo or one slideshow frame. The mode
 * flag, the play time and a weak reference to the slideshow are set from outside and read only
 * when painting. The selected photo is not stored here but asked of the sheet controller at each
 * paint.
 */
#include "View/BackgroundSheet/MultiBackPicturePreviewView.h"

#include "AppExtention/Convert/BackPictureItem.h"
#include "AppExtention/Convert/BackgroundRenderData.h"
#include "AppExtention/Function/CommonFunction.h"
#include "Controller/BackgroundPictureWindowController.h"
#include "ControllerFunction.h"

#include "Core/GraphicsContext.h"
#include "Korrafin/Base/LMFunctions.h"

#include <QPainter>

#include <cmath>

namespace {

QColor grey(qreal level)
{
    return QColor::fromRgbF(level, level, level, 1.0);
}

} // namespace

MultiBackPicturePreviewView::MultiBackPicturePreviewView(QWidget* parent)
    : QWidget(parent)
{
}

void MultiBackPicturePreviewView::setData(const std::shared_ptr<BackgroundRenderData>& data)
{
    m_data = data;
    update();
}

// Schedules no repaint: the new time shows at the next paint, so a caller that wants it at once
// must also call update().
void MultiBackPicturePreviewView::setPlayTime_(double seconds)
{
    m_playTime = seconds;
}

// Like the play time, this only stores the value; b_showCurrentSelectedPictureWhenSelectionChanged
// also repaints.
void MultiBackPicturePreviewView::setIsPreviewSelection(bool value)
{
    m_isPreviewSelection = value;
}

void MultiBackPicturePreviewView::b_showCurrentSelectedPictureWhenSelectionChanged()
{
    m_isPreviewSelection = true;
    update();
}

void MultiBackPicturePreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.fillRect(rect(), grey(0.1));
    // Two hairlines along the bottom edge, the darker one outermost.
    painter.fillRect(0, h - 1, w, 1, grey(0.03));
    painter.fillRect(0, h - 2, w, 1, grey(0.12));
    if (m_isPreviewSelection) {
        auto sheet = ControllerFunction::bgPictureController();
        auto item = sheet ? sheet->selectedImageItem() : nullptr;
        const QImage preview = item ? item->previewImage() : QImage();
        // No sheet, no selection and no preview image all end here as a null image, leaving just
        // the empty box.
        if (preview.isNull())
            return;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(CommonFunction::scaleRectIn(QRectF(QPointF(), preview.size()), QRectF(rect())), preview);
        return;
    }
    auto slideshow = data();
    if (!slideshow || w <= 0 || h <= 0)
        return;
    // The slideshow draws from the lower left of a picture of its own.
    QImage frame(size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels; without the fill, places the slideshow leaves
    // undrawn would show garbage.
    frame.fill(Qt::transparent);
    {
        // The inner block ends the focus's life before the painter reads the frame.
        pf::GraphicsContext::Focus focus(frame);
        // Seconds become time-base units with the fraction dropped towards zero: a product of
        // 1234.9 gives 1234.
        slideshow->drawInRect(QRectF(0, 0, w, h), int64_t(std::trunc(m_playTime * lm_default_time_base())));
    }
    painter.drawImage(0, 0, frame);
}
