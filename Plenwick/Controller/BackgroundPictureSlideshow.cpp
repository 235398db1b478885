// The photo slideshow tab of the background sheet: the photo list with its grid and selection,
// the import behind a progress sheet, the durations and the transition, and the preview timer.
#include "Controller/BackgroundPictureWindowController.h"

#include "AppExtention/Convert/BackPictureItem.h"
#include "AppExtention/Convert/BackgroundRenderData.h"
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Function/ArrayViewExtention.h"
#include "AppExtention/Function/BoundValue.h"
#include "AppExtention/Function/CommonFunction.h"
#include "AppExtention/Function/CustomScroller.h"
#include "ControllerFunction.h"
#include "KZ/Model/Transition/TransitionManager.h"
#include "View/BackgroundSheet/BackPicTableView.h"
#include "View/BackgroundSheet/MultiBackPicturePreviewView.h"
#include "View/BackgroundSheet/MultiListImageItemView.h"
#include "View/BackgroundSheet/ResizeWatcher.h"
#include "View/MenuEditView/SlideshowMenuTopView.h"

#include "Core/MainThread.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <thread>

namespace {

// Seconds between two steps of the preview. It sets the timer interval (0.05 times 1000 is 50 ms)
// and is also the amount added to the play time at each tick, so the two change together.
constexpr double kTick = 0.05;
// The pop-up actions compare the chosen text with this to tell the custom choice from a number, so
// the item and the tests must share it.
const QString kCustom = QStringLiteral("Custom");

// fillDurationPopUp looks this text up among the pop-up's titles, so it has to be spelled the way
// they are, such as 3.0.
QString durationTitle(double seconds)
{
    return BoundValue::text("Float2StringTransformer", seconds);
}

} // namespace

