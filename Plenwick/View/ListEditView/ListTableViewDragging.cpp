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

std::mutex& runnerLock()
{
    static std::mutex lock;
    return lock;
}

ListTableView::DragRunner& runnerHook()
{
    static ListTableView::DragRunner hook;
    return hook;
}

// Left and top edges belong to a rectangle, right and bottom edges do not.
bool pointInRect(const QPointF& point, const QRectF& rect)
{
    return point.x() >= rect.x() && point.x() < rect.x() + rect.width() && point.y() >= rect.y()
        && point.y() < rect.y() + rect.height();
}

double bottomOf(const QRectF& rect)
{
    return rect.y() + rect.height();
}

template <class Row> QRectF frameOf(const std::shared_ptr<Row>& row)
{
    return row ? row->frame() : QRectF();
}

template <class Row> QRectF contentFrameOf(const std::shared_ptr<Row>& row)
{
    return row ? row->contentFrame() : QRectF();
}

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
    if (widget->parentWidget() != list)
        widget->setParent(list);
    widget->show();
}

// Above the first row is zone 1, below the last one zone 8.
bool zoneBeyondTheRows(const QPointF& point, double maxHeightOfFrame, uint64_t& zone)
{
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

} // namespace

void ListTableView::setDragRunner(DragRunner runner)
{
    std::lock_guard lock(runnerLock());
    runnerHook() = std::move(runner);
}

// ---------------------------------------------------------------------------------------------
// Pick-up

bool ListTableView::isMouseClickHittedSubView(const QPointF& point) const
{
    bool hit = false;
    listtable::forEachRow(pageArray(), [&](const auto& row) { hit = hit || pointInRect(point, contentFrameOf(row)); });
    return hit;
}

void ListTableView::mouseDown(QMouseEvent* event)
{
    if (!event)
        return;
    const QPointF point = event->position();
    if (!isMouseClickHittedSubView(point))
        return;
    if (m_isClickWndBtn) {
        m_isClickWndBtn = false;
        return;
    }
    if (m_lineView)
        m_lineView->raise();
    // The next move with the button down starts the drag; a release only selected.
    m_pressPending = true;
    m_pressPoint = point;
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
}

