/*
 * Builds the list pane with its button bar and import sheet, and carries out adding, moving and
 * deleting for the one selected entry. Selecting an entry stores its type and object under a lock
 * and flushes two computed keys, whose observers then enable or disable the move buttons. A move
 * finds the entry's sibling list through its parent, swaps a copy and writes it back before the
 * table reloads. The widgets are made on the first call of view(), so code that needs the table or
 * the sheet goes through it first. The two InMainThread methods wrap an import: one shuts out
 * drops and shows the sheet, the other undoes both.
 */
#include "Controller/ListEditViewController.h"

#include "AppDelegate.h"
#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/DataResource.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/MediaSectionItem.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "AppExtention/Function/ArrayViewExtention.h"
#include "AppExtention/Function/CommonFunction.h"
#include "AppExtention/Function/CustomScroller.h"
#include "AppExtention/Function/CustomTransparentButtonCell.h"
#include "AppExtention/Function/SlicedImage.h"
#include "Controller/MainWindowController.h"
#include "ControllerFunction.h"
#include "Core/MainThread.h"
#include "KZ/Model/Section/KZSectionRenderItem.h"
#include "Korrafin/Base/LMFunctions.h"
#include "View/ListEditView/ListBackgroundViews.h"
#include "View/ListEditView/ListRowViews.h"
#include "View/ListEditView/ListTableView.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

const pf::KeyTable& ListEditViewController::staticKeyTable()
{
    // Built once, on the first call, on top of the base class's keys. Both keys are computed and
    // have no setter; the same names are used in awakeFromNib and flushMoveUpDownButtonEnable and
    // have to match there.
    static const pf::KeyTable table
        = pf::KeyTableBuilder<ListEditViewController>(Super::staticKeyTable())
              .readOnly("moveUpButtonEnable", &ListEditViewController::moveUpButtonEnable)
              .readOnly("moveDownButtonEnable", &ListEditViewController::moveDownButtonEnable)
              .build();
    return table;
}

namespace {

// Null without an app delegate, so callers check the result before they reach for the pages.
std::shared_ptr<DataResource> projectData()
{
    auto delegate = ControllerFunction::appDelegate();
    return delegate ? delegate->dateResource() : nullptr;
}

// The entry trades places with its sibling above (up) or below; false at either end.
template <class List, class T> bool swapWithNeighbour(List& list, const T& entry, bool up)
{
    const int64_t index = ArrayViewExtention::indexOfObject(list, entry);
    const int64_t other = index + (up ? -1 : 1);
    // The test of index is needed besides the test of other: for a missing entry at -1, moving
    // down gives other = 0, which would pass as a valid place. At the end of a list of three,
    // index 2 moving down gives other = 3 and is refused.
    if (index < 0 || other < 0 || other >= int64_t(list.size()))
        return false;
    std::swap(list[size_t(index)], list[size_t(other)]);
    return true;
}

QPushButton* makeBarButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // A click leaves the keyboard focus where it was, for instance in the list.
    button->setFocusPolicy(Qt::NoFocus);
    SlicedImage::useCell<CustomTransparentButtonCell>(button);
    return button;
}

} // namespace

ListEditViewController::ListEditViewController() = default;

ListEditViewController::~ListEditViewController()
{
    // Both widgets are created without a parent, so they are deleted here. The sheet gets the main
    // window as its parent only once it has been shown.
    delete m_importWindow.data();
    delete m_view.data();
}