// Builds the controls, then the import dialog and the timer, then the working slideshow with its
// defaults, and connects most of the controls last. m_window must exist by now, because the import
// dialog and the Delete command are attached to it. The tab is returned without a parent, so the
// caller has to place it.
QWidget* BackgroundPictureWindowController::makeSlideshowTab()
{
    auto* tab = new QWidget;
    tab->setObjectName("slideshowTab");
    auto* column = new QVBoxLayout(tab);

    // The preview and its settings on the tab's top panel, ruled off from the photo grid.
    auto* topPanel = new SlideshowMenuTopView(tab);
    topPanel->setObjectName("slideshowMenuTopView");
    auto* top = new QHBoxLayout(topPanel);
    top->setContentsMargins(8, 8, 10, 10);
    m_previewView = new MultiBackPicturePreviewView(tab);
    m_previewView->setObjectName("previewView");
    m_previewView->setFixedSize(320, 180);
    top->addWidget(m_previewView);

    auto* settings = new QVBoxLayout;
    m_renderPopUpBtn = new QComboBox(tab);
    m_renderPopUpBtn->setObjectName("renderPopUpBtn");
    settings->addWidget(new QLabel(QDialog::tr("Transition:"), tab));
    settings->addWidget(m_renderPopUpBtn);

    // Makes a pop-up with a hidden number field beside it. name forms the object names:
    // imageDuration gives imageDurationPopBtn, imageDurationCustomView and imageDurationField. The
    // pointers are taken by reference because they are the members that the actions use later.
    auto durationRow = [&](const QString& title, const QString& name, QPointer<QComboBox>& popUp,
                           QPointer<QWidget>& customView, QPointer<QDoubleSpinBox>& field, const QStringList& choices) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(title, tab));
        popUp = new QComboBox(tab);
        popUp->setObjectName(name + "PopBtn");
        popUp->addItems(choices);
        popUp->addItem(kCustom);
        row->addWidget(popUp);
        customView = new QWidget(tab);
        customView->setObjectName(name + "CustomView");
        auto* customRow = new QHBoxLayout(customView);
        customRow->setContentsMargins(0, 0, 0, 0);
        field = new QDoubleSpinBox(customView);
        field->setObjectName(name + "Field");
        field->setDecimals(1);
        // The actions clamp; the field takes whatever is typed.
        field->setRange(-1000, 1000);
        field->setSingleStep(0.1);
        customRow->addWidget(field);
        customRow->addWidget(new QLabel(QDialog::tr("s"), customView));
        customView->hide();
        row->addWidget(customView);
        row->addStretch(1);
        settings->addLayout(row);
    };
    durationRow(QDialog::tr("Photo duration:"), "imageDuration", m_imageDurationPopBtn, m_customImageDurationView,
        m_customImageDurationField, { "1.0", "2.0", "3.0", "4.0", "5.0", "6.0", "8.0", "10.0" });
    durationRow(QDialog::tr("Transition duration:"), "transDuration", m_transDurationPopBtn, m_customTransDurationView,
        m_customTransDurationField, { "0.5", "0.8", "1.0", "1.5", "2.0", "3.0", "4.0" });

    auto* playRow = new QHBoxLayout;
    m_playButton = new QPushButton(tab);
    m_playButton->setObjectName("playButton");
    m_playerTimeLabel = new QLabel(tab);
    m_playerTimeLabel->setObjectName("playerTimeLabel");
    playRow->addWidget(m_playButton);
    playRow->addWidget(m_playerTimeLabel);
    playRow->addStretch(1);
    settings->addLayout(playRow);
    settings->addStretch(1);
    top->addLayout(settings, 1);
    column->addWidget(topPanel);

    auto* scroll = new QScrollArea(tab);
    scroll->setObjectName("listScrollView");
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(false);
    CustomScroller::useIn(scroll);
    scroll->setFixedWidth(6 * BackPicTableView::kCellWidth + 50);
    // A permanent bar keeps the viewport equally wide whether or not the photos overflow it.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_listTableView = new BackPicTableView;
    m_listTableView->setObjectName("listTableView");
    m_listTableView->resize(6 * BackPicTableView::kCellWidth + 4, 2 * BackPicTableView::kCellHeight);
    scroll->setWidget(m_listTableView);
    // The photo grid's dark ground.
    QPalette ground = scroll->palette();
    ground.setColor(QPalette::Window, QColor(35, 35, 35));
    scroll->viewport()->setPalette(ground);
    scroll->viewport()->setBackgroundRole(QPalette::Window);
    scroll->viewport()->setAutoFillBackground(true);
    // The scroll area does not resize the grid itself, as setWidgetResizable is off, so the grid
    // is reloaded whenever the viewport changes size.
    new ResizeWatcher(scroll->viewport(), [this] {
        if (m_listTableView)
            m_listTableView->reloadView();
    });
    column->addWidget(scroll, 1, Qt::AlignHCenter);

    auto* listRow = new QHBoxLayout;
    auto* add = new QPushButton(QDialog::tr("Add Photos..."), tab);
    add->setObjectName("addPhotosButton");
    auto* remove = new QPushButton(QDialog::tr("Delete"), tab);
    remove->setObjectName("deletePhotoButton");
    listRow->addWidget(add);
    listRow->addWidget(remove);
    listRow->addStretch(1);
    column->addLayout(listRow);

    // The progress sheet shown while photos are imported.
    m_importPhotoWindow = new QDialog(m_window);
    m_importPhotoWindow->setObjectName("importPhotoWindow");
    m_importPhotoWindow->setWindowModality(Qt::WindowModal);
    auto* importColumn = new QVBoxLayout(m_importPhotoWindow);
    importColumn->addWidget(new QLabel(QDialog::tr("Importing photos..."), m_importPhotoWindow));
    auto* spinner = new QProgressBar(m_importPhotoWindow);
    spinner->setObjectName("importPhotoProgress");
    // Equal limits make Qt show a busy bar; the import reports no count of finished photos that
    // could fill a real one.
    spinner->setRange(0, 0);
    importColumn->addWidget(spinner);

    m_playerTimer = new QTimer(tab);
    m_playerTimer->setInterval(int(kTick * 1000));
    // Passing the tab as context ends the connection when the tab is destroyed, so the lambda does
    // not run for controls that are gone. The connections below do the same.
    QObject::connect(m_playerTimer, &QTimer::timeout, tab, [this] { updateBackPreviewImage(); });

    // The transitions, as the library orders them, and the working slideshow.
    if (auto manager = TransitionManager::manager())
        m_renderPopUpBtn->addItems(manager->allCompositionNamesResort());
    m_renderPopUpBtn->setCurrentIndex(0);
    m_currentRenderData = std::make_shared<BackgroundRenderData>();
    m_currentRenderData->setRenderName(m_renderPopUpBtn->currentText());
    // The two durations must agree with the values given to fillDurationPopUp below, or the
    // pop-ups would show something other than what plays.
    m_currentRenderData->setEveryImageDuration(3.0);
    m_currentRenderData->setEveryRenderDuration(0.8);
    m_currentRenderData->setUseRenderDurAsMenuDur(true);
    m_currentRenderData->setImageItemArray(m_multiSourceArray);
    m_previewView->setData(m_currentRenderData);
    fillDurationPopUp(m_imageDurationPopBtn, 3.0, m_customImageDurationView);
    fillDurationPopUp(m_transDurationPopBtn, 0.8, m_customTransDurationView);

    // activated is sent for the user's choices and not for setCurrentIndex, so filling the pop-ups
    // from code does not come back here as an edit.
    QObject::connect(m_renderPopUpBtn, &QComboBox::activated, tab, [this] { renderPopUpButtonChangedAction(); });
    QObject::connect(m_imageDurationPopBtn, &QComboBox::activated, tab, [this] { imageDurationPopBtnAction(); });
    QObject::connect(m_transDurationPopBtn, &QComboBox::activated, tab, [this] { transiDurationPopBtnAction(); });
    // The raw value is stored first because customImageDurationFieldChanged takes its input from
    // the slideshow data and not from the field. Typing 25 stores 25, which the call then lowers
    // to 10. Without the store, the old duration would overwrite what was typed.
    QObject::connect(m_customImageDurationField, &QDoubleSpinBox::editingFinished, tab, [this] {
        if (m_currentRenderData)
            m_currentRenderData->setEveryImageDuration(m_customImageDurationField->value());
        customImageDurationFieldChanged();
    });
    QObject::connect(m_customTransDurationField, &QDoubleSpinBox::editingFinished, tab, [this] {
        if (m_currentRenderData)
            m_currentRenderData->setEveryRenderDuration(m_customTransDurationField->value());
        customTransiDurationFieldChanged();
    });
    QObject::connect(m_playButton, &QPushButton::clicked, tab, [this] { playButtonAction(); });
    QObject::connect(add, &QPushButton::clicked, tab, [this] { addPictureToSouceAction(); });
    QObject::connect(remove, &QPushButton::clicked, tab, [this] { delete_(); });
    // The standard Delete command, offered only while a photo of the shown slideshow is selected.
    auto* deleteCommand = new QAction(QDialog::tr("Delete"), m_window);
    deleteCommand->setObjectName("deleteCommand");
    deleteCommand->setShortcut(QKeySequence::Delete);
    m_window->addAction(deleteCommand);
    QObject::connect(deleteCommand, &QAction::triggered, tab, [this] {
        if (validateDelete())
            delete_();
    });
    // The play button was made without a title and gets it here, together with the first time
    // text.
    refreshPreviewLabels();
    return tab;
}

