#include "Controller/TitleTextEditWindowController.h"

#include "AppExtention/Convert/DVDPageItem.h"
#include "Controller/MenuEditViewController.h"
#include "Controller/MenuSheetWindow.h"
#include "ControllerFunction.h"

#include <QDialog>

#include <cmath>
#include <limits>

TitleTextEditWindowController::~TitleTextEditWindowController()
{
    delete m_window.data();
    delete m_textEditWindow.data();
}

QDialog* TitleTextEditWindowController::window()
{
    if (!m_window)
        m_window = MenuSheetWindow::make(QStringLiteral("TitleTextEditWindowController"), QDialog::tr("Frame Edit"));
    return m_window;
}

QDialog* TitleTextEditWindowController::staticTextEditWindow()
{
    if (!m_textEditWindow)
        m_textEditWindow = MenuSheetWindow::make(QStringLiteral("textEditWindow"), QDialog::tr("Text Edit"));
    return m_textEditWindow;
}

void TitleTextEditWindowController::updateWndSettingWhenEditTitleMedia()
{
    window()->setWindowTitle(QDialog::tr("Frame Edit"));
}

void TitleTextEditWindowController::showStaticTextEditWindow()
{
    MenuSheetWindow::runModal(staticTextEditWindow());
}

float TitleTextEditWindowController::getMinZoomWithMedia(const std::shared_ptr<DVDPageItem>& item) const
{
    return item ? 30.0f / float(item->frame().width()) : 0.0f;
}

float TitleTextEditWindowController::getMaxZoomWithMedia(const std::shared_ptr<DVDPageItem>& item) const
{
    auto pane = ControllerFunction::menuEditController();
    if (!item || !pane)
        return std::numeric_limits<float>::max();
    const QRectF f = item->frame();
    const QRectF c = pane->menuCanvasRect();
    const double halfW = f.width() / 2, halfH = f.height() / 2;
    // Distance from the centre to each page edge over the half size; fmin skips a NaN from an
    // item without width or height.
    const float top = float((c.bottom() - f.bottom() + halfH) / halfH);
    const float bottom = float((f.top() - c.top() + halfH) / halfH);
    const float right = float((c.right() - f.right() + halfW) / halfW);
    const float left = float((f.left() - c.left() + halfW) / halfW);
    float r = std::fmin(top, bottom);
    r = std::fmin(r, right);
    r = std::fmin(r, left);

    const float fw = float(f.width()), fh = float(f.height());
    for (const auto& other : pane->sourceArray()) {
        if (other->type() == DVDPageItem::StaticText)
            continue;
        const QRectF o = other->frame();
        const float ow = float(o.width()), oh = float(o.height());
        const float uw = std::fmax(float(f.right()), float(o.right())) - std::fmin(float(f.left()), float(o.left()));
        const float uh = std::fmax(float(f.bottom()), float(o.bottom())) - std::fmin(float(f.top()), float(o.top()));
        const bool apartX = fw + ow <= uw;
        const bool apartY = fh + oh <= uh;
        // The scale at which the item, growing about its centre, closes the gap on that axis.
        const float zx = float((double(uw) - fw - ow + halfW) / halfW);
        const float zy = float((double(uh) - fh - oh + halfH) / halfH);
        if (apartX && apartY)
            r = std::fmin(r, std::fmax(zx, zy));
        else if (apartX)
            r = std::fmin(r, zx);
        else if (apartY)
            r = std::fmin(r, zy);
    }
    return r;
}
