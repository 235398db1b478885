// The registry through which controllers, views and model objects reach the application
// delegate (and, through it, the open project), plus a few picture helpers they share. It
// keeps no state: every call walks from the delegate again.
#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

#include <memory>

class AppDelegate;
class MenuEditViewController;

class ControllerFunction {
public:
    ControllerFunction() = delete;

    static std::shared_ptr<AppDelegate> appDelegate();
    // The main window's menu editor; nil without one.
    static std::shared_ptr<MenuEditViewController> menuEditController();

    // The largest centred 16:9 rectangle inside the picture's size; zero for an empty picture.
    static QRectF imageCanvasWithMax16_9RectWithImage(const QImage& image);
    // The picture file decoded once into a plain bitmap, upright; null when it cannot be read
    // or is too large to take.
    static QImage getNSImageFromPath(const QString& path);
};
