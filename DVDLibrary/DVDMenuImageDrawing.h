// Optional operation of a mask generator: the application draws the subpicture masks itself.
// A generator class that adopts it (installed with DVDMenuImageGenerator::setFactory) is
// asked to draw every mask; nothing else is then drawn into the mask.
#pragma once

#include <QSizeF>
#include <QString>

class __attribute__((visibility("default"))) DVDMenuImageDrawing {
public:
    virtual ~DVDMenuImageDrawing();
    // Draws the named mask ("menu_highlight", "menu_select", "menu_image") into the current
    // graphics context (pf::GraphicsContext), a transparent bitmap of the coded frame size,
    // in device pixels with the origin at the top left.
    virtual void drawDVDMenuImageSize(const QSizeF& size, const QString& name) = 0;
};
