// Files dropped on the list, and placing new media where the drop target says: new titles,
// media of a title, chapters of a group, or a merge into a clip. The chapter-marker sheet places
// its segments through the same step.
#include "View/ListEditView/ListTableView.h"
#include "View/ListEditView/ListTableViewHelpers.h"

#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/MediaData.h"
#include "Controller/ListEditViewController.h"
#include "Core/MainThread.h"

#include <QApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <thread>

using listtable::chaptersOfGroups;
using listtable::MediaList;

namespace {

// Qt gives a null source for a drag from another application, so only a drag this very list
// started, carrying its own row type, counts.
bool isRowDrag(const QDropEvent* event, const QWidget* list)
{
    return event->source() == list && event->mimeData()->hasFormat(QString::fromLatin1(listtable::kRowDragType));
}

QStringList droppedPaths(const QMimeData* mime)
{
    QStringList paths;
    for (const QUrl& url : mime->urls()) {
        // Remote URLs are skipped, so a dragged web link passes the hasUrls checks in the drag
        // events but yields an empty list here, and dropEvent then ignores it.
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

// Goes by the name alone, without opening the file: "trip.day1.PNG" is tested as "PNG" and matches
// the format "png", since case is ignored.
bool isImageFile(const QString& path)
{
    const QString extension = QFileInfo(path).suffix();
    if (extension.isEmpty())
        return false;
    const auto formats = QImageReader::supportedImageFormats();
    return std::any_of(formats.begin(), formats.end(), [&](const QByteArray& format) {
        return extension.compare(QString::fromLatin1(format), Qt::CaseInsensitive) == 0;
    });
}

// A sheet on the list's window, or any modal window, refuses file drags.
bool sheetAttached(const QWidget* list)
{
    if (QApplication::activeModalWidget())
        return true;
    const QWidget* window = list->window();
    // The search covers all levels below the window. A hidden dialog, or one embedded in another
    // widget, does not count.
    for (const QDialog* dialog : window->findChildren<QDialog*>()) {
        if (dialog->isWindow() && dialog->isVisible())
            return true;
    }
    return false;
}

} // namespace

void ListTableView::performBlockOnMainThread(const std::function<void()>& block)
{
    // Passing true makes the call wait. Callers capture locals by reference and read the results
    // straight after, so the block must have finished by the time this returns.
    pf::MainThread::perform(block, true);
}

// ---------------------------------------------------------------------------------------------
// Drag events: files from outside, and the list's own row drags passing over it

void ListTableView::dragEnterEvent(QDragEnterEvent* event)
{
    if (isRowDrag(event, this)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else if (event->mimeData()->hasUrls()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void ListTableView::dragMoveEvent(QDragMoveEvent* event)
{
    if (isRowDrag(event, this)) {
        draggingMovedToPoint(event->position());
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    if (!event->mimeData()->hasUrls() || sheetAttached(this)) {
        event->ignore();
        return;
    }
    // Files go where a dragged clip would.
    const QPointF point = event->position();
    // Each move works the target out afresh. The flag is up for just the three calls below, and
    // the target they leave is what a drop uses, as dropEvent computes none itself.
    resetStatus();
    m_isFileDragging = true;
    flushDragToTypeForMediaWithPoint(point);
    updateDragMediaInformationWithPoint(point);
    flushInsertLineViewForDragMedia();
    m_isFileDragging = false;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void ListTableView::dragLeaveEvent(QDragLeaveEvent*)
{
    // A drag that goes away must not leave its target behind.
    resetStatus();
    update();
}

void ListTableView::dropEvent(QDropEvent* event)
{
    if (isRowDrag(event, this)) {
        // The session's end completes a row drag.
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    const QStringList paths = droppedPaths(event->mimeData());
    if (paths.isEmpty() || sheetAttached(this)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The controller stays alive until the import is over; the list is held by a guarded pointer.
    auto list = controller();
    std::thread([table = QPointer<ListTableView>(this), list, paths]() mutable {
        addFilesToSource(table, paths);
        // The thread's controller reference moves into a main-thread block instead of ending with
        // the thread. Nothing is read back, so this call need not wait.
        pf::MainThread::perform([held = std::move(list)] {}, false);
    }).detach();
}

// ---------------------------------------------------------------------------------------------
// Import of dropped files (import thread)

void ListTableView::addFilesToSource(const QPointer<ListTableView>& table, const QStringList& paths)
{
    // Runs on the import thread and uses the list only inside main-thread blocks, checking there
    // each time that it still exists. The controller is held separately, so the import window can
    // be closed even if the list has gone.
    std::shared_ptr<ListEditViewController> list;
    // The target as the drop left it: anything that reloads the list meanwhile resets it.
    int insertOrMerge = 0;
    int insertedType = 0;
    ListInsertAnchor anchor;
    std::shared_ptr<MediaData> merge;
    performBlockOnMainThread([&] {
        if (!table)
            return;
        list = controller();
        insertOrMerge = table->m_insertOrMerge;
        insertedType = table->m_insertedType;
        anchor = table->m_insertUnderData;
        merge = table->m_mergeMedia;
    });
    // Leaving is only possible before the import window is shown; from here on control reaches the
    // matching close call at the end.
    if (!list)
        return;
    list->showImportWindowInMainThread();

    MediaList medias = list->createMediaDataAlertApplyChaptersWithPaths(paths);
    // A group of three chapters and one plain clip become four entries here.
    if (insertOrMerge == 2 || insertedType == 4)
        medias = chaptersOfGroups(medias);
    // Photos are tried only when the paths gave no media at all, and together they become one
    // slideshow. A film dropped with two photos adds just the film.
    if (medias.empty()) {
        QStringList photos;
        for (const QString& path : paths) {
            if (isImageFile(path))
                photos << path;
        }
        if (!photos.isEmpty()) {
            if (auto slideshow = list->createMediaDataWithImagePaths(photos))
                medias.push_back(slideshow);
        }
    }
    if (!medias.empty()) {
        performBlockOnMainThread([&] {
            if (!table)
                return;
            // The saved target is put back in the same block that places the media, so no other
            // main-thread work can reset it in between.
            table->m_insertOrMerge = insertOrMerge;
            table->m_insertedType = insertedType;
            table->m_insertUnderData = anchor;
            table->m_mergeMedia = merge;
            if (table->placeMediaArray(medias))
                return;
            // Nothing placed: the new sources must not stay in the project unseen.
            for (const auto& media : medias) {
                // A group is undone chapter by chapter, a plain clip directly.
                if (media->hasSubMedia()) {
                    for (const auto& chapter : media->subMediaArray())
                        table->removeMediaSectionInMedia(chapter);
                } else {
                    table->removeMediaSectionInMedia(media);
                }
            }
        });
    }
    list->closeImportWindowInMainThread();
}

// ---------------------------------------------------------------------------------------------
// Placing

void ListTableView::addMediaArrayToList(const std::vector<std::shared_ptr<MediaData>>& medias)
{
    QPointer<ListTableView> self(this);
    performBlockOnMainThread([&] {
        if (self)
            self->placeMediaArray(medias);
    });
    std::shared_ptr<ListEditViewController> list;
    performBlockOnMainThread([&] { list = controller(); });
    if (list)
        list->closeImportWindowInMainThread();
}

bool ListTableView::placeMediaArray(const std::vector<std::shared_ptr<MediaData>>& given)
{
    // Must run on the main thread with the target fields set. m_insertOrMerge is 1 to insert and 2
    // to merge; m_insertedType picks titles (2), clips (3) or chapters (4). The target is checked
    // before anything changes, so false means the list is as it was.
    MediaList medias;
    if (m_insertOrMerge == 2 || m_insertedType == 4) {
        medias = chaptersOfGroups(given);
    } else {
        for (const auto& media : given) {
            if (media)
                medias.push_back(media);
        }
    }
    if (medias.empty())
        return false;

    if (m_insertOrMerge == 2) {
        // Only a top-level clip can take chapters; merging into a chapter would nest groups.
        if (!m_mergeMedia || m_mergeMedia->isSubMedia())
            return false;
        listtable::mergeIntoClip(m_mergeMedia, medias);
        return true;
    }
    if (m_insertOrMerge != 1)
        return false;

    switch (m_insertedType) {
    case 2: {
        // Each media gets a title of its own. With the anchor clip in the title at index 1,
        // place.at is 2: two new titles land at 2 and 3, and the one formerly at 2 moves to 4.
        const auto place = listtable::titlePlace(m_insertUnderData);
        if (!place)
            return false;
        std::vector<std::shared_ptr<DVDTitleData>> added;
        for (const auto& media : medias) {
            auto title = ListEditViewController::createDVDTitleDataWithMedia(media);
            title->setSuperPage(place.parent);
            added.push_back(title);
        }
        // This is a copy, so the insertion takes effect only when the array is set back on the
        // page.
        auto titles = place.parent->titleDataArray();
        titles.insert(titles.begin() + place.at, added.begin(), added.end());
        place.parent->setTitleDataArray(titles);
        return true;
    }
    case 3: {
        const auto place = listtable::mediaPlace(m_insertUnderData);
        if (!place)
            return false;
        // The parent link matters for later drops: titleHolding follows it from an anchor clip to
        // find the title.
        for (const auto& media : medias)
            media->flushSuperTitleData(place.parent);
        auto list = place.parent->mediaDataArray();
        list.insert(list.begin() + place.at, medias.begin(), medias.end());
        place.parent->setMediaDataArray(list);
        return true;
    }
    case 4: {
        const auto place = listtable::chapterPlace(m_insertUnderData);
        if (!place)
            return false;
        // chapterPlace later finds a chapter's index through this link to its group. The parent is
        // already a group, so its flag needs no change, unlike in a merge.
        for (const auto& media : medias)
            media->flushSuperMediaData(place.parent);
        auto chapters = place.parent->subMediaArray();
        chapters.insert(chapters.begin() + place.at, medias.begin(), medias.end());
        place.parent->setSubMediaArray(chapters);
        return true;
    }
    default:
        return false;
    }
}

void ListTableView::clipEditControllerMergeMediaArrayToList(const std::vector<std::shared_ptr<MediaData>>& medias)
{
    QPointer<ListTableView> self(this);
    performBlockOnMainThread([&] {
        if (!self)
            return;
        const auto target = self->m_mergeMedia;
        if (!target)
            return;
        // Adds the media after the chapters the clip already has, in the order given and without
        // null entries.
        auto chapters = target->subMediaArray();
        for (const auto& media : medias) {
            if (!media)
                continue;
            media->flushSuperMediaData(target);
            chapters.push_back(media);
        }
        target->setSubMediaArray(chapters);
        target->setHasSubMedia(true);
        // Reloading comes last, once array and flag agree: the row look-ups visit chapters only
        // where hasSubMedia is set.
        self->reloadView();
    });
}
