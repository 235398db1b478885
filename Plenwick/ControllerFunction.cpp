/*
 * Finds controllers by walking down from the application delegate, and paints and converts small
 * pictures for the views. Drawing goes through pf::GraphicsContext: a function makes an image the
 * focus, and the text helpers then paint on whatever context is current, so the focus has to
 * outlive those calls. Rectangles are given in lower-left coordinates and turned into Qt's
 * top-down ones by TopDownDrawing just before each paint call. The picture functions answer a null
 * image when their input is null or cannot be converted.
 */
#include "ControllerFunction.h"

#include "AppDelegate.h"
#include "AppExtention/Function/CommonFunction.h"
#include "AppExtention/Function/FontHelper.h"
#include "AppExtention/Function/SlicedImage.h"
#include "Controller/MainWindowController.h"
#include "Controller/MenuEditViewController.h"

#include "Core/GraphicsContext.h"
#include "Core/PictureReader.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QFontMetricsF>
#include <QIcon>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace {

// Draws one line whose measured box is placed by the caller, in lower-left coordinates.
void drawLine(const QRectF& rect, const QString& text, const QFont& font, const QColor& color, bool centreHorizontally)
{
    QPainter* painter = pf::GraphicsContext::current();
    if (!painter || !painter->isActive() || text.isEmpty())
        return;
    const QSizeF size = QFontMetricsF(font).size(Qt::TextSingleLine, text);
    // Text wider than the rectangle gives a negative difference and overhangs both sides equally:
    // 80 wide in a rectangle of 60 starts 10 left of its edge. The height works the same way.
    const double x = centreHorizontally ? rect.x() + (rect.width() - size.width()) / 2 : rect.x();
    const double y = rect.y() + (rect.height() - size.height()) / 2;
    painter->save();
    {
        // The inner braces end topDown before restore() puts the painter's earlier state back.
        pf::TopDownDrawing topDown(*painter);
        painter->setFont(font);
        painter->setPen(color);
        painter->drawText(topDown.fromBottomLeft(QRectF(QPointF(x, y), size)),
            Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, text);
    }
    painter->restore();
}

// Paints one button face, title at the bottom and picture above it, on a transparent image. A
// groundAlpha of 0 leaves out the dark ground.
QImage buttonFace(
    const QSizeF& size, const QString& imageName, const QString& title, double groundAlpha, const QColor& titleColor)
{
    // At least one pixel each way, since a QImage without area is null and cannot be painted on.
    // Fractional sizes round up so that nothing is cut off.
    QImage face(std::max(1, int(std::ceil(size.width()))), std::max(1, int(std::ceil(size.height()))),
        QImage::Format_ARGB32_Premultiplied);
    face.fill(Qt::transparent);
    const QRectF bounds(QPointF(0, 0), size);
    // For a 100 x 80 button the icon is (20, 28, 60, 40) and the title strip covers heights 8 to
    // 28, so they touch without overlapping. The picture is stretched to the icon rectangle,
    // whatever its own proportions.
    const QRectF icon
        = QRectF(bounds.x(), bounds.y() + 18, bounds.width(), bounds.height() - 20).adjusted(20, 10, -20, -10);
    const QRectF titleRect(bounds.x(), bounds.y() + 8, bounds.width(), 20);
    pf::GraphicsContext::Focus focus(face);
    QPainter* painter = focus.painter();
    if (!painter || !painter->isActive())
        return face;
    {
        pf::TopDownDrawing topDown(*painter);
        painter->setRenderHint(QPainter::Antialiasing);
        if (groundAlpha > 0) {
            QPainterPath ground;
            ground.addRoundedRect(topDown.fromBottomLeft(bounds.adjusted(5, 5, -5, -5)), 5, 5);
            painter->fillPath(ground, QColor::fromRgbF(0, 0, 0, float(groundAlpha)));
        }
        const QImage picture = SlicedImage::named(imageName);
        // A button no more than 40 wide or 40 high leaves the icon rectangle without area, and the
        // face then carries no picture.
        if (!picture.isNull() && icon.isValid())
            painter->drawImage(topDown.fromBottomLeft(icon), picture);
    }
    // Called while focus is alive, because the title goes to the current context, and after
    // topDown has ended, because drawLine sets up its own conversion.
    ControllerFunction::drawBtnTitleAtRect(titleRect, title, 12, titleColor);
    return face;
}

// Two thirds of full intensity is 170 of 255, darker than Qt::lightGray, which is 192.
QColor lightGray()
{
    return QColor::fromRgbF(2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f);
}

} // namespace

std::shared_ptr<AppDelegate> ControllerFunction::appDelegate()
{
    return AppDelegate::shared();
}

std::shared_ptr<DVDResource> ControllerFunction::dvd()
{
    auto delegate = appDelegate();
    return delegate ? delegate->dvd() : nullptr;
}

