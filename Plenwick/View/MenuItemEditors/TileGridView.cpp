/*
 * Places its direct child widgets as tiles, in child order, with static functions that work out
 * the geometry from a width and a count. Inside a scroll area the grid watches the viewport and
 * lays itself out again whenever that is resized. Adding or removing tiles does not do so: the
 * caller must call layoutTiles() afterwards.
 */
#include "View/MenuItemEditors/TileGridView.h"

#include "AppExtention/Function/CustomScroller.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPropertyAnimation>
#include <QScrollArea>

#include <algorithm>
#include <cmath>

TileGridView::TileGridView(QWidget* parent)
    : QWidget(parent)
{
    setAutoFillBackground(false);
}

TileGridView* TileGridView::makeInScrollArea(QWidget* parent, QScrollArea** scrollArea)
{
    auto* scroll = new QScrollArea(parent);
    // 100 is the least width that holds one column, (100 - 5) / 95 = 1; the frame and 20 more for
    // the scroll bar come on top.
    scroll->setMinimumWidth(100 + 2 * scroll->frameWidth() + 20);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // layoutTiles() sets the grid's size itself, so the scroll area must not.
    scroll->setWidgetResizable(false);
    CustomScroller::useIn(scroll);
    auto* grid = new TileGridView;
    scroll->setWidget(grid);
    scroll->viewport()->installEventFilter(grid);
    if (scrollArea)
        *scrollArea = scroll;
    return grid;
}

TileGridView* TileGridView::addInScrollArea(QBoxLayout* column, QWidget* parent)
{
    QScrollArea* scroll = nullptr;
    TileGridView* grid = makeInScrollArea(parent, &scroll);
    scroll->setMinimumHeight(205);
    column->addWidget(scroll, 1);
    return grid;
}

int TileGridView::numberOfColumns(double width)
{
    // A column takes 95, a tile and a gap of 5, plus one closing gap: 290 gives 3 columns and 289
    // only 2. Narrow widths can give 0, which the callers here raise to 1.
    return int((float(width) - 5.0f) / 95.0f);
}

int TileGridView::numberOfRows(int count, int columns)
{
    // Rounds up: 7 tiles in 3 columns make (7 + 2) / 3 = 3 rows.
    return columns > 0 ? (count + columns - 1) / columns : 0;
}

double TileGridView::realInterSpace(double width, int columns)
{
    // The spare width is shared among the gaps, outer ones included: 300 wide with 3 columns
    // leaves 30 over 4 gaps, 7.5 each.
    return (float(width) - columns * kTileSide) / (columns + 1);
}

QRectF TileGridView::rectForTileAtIndex(int index, double width)
{
    // At least one column, whatever the width.
    const int columns = std::max(1, numberOfColumns(width));
    const double gap = realInterSpace(width, columns);
    const double x = (index % columns) * (gap + kTileSide) + gap;
    const double y = (index / columns) * (kVerticalGap + kTileSide) + kVerticalGap;
    // Tile 4 at width 300 falls in column 1, row 1, and so lies at x = 97.5 + 7.5 = 105, y = 95 +
    // 5 = 100.
    return QRectF(x, y, kTileSide, kTileSide);
}

double TileGridView::gridHeight(int count, double width, double contentHeight)
{
    const int rows = numberOfRows(count, std::max(1, numberOfColumns(width)));
    // Never less than the visible height, so a few tiles still leave a grid that fills the
    // viewport.
    return std::max(contentHeight, rows * kTileSide + (rows + 1) * kVerticalGap);
}

bool TileGridView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && scrollArea() && watched == scrollArea()->viewport())
        layoutTiles(false);
    return QWidget::eventFilter(watched, event);
}

QList<QWidget*> TileGridView::tiles() const
{
    return findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

void TileGridView::removeAllTiles()
{
    // A copy: deleting a tile changes the list.
    const QList<QWidget*> all = tiles();
    for (QWidget* tile : all)
        delete tile;
}

QScrollArea* TileGridView::scrollArea() const
{
    // A scroll area makes its widget a child of the viewport, so the area is the grandparent; a
    // grid used on its own gets null.
    QWidget* viewport = parentWidget();
    return viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
}

void TileGridView::layoutTiles(bool animated)
{
    QScrollArea* scroll = scrollArea();
    const QSize content = scroll ? scroll->viewport()->size() : size();
    const double width = float(content.width());
    const QList<QWidget*> all = tiles();
    resize(int(width), int(std::ceil(gridHeight(int(all.size()), width, content.height()))));
    for (int i = 0; i < all.size(); ++i) {
        const QRect target = rectForTileAtIndex(i, width).toRect();
        QWidget* tile = all[i];
        // Hidden tiles, such as ones just added, go straight to their place.
        if (animated && tile->isVisible() && tile->geometry() != target) {
            // Being a child of the tile, the animation dies with it if the tile is deleted in
            // mid-slide. It has no start value and so sets out from the tile's current place.
            auto* slide = new QPropertyAnimation(tile, "geometry", tile);
            slide->setDuration(150);
            slide->setEndValue(target);
            slide->start(QAbstractAnimation::DeleteWhenStopped);
        } else {
            tile->setGeometry(target);
        }
    }
    update();
}
