// Dragging list rows: the pick-up, the drop target under the pointer with its marker, and the
// completion of the drop (move, merge, or delete when dropped outside the list's scroll view).
// The drag session only feeds these steps with positions; each runs on its own as well.
#include "View/ListEditView/ListTableView.h"
#include "View/ListEditView/ListTableViewHelpers.h"

#include "AppDelegate.h"
#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/DataResource.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Function/CommonFunction.h"
#include "Controller/ListEditViewController.h"
#include "ControllerFunction.h"
#include "View/ListEditView/InsertLineView.h"
#include "View/ListEditView/ListRowViews.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>
#include <mutex>

using listtable::indexOfObject;

namespace {

// Guards runnerHook(). As a function-local static it is built on first use, so a runner can be set
// before anything else here has run.
std::mutex& runnerLock()
{
    static std::mutex lock;
    return lock;
}

// One hook shared by every list in the process. Touch it only while holding runnerLock(), as
// setDragRunner and beginDraggingSession do.
ListTableView::DragRunner& runnerHook()
{
    static ListTableView::DragRunner hook;
    return hook;
}

// Left and top edges belong to a rectangle, right and bottom edges do not.
double bottomOf(const QRectF& rect)
{
    return rect.y() + rect.height();
}

// A missing row gives an empty rectangle, so callers need no null test of their own.
template <class Row> QRectF frameOf(const std::shared_ptr<Row>& row)
{
    return row ? row->frame() : QRectF();
}

template <class Row> QRectF contentFrameOf(const std::shared_ptr<Row>& row)
{
    return row ? row->contentFrame() : QRectF();
}

// A row's frame grown down to the height of its slot or of its entry's whole block.
QRectF stretched(QRectF frame, double height)
{
    frame.setHeight(height);
    return frame;
}

// Left end of the insert line, stepped in by level: 70 for a title, 120 for a clip, 170 for a
// chapter, and 0 for a page (type 1). updateDragMediaInformationWithPoint compares the pointer's x
// with the same 120 and 170, so change them together.
double markerX(int insertedType)
{
    switch (insertedType) {
    case 2:
        return 70;
    case 3:
        return 120;
    case 4:
        return 170;
    default:
        return 0;
    }
}

// A row's widget back in the list, shown.
void showRow(ListTableView* list, const std::shared_ptr<ListRowViewBase>& row)
{
    if (!row)
        return;
    QWidget* widget = row->widget();
    // setParent() hides a widget, so show() has to follow it. Reparenting is skipped when the row
    // is already a child of the list.
    if (widget->parentWidget() != list)
        widget->setParent(list);
    widget->show();
}

// Above the first row is zone 1, below the last one zone 8.
bool zoneBeyondTheRows(const QPointF& point, double maxHeightOfFrame, uint64_t& zone)
{
    // Both tests are strict, so a point exactly on the margin or on the lowest edge still goes to
    // the rows. When the result is false, zone is left untouched.
    if (point.y() < ListTableView::kTopMargin) {
        zone = 1;
        return true;
    }
    if (point.y() > maxHeightOfFrame) {
        zone = 8;
        return true;
    }
    return false;
}

// A row's zone under the point makes its entry the target; rows are visited top-down, so the
// last zone that holds the point wins.
template <class Entry>
void markZone(const QPointF& point, const QRectF& zone, uint64_t type, const std::shared_ptr<Entry>& entry,
    uint64_t& dragToType, std::weak_ptr<Entry>& dragTo)
{
    // A miss changes nothing, so an earlier hit survives. A later hit replaces the type but not
    // the weak pointers of other levels: with a page and then a title marked, both stay set, and
    // only dragToType tells which one counts.
    if (CommonFunction::pointInRect(point, zone)) {
        dragToType = type;
        dragTo = entry;
    }
}

// Over an entry's upper half an insert goes after the entry before it in its list, or at
// `first` for the list's first entry; over its lower half after the entry itself.
template <class Entry>
ListInsertAnchor anchorAround(bool upperHalf, const std::vector<std::shared_ptr<Entry>>& entries,
    const std::shared_ptr<Entry>& entry, const ListInsertAnchor& first)
{
    // With entries A, B, C: the lower half of B gives B, the upper half of B gives A, and the
    // upper half of A gives `first`. An entry that is not in the list gives an empty anchor over
    // its upper half, which insertAfter ignores.
    if (!upperHalf)
        return entry;
    const long index = indexOfObject(entries, entry);
    if (index > 0)
        return entries[size_t(index - 1)];
    if (index == 0)
        return first;
    return {};
}

// A variant holding a null pointer is not monostate but names no place either, so both count as no
// anchor. A string counts as an anchor whatever its text.
bool isNoAnchor(const ListInsertAnchor& anchor)
{
    return std::visit(
        [](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return true;
            else if constexpr (std::is_same_v<T, QString>)
                return false;
            else
                return !value;
        },
        anchor);
}

} // namespace

