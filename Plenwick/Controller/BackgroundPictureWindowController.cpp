/*
 * Runs the sheet in which a menu page gets its background: a still picture, a photo slideshow or a
 * video. The dialog is built on first use; opening it loads the current page's picture and
 * rectangles into members, which the radio buttons and file panel then change while the page
 * itself stays untouched. Apply and Apply to All copy those members into the current page or the
 * disc's pages, then close the sheet. However the sheet is closed, the same clean-up empties the
 * slideshow lists, so pages have to be written before closing.
 */
#include "Controller/BackgroundPictureWindowController.h"

#include "AppDelegate.h"
#include "AppExtention/Convert/BackPictureItem.h"
#include "AppExtention/Convert/BackgroundRenderData.h"
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/MenuBackVideoData.h"
#include "AppExtention/Convert/MoviePlayer.h"
#include "AppExtention/Function/CustomScroller.h"
#include "Controller/MainWindowController.h"
#include "Controller/MainWindowWidgetController.h"
#include "Controller/MenuEditViewController.h"
#include "Controller/MenuSheetWindow.h"
#include "ControllerFunction.h"
#include "View/BackgroundSheet/BackPicTableView.h"
#include "View/BackgroundSheet/BgPictureBgView.h"
#include "View/BackgroundSheet/BgPictureCanvasView.h"
#include "View/BackgroundSheet/BgPictureTableView.h"
#include "View/BackgroundSheet/MultiBackPicturePreviewView.h"
#include "View/BackgroundSheet/MultiListImageItemView.h"
#include "View/BackgroundSheet/ResizeWatcher.h"
#include "View/BackgroundSheet/SingleBackgroundView.h"
#include "View/MenuEditView/MenuEditCanvasView.h"
#include "View/MenuEditView/MenuEditShapeView.h"

#include "DVDLibrary/DVDLibraryResource.h"
#include "DVDLibrary/DVDMenuBackgroundResource.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The canvas view: 680 x 380 gives a 640 x 360 canvas with a margin all round.
constexpr int kCanvasWidth = 680;
constexpr int kCanvasHeight = 380;
constexpr int kTileWidth = 100;
constexpr int kTileHeight = 90;
// Between rows this gap is exact. Between columns it is the minimum, because realInterSpaceForText
// spreads the spare width over the columns.
constexpr int kTileGap = 5;

} // namespace

BackgroundPictureWindowController::BackgroundPictureWindowController() = default;

BackgroundPictureWindowController::~BackgroundPictureWindowController()
{
    // The delegate is dropped before the window is deleted, so the crop view cannot call back
    // through it during the teardown.
    if (m_playerCropView)
        m_playerCropView->setDelegate(nullptr);
    // Deleting a null pointer does nothing, so a controller whose window was never asked for needs
    // no check here.
    delete m_window.data();
}

QDialog* BackgroundPictureWindowController::window()
{
    // Built on the first call and then reused, so widget pointers such as m_canvasView are unset
    // until someone has asked for the window. Methods that can run earlier test them for null.
    if (!m_window) {
        m_window = MenuSheetWindow::make(
            QStringLiteral("BackgroundPictureWindowController"), QDialog::tr("Background Picture"));
        // Has to follow the assignment, since awakeFromNib reads m_window to find the sheet it
        // fills.
        awakeFromNib();
    }
    return m_window;
}

// ---- Outlets

BgPictureCanvasView* BackgroundPictureWindowController::canvasView() const
{
    return m_canvasView;
}

BgPictureTableView* BackgroundPictureWindowController::pictureTableView() const
{
    return m_pictureTableView;
}

QScrollArea* BackgroundPictureWindowController::pictureScrollView() const
{
    return m_pictureScrollView;
}

QStackedWidget* BackgroundPictureWindowController::imageModeTabView() const
{
    return m_imageModeTabView;
}

BackPicTableView* BackgroundPictureWindowController::listTableView() const
{
    return m_listTableView;
}

MultiBackPicturePreviewView* BackgroundPictureWindowController::previewView() const
{
    return m_previewView;
}