bool ListTableView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_pressPending) {
        if (event->type() == QEvent::MouseMove) {
            auto* move = static_cast<QMouseEvent*>(event);
            if (move->buttons() & Qt::LeftButton) {
                m_pressPending = false;
                qApp->removeEventFilter(this);
                beginDraggingSession();
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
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
    mime->setData(QString::fromLatin1(listtable::kRowDragType), QByteArray());
    drag->setMimeData(mime);
    if (!m_mouseDraggedImage.isNull()) {
        drag->setPixmap(QPixmap::fromImage(m_mouseDraggedImage));
        drag->setHotSpot((m_pressPoint - row->frame().topLeft()).toPoint());
    }
    m_drag = drag;

    // Over the list the drag events report the pointer; elsewhere it is polled, so that the
    // marker goes and the target clears once the pointer leaves.
    QPointer<ListTableView> self(this);
    QPoint lastPolled = QCursor::pos();
    QTimer poll;
    poll.setInterval(30);
    QObject::connect(&poll, &QTimer::timeout, this, [this, &lastPolled] {
        const QPoint now = QCursor::pos();
        if (now == lastPolled)
            return;
        lastPolled = now;
        draggingMovedToPoint(mapFromGlobal(QPointF(now)));
    });
    poll.start();

    DragRunner runner;
    {
        std::lock_guard lock(runnerLock());
        runner = runnerHook();
    }
    QPointF end;
    if (runner) {
        end = runner(drag);
        if (m_drag)
            m_drag->deleteLater();
    } else {
        drag->exec(Qt::MoveAction);
        end = QPointF(QCursor::pos());
    }
    poll.stop();
    if (!self)
        return;
    const QPointF point = mapFromGlobal(end);
    if (!isPointInsideScrollView(point))
        showPoofAt(end.toPoint());
    doOwnDragEndedAt(point);
}

void ListTableView::showPoofAt(const QPoint& globalPos) const
{
    // The snapshot fades where it was dropped.
    if (m_mouseDraggedImage.isNull())
        return;
    auto* poof = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    poof->setAttribute(Qt::WA_DeleteOnClose);
    poof->setAttribute(Qt::WA_TranslucentBackground);
    poof->setAttribute(Qt::WA_TransparentForMouseEvents);
    poof->setAttribute(Qt::WA_ShowWithoutActivating);
    const QPixmap picture = QPixmap::fromImage(m_mouseDraggedImage);
    poof->setPixmap(picture);
    poof->resize(picture.size());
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
    for (QWidget* parent = parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(parent))
            return pointInRect(mapTo(scroll, point), QRectF(scroll->rect()));
    }
    return pointInRect(point, QRectF(rect()));
}

void ListTableView::draggingMovedToPoint(const QPointF& point)
{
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
    if (!row)
        return QRectF();
    QRectF frame = row->frame();
    frame.setHeight(frame.height() + kSlotGap);
    return frame;
}

QRectF ListTableView::virtualContentFrameForMergeTitle(const std::shared_ptr<DVDTitleData>& title) const
{
    if (!title)
        return QRectF();
    QRectF frame = frameOf(title->titleDataView());
    frame.setHeight(heightOfTitleData(title));
    return frame;
}

QRectF ListTableView::virtualContentFrameForMergePage(const std::shared_ptr<DVDPageData>& page) const
{
    if (!page)
        return QRectF();
    QRectF frame = frameOf(page->dvdPageView());
    frame.setHeight(heightOfPage(page));
    return frame;
}

// ---------------------------------------------------------------------------------------------
// Zones

void ListTableView::flushDragToTypeForMediaWithPoint(const QPointF& point)
{
    if (zoneBeyondTheRows(point, m_maxHeightOfFrame, m_dragToType))
        return;
    for (const auto& page : pageArray()) {
        if (!page)
            continue;
        if (pointInRect(point, virtualContentFrameForView(page->dvdPageView()))) {
            m_dragToType = 5;
            m_dragToPage = page;
        }
        for (const auto& title : page->titleDataArray()) {
            if (!title)
                continue;
            if (pointInRect(point, virtualContentFrameForView(title->titleDataView()))) {
                m_dragToType = 4;
                m_dragToTitle = title;
            }
            for (const auto& media : title->mediaDataArray()) {
                if (!media)
                    continue;
                if (pointInRect(point, virtualContentFrameForView(media->mediaDataView()))) {
                    m_dragToType = 3;
                    m_dragToMedia = media;
                }
                if (!media->hasSubMedia())
                    continue;
                for (const auto& chapter : media->subMediaArray()) {
                    if (chapter && pointInRect(point, virtualContentFrameForView(chapter->mediaDataView()))) {
                        m_dragToType = 2;
                        m_dragToSubMedia = chapter;
                    }
                }
            }
        }
    }
}

void ListTableView::flushDragToTypeForTitleWithPoint(const QPointF& point)
{
    if (zoneBeyondTheRows(point, m_maxHeightOfFrame, m_dragToType))
        return;
    for (const auto& page : pageArray()) {
        if (!page)
            continue;
        if (pointInRect(point, virtualContentFrameForView(page->dvdPageView()))) {
            m_dragToType = 5;
            m_dragToPage = page;
        }
        for (const auto& title : page->titleDataArray()) {
            if (title && pointInRect(point, virtualContentFrameForMergeTitle(title))) {
                m_dragToType = 6;
                m_dragToTitle = title;
            }
        }
    }
}

void ListTableView::flushDragToTypeForPageWithPoint(const QPointF& point)
{
    if (zoneBeyondTheRows(point, m_maxHeightOfFrame, m_dragToType))
        return;
    for (const auto& page : pageArray()) {
        if (page && pointInRect(point, virtualContentFrameForMergePage(page))) {
            m_dragToType = 7;
            m_dragToPage = page;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Targets

std::shared_ptr<MediaData> ListTableView::preMediaBeforeSubMediaData(const std::shared_ptr<MediaData>& chapter) const
{
    auto group = chapter ? chapter->superMediaData() : nullptr;
    if (!group)
        return nullptr;
    const auto chapters = group->subMediaArray();
    const long index = indexOfObject(chapters, chapter);
    if (index < 0)
        return nullptr;
    return index == 0 ? group : chapters[size_t(index - 1)];
}

std::shared_ptr<MediaData> ListTableView::finalMediaForDVDTitleData(const std::shared_ptr<DVDTitleData>& title) const
{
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

void ListTableView::updateDragMediaInformationWithPoint(const QPointF& point)
{
    m_insertOrMerge = 0;
    switch (m_dragToType) {
    case 5:
        if (auto page = dragToPage()) {
            m_insertOrMerge = 1;
            m_insertedType = 2;
            m_insertUnderData = page;
        }
        break;
    case 4:
        if (auto title = dragToTitle()) {
            m_insertOrMerge = 1;
            m_insertedType = 3;
            m_insertUnderData = title;
        }
        break;
    case 3: {
        auto media = dragToMedia();
        if (!media)
            break;
        const QRectF content = contentFrameOf(media->mediaDataView());
        if (point.y() > bottomOf(content)) {
            // The gap below the card.
            m_insertOrMerge = 1;
            m_insertUnderData = media;
            auto title = media->superTitleData();
            const bool lastOfTitle
                = title && !title->mediaDataArray().empty() && title->mediaDataArray().back() == media;
            if (media->hasSubMedia())
                m_insertedType = 4;
            else if (lastOfTitle && point.x() <= 120)
                m_insertedType = 2;
            else
                m_insertedType = 3;
        } else {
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
        if (point.y() > content.y() + content.height() * 0.5) {
            m_insertOrMerge = 1;
            m_insertedType = 4;
            m_insertUnderData = chapter;
            auto group = chapter->superMediaData();
            const bool lastChapter
                = group && !group->subMediaArray().empty() && group->subMediaArray().back() == chapter;
            if (lastChapter) {
                if (point.x() > 120 && point.x() < 170)
                    m_insertedType = 3;
                else if (point.x() < 120)
                    m_insertedType = 2;
            }
        } else if (auto previous = preMediaBeforeSubMediaData(chapter)) {
            m_insertOrMerge = 1;
            m_insertedType = 4;
            m_insertUnderData = previous;
        }
        break;
    }
    case 8: {
        const ListInsertAnchor anchor = finalMediaForAll();
        if (!std::holds_alternative<std::monostate>(anchor)) {
            m_insertOrMerge = 1;
            m_insertedType = 2;
            m_insertUnderData = anchor;
        }
        break;
    }
    default:
        break;
    }
}

void ListTableView::updateDragTitleInformationWithPoint(const QPointF& point)
{
    m_insertOrMerge = 0;
    ListInsertAnchor anchor;
    switch (m_dragToType) {
    case 5:
        if (auto page = dragToPage())
            anchor = page;
        break;
    case 6: {
        auto title = dragToTitle();
        if (!title)
            break;
        const QRectF block = virtualContentFrameForMergeTitle(title);
        if (point.y() < block.y() + block.height() * 0.5) {
            auto page = title->superPage();
            const auto titles = page ? page->titleDataArray() : std::vector<std::shared_ptr<DVDTitleData>>();
            const long index = indexOfObject(titles, title);
            if (index > 0)
                anchor = titles[size_t(index - 1)];
            else if (index == 0)
                anchor = page;
        } else {
            anchor = title;
        }
        break;
    }
    case 8: {
        const auto pages = pageArray();
        if (pages.empty() || !pages.back())
            break;
        const auto titles = pages.back()->titleDataArray();
        if (titles.empty())
            anchor = pages.back();
        else
            anchor = titles.back();
        break;
    }
    default:
        break;
    }
    if (std::holds_alternative<std::monostate>(anchor))
        return;
    m_insertOrMerge = 1;
    m_insertedType = 2;
    m_insertUnderData = anchor;
}

void ListTableView::updateDragPageInformationWithPoint(const QPointF& point)
{
    m_insertOrMerge = 0;
    ListInsertAnchor anchor;
    const auto pages = pageArray();
    switch (m_dragToType) {
    case 1:
        anchor = QStringLiteral("FirstPage");
        break;
    case 7: {
        auto page = dragToPage();
        if (!page)
            break;
        QRectF block = virtualContentFrameForMergePage(page);
        block.setHeight(block.height() - kSlotGap);
        if (point.y() < block.y() + block.height() * 0.5) {
            const long index = indexOfObject(pages, page);
            if (index > 0)
                anchor = pages[size_t(index - 1)];
            else if (index == 0)
                anchor = QStringLiteral("FirstPage");
        } else {
            anchor = page;
        }
        break;
    }
    case 8:
        if (!pages.empty() && pages.back())
            anchor = pages.back();
        break;
    default:
        break;
    }
    if (std::holds_alternative<std::monostate>(anchor))
        return;
    m_insertOrMerge = 1;
    m_insertedType = 1;
    m_insertUnderData = anchor;
}

// ---------------------------------------------------------------------------------------------
// Marker

QRectF ListTableView::insertLineFrame() const
{
    return m_lineFrame;
}

void ListTableView::setInsertLineFrame(const QRectF& frame)
{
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
    const double x = markerX(m_insertedType);
    return QRectF(x, y, width() - x, 1);
}

void ListTableView::flushInsertLineViewForDragMedia()
{
    QRectF frame;
    if (m_insertOrMerge == 1) {
        if (auto* page = std::get_if<std::shared_ptr<DVDPageData>>(&m_insertUnderData)) {
            if (*page)
                frame = insertLineAt(bottomOf(frameOf((*page)->dvdPageView())) + 7.5);
        } else if (auto* title = std::get_if<std::shared_ptr<DVDTitleData>>(&m_insertUnderData)) {
            if (*title)
                frame = insertLineAt(bottomOf(frameOf((*title)->titleDataView())) + 7.5);
        } else if (auto* media = std::get_if<std::shared_ptr<MediaData>>(&m_insertUnderData)) {
            if (*media)
                frame = insertLineAt(bottomOf(frameOf((*media)->mediaDataView())) + 7.5);
        }
    } else if (m_insertOrMerge == 2 && m_mergeMedia) {
        // No box when a row is dragged over its own card: dropping it there changes nothing.
        std::shared_ptr<pf::Object> dragged;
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
    QRectF frame;
    if (m_insertOrMerge == 1) {
        if (auto* page = std::get_if<std::shared_ptr<DVDPageData>>(&m_insertUnderData)) {
            if (*page)
                frame = insertLineAt(bottomOf(frameOf((*page)->dvdPageView())) + 7.5);
        } else if (auto* title = std::get_if<std::shared_ptr<DVDTitleData>>(&m_insertUnderData)) {
            if (*title)
                frame = insertLineAt(bottomOf(virtualContentFrameForMergeTitle(*title)) - 7.5);
        }
    }
    setInsertLineFrame(frame);
}

void ListTableView::flushInsertLineViewForDragPage()
{
    QRectF frame;
    if (m_insertOrMerge == 1) {
        if (auto* page = std::get_if<std::shared_ptr<DVDPageData>>(&m_insertUnderData)) {
            if (*page)
                frame = insertLineAt(bottomOf(virtualContentFrameForMergePage(*page)) - 7.5);
        } else if (std::holds_alternative<QString>(m_insertUnderData)) {
            frame = insertLineAt(5);
        }
    }
    setInsertLineFrame(frame);
}

// ---------------------------------------------------------------------------------------------
// Completing the drop

void ListTableView::doOwnDragEndedAt(const QPointF& point)
{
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
        m_isOnlyMove = true;
        m_donotRemoveOld = false;
        switch (kind) {
        case ListEditViewController::SelectedMedia:
            if (auto media = std::dynamic_pointer_cast<MediaData>(data)) {
                if (m_insertOrMerge == 1) {
                    // The original stays when its copy found no place.
                    if (insertMediaDrop(media) && !m_donotRemoveOld)
                        removeSelectedMedia(media);
                } else if (m_insertOrMerge == 2) {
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
    const ListInsertAnchor anchor = m_insertUnderData;
    switch (m_insertedType) {
    case 2: {
        const auto place = listtable::titlePlace(anchor);
        if (!place)
            return false;
        auto copy = MediaData::copyMediaFromMedia(dragged);
        auto title = ListEditViewController::createDVDTitleDataWithMedia(copy);
        auto titles = place.parent->titleDataArray();
        titles.insert(titles.begin() + place.at, title);
        place.parent->setTitleDataArray(titles);
        title->setSuperPage(place.parent);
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
        if (group == dragged) {
            // A group dropped among its own chapters stays where it is.
            m_donotRemoveOld = true;
            return true;
        }
        const auto incoming = listtable::chaptersOfGroups({ MediaData::copyMediaFromMedia(dragged) });
        for (const auto& chapter : incoming)
            chapter->flushSuperMediaData(group);
        auto chapters = group->subMediaArray();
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
    if (!target || target == dragged || target->isSubMedia())
        return;
    listtable::mergeIntoClip(target, listtable::chaptersOfGroups({ MediaData::copyMediaFromMedia(dragged) }));
    removeSelectedMedia(dragged);
}

void ListTableView::titleDrop(const std::shared_ptr<DVDTitleData>& dragged)
{
    if (!dragged || m_insertOrMerge != 1 || m_insertedType != 2)
        return;
    const auto& title = dragged;
    if (auto* pagePtr = std::get_if<std::shared_ptr<DVDPageData>>(&m_insertUnderData)) {
        const auto page = *pagePtr;
        if (!page)
            return;
        const auto titles = page->titleDataArray();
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
        if (index + 1 < long(titles.size()) && titles[size_t(index + 1)] == title)
            return;
        removeSelectedTitleWhenMovePlace(title);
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
        const auto left = pageArray();
        at = indexOfObject(left, anchor) + 1;
    } else if (auto* text = std::get_if<QString>(&m_insertUnderData); text && *text == QStringLiteral("FirstPage")) {
        removeSelectedPageWhenMovePlace(page);
        at = 0;
    } else {
        return;
    }
    auto pages = pageArray();
    pages.insert(pages.begin() + std::min(at, long(pages.size())), page);
    data->setDvdPageArray(pages);
    reAddPageSubViewsToSuperView(page);
}

void ListTableView::reAddTitleSubViewToSuperView(const std::shared_ptr<DVDTitleData>& title)
{
    listtable::forEachRowOfTitle(title, [this](const auto& row) { showRow(this, row); });
}

void ListTableView::reAddPageSubViewsToSuperView(const std::shared_ptr<DVDPageData>& page)
{
    if (!page)
        return;
    showRow(this, page->dvdPageView());
    for (const auto& title : page->titleDataArray())
        reAddTitleSubViewToSuperView(title);
}