// Builds the whole pane on the first call and returns the same widget afterwards. The controller
// must already be held by a shared_ptr at that first call, since otherwise weak_from_this() is
// empty and the buttons would do nothing.
QWidget* ListEditViewController::view()
{
    if (m_view)
        return m_view;
    // Set before anything else is built, so that a nested call of view() returns this widget and
    // does not start a second pane.
    m_view = new ListEditBackgourndView;
    m_view->setObjectName(QStringLiteral("listEditView"));
    auto* layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new ListUpBgView(m_view);
    bar->setObjectName(QStringLiteral("listUpBgView"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(10, 5, 10, 6);
    auto* addPage = makeBarButton(QStringLiteral("addMenuPageButton"), QWidget::tr("Add Menu Page"), bar);
    auto* addVideo = makeBarButton(QStringLiteral("addVideoButton"), QWidget::tr("Add Video"), bar);
    auto* addPicture = makeBarButton(QStringLiteral("addPictureButton"), QWidget::tr("Add Photos"), bar);
    m_moveUpButton = makeBarButton(QStringLiteral("moveUpButton"), QWidget::tr("Move Up"), bar);
    m_moveDownButton = makeBarButton(QStringLiteral("moveDownButton"), QWidget::tr("Move Down"), bar);
    barLayout->addWidget(addVideo);
    barLayout->addWidget(addPicture);
    barLayout->addWidget(addPage);
    // The stretch takes up the free width and so pushes the two move buttons to the right edge.
    barLayout->addStretch(1);
    barLayout->addWidget(m_moveUpButton);
    barLayout->addWidget(m_moveDownButton);
    layout->addWidget(bar);

    m_listScrollView = new QScrollArea(m_view);
    m_listScrollView->setObjectName(QStringLiteral("listScrollView"));
    m_listScrollView->setFrameShape(QFrame::NoFrame);
    m_listScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area leaves the table's size alone, so the table has to set its own size for all
    // rows to be reachable.
    m_listScrollView->setWidgetResizable(false);
    CustomScroller::useIn(m_listScrollView);
    // The list lies on the pane's dark ground.
    QPalette dark = m_listScrollView->palette();
    dark.setColor(QPalette::Window, QColor::fromRgbF(0.1f, 0.1f, 0.1f));
    dark.setColor(QPalette::Base, QColor::fromRgbF(0.1f, 0.1f, 0.1f));
    m_listScrollView->setPalette(dark);
    m_listTableView = new ListTableView;
    m_listTableView->setAutoFillBackground(false);
    m_listScrollView->setWidget(m_listTableView);
    layout->addWidget(m_listScrollView, 1);

    // The slots hold the controller weakly, so the widgets do not keep it alive; lock() then holds
    // it for the length of one action. With m_view as the context object, the connections end
    // together with the pane.
    std::weak_ptr<pf::Object> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<ListEditViewController>(weak.lock()); };
    QObject::connect(addPage, &QPushButton::clicked, m_view, [self] {
        if (auto controller = self())
            controller->addMenuPageAction();
    });
    QObject::connect(addVideo, &QPushButton::clicked, m_view, [self] {
        if (auto controller = self())
            controller->addVideoToListAction();
    });
    QObject::connect(addPicture, &QPushButton::clicked, m_view, [self] {
        if (auto controller = self())
            controller->addPictureToListAction();
    });
    QObject::connect(m_moveUpButton, &QPushButton::clicked, m_view, [self] {
        if (auto controller = self())
            controller->moveUpButtonAction();
    });
    QObject::connect(m_moveDownButton, &QPushButton::clicked, m_view, [self] {
        if (auto controller = self())
            controller->moveDownButtonAction();
    });

    // The import sheet: a busy bar on the main window while media come in.
    m_importWindow = new QDialog;
    m_importWindow->setObjectName(QStringLiteral("importWindow"));
    m_importWindow->setWindowModality(Qt::WindowModal);
    m_importWindow->setWindowTitle(QDialog::tr("Importing"));
    auto* importLayout = new QVBoxLayout(m_importWindow);
    importLayout->addWidget(new QLabel(QDialog::tr("Importing media..."), m_importWindow));
    m_importProgress = new QProgressBar(m_importWindow);
    m_importProgress->setRange(0, 1);
    m_importProgress->setTextVisible(false);
    importLayout->addWidget(m_importProgress);

    // Comes after the table is in place, so that calls from there back into listTableView() find
    // it ready.
    m_listTableView->awakeFromNib();
    // Sets the first state directly, because the observers are registered only in awakeFromNib.
    updateMoveButtons();
    return m_view;
}

ListTableView* ListEditViewController::listTableView()
{
    // Makes sure the pane exists, so the pointer is set even when this is the first call.
    view();
    return m_listTableView;
}

QScrollArea* ListEditViewController::listScrollView()
{
    view();
    return m_listScrollView;
}

void ListEditViewController::awakeFromNib()
{
    view();
    // The bar's buttons follow the computed keys, as bound controls would.
    std::weak_ptr<pf::Object> weak = weak_from_this();
    // Emptied first, so a repeated call does not gather a second pair of observers.
    m_observations.clear();
    for (const char* key : { "moveUpButtonEnable", "moveDownButtonEnable" }) {
        m_observations.push_back(
            observe(QString::fromLatin1(key), [weak](pf::Object&, const QString&, pf::ChangePhase phase) {
                // An observer is told of more than one phase; the buttons are read again only once
                // the change is done.
                if (phase != pf::ChangePhase::DidChange)
                    return;
                if (auto self = std::static_pointer_cast<ListEditViewController>(weak.lock()))
                    self->updateMoveButtons();
            }));
    }
    setSelectedType(SelectedNone);
    // A project without pages gets its first menu page here, which also becomes the current page.
    auto data = projectData();
    if (data && data->dvdPageArray().empty())
        addMenuPageAction();
}

void ListEditViewController::updateMoveButtons()
{
    if (m_moveUpButton)
        m_moveUpButton->setEnabled(moveUpButtonEnable());
    if (m_moveDownButton)
        m_moveDownButton->setEnabled(moveDownButtonEnable());
}

void ListEditViewController::addMenuPageAction()
{
    addMenuPageToArray();
    reloadListTableView();
}

// Changes the data only. Whoever needs the new row on screen reloads the table afterwards, as
// addMenuPageAction does.
void ListEditViewController::addMenuPageToArray()
{
    auto delegate = ControllerFunction::appDelegate();
    if (!delegate)
        return;
    auto page = std::make_shared<DVDPageData>();
    delegate->addDvdPageToArray(page);
    setCurrentDVDPage(page);
    delegate->b_initMenuDrawerInDvd();
}

void ListEditViewController::editModeChangedAction()
{
    if (auto main = ControllerFunction::mainController())
        main->editModeChangedAction();
}

void ListEditViewController::reloadListTableView()
{
    if (auto* table = listTableView())
        table->reloadView();
}

// To be called after the list's contents changed: it brings the disc data, the capacity display,
// the move buttons and the current page up to date, then marks the document as edited. Without a
// main window only the buttons and the page are handled.
void ListEditViewController::listSourceHasChanged()
{
    auto main = ControllerFunction::mainController();
    if (main) {
        main->initDvdResource();
        main->changeCapacityValue();
    }
    // The selection may be the same while its neighbours are not, so the keys are flushed here as
    // well.
    flushMoveUpDownButtonEnable();
    // When no page is current, the last one takes over; in a project without pages it stays null.
    if (!currentDVDPage()) {
        auto data = projectData();
        if (data && !data->dvdPageArray().empty())
            setCurrentDVDPage(data->dvdPageArray().back());
    }
    if (main)
        main->setDocumentEdited(true);
}

void ListEditViewController::deleteSelectedData()
{
    auto* table = listTableView();
    // This reference keeps the entry alive while the table takes it out of the project.
    const auto object = selectedData();
    switch (selectedType()) {
    case SelectedMedia:
        table->removeSelectedMedia(std::dynamic_pointer_cast<MediaData>(object));
        break;
    case SelectedTitle:
        table->removeSelectedTitle(std::dynamic_pointer_cast<DVDTitleData>(object));
        break;
    case SelectedPage:
        table->removeSelectedPage(std::dynamic_pointer_cast<DVDPageData>(object));
        break;
    default:
        break;
    }
    reloadListTableView();
}

uint64_t ListEditViewController::selectedType() const
{
    std::lock_guard lock(m_selectionLock);
    return m_selectedType;
}

void ListEditViewController::setSelectedType(uint64_t type)
{
    std::lock_guard lock(m_selectionLock);
    m_selectedType = type;
}

std::shared_ptr<pf::Object> ListEditViewController::selectedData() const
{
    // The copy is made under the lock and shares ownership, so the caller's entry stays valid even
    // if the selection changes right after.
    std::lock_guard lock(m_selectionLock);
    return m_selectedData;
}

void ListEditViewController::setSelectedData(const std::shared_ptr<pf::Object>& data)
{
    std::lock_guard lock(m_selectionLock);
    m_selectedData = data;
}

// The way to change the selection with its buttons: the plain setters do not flush the move keys.
// A null object always gives SelectedNone, whatever type is passed.
void ListEditViewController::setSelection(uint64_t type, const std::shared_ptr<pf::Object>& object)
{
    setSelectedType(object ? type : SelectedNone);
    setSelectedData(object);
    selectedTypeDataChanged();
}

void ListEditViewController::selectedTypeDataChanged()
{
    flushMoveUpDownButtonEnable();
}

// The keys are computed, so nothing announces a new value by itself. Call this whenever the
// selection or the order of its siblings changes.
void ListEditViewController::flushMoveUpDownButtonEnable()
{
    CommonFunction::flushObject(this, QStringLiteral("moveUpButtonEnable"));
    CommonFunction::flushObject(this, QStringLiteral("moveDownButtonEnable"));
}

// Looks in the same sibling lists as moveSelected, and the two have to change together, or a
// button could be enabled for a move that does nothing. With titles A, B, C and C selected,
// previous finds B and gives true, while next finds nothing and gives false. A missing parent or
// an object of another type gives false.
bool ListEditViewController::isHasPreviousOrNextDataExist(bool previous) const
{
    const auto object = selectedData();
    auto has = [&](const auto& list, const auto& entry) {
        return bool(
            previous ? ArrayViewExtention::previousObject(list, entry) : ArrayViewExtention::nextObject(list, entry));
    };
    switch (selectedType()) {
    case SelectedMedia:
        if (auto media = std::dynamic_pointer_cast<MediaData>(object)) {
            // A chapter's neighbours are the other chapters of its group; any other media is
            // looked up among the media of its title.
            if (media->isSubMedia()) {
                auto group = media->superMediaData();
                return group && has(group->subMediaArray(), media);
            }
            auto title = media->superTitleData();
            return title && has(title->mediaDataArray(), media);
        }
        return false;
    case SelectedTitle:
        if (auto title = std::dynamic_pointer_cast<DVDTitleData>(object)) {
            auto page = title->superPage();
            return page && has(page->titleDataArray(), title);
        }
        return false;
    case SelectedPage:
        if (auto page = std::dynamic_pointer_cast<DVDPageData>(object)) {
            auto data = projectData();
            return data && has(data->dvdPageArray(), page);
        }
        return false;
    default:
        return false;
    }
}

void ListEditViewController::moveUpButtonAction()
{
    moveSelected(true);
}

void ListEditViewController::moveDownButtonAction()
{
    moveSelected(false);
}

// Moves the entry by one place within its own parent. The first title of a page, for example, does
// not go over to the page above.
void ListEditViewController::moveSelected(bool up)
{
    const auto object = selectedData();
    bool moved = false;
    switch (selectedType()) {
    case SelectedMedia:
        if (auto media = std::dynamic_pointer_cast<MediaData>(object)) {
            if (media->isSubMedia()) {
                if (auto group = media->superMediaData()) {
                    // A copy, so the group's own list is untouched until the setter gets the new
                    // order, and the setter runs only after a real swap. With chapters A, B, C,
                    // moving B up swaps places 1 and 0 and hands over B, A, C.
                    auto chapters = group->subMediaArray();
                    if ((moved = swapWithNeighbour(chapters, media, up)))
                        group->setSubMediaArray(chapters);
                }
            } else if (auto title = media->superTitleData()) {
                auto medias = title->mediaDataArray();
                if ((moved = swapWithNeighbour(medias, media, up)))
                    title->setMediaDataArray(medias);
            }
        }
        break;
    case SelectedTitle:
        if (auto title = std::dynamic_pointer_cast<DVDTitleData>(object)) {
            if (auto page = title->superPage()) {
                auto titles = page->titleDataArray();
                if ((moved = swapWithNeighbour(titles, title, up)))
                    page->setTitleDataArray(titles);
            }
        }
        break;
    case SelectedPage:
        if (auto page = std::dynamic_pointer_cast<DVDPageData>(object)) {
            if (auto data = projectData()) {
                // The project gets a new page array holding the same pages.
                auto pages = data->dvdPageArray();
                if ((moved = swapWithNeighbour(pages, page, up)))
                    data->setDvdPageArray(pages);
            }
        }
        break;
    default:
        break;
    }
    // At either end, or with nothing selected, the list is unchanged and needs no reload.
    if (!moved)
        return;
    reloadListTableView();
    // The entry stays selected but has new neighbours: one that has just reached the top can no
    // longer go up.
    flushMoveUpDownButtonEnable();
}

// Takes over the length of an edited photo slideshow and then refreshes the rows from the media
// upwards. The data is written first, since the rows would otherwise be set up from the old
// length. For media that is not a slideshow only the rows are refreshed.
void ListEditViewController::flushImageMediaDataWhenImageEditFinished()
{
    if (selectedType() != SelectedMedia)
        return;
    auto media = std::dynamic_pointer_cast<MediaData>(selectedData());
    if (!media)
        return;
    if (media->isImageData()) {
        auto item = media->sectionItem();
        auto section = item ? item->superResource() : nullptr;
        auto slideshow = section ? section->imageSource() : nullptr;
        // The slideshow is reached through item and section, so item cannot be null inside this
        // branch.
        if (slideshow) {
            const float duration = slideshow->duration();
            media->setImageDataDuration(duration);
            // The section end is the slideshow's duration scaled to the time base: with a base of
            // 1000, a duration of 12.5 would give 12500.
            item->setEndTimeInMedia(fftime(duration * float(lm_default_time_base())));
        }
    }
    if (auto row = media->mediaDataView())
        row->initAllMediaControls();
    // The holders' rows follow: for a chapter its group and the group's title, otherwise the
    // media's own title. An entry without a row is passed over.
    std::shared_ptr<DVDTitleData> title;
    if (media->isSubMedia()) {
        if (auto group = media->superMediaData()) {
            if (auto groupRow = group->mediaDataView())
                groupRow->initAllMediaControls();
            title = group->superTitleData();
        }
    } else {
        title = media->superTitleData();
    }
    if (auto titleRow = title ? title->titleDataView() : nullptr)
        titleRow->initAllTitleControls();
}

// Null until view() has built the sheet; unlike listTableView(), this does not build it.
QDialog* ListEditViewController::importWindow() const
{
    return m_importWindow;
}

void ListEditViewController::showImportWindow()
{
    view();
    // The parent is the window that the window-modal sheet blocks. The flags are passed along
    // because setParent() without them would turn the dialog into a plain child widget inside the
    // main window.
    if (auto main = ControllerFunction::mainController())
        m_importWindow->setParent(main->window(), m_importWindow->windowFlags());
    // With minimum and maximum both 0, Qt shows a moving busy bar without a percentage.
    m_importProgress->setRange(0, 0);
    // open() returns at once, unlike exec(), so the import can go on while the sheet is up.
    m_importWindow->open();
}

void ListEditViewController::closeImportWindow()
{
    if (!m_importWindow)
        return;
    // A normal range ends the busy animation. The dialog is only hidden and serves again for the
    // next import.
    m_importProgress->setRange(0, 1);
    m_importWindow->hide();
}

void ListEditViewController::performBlockOnMainThread(const std::function<void()>& block)
{
    pf::MainThread::perform(block, true);
}

// For use from any thread. Each call needs a matching closeImportWindowInMainThread(), since the
// table takes no drops until then. If the controller is gone when the block runs, nothing happens.
void ListEditViewController::showImportWindowInMainThread()
{
    std::weak_ptr<pf::Object> weak = weak_from_this();
    performBlockOnMainThread([weak] {
        auto self = std::static_pointer_cast<ListEditViewController>(weak.lock());
        if (!self)
            return;
        // No drops while the sheet is up.
        if (auto* table = self->listTableView())
            table->unregisterDraggedTypes();
        self->showImportWindow();
    });
}

void ListEditViewController::closeImportWindowInMainThread()
{
    std::weak_ptr<pf::Object> weak = weak_from_this();
    performBlockOnMainThread([weak] {
        auto self = std::static_pointer_cast<ListEditViewController>(weak.lock());
        if (!self)
            return;
        self->closeImportWindow();
        // The rows are rebuilt from the imported data before drops are allowed again, so a drop
        // does not land on rows from before the import.
        self->reloadListTableView();
        if (auto* table = self->listTableView())
            table->reRegisterDraggedTypes();
    });
}