QComboBox* BackgroundPictureWindowController::renderPopUpBtn() const
{
    return m_renderPopUpBtn;
}

QComboBox* BackgroundPictureWindowController::imageDurationPopBtn() const
{
    return m_imageDurationPopBtn;
}

QComboBox* BackgroundPictureWindowController::transDurationPopBtn() const
{
    return m_transDurationPopBtn;
}

QWidget* BackgroundPictureWindowController::customImageDurationView() const
{
    return m_customImageDurationView;
}

QWidget* BackgroundPictureWindowController::customTransDurationView() const
{
    return m_customTransDurationView;
}

QDialog* BackgroundPictureWindowController::importPhotoWindow() const
{
    return m_importPhotoWindow;
}

// ---- Set-up

void BackgroundPictureWindowController::awakeFromNib()
{
    QDialog* sheet = m_window;
    // The stand-in layout of the shared sheet window gives way to this sheet's own.
    delete sheet->layout();
    qDeleteAll(sheet->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));

    auto* ground = new BgPictureBgView(sheet);
    // A widget takes one layout at a time, so this one is installed only because the previous
    // layout was deleted above.
    auto* outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(ground);
    auto* column = new QVBoxLayout(ground);

    // The kind of background.
    auto* kindRow = new QHBoxLayout;
    auto* still = new QRadioButton(QDialog::tr("Still picture"), ground);
    still->setObjectName("stillBackgroundButton");
    auto* dynamic = new QRadioButton(QDialog::tr("Moving background"), ground);
    dynamic->setObjectName("dynamicBackgroundButton");
    auto* kindGroup = new QButtonGroup(ground);
    kindGroup->addButton(still);
    kindGroup->addButton(dynamic);
    auto* dynamicType = new QComboBox(ground);
    dynamicType->setObjectName("dynamicTypePopUp");
    dynamicType->addItems({ QDialog::tr("Photo slideshow"), QDialog::tr("Background video") });
    kindRow->addWidget(still);
    kindRow->addWidget(dynamic);
    kindRow->addWidget(dynamicType);
    kindRow->addStretch(1);
    column->addLayout(kindRow);
    m_stillButton = still;
    m_dynamicButton = dynamic;
    m_dynamicTypePopUp = dynamicType;

    m_imageModeTabView = new QStackedWidget(ground);
    m_imageModeTabView->setObjectName("imageModeTabView");
    // The pages are added as still, slideshow, video. p_changeTabviewShow picks them by index
    // through StillPictureTab, SlideshowTab and VideoTab, so this order and those values have to
    // change together.
    m_imageModeTabView->addWidget(makeStillPictureTab());
    m_imageModeTabView->addWidget(makeSlideshowTab());
    m_imageModeTabView->addWidget(makeVideoTab());
    column->addWidget(m_imageModeTabView, 1);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QDialog::tr("Cancel"), ground);
    cancel->setObjectName("cancelButton");
    auto* applyAll = new QPushButton(QDialog::tr("Apply to All"), ground);
    applyAll->setObjectName("applyToAllButton");
    auto* apply = new QPushButton(QDialog::tr("Apply"), ground);
    apply->setObjectName("applyButton");
    apply->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(applyAll);
    buttons->addWidget(apply);
    column->addLayout(buttons);

    // The dialog dies with the controller or before it, taking these connections along.
    QObject::connect(still, &QRadioButton::toggled, sheet, [this](bool on) {
        // One click toggles both radio buttons, one off and one on. Acting only on the button that
        // went on, and only when the flag differs, makes the page switch run once per click.
        if (on && m_useDynamicBack) {
            m_useDynamicBack = false;
            useDynamicShowChangedAction();
        }
    });
    QObject::connect(dynamic, &QRadioButton::toggled, sheet, [this](bool on) {
        if (on && !m_useDynamicBack) {
            m_useDynamicBack = true;
            useDynamicShowChangedAction();
        }
    });
    // The activated signal comes from user choices only, so setCurrentIndex in syncKindControls
    // does not lead back here.
    QObject::connect(dynamicType, &QComboBox::activated, sheet, [this](int index) {
        m_dynamicType = index;
        dynamciTypeChangedAction();
    });
    QObject::connect(cancel, &QPushButton::clicked, sheet, [this] { cancelAction(); });
    QObject::connect(applyAll, &QPushButton::clicked, sheet, [this] { applyToAllAction(); });
    QObject::connect(apply, &QPushButton::clicked, sheet, [this] { applyAction(); });
    // Escape and the window's close box end the sheet as Cancel does.
    QObject::connect(sheet, &QDialog::finished, sheet, [this] { windowWillClose(); });

    sheet->resize(kCanvasWidth + 40, 720);
    sheet->setMinimumSize(kCanvasWidth + 40, 640);

    // In this order: the library grid, the canvas's rectangle, the kind, the slideshow.
    loadTemplatePictureResource();
    // canvasRect reads the view's size, which setFixedSize has already fixed, so the result does
    // not depend on the sheet having been laid out or shown.
    m_canvasView->updateViewBoundsWithRect(canvasRect());
    m_useDynamicBack = false;
    m_dynamicType = 0;
    m_multiSourceArray.clear();
    m_multiSourceViewArray.clear();
    syncKindControls();
    m_awake = true;
}