// The runner stands in for QDrag::exec(). A session takes its own copy when it starts, so a change
// here reaches the next session and not one already running.
void ListTableView::setDragRunner(DragRunner runner)
{
    std::lock_guard lock(runnerLock());
    runnerHook() = std::move(runner);
}

// ---------------------------------------------------------------------------------------------
// Pick-up

bool ListTableView::isMouseClickHittedSubView(const QPointF& point) const
{
    // Rows are tested by their content frames, so a press in the gap between two cards is no hit.
    // The visit does not stop early; after the first hit the remaining rows merely skip the test.
    bool hit = false;
    listtable::forEachRow(
        pageArray(), [&](const auto& row) { hit = hit || CommonFunction::pointInRect(point, contentFrameOf(row)); });
    return hit;
}

void ListTableView::mouseDown(QMouseEvent* event)
{
    if (!event)
        return;
    const QPointF point = event->position();
    if (!isMouseClickHittedSubView(point))
        return;
    // The flag swallows one press and is then spent. Because the hit test comes first, a press
    // that misses the cards leaves it set for the next one.
    if (m_isClickWndBtn) {
        m_isClickWndBtn = false;
        return;
    }
    if (m_lineView)
        m_lineView->raise();
    // The next move with the button down starts the drag; a release only selected.
    m_pressPending = true;
    m_pressPoint = point;
    // The filter sits on the application because moves over a row go to that child widget and not
    // to the list. eventFilter removes it again as soon as the press turns into a drag or a
    // release.
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
}

