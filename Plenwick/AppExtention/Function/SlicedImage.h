// The application's own control pictures, found by name in Resources/Images, and the three-part
// drawing the translucent cells and the scroller are made of.
#pragma once

#include <QIcon>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

class SlicedImage {
public:
    SlicedImage() = delete;

    // The picture of that name, loaded once; a name without an extension is looked for as a PNG,
    // then a TIFF. Null (and logged once) when there is none.
    static QImage named(const QString& name);
    // The named picture as an icon that answers the name from QIcon::name(), as a cell asks
    // which picture it shows.
    static QIcon namedIcon(const QString& name);
    // An icon of any picture under a name.
    static QIcon iconWithName(const QImage& image, const QString& name);

    // A start cap and an end cap at their own length along the frame, the fill stretched
    // between them, all across the frame's thickness; source-over, upright. Caps share a frame
    // shorter than both.
    static void drawThreePart(QPainter& painter, const QRectF& frame, const QImage& start, const QImage& fill,
        const QImage& end, bool vertical);

    // Gives a control the look of one of the sliced cells, made for it and kept by it.
    template <class Cell> static Cell* useCell(QWidget* control)
    {
        auto* cell = new Cell;
        cell->setParent(control);
        control->setStyle(cell);
        return cell;
    }
};