// Builds the page with the canvas on top, the choice between library and own picture below it, and
// the scrolling grid of library tiles at the bottom. The grid is still empty here;
// loadTemplatePictureResource fills it once all the tabs exist.
QWidget* BackgroundPictureWindowController::makeStillPictureTab()
{
    auto* tab = new QWidget;
    tab->setObjectName("stillPictureTab");
    auto* column = new QVBoxLayout(tab);

    m_canvasView = new BgPictureCanvasView(tab);
    m_canvasView->setObjectName("canvasView");
    m_canvasView->setFixedSize(kCanvasWidth, kCanvasHeight);
    column->addWidget(m_canvasView, 0, Qt::AlignHCenter);

    auto* sourceRow = new QHBoxLayout;
    auto* library = new QRadioButton(QDialog::tr("Template backgrounds"), tab);
    library->setObjectName("libraryPictureButton");
    auto* local = new QRadioButton(QDialog::tr("My picture"), tab);
    local->setObjectName("localPictureButton");
    auto* group = new QButtonGroup(tab);
    group->addButton(library);
    group->addButton(local);
    // Checked before the toggled handler is connected, so this initial state does not trigger a
    // canvas refresh while the sheet is still being built.
    library->setChecked(true);
    auto* choose = new QPushButton(QDialog::tr("Choose..."), tab);
    choose->setObjectName("choosePictureButton");
    sourceRow->addWidget(library);
    sourceRow->addWidget(local);
    sourceRow->addWidget(choose);
    sourceRow->addStretch(1);
    column->addLayout(sourceRow);
    m_libraryButton = library;
    m_localButton = local;

    m_pictureScrollView = new QScrollArea(tab);
    m_pictureScrollView->setObjectName("pictureScrollView");
    // A scroll bar that is always present keeps the viewport width independent of the grid's
    // height. If it came and went, the column count could change with it and force another layout.
    m_pictureScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pictureScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // layoutFrameView sets the grid's size itself, so the scroll area must not stretch it.
    m_pictureScrollView->setWidgetResizable(false);
    CustomScroller::useIn(m_pictureScrollView);
    m_pictureTableView = new BgPictureTableView;
    m_pictureTableView->setObjectName("pictureTableView");
    m_pictureScrollView->setWidget(m_pictureTableView);
    // Room for two full rows: 2 * 90 for the tiles and 3 * 5 for the gaps above, between and below
    // them, 195 in all.
    m_pictureScrollView->setMinimumHeight(kTileHeight * 2 + kTileGap * 3);
    // The column count follows from the viewport's width, so the viewport is what gets watched,
    // with layoutFrameView as the callback.
    new ResizeWatcher(m_pictureScrollView->viewport(), [this] { layoutFrameView(); });
    column->addWidget(m_pictureScrollView, 1);

    QObject::connect(library, &QRadioButton::toggled, tab, [this](bool on) {
        // The two buttons exclude each other, so listening to the library button covers both
        // directions. When the flag already agrees, the change came from code that set m_useLocal
        // first, and the canvas and rectangles must stay as they are.
        if (on == !m_useLocal)
            return;
        m_useLocal = !on;
        checkUseLocalPicture();
    });
    QObject::connect(choose, &QPushButton::clicked, tab, [this] { choosePictureAction(); });
    return tab;
}

