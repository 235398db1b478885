/*
 * Keeps a stack of row widgets in step with a tree of pages, titles, clips and chapters, which is
 * read afresh from the application delegate and not stored here. A reload sizes the view, makes
 * and names the rows, then gives them their y positions from the heights above them; painting
 * later reads those row frames to place the connecting lines. Removing a clip, title or page
 * changes the tree, hides rows and clears the controller's selected type, but the remaining rows
 * stay where they are until a reload. Arrays are edited as local copies, so a change counts only
 * once it is handed back through a setter.
 */
#include "View/ListEditView/ListTableView.h"
#include "View/ListEditView/ListTableViewHelpers.h"

#include "AppDelegate.h"
#include "AppExtention/Convert/DVDFileSource.h"
#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/DataResource.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/MediaSectionItem.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "AppExtention/Convert/TQMovie.h"
#include "Controller/ListEditViewController.h"
#include "ControllerFunction.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "View/ListEditView/InsertLineView.h"
#include "View/ListEditView/ListRowViews.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

#include <algorithm>
#include <cmath>

namespace {

// The file name a media's name is made from.
QString sourceNameOf(const std::shared_ptr<MediaData>& media)
{
    // Each link of the chain may be missing; the first null carries through to an empty name.
    auto item = media ? media->sectionItem() : nullptr;
    auto section = item ? item->superResource() : nullptr;
    auto source = section ? section->fileSource() : nullptr;
    return source ? source->originName() : QString();
}

// Walks the whole parent chain because a QScrollArea's widget is a child of the viewport, not of
// the area itself. Null when the view is in no scroll area.
QScrollArea* enclosingScrollArea(const QWidget* view)
{
    for (QWidget* parent = view->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* scroll = dynamic_cast<QScrollArea*>(parent))
            return scroll;
    }
    return nullptr;
}

// Puts a row's widget into the list when it is not shown there, at the row's creation frame.
template <class Row> void adoptRow(ListTableView* list, const std::shared_ptr<Row>& row, double height)
{
    QWidget* widget = row->widget();
    // The frame is set only on entry, just above the list's top edge, so a row already in the list
    // keeps its place until reloadView moves it.
    if (widget->parentWidget() != list) {
        widget->setParent(list);
        row->setFrame(QRectF(0, -height, list->width(), height));
    }
    // setParent hides a widget, and removeFromSuperview hides rows that stay children of the list;
    // both are undone here. isHidden tells the row's own state, so this also works while the
    // window is not on screen.
    if (widget->isHidden())
        widget->show();
}

// The entry's row, made and pointed back at the entry when it has none, shown in the list.
template <class Row, class Model>
std::shared_ptr<Row> shownRow(ListTableView* list, const std::shared_ptr<Model>& model,
    std::shared_ptr<Row> (Model::*rowOf)() const, void (Model::*setRow)(std::shared_ptr<Row>),
    void (Row::*pointAt)(const std::shared_ptr<Model>&), double height)
{
    // The accessors come in as member pointers so that pages, titles and clips share this one
    // path. An entry that has a row keeps it, so a reload reuses widgets.
    auto row = (model.get()->*rowOf)();
    if (!row) {
        row = std::make_shared<Row>();
        (model.get()->*setRow)(row);
        (row.get()->*pointAt)(model);
    }
    adoptRow(list, row, height);
    return row;
}

// Clips and chapters are both MediaData and share one kind of row and one height.
std::shared_ptr<MediaDataView> shownMediaRow(ListTableView* list, const std::shared_ptr<MediaData>& media)
{
    return shownRow(list, media, &MediaData::mediaDataView, &MediaData::setMediaDataView, &MediaDataView::setMedia,
        ListTableView::kMediaRowHeight);
}

// Visits the entries that are there with their places in the list, counting from 1 (an empty
// slot keeps its place).
template <class Entry, class Visit>
void forEachNumbered(const std::vector<std::shared_ptr<Entry>>& entries, Visit&& visit)
{
    long number = 0;
    for (const auto& entry : entries) {
        ++number;
        if (entry)
            visit(entry, number);
    }
}