// ---- Loading the page

void BackgroundPictureWindowController::p_updateSliderShowSettingWhenPageChanged()
{
    // Copies the page's slideshow settings into the working data and the controls; the page and
    // its drawer are only read here.
    auto page = currentMenu();
    if (page && (page->use_menu_drawer() || page->use_back_video())) {
        m_useDynamicBack = true;
        // Type 0 is the photo slideshow and type 1 the video. The slideshow wins if a page has
        // both flags set, and without a page the earlier choice stands.
        m_dynamicType = page->use_menu_drawer() ? 0 : 1;
    } else if (page) {
        m_useDynamicBack = false;
    }
    p_changeTabviewShow();
    m_playerTime = 0;
    // A page without a drawer leaves the photos, the transition and the durations of the tab as
    // they are.
    if (auto drawer = page ? page->menu_drawer() : nullptr; drawer && m_currentRenderData) {
        // A transition missing from the pop-up gives -1, which shows nothing as selected, while
        // the working data still takes over the page's name for it.
        const int found = m_renderPopUpBtn->findText(drawer->renderName());
        m_renderPopUpBtn->setCurrentIndex(found);
        m_currentRenderData->setRenderName(drawer->renderName());
        m_currentRenderData->setEveryImageDuration(drawer->everyImageDuration());
        m_currentRenderData->setEveryRenderDuration(drawer->everyRenderDuration());
        m_currentRenderData->setUseRenderDurAsMenuDur(drawer->useRenderDurAsMenuDur());
        // The photos are shared with the page; the list is the sheet's own.
        m_multiSourceArray = drawer->imageItemArray();
        m_currentRenderData->setImageItemArray(m_multiSourceArray);
        fillDurationPopUp(m_imageDurationPopBtn, drawer->everyImageDuration(), m_customImageDurationView);
        fillDurationPopUp(m_transDurationPopBtn, drawer->everyRenderDuration(), m_customTransDurationView);
    }
    if (m_currentRenderData) {
        // Comes after the new name is stored, so that the refreshed render belongs to the page
        // just loaded.
        m_currentRenderData->b_updateCurrentRenderWithNameOrSizeChanged();
        m_previewView->setData(m_currentRenderData);
    }
    if (page) {
        // The sheet is handed a copy of the video record and not the page's own object.
        if (auto video = page->videoBackData())
            updateVideoPlayerWithMedia(copyOfVideoData(video));
    }
    // Comes last because it stops the preview and redraws the time label from the photos and
    // durations set above.
    reloadTableViewAndSelectionAfterImport();
}