QRectF BackgroundPictureWindowController::canvasRect() const
{
    // An empty rectangle is the answer as long as there is no canvas view.
    if (!m_canvasView)
        return {};
    const QRectF inset = QRectF(m_canvasView->rect()).adjusted(10, 10, -10, -10);
    // The height decides and the width follows at 16:9. For the 680 x 380 view the inset is 660 x
    // 360, so the width is 360 / 9 * 16 = 640 and the left edge is 10 + (660 - 640) / 2 = 20.
    const float width = float(inset.height() / 9 * 16);
    const float left = float(inset.x() + (inset.width() - width) * 0.5);
    return QRectF(left, inset.y(), width, inset.height());
}

// ---- Library grid

int64_t BackgroundPictureWindowController::numberOfColumnsForText(float width)
{
    // One gap is taken off first because n columns need n + 1 gaps. A width of 700 gives 695 /
    // 105, cut to 6 columns; below 110 the result is 0, which callers have to handle.
    return int64_t((width - 5) / (kTileWidth + kTileGap));
}

int64_t BackgroundPictureWindowController::numberOfRowsForText(int64_t items, int64_t columns)
{
    // Rounds up so that a partly filled last row counts: 13 tiles in 6 columns give 18 / 6 = 3
    // rows, 12 tiles give 17 / 6 = 2. Without columns there are no rows, which also avoids
    // dividing by zero.
    return columns > 0 ? (items + columns - 1) / columns : 0;
}

double BackgroundPictureWindowController::realInterSpaceForText(float width, int64_t columns)
{
    // Shares the width left over by the tiles among the gaps, including the two outer ones. At
    // width 700 with 6 columns this is 100 / 7, about 14.3. The divisor stays above zero for any
    // column count from 0 up.
    return (width - double(columns) * kTileWidth) / double(columns + 1);
}

QRectF BackgroundPictureWindowController::rectForSingleTextViewAtIndex(int64_t index, float width)
{
    const int64_t columns = numberOfColumnsForText(width);
    // Guards the modulo and the division below, which would otherwise divide by zero on a very
    // narrow grid.
    if (columns <= 0)
        return QRectF(0, 0, kTileWidth, kTileHeight);
    const double gap = realInterSpaceForText(width, columns);
    // Tiles fill row by row. At width 700, index 7 falls in column 1 of row 1, so x is about 114.3
    // + 14.3 = 128.6 and y is 95 + 5 = 100.
    return QRectF(double(index % columns) * (gap + kTileWidth) + gap,
        double(index / columns) * (kTileGap + kTileHeight) + kTileGap, kTileWidth, kTileHeight);
}

void BackgroundPictureWindowController::loadTemplatePictureResource()
{
    auto delegate = ControllerFunction::appDelegate();
    auto library = delegate ? delegate->dvdLibSource() : nullptr;
    if (library) {
        for (const auto& background : library->backgrounds()) {
            if (!background)
                continue;
            // The tile becomes a direct child of the grid, which is both what owns it and how
            // layoutFrameView finds it. Children are listed in order of creation, so the grid
            // keeps the library's order.
            auto* tile = new SingleBackgroundView(m_pictureTableView);
            tile->setBackSource(background);
            tile->setGeometry(0, 0, kTileWidth, kTileHeight);
            tile->setImage(background->backgroundImage());
        }
    }
    // Runs even when there is no library, so that an empty grid gets a size too.
    layoutFrameView();
}