bool ListTableView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_pressPending) {
        if (event->type() == QEvent::MouseMove) {
            auto* move = static_cast<QMouseEvent*>(event);
            if (move->buttons() & Qt::LeftButton) {
                // The pending press is cleared and the filter removed before the session starts,
                // because the session runs a nested event loop: a further move arriving there
                // would otherwise begin a second drag.
                m_pressPending = false;
                qApp->removeEventFilter(this);
                beginDraggingSession();
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // The release ends the wait but is not consumed, so the widget under the pointer still
            // receives it.
            m_pressPending = false;
            qApp->removeEventFilter(this);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ListTableView::beginDraggingSession()
{
    auto list = controller();
    if (!list)
        return;
    std::shared_ptr<ListRowViewBase> row;
    // The row to drag comes from the controller's selection, not from the press point. If the data
    // does not match the selected type, the cast gives null and no session starts.
    const auto data = list->selectedData();
    switch (list->selectedType()) {
    case ListEditViewController::SelectedMedia:
        if (auto media = std::dynamic_pointer_cast<MediaData>(data))
            row = media->mediaDataView();
        break;
    case ListEditViewController::SelectedTitle:
        if (auto title = std::dynamic_pointer_cast<DVDTitleData>(data))
            row = title->titleDataView();
        break;
    case ListEditViewController::SelectedPage:
        if (auto page = std::dynamic_pointer_cast<DVDPageData>(data))
            row = page->dvdPageView();
        break;
    default:
        break;
    }
    if (!row || !row->hasWidget())
        return;

    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    // The format only marks the drag as a list row; doOwnDragEndedAt takes the entry itself from
    // the controller's selection.
    mime->setData(QString::fromLatin1(listtable::kRowDragType), QByteArray());
    drag->setMimeData(mime);
    if (!m_mouseDraggedImage.isNull()) {
        drag->setPixmap(QPixmap::fromImage(m_mouseDraggedImage));
        // Press point and row frame are both in list coordinates, so their difference keeps the
        // picture under the pointer where it was grabbed: a press at (100, 60) on a row at (70,
        // 40) gives the hot spot (30, 20).
        drag->setHotSpot((m_pressPoint - row->frame().topLeft()).toPoint());
    }
    m_drag = drag;

    // Over the list the drag events report the pointer; elsewhere it is polled, so that the
    // marker goes and the target clears once the pointer leaves.
    QPointer<ListTableView> self(this);
    QPoint lastPolled = QCursor::pos();
    // The timer lives on the stack, so it cannot outlast this function or the local lastPolled
    // that its handler refers to. It fires from the event loop that runs during the drag.
    QTimer poll;
    poll.setInterval(30);
    QObject::connect(&poll, &QTimer::timeout, this, [this, &lastPolled] {
        const QPoint now = QCursor::pos();
        // A resting pointer is skipped, so the target is not worked out again every 30 ms for the
        // same position.
        if (now == lastPolled)
            return;
        lastPolled = now;
        draggingMovedToPoint(mapFromGlobal(QPointF(now)));
    });
    poll.start();

    DragRunner runner;
    {
        // The hook is copied under the lock and called after the lock is released. A runner that
        // itself calls setDragRunner would deadlock if the mutex were still held.
        std::lock_guard lock(runnerLock());
        runner = runnerHook();
    }
    QPointF end;
    if (runner) {
        // The runner must return a global position, since the result is mapped below just like
        // QCursor::pos(). Qt disposes of a drag that went through exec(); this one did not, so it
        // is deleted here.
        end = runner(drag);
        if (m_drag)
            m_drag->deleteLater();
    } else {
        drag->exec(Qt::MoveAction);
        end = QPointF(QCursor::pos());
    }
    poll.stop();
    // The list may have been destroyed while the drag's event loop ran, and from here on its
    // members are used.
    if (!self)
        return;
    const QPointF point = mapFromGlobal(end);
    // This is the same test that makes doOwnDragEndedAt delete the entry, so the fading picture
    // accompanies a deletion and not a move.
    if (!isPointInsideScrollView(point))
        showPoofAt(end.toPoint());
    doOwnDragEndedAt(point);
}

void ListTableView::showPoofAt(const QPoint& globalPos) const
{
    // The snapshot fades where it was dropped.
    if (m_mouseDraggedImage.isNull())
        return;
    // The label is a window without a parent, so it can appear outside the application's windows.
    // It owns itself: the end of the fade closes it, and WA_DeleteOnClose then frees it along with
    // the animation, its child.
    auto* poof = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    poof->setAttribute(Qt::WA_DeleteOnClose);
    poof->setAttribute(Qt::WA_TranslucentBackground);
    poof->setAttribute(Qt::WA_TransparentForMouseEvents);
    poof->setAttribute(Qt::WA_ShowWithoutActivating);
    const QPixmap picture = QPixmap::fromImage(m_mouseDraggedImage);
    poof->setPixmap(picture);
    poof->resize(picture.size());
    // Centres the picture on the drop position: 200 by 40 pixels dropped at (500, 300) is placed
    // at (400, 280).
    poof->move(globalPos - QPoint(picture.width() / 2, picture.height() / 2));
    poof->show();
    auto* fade = new QPropertyAnimation(poof, "windowOpacity", poof);
    fade->setDuration(250);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    QObject::connect(fade, &QPropertyAnimation::finished, poof, &QWidget::close);
    fade->start();
}

// ---------------------------------------------------------------------------------------------
// Pointer moves

bool ListTableView::isPointInsideScrollView(const QPointF& point) const
{
    // The nearest enclosing scroll area decides, so a point on a part of the list that is scrolled
    // out of view counts as outside. A list without a scroll area is measured by its own
    // rectangle.
    for (QWidget* parent = parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(parent))
            return CommonFunction::pointInRect(mapTo(scroll, point), QRectF(scroll->rect()));
    }
    return CommonFunction::pointInRect(point, QRectF(rect()));
}

void ListTableView::draggingMovedToPoint(const QPointF& point)
{
    // The zone pass writes only on a hit, so the previous move's target has to be cleared first.
    // The three steps after it must keep their order: the zone is found, then turned into an
    // insert or merge, and the marker is drawn from that result.
    resetStatus();
    auto list = controller();
    switch (list ? list->selectedType() : 0) {
    case ListEditViewController::SelectedMedia:
        flushDragToTypeForMediaWithPoint(point);
        updateDragMediaInformationWithPoint(point);
        flushInsertLineViewForDragMedia();
        break;
    case ListEditViewController::SelectedTitle:
        flushDragToTypeForTitleWithPoint(point);
        updateDragTitleInformationWithPoint(point);
        flushInsertLineViewForDragTitle();
        break;
    case ListEditViewController::SelectedPage:
        flushDragToTypeForPageWithPoint(point);
        updateDragPageInformationWithPoint(point);
        flushInsertLineViewForDragPage();
        break;
    default:
        break;
    }
    // Outside the scroll view a drop deletes the entry.
    m_dragCursorShape = isPointInsideScrollView(point) ? Qt::ArrowCursor : Qt::ForbiddenCursor;
}

// ---------------------------------------------------------------------------------------------
// Frames

QRectF ListTableView::virtualContentFrameForView(const std::shared_ptr<ListRowViewBase>& row) const
{
    // The slot includes the gap below the row, so a pointer in the gap still targets the row above
    // it instead of falling between two rows.
    return row ? stretched(row->frame(), row->frame().height() + kSlotGap) : QRectF();
}

QRectF ListTableView::virtualContentFrameForMergeTitle(const std::shared_ptr<DVDTitleData>& title) const
{
    // The block starts at the title's own row and keeps that row's x and width; only the height
    // comes from the title's whole content.
    return title ? stretched(frameOf(title->titleDataView()), heightOfTitleData(title)) : QRectF();
}

QRectF ListTableView::virtualContentFrameForMergePage(const std::shared_ptr<DVDPageData>& page) const
{
    return page ? stretched(frameOf(page->dvdPageView()), heightOfPage(page)) : QRectF();
}

// ---------------------------------------------------------------------------------------------
// Zones

void ListTableView::markDragZones(const QPointF& point, uint64_t draggedKind)
{
    using Kind = ListEditViewController::SelectedType;
    // The zones beyond the rows store no entry. Types 1 and 8 therefore leave the choice of anchor
    // to the update step, which takes the front of the list or its last entry.
    if (zoneBeyondTheRows(point, m_maxHeightOfFrame, m_dragToType))
        return;
    // Entries of the dragged kind are targets with their whole blocks; rows above that level
    // with their own rows.
    for (const auto& page : pageArray()) {
        if (!page)
            continue;
        // A dragged page can only land between pages, so its titles are not visited and the whole
        // block counts as type 7.
        if (draggedKind == Kind::SelectedPage) {
            markZone(point, virtualContentFrameForMergePage(page), 7, page, m_dragToType, m_dragToPage);
            continue;
        }
        markZone(point, virtualContentFrameForView(page->dvdPageView()), 5, page, m_dragToType, m_dragToPage);
        for (const auto& title : page->titleDataArray()) {
            if (!title)
                continue;
            // A dragged title stops one level deeper: the page's row is type 5 and each title's
            // block type 6, while clips and chapters play no part.
            if (draggedKind == Kind::SelectedTitle) {
                markZone(point, virtualContentFrameForMergeTitle(title), 6, title, m_dragToType, m_dragToTitle);
                continue;
            }
            markZone(point, virtualContentFrameForView(title->titleDataView()), 4, title, m_dragToType, m_dragToTitle);
            for (const auto& media : title->mediaDataArray()) {
                if (!media)
                    continue;
                markZone(
                    point, virtualContentFrameForView(media->mediaDataView()), 3, media, m_dragToType, m_dragToMedia);
                // Only a group has chapter rows, type 2. They are marked after the group's own
                // row, type 3, so a chapter wins wherever both hold the point.
                if (!media->hasSubMedia())
                    continue;
                for (const auto& chapter : media->subMediaArray()) {
                    if (chapter)
                        markZone(point, virtualContentFrameForView(chapter->mediaDataView()), 2, chapter, m_dragToType,
                            m_dragToSubMedia);
                }
            }
        }
    }
}

void ListTableView::flushDragToTypeForMediaWithPoint(const QPointF& point)
{
    markDragZones(point, ListEditViewController::SelectedMedia);
}

void ListTableView::flushDragToTypeForTitleWithPoint(const QPointF& point)
{
    markDragZones(point, ListEditViewController::SelectedTitle);
}

void ListTableView::flushDragToTypeForPageWithPoint(const QPointF& point)
{
    markDragZones(point, ListEditViewController::SelectedPage);
}

// ---------------------------------------------------------------------------------------------
// Targets

std::shared_ptr<MediaData> ListTableView::preMediaBeforeSubMediaData(const std::shared_ptr<MediaData>& chapter) const
{
    auto group = chapter ? chapter->superMediaData() : nullptr;
    if (!group)
        return nullptr;
    // For chapters c0 and c1, c1 gives c0 and c0 gives the group itself, which stands for the
    // place before its first chapter. A chapter its group no longer lists gives null, and then
    // nothing is targeted.
    const auto chapters = group->subMediaArray();
    const long index = indexOfObject(chapters, chapter);
    if (index < 0)
        return nullptr;
    return index == 0 ? group : chapters[size_t(index - 1)];
}

std::shared_ptr<MediaData> ListTableView::finalMediaForDVDTitleData(const std::shared_ptr<DVDTitleData>& title) const
{
    // Finds the title's lowest row: the last chapter when the last clip is a group that has
    // chapters, otherwise the last clip. A title without clips gives null.
    const auto medias = title ? title->mediaDataArray() : std::vector<std::shared_ptr<MediaData>>();
    if (medias.empty())
        return nullptr;
    auto last = medias.back();
    if (last && last->hasSubMedia() && !last->subMediaArray().empty())
        return last->subMediaArray().back();
    return last;
}

ListInsertAnchor ListTableView::finalMediaForAll() const
{
    // Anchor for a clip dropped below all rows. A last page without titles is itself the anchor; a
    // last title without clips gives none, so such a drop has no target.
    const auto pages = pageArray();
    if (pages.empty() || !pages.back())
        return {};
    const auto& page = pages.back();
    const auto titles = page->titleDataArray();
    if (titles.empty())
        return page;
    if (auto media = finalMediaForDVDTitleData(titles.back()))
        return media;
    return {};
}

// Records an insert for the marker and the drop to read. The type is the level at which the entry
// lands: 1 page, 2 title, 3 clip, 4 chapter. Without an anchor nothing is written, so the 0 set by
// the caller stands and the drop changes nothing.
void ListTableView::insertAfter(const ListInsertAnchor& anchor, int insertedType)
{
    if (isNoAnchor(anchor))
        return;
    m_insertOrMerge = 1;
    m_insertedType = insertedType;
    m_insertUnderData = anchor;
}

void ListTableView::updateDragMediaInformationWithPoint(const QPointF& point)
{
    // 0 is no target, 1 an insert, 2 a merge. Starting from 0 makes a zone without a case, such as
    // zone 1 above the first row, a drop without effect.
    m_insertOrMerge = 0;
    switch (m_dragToType) {
    case 5:
        // Below a page's row the clip becomes a new title of that page; below a title's row, in
        // the next case, it joins that title as a clip.
        insertAfter(dragToPage(), 2);
        break;
    case 4:
        insertAfter(dragToTitle(), 3);
        break;
    case 3: {
        auto media = dragToMedia();
        if (!media)
            break;
        const QRectF content = contentFrameOf(media->mediaDataView());
        if (point.y() > bottomOf(content)) {
            // The gap below the card.
            auto title = media->superTitleData();
            const bool lastOfTitle
                = title && !title->mediaDataArray().empty() && title->mediaDataArray().back() == media;
            // In the gap the level depends on the clip and on the pointer's x. Below a group the
            // entry becomes a chapter. Below a title's last clip, x = 100 starts a new title and x
            // = 130 adds a clip to the same title. Below any other clip it is always a clip, since
            // a new title cannot start in the middle of one.
            if (media->hasSubMedia())
                insertAfter(media, 4);
            else if (lastOfTitle && point.x() <= 120)
                insertAfter(media, 2);
            else
                insertAfter(media, 3);
        } else {
            // Over the card itself the drop merges into it. The target may be the dragged clip;
            // the marker and mergeMediaDrop each rule that out.
            m_insertOrMerge = 2;
            m_mergeMedia = media;
        }
        break;
    }
    case 2: {
        auto chapter = dragToSubMedia();
        if (!chapter)
            break;
        const QRectF content = contentFrameOf(chapter->mediaDataView());
        // The half is that of the card alone, and the gap below counts as lower half: for a card
        // at y = 200 with height 40, 221 inserts after this chapter and 219 before it.
        if (point.y() > content.y() + content.height() * 0.5) {
            auto group = chapter->superMediaData();
            const bool lastChapter
                = group && !group->subMediaArray().empty() && group->subMediaArray().back() == chapter;
            int type = 4;
            // Only below a group's last chapter can the drop leave the group, by moving the
            // pointer left: x = 200 stays a chapter, x = 140 becomes a clip and x = 90 a new
            // title.
            if (lastChapter) {
                if (point.x() > 120 && point.x() < 170)
                    type = 3;
                else if (point.x() < 120)
                    type = 2;
            }
            insertAfter(chapter, type);
        } else {
            insertAfter(preMediaBeforeSubMediaData(chapter), 4);
        }
        break;
    }
    case 8:
        insertAfter(finalMediaForAll(), 2);
        break;
    default:
        break;
    }
}

void ListTableView::updateDragTitleInformationWithPoint(const QPointF& point)
{
    m_insertOrMerge = 0;
    switch (m_dragToType) {
    case 5:
        insertAfter(dragToPage(), 2);
        break;
    case 6:
        if (auto title = dragToTitle()) {
            // The half is measured over the title's whole block, clips included: for a block at y
            // = 100 with height 200 the switch is at 200. Above it the first title of a page
            // yields the page as anchor, which titleDrop reads as the front.
            const QRectF block = virtualContentFrameForMergeTitle(title);
            auto page = title->superPage();
            const auto titles = page ? page->titleDataArray() : std::vector<std::shared_ptr<DVDTitleData>>();
            insertAfter(anchorAround(point.y() < block.y() + block.height() * 0.5, titles, title, page), 2);
        }
        break;
    case 8: {
        const auto pages = pageArray();
        if (pages.empty() || !pages.back())
            break;
        const auto titles = pages.back()->titleDataArray();
        // Below all rows the title goes to the end of the last page, anchored to the page itself
        // while that has no titles.
        if (titles.empty())
            insertAfter(pages.back(), 2);
        else
            insertAfter(titles.back(), 2);
        break;
    }
    default:
        break;
    }
}

void ListTableView::updateDragPageInformationWithPoint(const QPointF& point)
{
    m_insertOrMerge = 0;
    const auto pages = pageArray();
    switch (m_dragToType) {
    case 1:
        // No entry lies above the first page, so a string takes the anchor's place; pageDrop turns
        // it into position 0.
        insertAfter(QStringLiteral("FirstPage"), 1);
        break;
    case 7:
        if (auto page = dragToPage()) {
            // The half is of the page's block without the gap below it.
            QRectF block = virtualContentFrameForMergePage(page);
            block.setHeight(block.height() - kSlotGap);
            insertAfter(
                anchorAround(point.y() < block.y() + block.height() * 0.5, pages, page, QStringLiteral("FirstPage")),
                1);
        }
        break;
    case 8:
        if (!pages.empty())
            insertAfter(pages.back(), 1);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Marker

QRectF ListTableView::insertLineFrame() const
{
    return m_lineFrame;
}

void ListTableView::setInsertLineFrame(const QRectF& frame)
{
    // The frame is kept even without a marker widget, so insertLineFrame() answers either way. An
    // empty frame is passed on too and replaces the marker of the previous move.
    m_lineFrame = frame;
    if (m_lineView) {
        // Over the rows, or a box around a card would hide under the card.
        if (!frame.isEmpty())
            m_lineView->raise();
        m_lineView->setGeometry(frame.toRect());
        m_lineView->update();
    }
}

QRectF ListTableView::insertLineAt(double y) const
{
    // Depends on m_insertedType, so the update step must have run first. With type 3 in a list 800
    // wide the line starts at 120 and is 680 long.
    const double x = markerX(m_insertedType);
    return QRectF(x, y, width() - x, 1);
}

QRectF ListTableView::insertLineUnder(const ListInsertAnchor& anchor, uint64_t draggedKind) const
{
    // In the middle of the gap below the anchor's row; a moved title or page goes after the
    // whole block of an anchor of its own kind, so the line goes below that block.
    const double half = kSlotGap / 2;
    if (auto* page = std::get_if<std::shared_ptr<DVDPageData>>(&anchor); page && *page) {
        // A block's height already contains the gap below it while a row's frame does not, hence
        // minus half here and plus half for the plain row; both end up in the middle of the gap.
        if (draggedKind == ListEditViewController::SelectedPage)
            return insertLineAt(bottomOf(virtualContentFrameForMergePage(*page)) - half);
        return insertLineAt(bottomOf(frameOf((*page)->dvdPageView())) + half);
    }
    if (auto* title = std::get_if<std::shared_ptr<DVDTitleData>>(&anchor); title && *title) {
        if (draggedKind == ListEditViewController::SelectedTitle)
            return insertLineAt(bottomOf(virtualContentFrameForMergeTitle(*title)) - half);
        return insertLineAt(bottomOf(frameOf((*title)->titleDataView())) + half);
    }
    if (auto* media = std::get_if<std::shared_ptr<MediaData>>(&anchor); media && *media)
        return insertLineAt(bottomOf(frameOf((*media)->mediaDataView())) + half);
    // "FirstPage": above the first row.
    if (std::holds_alternative<QString>(anchor))
        return insertLineAt(5);
    return {};
}

void ListTableView::flushInsertLineViewForDragMedia()
{
    QRectF frame;
    if (m_insertOrMerge == 1) {
        frame = insertLineUnder(m_insertUnderData, ListEditViewController::SelectedMedia);
    } else if (m_insertOrMerge == 2 && m_mergeMedia) {
        // No box when a row is dragged over its own card: dropping it there changes nothing.
        std::shared_ptr<pf::Object> dragged;
        // A file drag has no row of this list in hand, so the selection is not compared and the
        // target card gets its box even if it is the selected one.
        if (!m_isFileDragging) {
            if (auto list = controller())
                dragged = list->selectedData();
        }
        if (dragged != m_mergeMedia)
            frame = contentFrameOf(m_mergeMedia->mediaDataView());
    }
    setInsertLineFrame(frame);
}

void ListTableView::flushInsertLineViewForDragTitle()
{
    // Only clips can be merged, so for titles and pages every state other than an insert clears
    // the marker.
    setInsertLineFrame(
        m_insertOrMerge == 1 ? insertLineUnder(m_insertUnderData, ListEditViewController::SelectedTitle) : QRectF());
}

void ListTableView::flushInsertLineViewForDragPage()
{
    setInsertLineFrame(
        m_insertOrMerge == 1 ? insertLineUnder(m_insertUnderData, ListEditViewController::SelectedPage) : QRectF());
}

// ---------------------------------------------------------------------------------------------
// Completing the drop

void ListTableView::doOwnDragEndedAt(const QPointF& point)
{
    // The point only decides between a drop in the list and a deletion. Where the entry goes was
    // stored by the last draggingMovedToPoint. Kind and data are held in locals, so the entry
    // stays alive while it is taken out of its lists.
    auto list = controller();
    const uint64_t kind = list ? list->selectedType() : 0;
    const auto data = list ? list->selectedData() : nullptr;
    if (!isPointInsideScrollView(point)) {
        // Dropped outside the list: the entry goes; a clip's sections leave the sources.
        switch (kind) {
        case ListEditViewController::SelectedMedia:
            removeSelectedMedia(std::dynamic_pointer_cast<MediaData>(data));
            break;
        case ListEditViewController::SelectedTitle:
            removeSelectedTitle(std::dynamic_pointer_cast<DVDTitleData>(data));
            break;
        case ListEditViewController::SelectedPage:
            removeSelectedPage(std::dynamic_pointer_cast<DVDPageData>(data));
            break;
        default:
            break;
        }
    } else {
        // Raised only for a drop inside the list, so a deletion runs without it; it is lowered
        // again below on every path. m_donotRemoveOld is cleared here because insertMediaDrop only
        // ever sets it.
        m_isOnlyMove = true;
        m_donotRemoveOld = false;
        switch (kind) {
        case ListEditViewController::SelectedMedia:
            if (auto media = std::dynamic_pointer_cast<MediaData>(data)) {
                // The copy goes in before the original leaves. The anchor may be the dragged clip
                // itself, and its place could no longer be found once the clip was removed.
                if (m_insertOrMerge == 1) {
                    // The original stays when its copy found no place.
                    if (insertMediaDrop(media) && !m_donotRemoveOld)
                        removeSelectedMedia(media);
                } else if (m_insertOrMerge == 2) {
                    // Removing the original is left to mergeMediaDrop, because a refused merge
                    // must keep it.
                    mergeMediaDrop(media);
                }
            }
            break;
        case ListEditViewController::SelectedTitle:
            titleDrop(std::dynamic_pointer_cast<DVDTitleData>(data));
            break;
        case ListEditViewController::SelectedPage:
            pageDrop(std::dynamic_pointer_cast<DVDPageData>(data));
            break;
        default:
            break;
        }
    }
    m_isOnlyMove = false;
    reloadView();
}

bool ListTableView::insertMediaDrop(const std::shared_ptr<MediaData>& dragged)
{
    // Returns true when the drop is settled, which lets the caller remove the original, and false
    // when the anchor no longer leads to a place.
    const ListInsertAnchor anchor = m_insertUnderData;
    switch (m_insertedType) {
    case 2: {
        const auto place = listtable::titlePlace(anchor);
        if (!place)
            return false;
        auto copy = MediaData::copyMediaFromMedia(dragged);
        auto title = ListEditViewController::createDVDTitleDataWithMedia(copy);
        // The array is a local copy, so the insertion takes effect only through setTitleDataArray.
        // The same holds for the clip and chapter arrays below.
        auto titles = place.parent->titleDataArray();
        titles.insert(titles.begin() + place.at, title);
        place.parent->setTitleDataArray(titles);
        title->setSuperPage(place.parent);
        // Called last, when the copy already has its title and that title is on its page.
        MediaData::copyMediaEditEndWithMedia(copy);
        return true;
    }
    case 3: {
        const auto place = listtable::mediaPlace(anchor);
        if (!place)
            return false;
        auto copy = MediaData::copyMediaFromMedia(dragged);
        copy->flushSuperTitleData(place.parent);
        auto medias = place.parent->mediaDataArray();
        medias.insert(medias.begin() + place.at, copy);
        place.parent->setMediaDataArray(medias);
        MediaData::copyMediaEditEndWithMedia(copy);
        return true;
    }
    case 4: {
        const auto place = listtable::chapterPlace(anchor);
        if (!place)
            return false;
        const auto& group = place.parent;
        // Without this test the group would receive copies of its own chapters and then be removed
        // by the caller, and all of them would go with it.
        if (group == dragged) {
            // A group dropped among its own chapters stays where it is.
            m_donotRemoveOld = true;
            return true;
        }
        const auto incoming = listtable::chaptersOfGroups({ MediaData::copyMediaFromMedia(dragged) });
        // What comes in may be several chapters, so each is given its new group and the whole run
        // is inserted at once, in order.
        for (const auto& chapter : incoming)
            chapter->flushSuperMediaData(group);
        auto chapters = group->subMediaArray();
        // The position is capped at the end: place 5 in a group of 3 chapters inserts at 3.
        chapters.insert(chapters.begin() + std::min(place.at, long(chapters.size())), incoming.begin(), incoming.end());
        group->setSubMediaArray(chapters);
        return true;
    }
    default:
        return false;
    }
}

void ListTableView::mergeMediaDrop(const std::shared_ptr<MediaData>& dragged)
{
    const auto target = m_mergeMedia;
    // Merging a clip into itself would end with its own removal, and a chapter cannot take in
    // others. In both cases nothing changes and the dragged clip stays.
    if (!target || target == dragged || target->isSubMedia())
        return;
    // Copies are merged first and the original is removed afterwards, so its content is in the
    // target before it leaves its old place.
    listtable::mergeIntoClip(target, listtable::chaptersOfGroups({ MediaData::copyMediaFromMedia(dragged) }));
    removeSelectedMedia(dragged);
}

void ListTableView::titleDrop(const std::shared_ptr<DVDTitleData>& dragged)
{
    // A title only ever lands at title level. Unlike a clip it is moved as the same object, so it
    // has to leave its old page before it is inserted again.
    if (!dragged || m_insertOrMerge != 1 || m_insertedType != 2)
        return;
    const auto& title = dragged;
    if (auto* pagePtr = std::get_if<std::shared_ptr<DVDPageData>>(&m_insertUnderData)) {
        // Held in a local so that the page does not depend on m_insertUnderData while the title is
        // being removed. A page as anchor means the front of that page.
        const auto page = *pagePtr;
        if (!page)
            return;
        const auto titles = page->titleDataArray();
        // The title is already there, so nothing is taken out or put back.
        if (!titles.empty() && titles.front() == title)
            return;
        removeSelectedTitleWhenMovePlace(title);
        auto moved = page->titleDataArray();
        moved.insert(moved.begin(), title);
        page->setTitleDataArray(moved);
        title->setSuperPage(page);
        reAddTitleSubViewToSuperView(title);
    } else if (auto* anchorPtr = std::get_if<std::shared_ptr<DVDTitleData>>(&m_insertUnderData)) {
        const auto anchor = *anchorPtr;
        auto page = anchor ? anchor->superPage() : nullptr;
        if (!page || anchor == title)
            return;
        const auto titles = page->titleDataArray();
        const long index = indexOfObject(titles, anchor);
        if (index < 0)
            return;
        // Directly behind the anchor is where the title would land anyway, so it stays.
        if (index + 1 < long(titles.size()) && titles[size_t(index + 1)] == title)
            return;
        removeSelectedTitleWhenMovePlace(title);
        // The array is read again because the title may have come from this page, which shifts the
        // positions. Moving A behind C in A, B, C: after the removal C is at 1, and inserting at 2
        // gives B, C, A.
        auto moved = page->titleDataArray();
        moved.insert(moved.begin() + indexOfObject(moved, anchor) + 1, title);
        page->setTitleDataArray(moved);
        title->setSuperPage(page);
        reAddTitleSubViewToSuperView(title);
    }
}

void ListTableView::pageDrop(const std::shared_ptr<DVDPageData>& dragged)
{
    if (!dragged || m_insertOrMerge != 1 || m_insertedType != 1)
        return;
    const auto& page = dragged;
    auto delegate = ControllerFunction::appDelegate();
    auto data = delegate ? delegate->dateResource() : nullptr;
    // The page array is written back through this object. Leaving before the removal keeps the
    // page in the list when there is nowhere to put it back.
    if (!data)
        return;
    long at = -1;
    if (auto* anchorPtr = std::get_if<std::shared_ptr<DVDPageData>>(&m_insertUnderData)) {
        const auto anchor = *anchorPtr;
        const auto pages = pageArray();
        const long index = indexOfObject(pages, anchor);
        if (!anchor || anchor == page || index < 0)
            return;
        if (index + 1 < long(pages.size()) && pages[size_t(index + 1)] == page)
            return;
        removeSelectedPageWhenMovePlace(page);
        // The anchor is looked up again after the removal. Moving P1 behind P2 in P1, P2, P3
        // leaves P2 at 0, so P1 goes to 1 and the order is P2, P1, P3; the old index would have
        // put it last.
        const auto left = pageArray();
        at = indexOfObject(left, anchor) + 1;
    } else if (auto* text = std::get_if<QString>(&m_insertUnderData); text && *text == QStringLiteral("FirstPage")) {
        // A page that is already first passes through here as well and returns to position 0, so
        // the order is unchanged.
        removeSelectedPageWhenMovePlace(page);
        at = 0;
    } else {
        return;
    }
    auto pages = pageArray();
    pages.insert(pages.begin() + std::min(at, long(pages.size())), page);
    data->setDvdPageArray(pages);
    // Comes after the array is stored: the page keeps its row widgets, and these are made children
    // of the list again and shown.
    reAddPageSubViewsToSuperView(page);
}

void ListTableView::reAddTitleSubViewToSuperView(const std::shared_ptr<DVDTitleData>& title)
{
    // Covers all rows of the title, not only its heading, so its clips come back with it.
    listtable::forEachRowOfTitle(title, [this](const auto& row) { showRow(this, row); });
}

void ListTableView::reAddPageSubViewsToSuperView(const std::shared_ptr<DVDPageData>& page)
{
    if (!page)
        return;
    // The page's own row is handled here, the rows below it title by title.
    showRow(this, page->dvdPageView());
    for (const auto& title : page->titleDataArray())
        reAddTitleSubViewToSuperView(title);
}