// Selects the title that matches a duration, or Custom with its field shown when none does: among
// 1.0, 2.0 and 3.0 a value of 3.0 is found, while 3.3 opens the field. The field gets the value in
// both cases, so switching to Custom later starts from the current duration.
void BackgroundPictureWindowController::fillDurationPopUp(QComboBox* popUp, double value, QWidget* customView)
{
    if (!popUp)
        return;
    const int found = popUp->findText(durationTitle(value));
    const bool custom = found < 0 || popUp->itemText(found) == kCustom;
    popUp->setCurrentIndex(custom ? popUp->findText(kCustom) : found);
    if (customView)
        customView->setVisible(custom);
    // The field is chosen by comparing the pop-up: anything but the photo duration pop-up is taken
    // for the transition one.
    QDoubleSpinBox* field = popUp == m_imageDurationPopBtn ? m_customImageDurationField : m_customTransDurationField;
    if (field) {
        // Keeps the spin box from signalling a value that the code has set.
        const QSignalBlocker block(field);
        field->setValue(value);
    }
}

// ---- Selection

MultiListImageItemView* BackgroundPictureWindowController::b_findImageDataViewWithData(
    const std::shared_ptr<BackPictureItem>& item) const
{
    // Compares the pointers and not the paths, so the same file imported twice counts as two
    // photos. A null result means that no cell shows the item.
    for (const auto& cell : m_multiSourceViewArray) {
        if (cell && cell->data() == item)
            return cell;
    }
    return nullptr;
}

// Makes one photo the selection and has the preview show it. A null item falls back to the first
// photo, and with an empty list the selection becomes null.
void BackgroundPictureWindowController::b_selectBackImageItem(const std::shared_ptr<BackPictureItem>& item)
{
    m_selectedImageItem = item;
    if (!item && !m_multiSourceArray.empty())
        m_selectedImageItem = m_multiSourceArray.front();
    // Has to come before the preview is told to show the photo, because stop sets the view's
    // selection preview to false.
    stop();
    if (m_previewView)
        m_previewView->b_showCurrentSelectedPictureWhenSelectionChanged();
    if (m_listTableView) {
        // All child widgets are repainted, so the cell that lost the selection and the one that
        // gained it are both drawn anew.
        for (QWidget* cell : m_listTableView->findChildren<QWidget*>())
            cell->update();
        m_listTableView->update();
    }
}

// Moves the selection to a neighbour. It must run while the photo is still in the list, since the
// neighbours are found from its place there; otherwise the selection stays unchanged. With A, B
// and C, a selected B gives way to C and a selected C to B. A single photo leaves the selection
// null.
void BackgroundPictureWindowController::b_selectNextImageDataWhenDelete()
{
    if (!m_selectedImageItem)
        return;
    const auto& list = m_multiSourceArray;
    if (std::find(list.begin(), list.end(), m_selectedImageItem) == list.end())
        return;
    auto next = ArrayViewExtention::nextObject(list, m_selectedImageItem);
    if (!next)
        next = ArrayViewExtention::previousObject(list, m_selectedImageItem);
    m_selectedImageItem = next ? *next : nullptr;
    if (m_listTableView)
        m_listTableView->update();
}

