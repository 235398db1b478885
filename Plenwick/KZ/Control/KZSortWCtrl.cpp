/*
 * Shows a segment's photos as cells in a scrolling grid and writes the user's reordering and
 * deletions back to the segment. startSorting hands over the segment and its pictures,
 * p_adjustViews brings the cells in line with the segment's photo order, and p_adjustLayout places
 * them for the current zoom and viewport width. Mouse and key handlers mark cells as chosen,
 * change m_oItem from those marks, then run the same two steps again, views before layout. Closing
 * by whatever route ends in endSorting, which lets go of the segment and its cells.
 */
#include "KZ/Control/KZSortWCtrl.h"

#include "AppExtention/Function/CustomScroller.h"
#include "AppExtention/Function/EventHelper.h"
#include "KZ/Model/Timeline/KZSlideshowItem.h"
#include "KZ/UI/KZSortBackView.h"
#include "KZ/UI/KZSortThumbView.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The Delete key reaches the controller before the dialog's own handling.
class SortWindow : public KZSheetWindow {
public:
    SortWindow(QWidget* parent, const QString& name, std::function<void()> willClose,
        std::function<bool(QKeyEvent*)> keyDown)
        : KZSheetWindow(parent, name, QDialog::tr("Sort Photos"), std::move(willClose))
        , m_keyDown(std::move(keyDown))
    {
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // A key the callback has used stops here; the others, Escape among them, keep their usual
        // meaning in a dialog.
        if (m_keyDown && m_keyDown(event))
            return;
        QDialog::keyPressEvent(event);
    }

private:
    std::function<bool(QKeyEvent*)> m_keyDown;
};

// Runs a callback whenever the watched widget changes size.
class ResizeWatcher : public QObject {
public:
    // The watcher is a child of the widget it watches, so it is deleted with it and needs no other
    // owner.
    ResizeWatcher(QWidget* watched, std::function<void()> resized)
        : QObject(watched)
        , m_resized(std::move(resized))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && m_resized)
            m_resized();
        // The event is passed on rather than swallowed, so the widget still handles its own
        // resize.
        return QObject::eventFilter(object, event);
    }

private:
    std::function<void()> m_resized;
};

} // namespace

KZSortWCtrl::KZSortWCtrl(const QString& windowNibName)
    : KZSheetWCtrl(windowNibName)
{
}

// Builds the controls and ties their signals to this controller. The sheet is the context object
// of both connections, so they end when it is destroyed.
KZSheetWindow* KZSortWCtrl::loadWindow()
{
    auto* sheet = new SortWindow(
        wndSheetedWindow(), windowNibName(), [this] { windowWillClose(); },
        [this](QKeyEvent* event) { return keyDown(event); });
    sheet->resize(680, 500);
    darken(sheet);

    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(12, 12, 12, 12);

    m_slvBackView = new QScrollArea(sheet);
    m_slvBackView->setObjectName(QStringLiteral("slvBackView"));
    m_slvBackView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the bar always there, the viewport's width does not depend on the grid's height;
    // otherwise a change in rows could change the number of columns in turn.
    m_slvBackView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // p_adjustLayout sizes the grid itself, so the scroll area must not stretch it.
    m_slvBackView->setWidgetResizable(false);
    CustomScroller::useIn(m_slvBackView);
    QPalette dark = m_slvBackView->palette();
    dark.setColor(QPalette::Window, QColor(28, 28, 28));
    m_slvBackView->setPalette(dark);
    m_slvBackView->viewport()->setAutoFillBackground(true);
    m_vBackView = new KZSortBackView;
    m_vBackView->setObjectName(QStringLiteral("vBackView"));
    // The scroll area takes ownership of the grid, which was made without a parent.
    m_slvBackView->setWidget(m_vBackView);
    column->addWidget(m_slvBackView, 1);

    auto* bottom = new QHBoxLayout;
    auto* smaller = new QLabel(QStringLiteral("\u2212"), sheet);
    m_sldRatio = new QSlider(Qt::Horizontal, sheet);
    m_sldRatio->setObjectName(QStringLiteral("sldRatio"));
    m_sldRatio->setRange(kRatioMinimum, kRatioMaximum);
    // Set before valueChanged is connected, so building the sheet does not start a layout.
    m_sldRatio->setValue(100);
    m_sldRatio->setFixedWidth(160);
    auto* larger = new QLabel(QStringLiteral("+"), sheet);
    m_btnDone = new QPushButton(QDialog::tr("Done"), sheet);
    m_btnDone->setObjectName(QStringLiteral("btnDone"));
    // Push buttons in a dialog are auto-default, and Enter would otherwise press Done.
    m_btnDone->setAutoDefault(false);
    bottom->addWidget(smaller);
    bottom->addWidget(m_sldRatio);
    bottom->addWidget(larger);
    bottom->addStretch(1);
    bottom->addWidget(m_btnDone);
    column->addLayout(bottom);

    QObject::connect(m_sldRatio, &QSlider::valueChanged, sheet, [this] { changeRatio(); });
    QObject::connect(m_btnDone, &QPushButton::clicked, sheet, [this] { done(); });
    // The viewport is watched rather than the sheet, because its size decides the columns and the
    // least height of the grid.
    new ResizeWatcher(m_slvBackView->viewport(), [this] { p_adjustLayout(); });
    return sheet;
}