void BackgroundPictureWindowController::layoutFrameView()
{
    // The resize callback can arrive before both widgets have been created.
    if (!m_pictureTableView || !m_pictureScrollView)
        return;
    const float width = float(m_pictureScrollView->viewport()->width());
    const double height = m_pictureScrollView->viewport()->height();
    const auto tiles = m_pictureTableView->findChildren<SingleBackgroundView*>(QString(), Qt::FindDirectChildrenOnly);
    const int64_t columns = numberOfColumnsForText(width);
    const int64_t rows = numberOfRowsForText(int64_t(tiles.size()), columns);
    // The grid is never shorter than the viewport, so its background fills the visible area. Three
    // rows need 3 * 90 + 4 * 5 = 290.
    const float gridHeight = float(std::max(height, double(rows * kTileHeight + (rows + 1) * kTileGap)));
    m_pictureTableView->resize(int(width), int(std::ceil(gridHeight)));
    // A grid too narrow for one column keeps its tiles where they are.
    if (columns > 0) {
        for (int64_t i = 0; i < int64_t(tiles.size()); ++i)
            tiles[int(i)]->setGeometry(rectForSingleTextViewAtIndex(i, width).toRect());
    }
    m_pictureTableView->update();
}

// ---- Values from elsewhere

std::shared_ptr<DVDPage> BackgroundPictureWindowController::currentMenu()
{
    auto menu = ControllerFunction::menuEditController();
    return menu ? menu->currentMenu() : nullptr;
}

DVDResource::PageList BackgroundPictureWindowController::dvdPageArray()
{
    auto disc = ControllerFunction::dvd();
    return disc ? disc->pageArray() : DVDResource::PageList();
}

QStringList BackgroundPictureWindowController::backSourcePathArray()
{
    // Null entries are skipped, so positions in this list need not match those in the library. It
    // serves for looking up paths, not for indexing.
    QStringList paths;
    auto delegate = ControllerFunction::appDelegate();
    if (auto library = delegate ? delegate->dvdLibSource() : nullptr) {
        for (const auto& background : library->backgrounds()) {
            if (background)
                paths.append(background->fullPath());
        }
    }
    return paths;
}

// ---- Opening

void BackgroundPictureWindowController::showWindowInModel()
{
    QDialog* sheet = window();
    // A sheet that is already open is left alone; reloading from the page would throw away choices
    // not yet applied.
    if (sheet->isVisible())
        return;
    // The page's settings are loaded before the sheet opens, so it does not first appear with
    // those of the page edited last.
    updateSettingWhenPageChanged();
    if (m_pictureTableView)
        m_pictureTableView->update();
    p_updateSliderShowSettingWhenPageChanged();
    MenuSheetWindow::open(sheet);
    sheet->setFocus();
}

void BackgroundPictureWindowController::updateSettingWhenPageChanged()
{
    auto disc = ControllerFunction::dvd();
    // Without a disc the picture is treated as 16:9. An aspect type of 0 is the one case in which
    // flushCanvasImageWhenChanged narrows the crop.
    m_isDvd16_9 = !disc || disc->aspectType() != 0;
    auto page = currentMenu();
    if (!page)
        return;
    auto resource = page->backgourndPictureResource();
    const QString path = resource ? resource->fullPath() : QString();
    // Whether a picture belongs to the library is decided by its full path, not by comparing
    // resource objects. Any other picture, and a page with none, counts as local.
    if (resource && backSourcePathArray().contains(path)) {
        m_useLocal = false;
        m_localPath = QString();
        m_localPicResource = nullptr;
        m_templateSource = resource;
    } else {
        m_useLocal = true;
        m_localPath = path.isNull() ? QString("") : path;
        m_localPicResource = resource;
    }
    m_imageCanvasRect = page->imageCanvasRect();
    m_imageCropRect = page->imageCropRect();
    // m_useLocal is already set at this point, so the toggled handler sees no difference and
    // returns. If it ran on, checkUseLocalPicture would replace the rectangles just read from the
    // page with freshly computed ones.
    if (m_libraryButton && m_localButton)
        (m_useLocal ? m_localButton : m_libraryButton)->setChecked(true);
    if (m_canvasView) {
        // Drawn directly rather than through flushCanvasImageWhenChanged, which would recompute
        // the rectangles and lose the page's stored crop.
        m_canvasView->flushCanvasRectDrawWithImage(resource ? resource->backgroundImage() : QImage());
        m_canvasView->update();
    }
}