// Alone in its list an entry takes its base name; among others the shortened base, the list's
// tag and its place.
QString placedName(const QString& base, bool several, const QString& tag, long number)
{
    // For example, the second of three clips from "trip.mp4" becomes "trip.mp4_Submenu_Title_2",
    // while a lone clip stays "trip.mp4", unshortened.
    if (!several)
        return base;
    // The three-argument arg() fills all places in one pass, so a "%1" inside a file name is not
    // taken for a placeholder.
    return QStringLiteral("%1_%2_%3")
        .arg(ListTableView::p_nameStringWithIn23Length(base), tag, QString::number(number));
}

// Expects a media that is not null; forEachNumbered passes on only such entries.
QString clipBaseName(const std::shared_ptr<MediaData>& media)
{
    return media->isImageData() ? QStringLiteral("PhotoSlideshow") : sourceNameOf(media);
}

} // namespace

// The view does not accept drops yet; awakeFromNib turns that on.
ListTableView::ListTableView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("listTableView"));
    setFocusPolicy(Qt::ClickFocus);
}

ListTableView::~ListTableView() = default;

void ListTableView::awakeFromNib()
{
    reRegisterDraggedTypes();
    // A repeated call keeps the existing marker widget and only turns drops on again and resets
    // the state. The list is the marker's Qt parent and deletes it.
    if (!m_lineView) {
        m_lineView = new InsertLineView(this);
    }
    resetStatus();
}

void ListTableView::reRegisterDraggedTypes()
{
    setAcceptDrops(true);
}

void ListTableView::unregisterDraggedTypes()
{
    setAcceptDrops(false);
}

// Clears the target kind, the insert-or-merge choice and the marker. The inserted type, the anchor
// and the merge target keep their values.
void ListTableView::resetStatus()
{
    m_dragToType = 0;
    m_insertOrMerge = 0;
    setInsertLineFrame(QRectF());
}

// Returns the vector by value, so callers may remove pages from the project while looping over the
// result. Empty when there is no delegate or no project data.
std::vector<std::shared_ptr<DVDPageData>> ListTableView::pageArray() const
{
    auto delegate = ControllerFunction::appDelegate();
    auto data = delegate ? delegate->dateResource() : nullptr;
    if (!data)
        return {};
    return data->dvdPageArray();
}

// The static cast holds because awakeFromNib stores an InsertLineView. The result is null before
// that call and after the widget is destroyed.
InsertLineView* ListTableView::lineView() const
{
    return static_cast<InsertLineView*>(m_lineView.data());
}

std::shared_ptr<ListEditViewController> ListTableView::controller()
{
    return ControllerFunction::listEditController();
}

// A plain clip takes 60 + 15 = 75 points. A merged clip adds one such slot for each chapter: with
// two chapters, 75 + 2 * 75 = 225.
double ListTableView::heightOfMediaData(const std::shared_ptr<MediaData>& media) const
{
    const double slot = kMediaRowHeight + kSlotGap;
    if (!media || !media->hasSubMedia())
        return slot;
    return slot + slot * double(media->subMediaArray().size());
}

double ListTableView::heightOfTitleData(const std::shared_ptr<DVDTitleData>& title) const
{
    double height = kTitleRowHeight + kSlotGap;
    if (title) {
        for (const auto& media : title->mediaDataArray())
            height += heightOfMediaData(media);
    }
    return height;
}

double ListTableView::heightOfPage(const std::shared_ptr<DVDPageData>& page) const
{
    double height = kPageRowHeight + kSlotGap;
    if (page) {
        for (const auto& title : page->titleDataArray())
            height += heightOfTitleData(title);
    }
    return height;
}

// A page with one title and one plain clip needs 10 + 55 + 50 + 75 = 190 points. The sum must
// follow the same heights and gaps as reloadView, or the last rows fall outside the view.
void ListTableView::updateTableFrame()
{
    float total = float(kTopMargin);
    for (const auto& page : pageArray())
        total += float(heightOfPage(page));
    // Keeps the height of the content alone, before it is raised to the scroll area's height.
    m_maxHeightOfFrame = total;
    int width = this->width();
    int least = 0;
    // Without a scroll area the view keeps its own width and has no least height.
    if (auto* scroll = enclosingScrollArea(this)) {
        width = scroll->viewport()->width();
        least = scroll->height();
    }
    resize(width, std::max(int(std::ceil(total)), least));
}