void KZSortWCtrl::windowDidLoad()
{
    m_vBackView->setUpMouseDown([this](KZSortBackView* view, QMouseEvent* event) { p_backView_mouseDown(view, event); },
        [this](KZSortBackView* view, QMouseEvent* event) { p_backView_mouseDrag(view, event); },
        [this](KZSortBackView* view, QMouseEvent* event) { p_backView_mouseUp(view, event); },
        [this](KZSortBackView* view, int64_t index) { p_backView_mouseDrop(view, index); });
}

// Resets the zoom, takes over the segment and the pictures, lays the grid out and then blocks in
// exec. By the time exec returns through a close, endSorting has already let go of the segment.
void KZSortWCtrl::startSorting(const std::shared_ptr<KZSlideshowItem>& item, const Thumbnails& thumbnails)
{
    QDialog* sheet = window();
    // A call while the sheet is open is ignored, and the running sort keeps its segment.
    if (sheet->isVisible())
        return;
    m_vBackView->setDRatio(1.0f);
    {
        // The zoom was set directly above; without the blocker the slider would also call
        // changeRatio and lay out the grid before the new cells exist.
        const QSignalBlocker quiet(m_sldRatio);
        m_sldRatio->setValue(100);
    }
    m_oItem = item;
    m_dicModel = thumbnails;
    // The viewport's size is what the layout reads; settle it before the first layout.
    if (sheet->layout())
        sheet->layout()->activate();
    p_adjustViews();
    p_adjustLayout();
    m_slvBackView->verticalScrollBar()->setValue(0);
    sheet->exec();
}

// Serves both as the outside way to close and as the answer to the dialog's own closing.
void KZSortWCtrl::endSorting()
{
    // With no segment, p_adjustViews finds no photo to keep and deletes all the cells, so the
    // reset has to come first.
    m_oItem.reset();
    p_adjustViews();
    // Does nothing when the sheet is not shown; otherwise it closes without a second
    // windowWillClose.
    finishSheet();
}

void KZSortWCtrl::windowWillClose()
{
    endSorting();
}

void KZSortWCtrl::changeRatio()
{
    if (!m_vBackView || !m_sldRatio)
        return;
    // The slider counts hundredths: 150 becomes a factor of 1.5, which makes a cell 180 × 135.
    m_vBackView->setDRatio(float(m_sldRatio->value()) / 100.0f);
    p_adjustLayout();
}

void KZSortWCtrl::done()
{
    // Takes the same route as the close box, so endSorting runs through windowWillClose.
    closeSheet();
}

bool KZSortWCtrl::keyDown(QKeyEvent* event)
{
    if (!event || !EventHelper::kzIsKeyDelete(*event))
        return false;
    const QStringList chosen = p_chosenIDs();
    if (!chosen.isEmpty() && m_oItem) {
        m_oItem->remove(chosen);
        p_adjustViews();
        p_adjustLayout();
    }
    // Delete counts as used even with nothing chosen, so it does not go on to the dialog.
    return true;
}

QImage KZSortWCtrl::p_placeholderThumb()
{
    return crossedCard(QSize(120, 90), QColor(96, 96, 96), 15);
}

KZSortThumbView* KZSortWCtrl::p_makeCell(const QString& hashID, const QImage& image)
{
    KZSortThumbView* cell = KZSortThumbView::thumbViewOf(hashID, image, m_vBackView);
    if (!cell)
        return nullptr;
    cell->setupMouseDown([this](KZSortThumbView* view, QMouseEvent* event) { p_thumbView_mouseDown(view, event); },
        [this](KZSortThumbView* view, QMouseEvent* event) { p_thumbView_mouseDrag(view, event); });
    // A child added to a parent that is already visible stays hidden until it is shown, as happens
    // when cells are made while the sheet is open.
    cell->show();
    return cell;
}

