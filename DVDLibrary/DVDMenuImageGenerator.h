// Draws the three subpicture masks of a menu page at the coded frame size: "menu_highlight",
// "menu_select" and "menu_image". By default each mask is its colour over the whole frame
// with the inside of every framed button cleared; a generator that adopts
// DVDMenuImageDrawing draws them itself.
#pragma once

#include "Core/Object.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class DVDLibrary;

class __attribute__((visibility("default"))) DVDMenuImageGenerator : public pf::Object {
    PF_OBJECT_NO_KEYS(DVDMenuImageGenerator, pf::Object)

public:
    DVDMenuImageGenerator();
    ~DVDMenuImageGenerator() override;

    // Generators are made through create(), so the application can supply its own class.
    using Factory = std::function<std::shared_ptr<DVDMenuImageGenerator>()>;
    static std::shared_ptr<DVDMenuImageGenerator> create();
    // An empty factory restores the library's own generator.
    static void setFactory(Factory factory);

    // The menu page (an object adopting DVDMenuPage).
    pf::ObjectRef menu() const;
    void setMenu(const pf::ObjectRef& menu);
    std::shared_ptr<DVDLibrary> dvd() const;
    void setDvd(const std::shared_ptr<DVDLibrary>& dvd);

    QSizeF getDVDVideoFormatSize() const;
    static QColor colorForName(const QString& name);

    // The named mask, ARGB32 at the coded frame size with at most four colours.
    QImage generatorImageForName(const QString& name);
    // Draws the named mask and writes it as PNG to the path, replacing any file there.
    bool generatorImageForName(const QString& name, const QString& path);
    // The inside of every valid, framed button, 10 pixels in from its rectangle, in device
    // pixels (origin at the top left) of the coded frame.
    QPainterPath hightlightMaskForMenu(const pf::ObjectRef& menu, const std::shared_ptr<DVDLibrary>& dvd) const;

    // Reduces an image to its four most frequent colours (spumux takes no more per mask).
    static QImage limitColors(const QImage& image, int count = 4);

private:
    mutable std::mutex m_mutex;
    pf::ObjectRef m_menu;
    std::shared_ptr<DVDLibrary> m_dvd;
};