QString ListTableView::p_nameStringWithIn23Length(const QString& name)
{
    // Names of up to 23 characters pass unchanged. Longer ones keep the first 9 and last 10 around
    // three dots, 22 in all: the 26 letters of the alphabet become "abcdefghi...qrstuvwxyz".
    // Keeping the end preserves a file's extension if it is short.
    if (name.size() <= 23)
        return name;
    return QStringLiteral("%1...%2").arg(name.left(9), name.right(10));
}

void ListTableView::flushAllItemView()
{
    // Names are overwritten on each pass, so a name set elsewhere does not survive a reload.
    // Within each level the name is set before the row's controls are initialised.
    forEachNumbered(pageArray(), [this](const std::shared_ptr<DVDPageData>& page, long pageNumber) {
        auto pageView = shownRow(this, page, &DVDPageData::dvdPageView, &DVDPageData::setDvdPageView,
            &DVDPageDataView::setPage, kPageRowHeight);
        page->setName(QStringLiteral("Menu Page_%1").arg(pageNumber));
        pageView->initAllPageControls();

        forEachNumbered(page->titleDataArray(), [this](const std::shared_ptr<DVDTitleData>& title, long titleNumber) {
            auto titleView = shownRow(this, title, &DVDTitleData::titleDataView, &DVDTitleData::setTitleDataView,
                &TitleDataView::setTitle, kTitleRowHeight);
            title->setName(QStringLiteral("Title_%1").arg(titleNumber));
            titleView->initAllTitleControls();

            const auto medias = title->mediaDataArray();
            // The size counts empty slots too, so a clip beside an empty slot still gets a
            // numbered name.
            const bool severalMedia = medias.size() >= 2;
            forEachNumbered(medias, [&](const std::shared_ptr<MediaData>& media, long mediaNumber) {
                auto mediaView = shownMediaRow(this, media);
                const QString base = media->hasSubMedia() ? QStringLiteral("Merge_Videos") : clipBaseName(media);
                media->setName(placedName(base, severalMedia, QStringLiteral("Submenu_Title"), mediaNumber));
                mediaView->initAllMediaControls();

                if (!media->hasSubMedia())
                    return;
                const auto chapters = media->subMediaArray();
                const bool severalChapters = chapters.size() >= 2;
                forEachNumbered(chapters, [&](const std::shared_ptr<MediaData>& chapter, long chapterNumber) {
                    auto chapterView = shownMediaRow(this, chapter);
                    // The link back to the group is renewed here; removeSelectedMedia needs it to
                    // find the group a chapter leaves.
                    chapter->setSuperMediaData(media);
                    chapter->setName(
                        placedName(clipBaseName(chapter), severalChapters, QStringLiteral("chapter"), chapterNumber));
                    chapterView->initAllMediaControls();
                });
            });
        });
    });
}

void ListTableView::flushView(QWidget* view, double originY)
{
    if (!view)
        return;
    // Moves only vertically; x stays. Widget positions are whole pixels, hence the rounding.
    view->move(view->x(), int(std::lround(originY)));
}

void ListTableView::reloadView()
{
    // Sizing comes first because rows made by flushAllItemView take the list's width at that
    // moment.
    updateTableFrame();
    flushAllItemView();

    // A page, a title and a clip land at 10, 10 + 40 + 15 = 65 and 65 + 35 + 15 = 115; the next
    // row starts at 115 + 60 + 15 = 190.
    double y = kTopMargin;
    listtable::forEachRow(pageArray(), [&](const auto& row) {
        if (!row)
            return;
        flushView(row->widget(), y);
        y += row->frame().height() + kSlotGap;
    });

    resetStatus();
    // The controller is told only after names and positions are final.
    if (auto list = controller())
        list->listSourceHasChanged();
    update();
    if (isVisible())
        setFocus(Qt::OtherFocusReason);
}