// Matches the cells to the segment: existing cells are reused, absent ones made, the rest deleted.
// Reuse is what keeps a cell's chosen mark across a move or a deletion.
void KZSortWCtrl::p_adjustViews()
{
    if (!m_vBackView)
        return;
    // The pictures are needed once. After this they live in the cells, and later calls work from
    // those alone.
    if (m_dicModel) {
        for (auto entry = m_dicModel->cbegin(); entry != m_dicModel->cend(); ++entry)
            p_makeCell(entry.key(), entry.value());
        m_dicModel.reset();
    }
    QList<KZSortThumbView*> ordered;
    if (m_oItem) {
        for (const QString& hashID : m_oItem->resourceHashIDs()) {
            KZSortThumbView* cell = nullptr;
            for (KZSortThumbView* candidate : m_vBackView->cells()) {
                // A cell already placed is passed over, so a repeated photo needs a cell for each
                // place. With photos A, B, A and one picture each, the first A and B take the
                // cells from the table and the last A gets a new one.
                if (candidate->strID() == hashID && !ordered.contains(candidate)) {
                    cell = candidate;
                    break;
                }
            }
            // Every photo keeps its place in the grid, even without a picture of its own (or
            // when it stands twice in the segment), so that the cells and the photo order agree.
            if (!cell) {
                // The twin is a cell with the same ID that already has its place; only its picture
                // is borrowed.
                const KZSortThumbView* twin = p_thumbViewOf(hashID);
                cell = p_makeCell(hashID, twin ? twin->imgThumb() : p_placeholderThumb());
            }
            ordered.append(cell);
        }
    }
    // What is left belongs to photos taken out of the segment, or to pictures in the table that
    // the segment does not use.
    for (KZSortThumbView* cell : m_vBackView->cells()) {
        if (!ordered.contains(cell)) {
            cell->setParent(nullptr);
            delete cell;
        }
    }
    // This also drops the old pointers to the cells just deleted, so it must happen before the
    // layout or a handler walks the list.
    m_aryThumbViews = ordered;
}

// Places cells row by row on a pitch of 125 × 95 with a margin of 5, all scaled by the zoom. It
// reads m_aryThumbViews, so p_adjustViews has to run first when the photos have changed.
void KZSortWCtrl::p_adjustLayout()
{
    if (!m_vBackView || !m_slvBackView)
        return;
    const float r = m_vBackView->dRatio();
    const QSize visible = m_slvBackView->viewport()->size();
    const float width = float(visible.width());
    const float height = float(visible.height());
    const int64_t n = m_aryThumbViews.size();
    const int64_t columns = KZSortBackView::columnsOf(width, r);
    // Rounds up, so a part-filled row counts: 7 cells in 3 columns give 9 / 3 = 3 rows, and no
    // cells give none. The division needs columnsOf to answer at least 1.
    const int64_t rows = (n + columns - 1) / columns;
    // Three rows at zoom 1 need 95 × 3 + 5 = 290. In a viewport 400 high the grid is 400, so the
    // space below the cells still belongs to it and takes its mouse events.
    const float content = std::max(height, 95.0f * r * float(rows) + 5.0f * r);
    m_vBackView->resize(int(width), int(std::ceil(content)));
    const float contentHeight = float(m_vBackView->height());
    const int cellWidth = int(std::lround(120.0f * r));
    const int cellHeight = int(std::lround(90.0f * r));
    for (int64_t i = 0; i < n; ++i) {
        const int64_t column = i % columns;
        const int64_t row = i / columns;
        const int x = int(5.0f * r + 125.0f * r * float(column));
        // The origin counts from the bottom of the grid; widgets count from the top.
        const int bottomUp = int(contentHeight - 95.0f * r * float(row + 1));
        // At zoom 1 in a grid 400 high, the first row has bottomUp 305 and lands at 400 − 305 − 90
        // = 5 from the top; the second has 210 and lands at 100.
        m_aryThumbViews[int(i)]->setGeometry(x, int(contentHeight) - bottomUp - cellHeight, cellWidth, cellHeight);
    }
}

KZSortThumbView* KZSortWCtrl::p_thumbViewOf(const QString& hashID) const
{
    if (!m_vBackView || hashID.isEmpty())
        return nullptr;
    for (KZSortThumbView* cell : m_vBackView->cells()) {
        if (cell->strID() == hashID)
            return cell;
    }
    return nullptr;
}

