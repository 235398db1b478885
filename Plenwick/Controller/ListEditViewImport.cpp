// The list pane's imports: videos and photos chosen in open panels become new titles at the end
// of the current page. Files are opened and probed on a thread of the import's own; what the
// main thread reads (the project's sources, the page's titles) changes only on the main thread.
#include "Controller/ListEditViewController.h"

#include "AppDelegate.h"
#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/MediaSectionItem.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "AppExtention/Convert/TQMovie.h"
#include "Controller/MainWindowController.h"
#include "ControllerFunction.h"
#include "Core/MainThread.h"

#include <QFileDialog>
#include <QImageReader>
#include <QMessageBox>
#include <QPushButton>

#include <mutex>
#include <optional>
#include <thread>

namespace {

std::mutex& hooksLock()
{
    static std::mutex lock;
    return lock;
}

ListEditViewController::OpenPanel& openPanelHook()
{
    static ListEditViewController::OpenPanel hook;
    return hook;
}

ListEditViewController::ChapterQuestion& chapterQuestionHook()
{
    static ListEditViewController::ChapterQuestion hook;
    return hook;
}

QStringList runOpenPanel(QWidget* window, bool photos)
{
    QFileDialog panel(window, QStringLiteral("Open Media"));
    panel.setWindowModality(Qt::WindowModal);
    panel.setFileMode(QFileDialog::ExistingFiles);
    panel.setLabelText(QFileDialog::Accept, QStringLiteral("Add"));
    if (photos) {
        QStringList patterns;
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            patterns << QStringLiteral("*.") + QString::fromLatin1(format);
        panel.setNameFilter(QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' '))));
    }
    if (panel.exec() != QDialog::Accepted)
        return {};
    return panel.selectedFiles();
}

bool askApplyChapters(QWidget* window)
{
    QMessageBox alert(window);
    alert.setText(QStringLiteral("Do you want to apply the chapter markers of the video to the DVD video ?"));
    QPushButton* yes = alert.addButton(QStringLiteral("YES"), QMessageBox::AcceptRole);
    QPushButton* no = alert.addButton(QStringLiteral("NO"), QMessageBox::RejectRole);
    alert.setDefaultButton(yes);
    alert.exec();
    return alert.clickedButton() != no;
}

QWidget* mainWindow()
{
    auto main = ControllerFunction::mainController();
    return main ? main->window() : nullptr;
}

// The files chosen in the open panel, or the test's stand-in for it.
QStringList choosePaths(bool photos)
{
    ListEditViewController::OpenPanel panel;
    {
        std::lock_guard lock(hooksLock());
        panel = openPanelHook();
    }
    return panel ? panel(mainWindow(), photos) : runOpenPanel(mainWindow(), photos);
}

} // namespace

void ListEditViewController::setOpenPanel(OpenPanel panel)
{
    std::lock_guard lock(hooksLock());
    openPanelHook() = std::move(panel);
}

void ListEditViewController::setChapterQuestion(ChapterQuestion question)
{
    std::lock_guard lock(hooksLock());
    chapterQuestionHook() = std::move(question);
}

void ListEditViewController::addVideoToListAction()
{
    const QStringList paths = choosePaths(false);
    if (!paths.isEmpty())
        startImport(paths, false);
}

void ListEditViewController::addPictureToListAction()
{
    const QStringList paths = choosePaths(true);
    if (!paths.isEmpty())
        startImport(paths, true);
}

void ListEditViewController::startImport(const QStringList& paths, bool photos)
{
    // The thread holds the controller until the sheet is closed again.
    auto self = std::static_pointer_cast<ListEditViewController>(shared_from_this());
    std::thread([self, paths, photos]() mutable {
        if (photos)
            self->addDVDTitleDataToCurrentPageWithImagePaths(paths);
        else
            self->addDVDTitleDataToCurrentPageWithPath(paths);
        // The controller owns widgets: if this is its last holder, it must go on the main thread.
        pf::MainThread::perform([held = std::move(self)] {}, false);
    }).detach();
}

void ListEditViewController::addTitlesToCurrentPage(const std::vector<std::shared_ptr<MediaData>>& medias)
{
    std::weak_ptr<pf::Object> weak = weak_from_this();
    performBlockOnMainThread([weak, medias] {
        auto self = std::static_pointer_cast<ListEditViewController>(weak.lock());
        auto page = self ? self->currentDVDPage() : nullptr;
        if (!page)
            return;
        auto titles = page->titleDataArray();
        for (const auto& media : medias) {
            auto title = createDVDTitleDataWithMedia(media);
            title->setSuperPage(page);
            titles.push_back(title);
        }
        page->setTitleDataArray(titles);
    });
}

void ListEditViewController::addDVDTitleDataToCurrentPageWithPath(const QStringList& paths)
{
    showImportWindowInMainThread();
    addTitlesToCurrentPage(createMediaDataAlertApplyChaptersWithPaths(paths));
    closeImportWindowInMainThread();
}