// A row leaves the list: hidden, still the list's child, so that the next reload can show it
// again while its entry holds it and Qt deletes it with the list.
template <class Row> void removeFromSuperview(const std::shared_ptr<Row>& row)
{
    if (row && row->hasWidget())
        row->widget()->hide();
}

// Takes out a clip, a whole group or a single chapter. The section work comes first, while the
// clip is still linked to its group or title; the tree is changed next and the selection cleared
// last. The list is not laid out again here.
void ListTableView::removeSelectedMedia(const std::shared_ptr<MediaData>& media)
{
    if (!media)
        return;
    // During a move the section stays with the clip, which is to be placed again. Otherwise a
    // group gives up its chapters' sections one by one, and a chapter or plain clip its own.
    if (!m_isOnlyMove) {
        if (media->hasSubMedia() && !media->isSubMedia()) {
            for (const auto& chapter : media->subMediaArray())
                removeMediaSectionInMedia(chapter);
        } else {
            removeMediaSectionInMedia(media);
        }
    }
    removeFromSuperview(media->mediaDataView());

    if (media->isSubMedia()) {
        if (auto group = media->superMediaData()) {
            auto chapters = group->subMediaArray();
            // Read before the erase, so 2 means that one chapter is left afterwards.
            const bool dissolves = chapters.size() == 2;
            std::erase(chapters, media);
            group->setSubMediaArray(chapters);
            if (dissolves && !chapters.empty()) {
                // Two chapters make a group; the one left becomes a plain clip in its place.
                const auto remaining = chapters.front();
                auto title = group->superTitleData();
                // The remaining chapter takes over the group's title before it takes the group's
                // slot, so later removals can find the title through it.
                remaining->flushSuperTitleData(title);
                if (title) {
                    auto medias = title->mediaDataArray();
                    auto at = std::find(medias.begin(), medias.end(), group);
                    // Replacing the group in its own slot keeps the order of the title's clips.
                    if (at != medias.end()) {
                        removeFromSuperview(group->mediaDataView());
                        *at = remaining;
                        title->setMediaDataArray(medias);
                    }
                }
            }
        }
    } else {
        if (media->hasSubMedia()) {
            for (const auto& chapter : media->subMediaArray()) {
                removeFromSuperview(chapter->mediaDataView());
                // The chapters let go of their rows, so a group placed again gets new ones from
                // shownRow.
                chapter->setMediaDataView(nullptr);
            }
        }
        if (auto title = media->superTitleData()) {
            auto medias = title->mediaDataArray();
            // The title leaves its page but still holds this clip in its own array;
            // removeSelectedTitle clears that remainder itself.
            if (medias.size() == 1 && medias.front() == media) {
                // A title without clips goes.
                removeFromSuperview(title->titleDataView());
                if (auto page = title->superPage()) {
                    auto titles = page->titleDataArray();
                    std::erase(titles, title);
                    page->setTitleDataArray(titles);
                }
            } else {
                std::erase(medias, media);
                title->setMediaDataArray(medias);
            }
        }
    }

    if (auto list = controller()) {
        list->setSelectedType(ListEditViewController::SelectedNone);
        list->setSelectedData(nullptr);
    }
}

