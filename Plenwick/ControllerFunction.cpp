#include "ControllerFunction.h"

#include "AppDelegate.h"
#include "Controller/MenuEditViewController.h"

#include "Core/PictureReader.h"

#include <cmath>

std::shared_ptr<AppDelegate> ControllerFunction::appDelegate()
{
    return AppDelegate::shared();
}

std::shared_ptr<MenuEditViewController> ControllerFunction::menuEditController()
{
    return MenuEditViewController::shared();
}

QRectF ControllerFunction::imageCanvasWithMax16_9RectWithImage(const QImage& image)
{
    constexpr double kRatio = 1.7777777777777777;
    const double w = image.width();
    const double h = image.height();
    const double ratio = w / h;
    if (std::isnan(ratio))
        return {};
    if (ratio >= kRatio) {
        const double width = h / 9 * 16;
        return QRectF((w - width) * 0.5, 0, width, h);
    }
    const double height = w / 16 * 9;
    return QRectF(0, (h - height) * 0.5, w, height);
}

QImage ControllerFunction::getNSImageFromPath(const QString& path)
{
    if (path.isEmpty())
        return {};
    QImage image = pf::PictureReader::read(path);
    if (image.isNull())
        return {};
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}