std::shared_ptr<MainWindowController> ControllerFunction::mainController()
{
    auto delegate = appDelegate();
    return delegate ? delegate->mainController() : nullptr;
}

// Defines an accessor that asks its parent for the member of the same name. bgMusicController(),
// for one, goes from the delegate to the main controller, then the menu editor, and stops with
// null at the first missing step. The parent's full type must be included here; the answered type
// can stay forward declared.
#define CONTROLLER_LINK(Type, accessor, parent)                                                                        \
    std::shared_ptr<Type> ControllerFunction::accessor()                                                               \
    {                                                                                                                  \
        auto owner = parent();                                                                                         \
        return owner ? owner->accessor() : nullptr;                                                                    \
    }

CONTROLLER_LINK(ListEditViewController, listEditController, mainController)
CONTROLLER_LINK(ClipEditWindowController, clipEditController, mainController)
CONTROLLER_LINK(VideoEditWindowController, videoEditController, mainController)
CONTROLLER_LINK(MenuEditViewController, menuEditController, mainController)
CONTROLLER_LINK(KZRenderEditWCtrl, imageEditController, mainController)
CONTROLLER_LINK(BackgroundMusicWindowController, bgMusicController, menuEditController)
CONTROLLER_LINK(BackgroundPictureWindowController, bgPictureController, menuEditController)
CONTROLLER_LINK(PlayModeWindowController, playModeController, menuEditController)
CONTROLLER_LINK(TitleTextEditWindowController, titleTextEditController, menuEditController)
CONTROLLER_LINK(ButtonEditWindowController, buttonEditController, menuEditController)

#undef CONTROLLER_LINK

void ControllerFunction::drawTitleAtRect(const QRectF& rect, const QString& string, int fontSize, const QColor& color)
{
    drawLine(rect, stringNoneNil(string), FontHelper::kz_fontWithName(QStringLiteral("STIXGeneral"), fontSize), color,
        false);
}

void ControllerFunction::drawBtnTitleAtRect(
    const QRectF& rect, const QString& string, int fontSize, const QColor& color)
{
    drawLine(rect, string, CommonFunction::systemFont(fontSize), color, true);
}

QImage ControllerFunction::setImageOnButton(
    QAbstractButton* button, const QString& imageName, const QString& title, bool isSelected)
{
    if (!button)
        return {};
    const QImage face = buttonFace(
        button->size(), imageName, title, isSelected ? 0.6 : 0, isSelected ? QColor(Qt::white) : lightGray());
    button->setIcon(QIcon(QPixmap::fromImage(face)));
    // Without this Qt would shrink the face to the style's default icon size. The face has the
    // button's size at this moment, so a resized button needs another call.
    button->setIconSize(face.size());
    return face;
}

QImage ControllerFunction::setAlterImageOnButton(
    QAbstractButton* button, const QString& imageName, const QString& title)
{
    if (!button)
        return {};
    const QImage face = buttonFace(button->size(), imageName, title, 0.3, lightGray());
    button->setProperty("alternateImage", face);
    return face;
}

QRectF ControllerFunction::imageCanvasWithMax16_9RectWithImage(const QImage& image)
{
    constexpr double kRatio = 1.7777777777777777;
    const double w = image.width();
    const double h = image.height();
    const double ratio = w / h;
    // A null image measures 0 x 0, and 0 / 0 is NaN.
    if (std::isnan(ratio))
        return {};
    // Wide pictures keep their height and lose the sides: 2000 x 900 gives (200, 0, 1600, 900).
    // Others keep their width: 1920 x 1200 gives (0, 60, 1920, 1080).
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
    // Leaves callers just two pixel formats to deal with, and keeps transparency where the file
    // has it.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

QImage ControllerFunction::getNSImageFromErrNSImage(const QImage& image)
{
    if (image.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    QImage decoded;
    decoded.loadFromData(png, "PNG");
    return decoded;
}

QImage ControllerFunction::imageFromCGImageRefForQuickTime(const QImage& image)
{
    if (image.isNull())
        return {};
    QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    pf::GraphicsContext::Focus focus(result);
    QPainter* painter = focus.painter();
    if (!painter || !painter->isActive())
        return result;
    {
        pf::TopDownDrawing topDown(*painter);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // A 640 x 480 picture is drawn 712 x 555, and what falls outside the image is lost. The
        // margins count after this enlargement, so 36 at a side is about 32 source columns. Width
        // and height grow by different factors, which changes the proportions slightly.
        painter->drawImage(topDown.fromBottomLeft(QRectF(-36, -45, image.width() + 72, image.height() + 75)), image);
    }
    return result;
}

QImage ControllerFunction::getThumbnailFromPath(const QString&)
{
    return SlicedImage::named(QStringLiteral("DefaultImage"));
}

QString ControllerFunction::stringNoneNil(const QString& string)
{
    return string.isNull() ? QStringLiteral("") : string;
}