// Takes the clip's section out of its source and closes the gap it leaves. With sections 0-10,
// 10-20 and 20-30, removing the middle one gives marks 0, 10, 30, so the others become 0-10 and
// 10-30; removing the first gives 0, 20, 30. Returns without changes when the clip has no section
// or the section no source.
void ListTableView::removeMediaSectionInMedia(const std::shared_ptr<MediaData>& media)
{
    auto section = media ? media->sectionItem() : nullptr;
    auto resource = section ? section->superResource() : nullptr;
    if (!resource)
        return;
    auto sections = resource->mediaSectionArray();
    // The count is taken before the erase: with this section gone the source has none left, so it
    // leaves the project.
    if (sections.size() <= 1) {
        if (auto delegate = ControllerFunction::appDelegate())
            delegate->removeSectionDataResourceFromArray(resource);
    }
    std::erase(sections, section);
    resource->setMediaSectionArray(sections);

    // The remaining sections cover the source from 0 to its end: each ends where the next
    // starts, and the last at the source's end.
    std::vector<std::shared_ptr<MediaData>> medias;
    for (const auto& item : sections) {
        if (auto associated = item ? item->associatedMedia() : nullptr)
            medias.push_back(associated);
    }
    // Holds one mark more than there are sections: section i runs from mark i to mark i + 1. All
    // marks are collected before any section is rewritten, so the old end times are the ones used.
    std::vector<fftime> marks { 0 };
    for (size_t i = 0; i < sections.size(); ++i) {
        if (i + 1 == sections.size()) {
            // The removed clip's movie supplies the length of the source; without it the last
            // section keeps its end.
            auto movie = media->ffmovie();
            marks.push_back(movie ? movie->duration() : sections[i]->endTimeInMedia());
        } else {
            marks.push_back(sections[i]->endTimeInMedia());
        }
    }
    for (size_t i = 0; i < medias.size(); ++i) {
        auto item = medias[i]->sectionItem();
        if (!item)
            continue;
        item->setStartTimeInMedia(marks[std::min(i, marks.size() - 1)]);
        item->setEndTimeInMedia(marks[std::min(i + 1, marks.size() - 1)]);
        // Trims made for the old range do not carry over to the new one.
        if (auto movie = medias[i]->tqmovie())
            movie->setTrimArray({});
    }
    // With the section gone, a second call for the same clip returns early.
    media->setSectionItem(nullptr);
}

void ListTableView::removeSelectedTitle(const std::shared_ptr<DVDTitleData>& title)
{
    if (!title)
        return;
    removeFromSuperview(title->titleDataView());
    for (const auto& media : title->mediaDataArray()) {
        removeSelectedMedia(media);
        auto medias = title->mediaDataArray();
        // removeSelectedMedia leaves the last clip in the array when it drops the title, and a
        // dissolved group can leave other entries, so the clip is erased here if still present.
        if (std::erase(medias, media))
            title->setMediaDataArray(medias);
    }
    takeTitleOutOfPage(title);
}

void ListTableView::removeRowsOfTitle(const std::shared_ptr<DVDTitleData>& title)
{
    listtable::forEachRowOfTitle(title, [](const auto& row) { removeFromSuperview(row); });
}

// Unlike removeSelectedTitle, this hides the rows but leaves the title's clips and their sections
// untouched, so the whole title can be placed elsewhere.
void ListTableView::removeSelectedTitleWhenMovePlace(const std::shared_ptr<DVDTitleData>& title)
{
    if (!title)
        return;
    removeRowsOfTitle(title);
    takeTitleOutOfPage(title);
}

void ListTableView::takeTitleOutOfPage(const std::shared_ptr<DVDTitleData>& title)
{
    if (auto page = title->superPage()) {
        auto titles = page->titleDataArray();
        // removeSelectedMedia may already have taken the title out along with its last clip; then
        // nothing is erased and the page's array is not set again.
        if (std::erase(titles, title))
            page->setTitleDataArray(titles);
    }
    if (auto list = controller())
        list->setSelectedType(ListEditViewController::SelectedNone);
}

void ListTableView::takePageOut(const std::shared_ptr<DVDPageData>& page)
{
    // The page must leave the project first, since pageArray below is read again to choose the new
    // current page.
    if (auto delegate = ControllerFunction::appDelegate())
        delegate->removeDvdPageFromArray(page);
    removeFromSuperview(page->dvdPageView());
    auto list = controller();
    if (!list)
        return;
    // The current page changes only if it is the one removed; it becomes null when no page
    // remains.
    if (list->currentDVDPage() == page) {
        const auto pages = pageArray();
        list->setCurrentDVDPage(pages.empty() ? nullptr : pages.back());
    }
    list->setSelectedType(ListEditViewController::SelectedNone);
}

// Removes a page with its titles and clips and may leave the project without pages.
// removeSelectedPage adds the replacement, and closing a project relies on none being added here.
void ListTableView::removePage(const std::shared_ptr<DVDPageData>& page)
{
    if (!page)
        return;
    for (const auto& title : page->titleDataArray())
        removeSelectedTitle(title);
    takePageOut(page);
}