void BackgroundPictureWindowController::setUseLocal(bool value)
{
    // Sets the flag and brings the buttons into line without refreshing the canvas. A caller that
    // wants the new picture shown has to do that itself, as didChooseLocalPicture does.
    m_useLocal = value;
    if (m_libraryButton && m_localButton && (m_useLocal ? m_localButton : m_libraryButton)->isChecked() == false) {
        const QSignalBlocker blockLibrary(m_libraryButton);
        const QSignalBlocker blockLocal(m_localButton);
        (m_useLocal ? m_localButton : m_libraryButton)->setChecked(true);
    }
}

void BackgroundPictureWindowController::setUseDynamicBack(bool value)
{
    m_useDynamicBack = value;
    syncKindControls();
}

void BackgroundPictureWindowController::setDynamicType(int64_t value)
{
    m_dynamicType = value;
    syncKindControls();
}

void BackgroundPictureWindowController::syncKindControls()
{
    // Copies the flag and type into the controls with their signals blocked, so that a change made
    // by code is not handled as if the user had clicked.
    if (m_stillButton && m_dynamicButton) {
        const QSignalBlocker blockStill(m_stillButton);
        const QSignalBlocker blockDynamic(m_dynamicButton);
        (m_useDynamicBack ? m_dynamicButton : m_stillButton)->setChecked(true);
    }
    if (m_dynamicTypePopUp) {
        const QSignalBlocker block(m_dynamicTypePopUp);
        // Other type values leave the pop-up as it is, since it has just these two entries.
        if (m_dynamicType == 0 || m_dynamicType == 1)
            m_dynamicTypePopUp->setCurrentIndex(int(m_dynamicType));
        m_dynamicTypePopUp->setEnabled(m_useDynamicBack);
    }
}

void BackgroundPictureWindowController::p_changeTabviewShow()
{
    syncKindControls();
    if (!m_imageModeTabView)
        return;
    // The type counts only for a moving background. With a type other than 0 or 1 the page shown
    // stays where it is.
    if (!m_useDynamicBack)
        m_imageModeTabView->setCurrentIndex(StillPictureTab);
    else if (m_dynamicType == 0)
        m_imageModeTabView->setCurrentIndex(SlideshowTab);
    else if (m_dynamicType == 1)
        m_imageModeTabView->setCurrentIndex(VideoTab);
}

void BackgroundPictureWindowController::useDynamicShowChangedAction()
{
    p_changeTabviewShow();
}

void BackgroundPictureWindowController::dynamciTypeChangedAction()
{
    p_changeTabviewShow();
}

// ---- Still picture

void BackgroundPictureWindowController::flushCanvasImageWhenChanged(const QImage& image)
{
    // Both rectangles are derived anew from the image, so a crop set for the previous picture does
    // not survive a change of picture.
    m_imageCanvasRect = ControllerFunction::imageCanvasWithMax16_9RectWithImage(image);
    if (m_isDvd16_9) {
        m_imageCropRect = m_imageCanvasRect;
    } else {
        const QRectF canvas = m_imageCanvasRect;
        // Cuts two sixteenths off each side and keeps the full height. A 640 x 360 canvas at x 0
        // gives a crop at x 80 that is 480 wide, which is 4:3.
        m_imageCropRect
            = QRectF(canvas.x() + canvas.width() / 16 * 2, canvas.y(), canvas.width() / 16 * 12, canvas.height());
    }
    if (m_canvasView)
        m_canvasView->flushCanvasRectDrawWithImage(image);
}