// The IDs come in grid order, not in the order of choosing, and a photo chosen at two places is
// listed twice.
QStringList KZSortWCtrl::p_chosenIDs() const
{
    QStringList chosen;
    for (KZSortThumbView* cell : m_aryThumbViews) {
        if (cell->bIsChoosen())
            chosen << cell->strID();
    }
    return chosen;
}

void KZSortWCtrl::p_thumbView_mouseDown(KZSortThumbView* view, QMouseEvent* event)
{
    if (event && EventHelper::kzIsMaskCommand(*event)) {
        view->setBIsChoosen(!view->bIsChoosen());
        return;
    }
    // A plain press on a chosen cell leaves the whole choice alone, so that a drag starting here
    // can carry all of it.
    if (view->bIsChoosen())
        return;
    for (KZSortThumbView* cell : m_aryThumbViews)
        cell->setBIsChoosen(cell == view);
}

void KZSortWCtrl::p_thumbView_mouseDrag(KZSortThumbView* view, QMouseEvent* event)
{
    // Drag events keep coming while the mouse moves; only the first one starts a session.
    if (!view || view->draggingSession())
        return;
    std::vector<KZSortDraggingItem> items;
    for (KZSortThumbView* cell : m_aryThumbViews) {
        if (!cell->bIsChoosen())
            continue;
        // Frames are relative to the pressed cell. With that cell at (5, 5), a chosen cell at
        // (130, 5) has its frame shifted by (125, 0).
        const QRectF frame = cell->hitTestFrame().translated(QPointF(cell->pos() - view->pos()));
        items.push_back({ cell->strID(), frame, cell->imgThumb() });
    }
    // Happens when a Control-press has just turned off the only chosen cell.
    if (items.empty())
        return;
    view->beginDraggingSession(std::move(items), { SortBackInsidePboardType });
    if (event)
        view->draggingSession()->moveTo(event->position());
}

void KZSortWCtrl::p_backView_mouseDown(KZSortBackView*, QMouseEvent* event)
{
    if (!event || !EventHelper::kzIsMaskCommand(*event)) {
        for (KZSortThumbView* cell : m_aryThumbViews)
            cell->setBIsChoosen(false);
    }
    // The fixed corner of the band; each later drag event measures from here.
    m_pntDrag = event ? event->position() : QPointF();
}

void KZSortWCtrl::p_backView_mouseDrag(KZSortBackView* view, QMouseEvent* event)
{
    if (!event)
        return;
    const QPointF here = event->position();
    // Taking the smaller corner and absolute lengths keeps the band upright in any direction: from
    // (200, 150) to (80, 60) it is (80, 60) with size 120 × 90.
    const float x = float(std::min(m_pntDrag.x(), here.x()));
    const float y = float(std::min(m_pntDrag.y(), here.y()));
    const float w = float(std::abs(here.x() - m_pntDrag.x()));
    const float h = float(std::abs(here.y() - m_pntDrag.y()));
    const QRectF band(x, y, w, h);
    const bool adding = EventHelper::kzIsMaskCommand(*event);
    for (KZSortThumbView* cell : m_aryThumbViews) {
        // With the modifier held, cells once chosen are left alone, even when the band draws back
        // from them. Without it every cell is judged anew, so it drops out as the band leaves it.
        if (adding && cell->bIsChoosen())
            continue;
        const QRectF picture = cell->hitTestFrame().translated(QPointF(cell->pos()));
        cell->setBIsChoosen(picture.intersects(band));
    }
    // A click without movement leaves a null band, which draws nothing.
    view->setRctDrag(band.isNull() ? QRectF() : band);
}

void KZSortWCtrl::p_backView_mouseUp(KZSortBackView* view, QMouseEvent*)
{
    view->setRctDrag(QRectF());
}

void KZSortWCtrl::p_backView_mouseDrop(KZSortBackView*, int64_t index)
{
    if (!m_oItem)
        return;
    const QStringList chosen = p_chosenIDs();
    if (chosen.isEmpty())
        return;
    QString target;
    // An index outside the list, such as one past the last cell, leaves the target null.
    if (index >= 0 && index < m_aryThumbViews.size())
        target = m_aryThumbViews[int(index)]->strID();
    // The target's ID was read beforehand, since the rebuild below replaces the list the index
    // refers to.
    m_oItem->move(chosen, target);
    p_adjustViews();
    p_adjustLayout();
}