void ListTableView::removeSelectedPage(const std::shared_ptr<DVDPageData>& page)
{
    removePage(page);
    if (pageArray().empty()) {
        if (auto list = controller())
            list->addMenuPageToArray();
    }
}

// The titles stay in the page, with only their rows hidden, so the page can be placed again as a
// whole.
void ListTableView::removeSelectedPageWhenMovePlace(const std::shared_ptr<DVDPageData>& page)
{
    if (!page)
        return;
    for (const auto& title : page->titleDataArray()) {
        if (title)
            removeRowsOfTitle(title);
    }
    takePageOut(page);
}

void ListTableView::removeAllWhenCloseProject()
{
    for (const auto& page : pageArray())
        removePage(page);
    reloadView();
}

void ListTableView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawDashed(painter);
}

void ListTableView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Rows span the list, whatever width the window gives it.
    for (QObject* child : children()) {
        // The marker is left out because its width is its own. Hidden rows are widened too, so
        // they fit when shown again.
        auto* widget = dynamic_cast<QWidget*>(child);
        if (widget && widget != m_lineView.data() && widget->width() != width())
            widget->resize(width(), widget->height());
    }
}

void ListTableView::drawDashLineWithPoint(QPainter& painter, const QPointF& point, const QPointF& other) const
{
    QPen pen(QColor::fromRgbF(0.2f, 1.0f, 0.2f, 1.0f));
    pen.setWidthF(1.0);
    // Qt's default square cap would lengthen each dash by half the pen width at both ends, turning
    // 2 on, 2 off into 3 on, 1 off.
    pen.setCapStyle(Qt::FlatCap);
    // One 2-point element: 2 drawn, 2 skipped (Qt counts dashes in pen widths).
    pen.setDashPattern({ 2.0, 2.0 });
    pen.setDashOffset(0);
    painter.setPen(pen);
    painter.drawLine(point, other);
}

// Uses the rows' current frames, so the lines are right only after reloadView has placed the rows.
// With a page at y 10, a title at 65 and a clip at 115, the page's line runs down x = 30 from 50
// to 82.5 and the title's down x = 90 from 100 to 145. Chapters get no lines of their own.
void ListTableView::drawDashed(QPainter& painter) const
{
    auto middleOf = [](const QRectF& frame) { return frame.y() + frame.height() / 2; };
    auto bottomOf = [](const QRectF& frame) { return frame.y() + frame.height(); };
    for (const auto& page : pageArray()) {
        auto pageView = page ? page->dvdPageView() : nullptr;
        if (!pageView || !pageView->hasWidget())
            continue;
        const QRectF pageFrame = pageView->frame();
        QRectF lastTitleFrame;
        bool anyTitle = false;
        for (const auto& title : page->titleDataArray()) {
            auto titleView = title ? title->titleDataView() : nullptr;
            if (!titleView || !titleView->hasWidget())
                continue;
            const QRectF titleFrame = titleView->frame();
            drawDashLineWithPoint(painter, { 30, middleOf(titleFrame) }, { 70, middleOf(titleFrame) });
            QRectF lastMediaFrame;
            bool anyMedia = false;
            for (const auto& media : title->mediaDataArray()) {
                auto mediaView = media ? media->mediaDataView() : nullptr;
                if (!mediaView || !mediaView->hasWidget())
                    continue;
                lastMediaFrame = mediaView->frame();
                anyMedia = true;
                drawDashLineWithPoint(painter, { 90, middleOf(lastMediaFrame) }, { 120, middleOf(lastMediaFrame) });
            }
            const double titleBottom = bottomOf(titleFrame);
            // Drawn after the loop because it ends at the middle of the last clip's row. Without
            // clips it starts and ends at the same point.
            drawDashLineWithPoint(
                painter, { 90, titleBottom }, { 90, anyMedia ? middleOf(lastMediaFrame) : titleBottom });
            lastTitleFrame = titleFrame;
            anyTitle = true;
        }
        const double pageBottom = bottomOf(pageFrame);
        drawDashLineWithPoint(painter, { 30, pageBottom }, { 30, anyTitle ? middleOf(lastTitleFrame) : pageBottom });
    }
}
