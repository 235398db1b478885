// The main window's list of menu pages, titles and clips: the list pane's controller. It keeps
// the list's selection and current page, moves entries among their siblings, shows the import
// sheet and tells the main window whenever the list changed.
#pragma once

#include "Core/Object.h"

#include <QPointer>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class DVDPageData;
class DVDTitleData;
class ImportProgressSheet;
class ListTableView;
class MediaData;
class SectionDataResource;
class QDialog;
class QPushButton;
class QScrollArea;
class QWidget;

class ListEditViewController : public pf::Object {
    PF_OBJECT(ListEditViewController, pf::Object)

public:
    enum SelectedType : uint64_t { SelectedNone = 0, SelectedMedia = 1, SelectedTitle = 2, SelectedPage = 3 };

    ListEditViewController();
    ~ListEditViewController() override;

    QString nibName() const { return QStringLiteral("ListEditViewController"); }
    // The pane, made on first use; the controller deletes it unless a window already has.
    QWidget* view();
    // Call once the controller is held by a shared pointer: selects nothing and, when the
    // project has no page yet, adds the first one (a project opened earlier gets none extra).
    void awakeFromNib();

    // Actions of the pane's controls.
    void addMenuPageAction();
    void moveUpButtonAction();
    void moveDownButtonAction();
    void editModeChangedAction();

    // Importing media. The panels let the user choose files; each chosen video becomes a new
    // title at the end of the current page, all photos chosen together one slideshow title.
    // The import runs on a thread of its own behind the import sheet.
    void addVideoToListAction();
    void addPictureToListAction();
    void addDVDTitleDataToCurrentPageWithPath(const QStringList& paths);
    void addDVDTitleDataToCurrentPageWithImagePaths(const QStringList& paths);
    // One entry per usable file, asking once per batch whether a file's chapters come along.
    std::vector<std::shared_ptr<MediaData>> createMediaDataAlertApplyChaptersWithPaths(const QStringList& paths);
    std::vector<std::shared_ptr<MediaData>> createMediaDataChaptersForMediaData(
        const std::shared_ptr<MediaData>& media);
    std::shared_ptr<MediaData> createMediaDataWithPath(const QString& path);
    std::shared_ptr<MediaData> createMediaDataWithImagePaths(const QStringList& paths);
    std::shared_ptr<MediaData> createMediaDataWithResource(const std::shared_ptr<SectionDataResource>& resource);
    static std::shared_ptr<DVDTitleData> createDVDTitleDataWithMedia(const std::shared_ptr<MediaData>& media);
    // "Do you want to apply the chapter markers of the video to the DVD video ?": NO only when
    // the user says "NO". Main thread.
    bool alertApplyChapterMarkers();

    // What the open panel and the chapter question answer; tests replace them. The panel gets
    // the window and whether photos are chosen, and answers the chosen paths (none on Cancel).
    using OpenPanel = std::function<QStringList(QWidget* window, bool photos)>;
    using ChapterQuestion = std::function<bool(QWidget* window)>;
    static void setOpenPanel(OpenPanel panel);
    static void setChapterQuestion(ChapterQuestion question);

    // A new empty page added to the project, made current, with the default menu drawer.
    void addMenuPageToArray();
    std::shared_ptr<DVDPageData> currentDVDPage() const { return m_currentDVDPage.lock(); }
    // Not retained; nil clears it.
    void setCurrentDVDPage(const std::shared_ptr<DVDPageData>& page) { m_currentDVDPage = page; }
    ListTableView* listTableView();
    QScrollArea* listScrollView();

    // The main window resynchronises the disc and the capacity, the move buttons are
    // re-announced, the last page becomes current when none is, and the document is marked
    // edited.
    virtual void listSourceHasChanged();
    // Removes the selected clip, title or page from the list, then reloads it.
    virtual void deleteSelectedData();
    void reloadListTableView();

    virtual uint64_t selectedType() const;
    void setSelectedType(uint64_t type);
    // The selected MediaData (1), DVDTitleData (2) or DVDPageData (3).
    std::shared_ptr<pf::Object> selectedData() const;
    void setSelectedData(const std::shared_ptr<pf::Object>& data);
    std::shared_ptr<pf::Object> selectedObject() const { return selectedData(); }
    // Both at once.
    void setSelection(uint64_t type, const std::shared_ptr<pf::Object>& object);
    // Sent by the rows after they changed the selection.
    void selectedTypeDataChanged();

    // Re-announces "moveUpButtonEnable", then "moveDownButtonEnable".
    void flushMoveUpDownButtonEnable();
    bool moveUpButtonEnable() const { return isHasPreviousOrNextDataExist(true); }
    bool moveDownButtonEnable() const { return isHasPreviousOrNextDataExist(false); }
    // Whether the selected entry has a sibling before it (previous) or after it.
    bool isHasPreviousOrNextDataExist(bool previous) const;

    // After the slideshow editor finished with the selected photo media: its duration from the
    // slideshow, and the rows' texts.
    void flushImageMediaDataWhenImageEditFinished();

    // The import progress sheet.
    void showImportWindow();
    void closeImportWindow();
    void showImportWindowInMainThread();
    void closeImportWindowInMainThread();
    // Runs the block on the main thread and waits for it (at once on the main thread).
    void performBlockOnMainThread(const std::function<void()>& block);
    QDialog* importWindow() const;
    // Whether the import sheet's Cancel was pressed during the running import; any thread.
    bool isImportCancelled() const;

private:
    void moveSelected(bool up);
    void startImport(const QStringList& paths, bool photos);
    void addTitlesToCurrentPage(const std::vector<std::shared_ptr<MediaData>>& medias);
    void updateMoveButtons();

    QPointer<QWidget> m_view;
    QPointer<QScrollArea> m_listScrollView;
    QPointer<ListTableView> m_listTableView;
    QPointer<QPushButton> m_moveUpButton;
    QPointer<QPushButton> m_moveDownButton;
    QPointer<ImportProgressSheet> m_importWindow;
    std::shared_ptr<const std::atomic<bool>> m_importCancelled;
    std::weak_ptr<DVDPageData> m_currentDVDPage;
    mutable std::mutex m_selectionLock;
    uint64_t m_selectedType = SelectedNone;
    std::shared_ptr<pf::Object> m_selectedData;
    std::vector<pf::Observation> m_observations;
};