void ListEditViewController::addDVDTitleDataToCurrentPageWithImagePaths(const QStringList& paths)
{
    showImportWindowInMainThread();
    if (auto media = createMediaDataWithImagePaths(paths))
        addTitlesToCurrentPage({ media });
    closeImportWindowInMainThread();
}

std::vector<std::shared_ptr<MediaData>> ListEditViewController::createMediaDataAlertApplyChaptersWithPaths(
    const QStringList& paths)
{
    std::vector<std::shared_ptr<MediaData>> medias;
    bool asked = false;
    bool apply = false;
    for (const QString& path : paths) {
        // Cancel on the import sheet: the files imported so far stay.
        if (isImportCancelled())
            break;
        auto media = createMediaDataWithPath(path);
        if (!media)
            continue;
        std::optional<std::vector<std::shared_ptr<MediaData>>> chapters;
        auto movie = media->tqmovie();
        if (movie && movie->hasChaptersInSource()) {
            if (!asked) {
                asked = true;
                std::weak_ptr<pf::Object> weak = weak_from_this();
                performBlockOnMainThread([weak, &apply] {
                    if (auto self = std::static_pointer_cast<ListEditViewController>(weak.lock()))
                        apply = self->alertApplyChapterMarkers();
                });
            }
            if (apply)
                chapters = createMediaDataChaptersForMediaData(media);
        }
        if (chapters) {
            // The clip becomes a group of its chapters; its own whole-file section goes.
            media->setHasSubMedia(true);
            if (auto section = media->sectionItem()) {
                if (auto resource = section->superResource()) {
                    auto sections = resource->mediaSectionArray();
                    std::erase(sections, section);
                    resource->setMediaSectionArray(sections);
                }
            }
            media->setSectionItem(nullptr);
            for (const auto& chapter : *chapters)
                chapter->flushSuperMediaData(media);
            auto subMedia = media->subMediaArray();
            subMedia.insert(subMedia.end(), chapters->begin(), chapters->end());
            media->setSubMediaArray(subMedia);
        }
        medias.push_back(media);
    }
    return medias;
}

std::vector<std::shared_ptr<MediaData>> ListEditViewController::createMediaDataChaptersForMediaData(
    const std::shared_ptr<MediaData>& media)
{
    std::vector<std::shared_ptr<MediaData>> chapters;
    auto section = media ? media->sectionItem() : nullptr;
    auto resource = section ? section->superResource() : nullptr;
    auto movie = media ? media->tqmovie() : nullptr;
    if (!resource || !movie)
        return chapters;
    for (const auto& chapterMovie : movie->getChapterMovies()) {
        if (!chapterMovie)
            continue;
        auto item = std::make_shared<MediaSectionItem>();
        item->setSuperResource(resource);
        item->setStartTimeInMedia(chapterMovie->start());
        item->setEndTimeInMedia(chapterMovie->stop());
        resource->appendMediaSectionItem(item);
        if (auto chapter = item->createMediaData())
            chapters.push_back(chapter);
    }
    return chapters;
}

std::shared_ptr<MediaData> ListEditViewController::createMediaDataWithPath(const QString& path)
{
    return createMediaDataWithResource(SectionDataResource::resourceWithPath(path));
}

std::shared_ptr<MediaData> ListEditViewController::createMediaDataWithImagePaths(const QStringList& paths)
{
    // Cancel on the import sheet: the photos imported so far make the slideshow.
    return createMediaDataWithResource(
        SectionDataResource::resourceWithImagePaths(paths, [this] { return isImportCancelled(); }));
}

std::shared_ptr<MediaData> ListEditViewController::createMediaDataWithResource(
    const std::shared_ptr<SectionDataResource>& resource)
{
    if (!resource)
        return nullptr;
    auto section = resource->createMediaSectionItem();
    if (!section)
        return nullptr;
    resource->appendMediaSectionItem(section);
    auto media = section->createMediaData();
    // A file too short to use is skipped: it must not stay in the project as a source that
    // every save would copy.
    if (!media)
        return nullptr;
    performBlockOnMainThread([resource] {
        if (auto delegate = ControllerFunction::appDelegate())
            delegate->addSectionDataResourceToArray(resource);
    });
    return media;
}

std::shared_ptr<DVDTitleData> ListEditViewController::createDVDTitleDataWithMedia(
    const std::shared_ptr<MediaData>& media)
{
    auto title = std::make_shared<DVDTitleData>();
    title->setName(QStringLiteral("Title _ 0"));
    if (media) {
        title->setMediaDataArray({ media });
        media->flushSuperTitleData(title);
    }
    return title;
}

bool ListEditViewController::alertApplyChapterMarkers()
{
    ChapterQuestion question;
    {
        std::lock_guard lock(hooksLock());
        question = chapterQuestionHook();
    }
    return question ? question(mainWindow()) : askApplyChapters(mainWindow());
}
