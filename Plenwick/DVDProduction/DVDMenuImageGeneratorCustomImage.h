// The application's subpicture masks: the buttons of a menu page drawn in the look the user
// chose for the disc (border colour, fill colour and border width) with each item's own corner
// rounding. Installed as the authoring library's generator when the application's code loads.
#pragma once

#include "DVDLibrary/DVDMenuImageDrawing.h"
#include "DVDLibrary/DVDMenuImageGenerator.h"

#include <QColor>
#include <QPainterPath>

class DVDMenuImageGeneratorCustomImage : public DVDMenuImageGenerator, public DVDMenuImageDrawing {
    PF_OBJECT_NO_KEYS(DVDMenuImageGeneratorCustomImage, DVDMenuImageGenerator)

public:
    DVDMenuImageGeneratorCustomImage();
    ~DVDMenuImageGeneratorCustomImage() override;

    // Draws "menu_highlight", "menu_select" or "menu_image" into the current context (top-left
    // device pixels of the coded frame); any other name draws nothing.
    void drawDVDMenuImageSize(const QSizeF& size, const QString& name) override;

    // The open project's disc settings; invalid colours and 0 without a project.
    QColor getMenuItemImageDrawDVDBorderColor() const;
    QColor getMenuItemImageDrawDVDBorderFillColor() const;
    double getMenuItemImageDrawDVDBorderWidth() const;
    bool getMenuItemImageDrawUseFill() const { return true; }

    // The button shapes of the page, in lower-left pixels of the coded frame: whole shapes and
    // their insides (the shapes less a ring of the border width).
    struct Shapes {
        QPainterPath outer;
        QPainterPath inner;
    };
    Shapes buttonShapes() const;
};