// To be called after the photo list has changed. It drops the insert position, which referred to
// the old list, and ends a running preview, whose total time no longer holds.
void BackgroundPictureWindowController::b_imageSourceHasChanged()
{
    m_insertIndex = -1;
    // The working slideshow follows the list the grid edits.
    if (m_currentRenderData)
        m_currentRenderData->setImageItemArray(m_multiSourceArray);
    stop();
}

// Rebuilds the grid, brings the slideshow data in line and then selects the first photo if none is
// selected. An existing selection is kept, so adding photos does not move it.
void BackgroundPictureWindowController::reloadTableViewAndSelectionAfterImport()
{
    if (m_listTableView)
        m_listTableView->reloadView();
    b_imageSourceHasChanged();
    if (!m_selectedImageItem && !m_multiSourceArray.empty())
        b_selectBackImageItem(m_multiSourceArray.front());
}

// The Delete shortcut belongs to the whole window, so this test keeps it from removing photos
// while the video (type 1) or no dynamic background is in use.
bool BackgroundPictureWindowController::validateDelete() const
{
    return m_useDynamicBack && m_dynamicType == 0 && m_selectedImageItem;
}

void BackgroundPictureWindowController::delete_()
{
    if (m_listTableView)
        m_listTableView->deleteSelectedItems();
}

// ---- Import

void BackgroundPictureWindowController::addPictureToSouceAction()
{
    QFileDialog* panel = makeOpenPanel("addPhotosPanel", QDialog::tr("Open"), true, true);
    panel->setLabelText(QFileDialog::Accept, QDialog::tr("Open"));
    QObject::connect(panel, &QFileDialog::filesSelected, m_window, [this](const QStringList& paths) {
        if (paths.isEmpty())
            return;
        // Photos added with the button go to the end. The position is stored in a member because
        // the import finishes later, in insertImported.
        m_insertIndex = int64_t(m_multiSourceArray.size());
        importImageDataFromFileWithSheet(paths);
    });
    panel->open();
}

void BackgroundPictureWindowController::openImportWindow()
{
    if (m_importPhotoWindow)
        m_importPhotoWindow->open();
}

void BackgroundPictureWindowController::closeImportWindow()
{
    if (m_importPhotoWindow)
        m_importPhotoWindow->hide();
}

// Decodes on a worker thread so that the interface stays responsive, then goes back to the main
// thread to change the list. Files that give no picture are left out, and the others keep the
// order of the paths.
void BackgroundPictureWindowController::importImageDataFromFileWithSheet(const QStringList& paths)
{
    window();
    m_importing = true;
    openImportWindow();
    // The detached thread may finish after the controller is gone. With a weak pointer its result
    // is then dropped, and the thread does not keep the controller alive.
    std::weak_ptr<BackgroundPictureWindowController> weak = weak_from_this();
    std::thread([weak, paths] {
        PictureList made;
        for (const QString& path : paths) {
            if (auto item = createImageDataWithPath(path))
                made.push_back(std::move(item));
        }
        // mutable lets the lambda move the photos out of its capture instead of copying the list.
        // The controller is locked inside the posted call, so the worker itself does not touch its
        // members.
        pf::MainThread::post([weak, made = std::move(made)]() mutable {
            if (auto self = weak.lock())
                self->insertImported(std::move(made));
        });
    }).detach();
}

// Ends an import on the main thread. The progress sheet closes even when no file could be read and
// the list of items is empty.
void BackgroundPictureWindowController::insertImported(PictureList items)
{
    closeImportWindow();
    m_importing = false;
    const int64_t count = int64_t(m_multiSourceArray.size());
    // A negative position, or one past the end because the list shrank during the import, becomes
    // the end: with 4 photos, -1 and 9 both give 4, while 2 stays 2.
    const int64_t at = (m_insertIndex < 0 || m_insertIndex > count) ? count : m_insertIndex;
    m_multiSourceArray.insert(m_multiSourceArray.begin() + at, items.begin(), items.end());
    // This sets m_insertIndex back to -1, so the position has to be worked out before the call.
    reloadTableViewAndSelectionAfterImport();
}

