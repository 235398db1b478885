// The grid of 90-point library tiles in the title and button editors: the document view of a
// scroll view, laid out from the top left in as many columns as the scroll view's width takes,
// 5 points apart vertically and evenly spaced across.
#pragma once

#include <QRectF>
#include <QWidget>

class QBoxLayout;
class QScrollArea;

class TileGridView : public QWidget {
    Q_OBJECT

public:
    static constexpr double kTileSide = 90;
    static constexpr double kVerticalGap = 5;

    explicit TileGridView(QWidget* parent = nullptr);

    // The grid made the document view of a new scroll view at least 100 points wide, so that
    // the grid always has one column.
    static TileGridView* makeInScrollArea(QWidget* parent, QScrollArea** scrollArea);
    // The same, its scroll view at least 205 points high and stretched into the column.
    static TileGridView* addInScrollArea(QBoxLayout* column, QWidget* parent);

    // The geometry for a content width (taken in single precision) and a number of tiles.
    static int numberOfColumns(double width);
    static int numberOfRows(int count, int columns);
    static double realInterSpace(double width, int columns);
    static QRectF rectForTileAtIndex(int index, double width);
    static double gridHeight(int count, double width, double contentHeight);

    // The tiles, in subview order.
    QList<QWidget*> tiles() const;
    void removeAllTiles();
    // Sizes the grid to its scroll view's content area and places the tiles; animated moves
    // slide them into place.
    void layoutTiles(bool animated);

protected:
    // Lays the tiles out again when the scroll view changes size.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QScrollArea* scrollArea() const;
};