QFileDialog* BackgroundPictureWindowController::makeOpenPanel(
    const char* name, const QString& title, bool many, bool pictures) const
{
    auto* panel = new QFileDialog(m_window, title);
    panel->setObjectName(QString::fromLatin1(name));
    // The panel deletes itself when closed, so callers must not keep the pointer beyond that.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(many ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    if (pictures) {
        QStringList types;
        // The filter comes from the formats the installed Qt image plugins can read, so it varies
        // with the installation.
        for (const QByteArray& type : QImageReader::supportedMimeTypes())
            types.append(QString::fromLatin1(type));
        panel->setMimeTypeFilters(types);
    }
    panel->setWindowModality(Qt::WindowModal);
    return panel;
}

void BackgroundPictureWindowController::choosePictureAction()
{
    QFileDialog* panel = makeOpenPanel("choosePicturePanel", QDialog::tr("Choose a picture"), false, true);
    // fileSelected is emitted only when the user accepts, so cancelling the panel changes nothing.
    // open() returns at once, and the choice arrives later in didChooseLocalPicture.
    QObject::connect(
        panel, &QFileDialog::fileSelected, m_window, [this](const QString& path) { didChooseLocalPicture(path); });
    panel->open();
}

void BackgroundPictureWindowController::didChooseLocalPicture(const QString& path)
{
    if (path.isEmpty())
        return;
    m_localPath = path;
    // Has to be set before the canvas is refreshed below, which draws from this resource. If it is
    // null, the canvas gets an empty image.
    m_localPicResource = DVDMenuBackgroundResource::resourceWithPath(path);
    // The chosen file is what the canvas shows, so it is what Apply writes.
    setUseLocal(true);
    if (m_pictureTableView)
        m_pictureTableView->update();
    flushCanvasImageWhenChanged(m_localPicResource ? m_localPicResource->backgroundImage() : QImage());
}

void BackgroundPictureWindowController::checkUseLocalPicture()
{
    // Follows the same rule as chosenStillResource, so the canvas shows what Apply would write.
    // Choosing "My picture" before any file has been picked therefore keeps the template on show.
    auto shown = (m_useLocal && m_localPicResource) ? m_localPicResource : m_templateSource;
    flushCanvasImageWhenChanged(shown ? shown->backgroundImage() : QImage());
    if (m_pictureTableView)
        m_pictureTableView->update();
}

// ---- Commit

std::shared_ptr<DVDMenuBackgroundResource> BackgroundPictureWindowController::chosenStillResource() const
{
    // May be null when neither a local picture nor a template has been set; both apply actions
    // hand that on to the page.
    return (m_useLocal && m_localPicResource) ? m_localPicResource : m_templateSource;
}

void BackgroundPictureWindowController::showApplyAlert(const QString& text)
{
    auto* alert = new QMessageBox(m_window);
    alert->setObjectName("applyAlert");
    alert->setIcon(QMessageBox::Warning);
    alert->setText(text);
    alert->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::ApplicationModal);
    // open() does not wait for an answer. checkBeforeApply returns false straight after it, and
    // the sheet stays open behind the alert with its choices intact.
    alert->open();
}

bool BackgroundPictureWindowController::checkBeforeApply()
{
    // A still background passes without a check. Type 0 needs at least one photo, and any other
    // type needs a video.
    if (m_useDynamicBack && m_dynamicType == 0 && m_multiSourceArray.empty()) {
        showApplyAlert(QStringLiteral("Please import photos ."));
        return false;
    }
    if (m_useDynamicBack && m_dynamicType != 0 && !m_currentVideoData) {
        showApplyAlert(QStringLiteral("Please import video ."));
        return false;
    }
    return true;
}

void BackgroundPictureWindowController::writeSlideshowInto(const std::shared_ptr<DVDPage>& page) const
{
    auto drawer = page ? page->menu_drawer() : nullptr;
    // A page without a drawer, or a sheet without render data, keeps its slideshow settings
    // unchanged.
    if (!drawer || !m_currentRenderData)
        return;
    drawer->setRenderName(m_currentRenderData->renderName());
    drawer->setEveryImageDuration(m_currentRenderData->everyImageDuration());
    drawer->setEveryRenderDuration(m_currentRenderData->everyRenderDuration());
    drawer->setUseRenderDurAsMenuDur(m_currentRenderData->useRenderDurAsMenuDur());
    // A list of its own holding the same photos.
    drawer->setImageItemArray(m_multiSourceArray);
    // Comes last because it works from the name, durations and photos set above.
    drawer->b_updateCurrentRenderWithNameOrSizeChanged();
}