// Runs on the import thread and uses no member of the controller. Both preview shapes are made in
// advance, 640 by 480 for 4:3 and 854 by 480 for 16:9. A file that gives no picture returns null,
// which the import loop skips.
std::shared_ptr<BackPictureItem> BackgroundPictureWindowController::createImageDataWithPath(const QString& path)
{
    // One decode serves the check and both previews; it is freed before the next photo.
    const QImage picture = ControllerFunction::getNSImageFromPath(path);
    if (picture.isNull())
        return nullptr;
    auto item = std::make_shared<BackPictureItem>();
    item->setPath(path);
    item->setPreviewImage4_3(imageWithPicture(picture, QSizeF(640, 480)));
    item->setPreviewImage16_9(imageWithPicture(picture, QSizeF(854, 480)));
    return item;
}

QImage BackgroundPictureWindowController::imageWithPath(const QString& path, const QSizeF& containerSize)
{
    return imageWithPicture(ControllerFunction::getNSImageFromPath(path), containerSize);
}

// Fills the container without distortion by cropping whatever does not fit, equally at both ends.
// A null picture gives a transparent image of the container's size.
QImage BackgroundPictureWindowController::imageWithPicture(const QImage& picture, const QSizeF& container)
{
    QImage preview(container.toSize(), QImage::Format_ARGB32_Premultiplied);
    preview.fill(Qt::transparent);
    if (picture.isNull())
        return preview;
    const double w = picture.width(), h = picture.height();
    // The larger ratio is taken so that no border stays empty: 4000 by 3000 pixels in 854 by 480
    // gives 0.2135 and 0.16, so s is 0.2135. The floor of 0.01 limits the source area to 100 times
    // the container in each direction.
    const float s = std::max(0.01f, std::max(float(container.width() / w), float(container.height() / h)));
    // The part of the picture that will be shown, in its own pixels. In the same example it is
    // 4000 wide and about 2248 high, so about 376 rows are cut at the top and as many at the
    // bottom.
    const double sw = container.width() / s, sh = container.height() / s;
    // Centred, so the flip between lower-left and top-down rows changes nothing.
    const QRectF source((w - sw) / 2, (h - sh) / 2, sw, sh);
    QPainter painter(&preview);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(), container), picture, source);
    return preview;
}

// ---- Durations and transition

void BackgroundPictureWindowController::renderPopUpButtonChangedAction()
{
    if (!m_currentRenderData)
        return;
    m_currentRenderData->setRenderName(m_renderPopUpBtn->currentText());
    // Runs after the name is stored, so that the refresh works with the new transition.
    m_currentRenderData->b_updateCurrentRenderWithNameOrSizeChanged();
    stop();
}

// A numeric title takes effect at once and is copied into the hidden field. Custom just shows the
// field, and the duration stays as it was until a number is entered there.
void BackgroundPictureWindowController::imageDurationPopBtnAction()
{
    stop();
    const QString title = m_imageDurationPopBtn->currentText();
    const bool custom = title == kCustom;
    m_customImageDurationView->setVisible(custom);
    if (!custom && m_currentRenderData) {
        m_currentRenderData->setEveryImageDuration(title.toDouble());
        const QSignalBlocker block(m_customImageDurationField);
        m_customImageDurationField->setValue(title.toDouble());
    }
}

// Takes the value already in the slideshow data, holds it between 0.5 and 10 s and writes it back
// to both the data and the field: 0.2 becomes 0.5 and 25 becomes 10.
void BackgroundPictureWindowController::customImageDurationFieldChanged()
{
    if (m_currentRenderData) {
        const double value = std::min(10.0, std::max(0.5, m_currentRenderData->everyImageDuration()));
        m_currentRenderData->setEveryImageDuration(value);
        const QSignalBlocker block(m_customImageDurationField);
        m_customImageDurationField->setValue(value);
    }
    // Called after the new value is stored, because it also rewrites the time label, whose total
    // depends on the duration.
    stop();
}

