// The registry through which controllers, views and model objects reach the application
// delegate and the other controllers, plus a few drawing and picture helpers they share. It
// keeps no state: every call walks the live object graph from the delegate again, so a
// controller that does not exist yet (before launch completes) or was replaced is answered
// at once, and any missing link answers nil.
#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

#include <memory>

class AppDelegate;
class BackgroundMusicWindowController;
class BackgroundPictureWindowController;
class ButtonEditWindowController;
class ClipEditWindowController;
class DVDResource;
class KZRenderEditWCtrl;
class ListEditViewController;
class MainWindowController;
class MenuEditViewController;
class PlayModeWindowController;
class QAbstractButton;
class TitleTextEditWindowController;
class VideoEditWindowController;

class ControllerFunction {
public:
    ControllerFunction() = delete;

    static std::shared_ptr<AppDelegate> appDelegate();
    static std::shared_ptr<MainWindowController> mainController();
    // The open project's disc; nil without one.
    static std::shared_ptr<DVDResource> dvd();
    static std::shared_ptr<ListEditViewController> listEditController();
    static std::shared_ptr<ClipEditWindowController> clipEditController();
    static std::shared_ptr<VideoEditWindowController> videoEditController();
    static std::shared_ptr<MenuEditViewController> menuEditController();
    static std::shared_ptr<KZRenderEditWCtrl> imageEditController();
    static std::shared_ptr<BackgroundMusicWindowController> bgMusicController();
    static std::shared_ptr<BackgroundPictureWindowController> bgPictureController();
    static std::shared_ptr<PlayModeWindowController> playModeController();
    static std::shared_ptr<TitleTextEditWindowController> titleTextEditController();
    static std::shared_ptr<ButtonEditWindowController> buttonEditController();

    // Draws one line in "STIXGeneral" into the current drawing context (lower-left
    // coordinates): from the rectangle's left edge, centred vertically, at the text's own size
    // (so never cut short). A null string draws nothing.
    static void drawTitleAtRect(const QRectF& rect, const QString& string, int fontSize, const QColor& color);
    // The same in the system font, centred both ways.
    static void drawBtnTitleAtRect(const QRectF& rect, const QString& string, int fontSize, const QColor& color);

    // The picture-and-title face of a tool button (a dark rounded ground when selected), set
    // as the button's icon; answered too.
    static QImage setImageOnButton(
        QAbstractButton* button, const QString& imageName, const QString& title, bool isSelected);
    // The pressed face, kept as the button's "alternateImage" property; answered too.
    static QImage setAlterImageOnButton(QAbstractButton* button, const QString& imageName, const QString& title);

    // The largest centred 16:9 rectangle inside the picture's size; zero for an empty picture.
    static QRectF imageCanvasWithMax16_9RectWithImage(const QImage& image);
    // The picture file decoded once into a plain bitmap, upright; null when it cannot be read
    // or is too large to take.
    static QImage getNSImageFromPath(const QString& path);
    // The picture passed through PNG: one plain bitmap of the same pixels.
    static QImage getNSImageFromErrNSImage(const QImage& image);
    // The bitmap scaled into its own size with its outer margin (36 left and right, 30 at the
    // top, 45 at the bottom) cut away.
    static QImage imageFromCGImageRefForQuickTime(const QImage& image);
    // The application's default thumbnail, whatever the path.
    static QImage getThumbnailFromPath(const QString& path);
    static QString stringNoneNil(const QString& string);
};