void BackgroundPictureWindowController::updateMainWindowAfterApply()
{
    auto main = ControllerFunction::mainController();
    // The cast yields null both when there is no main controller and when it is of another class,
    // so one test covers both.
    if (auto* window = dynamic_cast<MainWindowWidgetController*>(main.get()))
        window->disc().b_updateDvdMenuDuration();
}

void BackgroundPictureWindowController::applyAction()
{
    if (!checkBeforeApply())
        return;
    if (auto page = currentMenu()) {
        // The two flags are never both true: a slideshow sets the first, a video the second, and a
        // still picture clears both. They are always written as a pair, so the page's former kind
        // is switched off.
        page->setUse_menu_drawer(m_useDynamicBack && m_dynamicType == 0);
        page->setUse_back_video(m_useDynamicBack && m_dynamicType != 0);
        page->setBackgourndPictureResource(chosenStillResource());
        page->setImageCanvasRect(m_imageCanvasRect);
        page->setImageCropRect(m_imageCropRect);
        writeSlideshowInto(page);
        // The old data has to be cleared before setVideoBackData replaces it, because afterwards
        // the page no longer leads to it.
        if (auto old = page->videoBackData())
            old->clearVideoCache();
        page->setVideoBackData(copyOfVideoData(m_currentVideoData));
    }
    updateMainWindowAfterApply();
    // Comes after the page is written, since closing empties m_multiSourceArray, which
    // writeSlideshowInto reads.
    cancelAction();
}

void BackgroundPictureWindowController::applyToAllAction()
{
    if (!checkBeforeApply())
        return;
    const auto pages = dvdPageArray();
    // Looked up once, so every page receives the same still resource.
    const auto still = chosenStillResource();
    for (const auto& page : pages) {
        if (!page)
            continue;
        page->setUse_menu_drawer(m_useDynamicBack && m_dynamicType == 0);
        page->setUse_back_video(m_useDynamicBack && m_dynamicType != 0);
        page->setBackgourndPictureResource(still);
        page->setImageCanvasRect(m_imageCanvasRect);
        page->setImageCropRect(m_imageCropRect);
        writeSlideshowInto(page);
        // Copied inside the loop so that each page is handed its own video data instead of sharing
        // one object. Without a chosen video the copy may be null, hence the test.
        auto copy = copyOfVideoData(m_currentVideoData);
        if (copy)
            copy->clearVideoCache();
        page->setVideoBackData(copy);
    }
    updateMainWindowAfterApply();
    cancelAction();
}

void BackgroundPictureWindowController::cancelAction()
{
    // Also the way out after a successful apply, so the dialog's result is Rejected then too and
    // does not tell whether anything was applied. A hidden sheet is not rejected again, which
    // keeps windowWillClose from running twice.
    if (m_window && m_window->isVisible())
        m_window->reject();
}

void BackgroundPictureWindowController::windowWillClose()
{
    if (auto menu = ControllerFunction::menuEditController()) {
        if (auto* canvas = menu->canvasView())
            canvas->update();
    }
    // Playback is halted before the photo cells and lists go away.
    stop();
    pause();
    // Clearing the array alone would leave the cell widgets alive, so they are deleted one by one
    // first.
    for (const auto& cell : m_multiSourceViewArray)
        delete cell.data();
    m_multiSourceViewArray.clear();
    m_multiSourceArray.clear();
    // The render data outlives the sheet's closing, so its photo list is emptied separately from
    // m_multiSourceArray.
    if (m_currentRenderData)
        m_currentRenderData->setImageItemArray({});
    // Reloaded only now that the arrays are empty, so the list does not refer to cells that were
    // just deleted.
    if (m_listTableView)
        m_listTableView->reloadView();
    if (auto main = ControllerFunction::mainController()) {
        main->setDocumentEdited(true);
        main->changeCapacityValue();
    }
}