void BackgroundPictureWindowController::transiDurationPopBtnAction()
{
    stop();
    const QString title = m_transDurationPopBtn->currentText();
    const bool custom = title == kCustom;
    m_customTransDurationView->setVisible(custom);
    if (!custom && m_currentRenderData) {
        m_currentRenderData->setEveryRenderDuration(title.toDouble());
        const QSignalBlocker block(m_customTransDurationField);
        m_customTransDurationField->setValue(title.toDouble());
    }
}

// Works like the photo duration, but with a range of 0 to 4 s: -2 becomes 0 and 9 becomes 4. Zero
// is allowed, so photos can follow each other with no time spent on the transition.
void BackgroundPictureWindowController::customTransiDurationFieldChanged()
{
    if (m_currentRenderData) {
        const double value = std::min(4.0, std::max(0.0, m_currentRenderData->everyRenderDuration()));
        m_currentRenderData->setEveryRenderDuration(value);
        const QSignalBlocker block(m_customTransDurationField);
        m_customTransDurationField->setValue(value);
    }
    stop();
}

// ---- Preview

double BackgroundPictureWindowController::totalPreviewTime() const
{
    const size_t n = m_multiSourceArray.size();
    // The empty list has to return first, because n - 1 on an unsigned zero would wrap round to a
    // huge number.
    if (n == 0 || !m_currentRenderData)
        return 0;
    // Transitions lie between photos, so there is one fewer of them: 4 photos of 3.0 s with
    // transitions of 0.8 s give 12.0 plus 2.4, or 14.4 s.
    return double(n) * m_currentRenderData->everyImageDuration()
        + double(n - 1) * m_currentRenderData->everyRenderDuration();
}

QString BackgroundPictureWindowController::playerTimeString() const
{
    return QStringLiteral("%1/%2").arg(CommonFunction::timeStrFromSecond(float(m_playerTime)),
        CommonFunction::timeStrFromSecond(float(totalPreviewTime())));
}

QString BackgroundPictureWindowController::playButtonImage() const
{
    return m_isPlay ? QStringLiteral("Clip_Pause") : QStringLiteral("Clip_Play");
}

void BackgroundPictureWindowController::refreshPreviewLabels()
{
    if (m_playButton)
        m_playButton->setText(m_isPlay ? QDialog::tr("Pause") : QDialog::tr("Play"));
    if (m_playerTimeLabel)
        m_playerTimeLabel->setText(playerTimeString());
}

void BackgroundPictureWindowController::playButtonAction()
{
    if (m_isPlay)
        stop();
    else
        play();
}

// Starts the preview at time 0; a call while it already runs does not rewind it. The selection
// preview is switched off first, so that the view turns from the selected photo to the slideshow.
void BackgroundPictureWindowController::play()
{
    if (m_previewView)
        m_previewView->setIsPreviewSelection(false);
    if (!m_isPlay) {
        m_isPlay = true;
        m_playerTime = 0;
        if (m_previewView)
            m_previewView->setPlayTime_(0);
        if (m_playerTimer)
            m_playerTimer->start();
    }
    refreshPreviewLabels();
}

// One timer tick. With an empty list the total is 0, so the first tick already ends the preview.
void BackgroundPictureWindowController::updateBackPreviewImage()
{
    m_playerTime += kTick;
    if (m_previewView)
        m_previewView->setPlayTime_(m_playerTime);
    // Tested after the time has moved on. stop puts the time back to 0, so the label written below
    // then shows the start again and not a time beyond the total.
    if (m_playerTime > totalPreviewTime())
        stop();
    if (m_previewView)
        m_previewView->update();
    refreshPreviewLabels();
}

// Ends the preview and rewinds it. It is also called when nothing plays, after changes to the
// list, the selection or the settings, so the view and the labels are refreshed outside the
// m_isPlay test.
void BackgroundPictureWindowController::stop()
{
    if (m_previewView)
        m_previewView->setIsPreviewSelection(false);
    if (m_isPlay) {
        if (m_playerTimer)
            m_playerTimer->stop();
        m_isPlay = false;
        m_playerTime = 0;
        if (m_previewView)
            m_previewView->setPlayTime_(0);
    }
    if (m_previewView)
        m_previewView->update();
    refreshPreviewLabels();
}
