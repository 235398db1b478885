/*
 * Builds the menu-editing pane and keeps three things in step: the page shown, the selection held
 * by the canvas overlay, and the single current item with its control bar. Widgets are made on
 * demand by view(), and the QPointer members read null once a window has destroyed them. A page
 * change stores the page, refits the canvas, refreshes the arrows and label, then clears the
 * selection. A selection change runs from the overlay through shapeViewSelectionUpdate to
 * updateCurrentItem, which places or hides the bar and asks for a redraw. Code elsewhere reaches
 * the pane through a weak global, so it never keeps the controller alive.
 */
#include "Controller/MenuEditViewController.h"

#include "AppDelegate.h"
#include "AppExtention/Convert/ButtonType.h"
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Function/ArrayViewExtention.h"
#include "AppExtention/Function/CustomTransparentButtonCell.h"
#include "AppExtention/Function/CustomTransparentCheckboxCell.h"
#include "AppExtention/Function/CustomTransparentPopUpButtonCell.h"
#include "AppExtention/Function/SlicedImage.h"
#include "Controller/BackgroundMusicWindowController.h"
#include "Controller/BackgroundPictureWindowController.h"
#include "Controller/ButtonEditWindowController.h"
#include "Controller/MainWindowController.h"
#include "Controller/MainWindowDisc.h"
#include "Controller/PlayModeWindowController.h"
#include "Controller/TitleTextEditWindowController.h"
#include "ControllerFunction.h"
#include "Core/MainThread.h"
#include "View/MenuEditView/ItemControlView.h"
#include "View/MenuEditView/MenuCanvasBgView.h"
#include "View/MenuEditView/MenuEditBackgroundView.h"
#include "View/MenuEditView/MenuEditCanvasView.h"
#include "View/MenuEditView/MenuEditShapeView.h"
#include "View/MenuEditView/MenuUpBgView.h"
#include "View/MenuEditView/VideoEditTextView/EffectTextImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <mutex>

namespace {

// Guards g_shared: one thread may look the editor up for a redraw while another installs or clears
// it, and a weak_ptr object may not be read and written at once.
std::mutex g_lock;
std::weak_ptr<MenuEditViewController> g_shared;

// A page arrow: light while it leads somewhere, dim otherwise.
QImage pageArrow(bool next, bool lit)
{
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it must be cleared before the arrow is drawn or
    // noise would show around it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    // The two arrows mirror each other about x = 12, the middle of the 24-pixel image: tip 18
    // becomes 24 - 18 = 6, and back 7 becomes 24 - 7 = 17.
    const double tip = next ? 18 : 6;
    const double back = next ? 7 : 17;
    arrow.moveTo(back, 4);
    arrow.lineTo(tip, 12);
    arrow.lineTo(back, 20);
    arrow.closeSubpath();
    painter.fillPath(arrow, lit ? QColor(225, 225, 225) : QColor(80, 80, 80));
    return image;
}

QPushButton* barButton(const char* name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // Without a focus policy, a click on the button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    SlicedImage::useCell<CustomTransparentButtonCell>(button);
    return button;
}

QToolButton* pageButton(const char* name, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

MenuEditViewController::MenuEditViewController() = default;

MenuEditViewController::~MenuEditViewController()
{
    // The pane goes first: if the control bar is still its descendant it dies here and its
    // QPointer turns null, so the second delete does nothing. The other order would also work, but
    // deleting through raw pointers would free the bar twice.
    delete m_view.data();
    // Off the canvas after a refit, the bar is the pane's alone.
    delete m_itemControlView.data();
}

QWidget* MenuEditViewController::view()
{
    // Null before first use and again after a window has destroyed the pane; in both cases the
    // next call builds a complete new one.
    if (m_view)
        return m_view;
    // The pane's dark ground and its top bar take the focus when clicked, ending a text edit.
    m_view = new MenuEditBackgroundView;
    m_view->setObjectName(QStringLiteral("menuEditView"));
    auto* layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The sheets of the page and the disc above the canvas.
    auto* bar = new MenuUpBgView(m_view);
    bar->setObjectName(QStringLiteral("menuUpBar"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(10, 5, 10, 6);
    auto* picture = barButton("showMenuPictureWindowAction", QWidget::tr("Background"), bar);
    auto* music = barButton("showMenuMusicWindowAction", QWidget::tr("Music"), bar);
    auto* addText = barButton("addTextButtonAction", QWidget::tr("Add Text"), bar);
    // Named as the alerts that send the user here name them.
    auto* playMode = barButton("showPlayModeWindowAction", QStringLiteral("Play Setting"), bar);
    auto* videoList = barButton("editModeChangedAction", QStringLiteral("Video List"), bar);
    barLayout->addWidget(videoList);
    m_aspectPopUp = new QComboBox(bar);
    m_aspectPopUp->setObjectName(QStringLiteral("aspectPopUp"));
    SlicedImage::useCell<CustomTransparentPopUpButtonCell>(m_aspectPopUp);
    // The order of the entries is the aspect value itself: index 0 is 4:3 and index 1 is 16:9, so
    // m_aspectIndex is used as the combo index without conversion.
    m_aspectPopUp->addItems({ QStringLiteral("4:3"), QStringLiteral("16:9") });
    m_aspectPopUp->setToolTip(QWidget::tr("Aspect ratio of the disc"));
    m_aspectPopUp->setCurrentIndex(m_aspectIndex);
    m_noMenuCheckButton = new QCheckBox(QWidget::tr("No Menu"), bar);
    m_noMenuCheckButton->setObjectName(QStringLiteral("noMenuCheckButton"));
    SlicedImage::useCell<CustomTransparentCheckboxCell>(m_noMenuCheckButton);
    m_noMenuCheckButton->setToolTip(QWidget::tr("Play the titles one after another without a menu"));
    barLayout->addSpacing(12);
    barLayout->addWidget(m_aspectPopUp);
    barLayout->addWidget(m_noMenuCheckButton);
    barLayout->addStretch(1);
    barLayout->addWidget(picture);
    barLayout->addWidget(music);
    barLayout->addWidget(addText);
    barLayout->addWidget(playMode);
    layout->addWidget(bar);

    m_canvasBackground = new MenuCanvasBgView(m_view);
    auto* panelLayout = new QVBoxLayout(m_canvasBackground);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_canvas = new MenuEditCanvasView(m_canvasBackground);
    panelLayout->addWidget(m_canvas);
    // A child of the canvas but in no layout: updateItemControlViewFrame decides where it sits,
    // and it stays hidden until an item becomes current.
    m_itemControlView = new ItemControlView(m_canvas);
    m_itemControlView->hide();
    m_itemControlView->raise();
    // The stretch of 1 gives the canvas the spare height, while the top bar and the page bar keep
    // their own.
    layout->addWidget(m_canvasBackground, 1);

    // Page stepping under the canvas.
    auto* pages = new QWidget(m_view);
    pages->setObjectName(QStringLiteral("menuPageBar"));
    auto* pagesLayout = new QHBoxLayout(pages);
    pagesLayout->setContentsMargins(10, 2, 10, 2);
    // On the canvas panel's dark ground, so the arrows read as lit or dim.
    QPalette dark = pages->palette();
    dark.setColor(QPalette::Window, QColor(26, 26, 26));
    dark.setColor(QPalette::WindowText, QColor(210, 210, 210));
    dark.setColor(QPalette::Button, QColor(26, 26, 26));
    pages->setPalette(dark);
    pages->setAutoFillBackground(true);
    m_previousButton = pageButton("previousPageButton", QWidget::tr("Previous Page"), pages);
    m_nextButton = pageButton("nextPageButton", QWidget::tr("Next Page"), pages);
    m_pageLabel = new QLabel(pages);
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    m_pageLabel->setAlignment(Qt::AlignCenter);
    // Reserves room for the usual label, so the arrows beside it do not shift as short texts
    // change or the label goes empty.
    m_pageLabel->setMinimumWidth(180);
    pagesLayout->addStretch(1);
    pagesLayout->addWidget(m_previousButton);
    pagesLayout->addWidget(m_pageLabel);
    pagesLayout->addWidget(m_nextButton);
    pagesLayout->addStretch(1);
    layout->addWidget(pages);

    // The view dies with the controller or before it, taking these connections along.
    QObject::connect(m_previousButton, &QToolButton::clicked, m_view, [this] { previousPageAction(); });
    QObject::connect(m_nextButton, &QToolButton::clicked, m_view, [this] { nextPageAction(); });
    QObject::connect(picture, &QPushButton::clicked, m_view, [this] { showMenuPictureWindowAction(); });
    QObject::connect(music, &QPushButton::clicked, m_view, [this] { showMenuMusicWindowAction(); });
    QObject::connect(addText, &QPushButton::clicked, m_view, [this] { addTextButtonAction(); });
    QObject::connect(playMode, &QPushButton::clicked, m_view, [this] { showPlayModeWindowAction(); });
    QObject::connect(videoList, &QPushButton::clicked, m_view, [this] { editModeChangedAction(); });
    // Only the user's choices act; the model's own values are shown without acting.
    QObject::connect(m_aspectPopUp, &QComboBox::activated, m_view, [this](int index) {
        setAspectIndex(index);
        aspectChangedAction();
    });
    QObject::connect(m_noMenuCheckButton, &QCheckBox::clicked, m_view, [this](bool checked) {
        setUseNoMenu(checked);
        noMenuCheckButtonAction();
    });
    // Shows the state already held, which matters when the pane is rebuilt while a page is set.
    // Without a page both arrows come up dim and disabled and the label is empty.
    updateLastNextPageButton();
    return m_view;
}

// Until this has run the five sheet controllers are null and their getters return null. A second
// call would replace them all with new ones.
void MenuEditViewController::awakeFromNib()
{
    view();
    m_bgMusicController = std::make_shared<BackgroundMusicWindowController>();
    m_bgPictureController = std::make_shared<BackgroundPictureWindowController>();
    m_playModeController = std::make_shared<PlayModeWindowController>();
    m_titleTextEditController = std::make_shared<TitleTextEditWindowController>();
    m_buttonEditController = std::make_shared<ButtonEditWindowController>();
    // Loaded (and centred) now, so each sheet is set up before any project is edited.
    m_bgMusicController->window();
    m_bgPictureController->window();
    m_playModeController->window();
    m_titleTextEditController->window();
    m_titleTextEditController->staticTextEditWindow();
    m_buttonEditController->window();
}

std::shared_ptr<DVDPage> MenuEditViewController::currentMenu() const
{
    return m_currentMenu;
}

// Compared with updateMenuPage, this accepts null and neither prepares background drawers nor
// re-renders the menus. The page is stored first because the label, the arrows and the item lists
// all read m_currentMenu.
void MenuEditViewController::setCurrentMenu(const std::shared_ptr<DVDPage>& page)
{
    m_currentMenu = page;
    flushCanvasViewWhenWindowFrameChanged();
    updateLastNextPageButton();
    clearShapeViewSelection();
}

// Ignoring null lets the page actions pass on a missing target directly. The page already shown is
// not filtered out, so passing it again repeats the refit and the re-render and drops the
// selection.
void MenuEditViewController::updateMenuPage(const std::shared_ptr<DVDPage>& page)
{
    if (!page)
        return;
    m_currentMenu = page;
    // The drawers are prepared before the canvas is refitted and before the menus are rendered, so
    // both steps find the page with its background drawer.
    if (auto delegate = ControllerFunction::appDelegate())
        delegate->b_initMenuDrawerInDvd();
    flushCanvasViewWhenWindowFrameChanged();
    updateLastNextPageButton();
    if (auto main = ControllerFunction::mainController())
        main->b_updateDVDMenuMenuRender();
    clearShapeViewSelection();
}

std::shared_ptr<DVDPage> MenuEditViewController::previousMenu() const
{
    if (!m_currentMenu)
        return nullptr;
    if (m_currentMenu->isSubPage())
        return m_currentMenu->superPage();
    auto disc = ControllerFunction::dvd();
    // The lookup gives an empty optional when there is no earlier page, which becomes null here.
    // With top-level pages A, B and C, B leads to A and A leads nowhere.
    return disc ? ArrayViewExtention::previousObject(disc->noSubMenuArray(), m_currentMenu).value_or(nullptr) : nullptr;
}

std::shared_ptr<DVDPage> MenuEditViewController::nextMenu() const
{
    auto disc = ControllerFunction::dvd();
    if (!m_currentMenu || !disc)
        return nullptr;
    // Sub-menu pages need no test of their own: they are not in the top-level list, so the search
    // finds no neighbour and the result is null.
    return ArrayViewExtention::nextObject(disc->noSubMenuArray(), m_currentMenu).value_or(nullptr);
}

void MenuEditViewController::previousPageAction()
{
    updateMenuPage(previousMenu());
}

void MenuEditViewController::nextPageAction()
{
    updateMenuPage(nextMenu());
}

bool MenuEditViewController::hasLastMenu() const
{
    // A sub-menu page always leads up, even when its parent has gone from the disc.
    return (m_currentMenu && m_currentMenu->isSubPage()) || previousMenu();
}

bool MenuEditViewController::hasNextMenu() const
{
    return nextMenu() != nullptr;
}

QImage MenuEditViewController::previousMenuImage() const
{
    return namedImage(hasLastMenu() ? QStringLiteral("PrePage") : QStringLiteral("PrePage2"));
}

QImage MenuEditViewController::nextMenuImage() const
{
    return namedImage(hasNextMenu() ? QStringLiteral("NextPage") : QStringLiteral("NextPage2"));
}

QImage MenuEditViewController::namedImage(const QString& name)
{
    // Drawn once; the pane is a main-thread view.
    static const QHash<QString, QImage> images {
        { QStringLiteral("PrePage"), pageArrow(false, true) },
        { QStringLiteral("PrePage2"), pageArrow(false, false) },
        { QStringLiteral("NextPage"), pageArrow(true, true) },
        { QStringLiteral("NextPage2"), pageArrow(true, false) },
    };
    // QImage shares its pixels implicitly, so handing out a copy on each call costs little.
    return images.value(name);
}

QString MenuEditViewController::pageLabelText() const
{
    auto disc = ControllerFunction::dvd();
    if (!m_currentMenu || !disc)
        return QString();
    const bool sub = m_currentMenu->isSubPage();
    // A sub-menu page has no position in the top-level list, so the page above it is counted
    // instead. With three top-level pages and a sub-menu under the second, the index is 1 and the
    // text starts with "Page 2 of 3".
    const auto top = sub ? m_currentMenu->superPage() : m_currentMenu;
    const auto roots = disc->noSubMenuArray();
    const int64_t index = ArrayViewExtention::indexOfObject(roots, top);
    if (index < 0)
        return QString();
    QString text = QWidget::tr("Page %1 of %2").arg(index + 1).arg(roots.size());
    if (sub) {
        // The cast yields null when the page has no media or its media is not a title; that case
        // and an empty name both fall back to "Sub-menu".
        const auto title = std::dynamic_pointer_cast<DVDTitleData>(m_currentMenu->media());
        const QString name = title ? title->name() : QString();
        text += QStringLiteral(" \u203a ") + (name.isEmpty() ? QWidget::tr("Sub-menu") : name);
    }
    return text;
}

// Does not build the pane. The widget pointers are tested because this can run before view() has
// made them, for instance on a first setCurrentMenu; view() then calls it again once the widgets
// exist.
void MenuEditViewController::updateLastNextPageButton()
{
    if (m_canvas) {
        m_canvas->removeOtherSubViewsExceptShpaeViewAndControlView();
        // Puts the overlay above its siblings on the canvas. When an item becomes current,
        // updateCurrentItem raises the control bar above the overlay again.
        m_canvas->shapeView()->raise();
    }
    if (m_previousButton) {
        m_previousButton->setEnabled(hasLastMenu());
        m_previousButton->setIcon(QIcon(QPixmap::fromImage(previousMenuImage())));
    }
    if (m_nextButton) {
        m_nextButton->setEnabled(hasNextMenu());
        m_nextButton->setIcon(QIcon(QPixmap::fromImage(nextMenuImage())));
    }
    if (m_pageLabel)
        m_pageLabel->setText(pageLabelText());
    displayCanvasView();
}

void MenuEditViewController::displayCanvasView()
{
    // Only schedules a repaint; Qt merges several requests made before control returns to the
    // event loop, so repeated calls in one action are cheap.
    if (m_canvas)
        m_canvas->update();
}

// Builds the pane when needed, as shapeView, canvasBackgroundView and itemControlView do. Queries
// such as selectedItems test m_canvas instead and create no widgets.
MenuEditCanvasView* MenuEditViewController::canvasView()
{
    view();
    return m_canvas;
}

MenuEditShapeView* MenuEditViewController::shapeView()
{
    view();
    return m_canvas ? m_canvas->shapeView() : nullptr;
}

MenuCanvasBgView* MenuEditViewController::canvasBackgroundView()
{
    view();
    return m_canvasBackground;
}

QRectF MenuEditViewController::menuCanvasRect() const
{
    auto disc = ControllerFunction::dvd();
    if (!disc)
        return QRectF();
    // Both shapes are 480 units high: 480 x 4/3 is 640, and 480 x 16/9 is 853.3, taken as 854. Any
    // aspect type other than 0 counts as wide.
    return QRectF(0, 0, disc->aspectType() == 0 ? 640 : 854, 480);
}

MenuEditViewController::ItemList MenuEditViewController::textItemArray() const
{
    ItemList texts;
    if (!m_currentMenu)
        return texts;
    for (const auto& item : m_currentMenu->itemArray()) {
        if (!item || item->type() != DVDPageItem::StaticText)
            continue;
        // A const query that still writes to the model: the link from text to item is renewed on
        // each call, so building the drawing or hit-test list refreshes it too.
        if (auto text = item->textSource())
            text->setMedia(item);
        texts.push_back(item);
    }
    return texts;
}

MenuEditViewController::ItemList MenuEditViewController::pageItemArray() const
{
    ItemList others;
    if (!m_currentMenu)
        return others;
    for (const auto& item : m_currentMenu->itemArray()) {
        // The exact opposite of the test in textItemArray, so the two lists split the page: each
        // non-null item lands in one of them, and a new item type would land here.
        if (!item || item->type() == DVDPageItem::StaticText)
            continue;
        if (item->type() == DVDPageItem::TextTitle) {
            if (auto text = item->textSource())
                text->setMedia(item);
        }
        others.push_back(item);
    }
    return others;
}

// The groups are swapped against sourceArrayForDraw, so a static text drawn over a button is also
// found before it. For a page holding button B, text T and title V, this gives T, B, V and drawing
// gives B, V, T. Inside each group both keep page order.
MenuEditViewController::ItemList MenuEditViewController::sourceArray() const
{
    ItemList items = textItemArray();
    const ItemList others = pageItemArray();
    items.insert(items.end(), others.begin(), others.end());
    return items;
}

MenuEditViewController::ItemList MenuEditViewController::sourceArrayForDraw() const
{
    ItemList items = pageItemArray();
    const ItemList texts = textItemArray();
    items.insert(items.end(), texts.begin(), texts.end());
    return items;
}

std::shared_ptr<DVDPageItem> MenuEditViewController::currentItem() const
{
    return m_currentItem;
}

void MenuEditViewController::updateCurrentItem(const std::shared_ptr<DVDPageItem>& item)
{
    // Stored before the bar is touched, because updateItemControlViewFrame reads m_currentItem
    // instead of taking the item as an argument.
    m_currentItem = item;
    // itemControlView() builds the pane if there is none, so even clearing the selection can
    // create the widgets.
    if (ItemControlView* bar = itemControlView()) {
        bar->flushControlViewButtonEnable();
        if (item && m_canvas) {
            // A refit may have taken the bar off the canvas. QWidget::setParent also hides the
            // widget, so show() has to follow; placing the bar before that keeps it from appearing
            // at its old position.
            if (bar->parentWidget() != m_canvas)
                bar->setParent(m_canvas);
            bar->raise();
            updateItemControlViewFrame();
            bar->show();
        } else {
            bar->hide();
        }
    }
    displayCanvasView();
}

void MenuEditViewController::updateItemControlViewFrame()
{
    ItemControlView* bar = itemControlView();
    MenuEditShapeView* overlay = shapeView();
    if (!bar || !overlay || !m_currentItem)
        return;
    const QRectF item = m_currentItem->frame();
    const double barHeight = 40;
    // The bar is 257 wide when the sub-menu button is offered and 257 - 140 = 117 without it.
    const QSizeF size = bar->controlGotoSubMenuEnable() ? QSizeF(257, barHeight) : QSizeF(257 - 140, barHeight);
    const auto centredAt = [&size](double x, double y) {
        return QRectF(x - size.width() / 2, y - size.height() / 2, size.width(), size.height());
    };
    // Page units, y up: below means a smaller y.
    const QPointF centre = item.center();
    // Leaves a gap of 5 between item and bar. For an item at y 200 with height 60 the centre is
    // 230; below is centred at 230 - 30 - 20 - 5 = 175 and covers 155 to 195, above is centred at
    // 285 and covers 265 to 305.
    const QRectF below = centredAt(centre.x(), centre.y() - item.height() / 2 - barHeight / 2 - 5);
    const QRectF above = centredAt(centre.x(), centre.y() + item.height() / 2 + barHeight / 2 + 5);
    // Only the left and right are loosened; the clamp below keeps the bar on the page.
    const QRectF limit = menuCanvasRect().adjusted(-200, 0, 200, 0);
    QRectF chosen = below;
    // An intersection equal to the rectangle means it lies wholly inside the limit. The bar moves
    // above only if it fits there and not below: an item at y 10 with height 60 would put it at
    // -35 below, but at 75 to 115 above. If neither fits, as with an item filling the page height,
    // it stays below and is clamped.
    if (limit.intersected(below) != below && limit.intersected(above) == above)
        chosen = above;
    bar->setPageFrame(overlay->boundInCanvasLimit(chosen));
}

ItemControlView* MenuEditViewController::itemControlView()
{
    view();
    return m_itemControlView;
}

QPushButton* MenuEditViewController::controlEditBtn()
{
    ItemControlView* bar = itemControlView();
    return bar ? bar->editButton() : nullptr;
}

QPushButton* MenuEditViewController::controlMenuBtn()
{
    ItemControlView* bar = itemControlView();
    return bar ? bar->menuButton() : nullptr;
}

// The overlay is the source of the selection and the current item is derived from it. Whoever
// changes the overlay's selection must call this afterwards, or the bar stays with the old item.
void MenuEditViewController::shapeViewSelectionUpdate()
{
    const ItemList selected = selectedItems();
    updateCurrentItem(selected.size() == 1 ? selected.front() : nullptr);
}

// Also drops the current item when there is no canvas, since selectedItems is then empty.
void MenuEditViewController::clearShapeViewSelection()
{
    if (m_canvas)
        m_canvas->shapeView()->setSelectedItemArray({});
    shapeViewSelectionUpdate();
}

bool MenuEditViewController::hasSelectedOneItem() const
{
    return m_canvas && m_canvas->shapeView()->isSelectedOne();
}

bool MenuEditViewController::hasSelectAndSelectedAllPageItemText() const
{
    const ItemList selected = selectedItems();
    // The test for an empty selection is needed because all_of is true for an empty range, which
    // would make "nothing selected" count as "all texts". The items are dereferenced unchecked, so
    // the selection must hold no null.
    return !selected.empty() && std::all_of(selected.begin(), selected.end(), [](const auto& item) {
        return item->type() == DVDPageItem::StaticText;
    });
}

bool MenuEditViewController::p_hasSelectAndSelectedContainPlayButton() const
{
    const ItemList selected = selectedItems();
    return std::any_of(
        selected.begin(), selected.end(), [](const auto& item) { return item->type() == DVDPageItem::PlayButton; });
}

bool MenuEditViewController::p_hasSelectAndSelectedContainOtherButtonNoPlay() const
{
    const ItemList selected = selectedItems();
    return std::any_of(selected.begin(), selected.end(), [](const auto& item) {
        return item->type() == DVDPageItem::PreviousButton || item->type() == DVDPageItem::NextButton;
    });
}

void MenuEditViewController::b_showAlertMenuEditCanNotDeleteOrDragIn()
{
    QString message;
    QString go;
    bool toPlaySetting = false;
    // The order settles mixed selections: a play button together with a next button gets the play
    // setting message, and previous or next buttons are silent only when no play button is among
    // them. An empty selection, possible when files are dropped, reaches the video list message.
    if (p_hasSelectAndSelectedContainPlayButton()) {
        message = QStringLiteral("You need click \"Play Setting\" button to add/remove play button .");
        go = QStringLiteral("Goto Play Setting");
        toPlaySetting = true;
    } else if (p_hasSelectAndSelectedContainOtherButtonNoPlay()) {
        return;
    } else {
        message = QStringLiteral("You need go to \"Video List\" then add or delete DVD video?");
        go = QStringLiteral("Goto Video List");
    }
    auto* alert = new QMessageBox(m_view ? m_view->window() : nullptr);
    alert->setIcon(QMessageBox::Warning);
    alert->setText(message);
    QPushButton* lead = alert->addButton(go, QMessageBox::AcceptRole);
    alert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    alert->setDefaultButton(lead);
    // open() returns at once, so the alert has to outlive this call; it lives on the heap and
    // frees itself when closed.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    // Window-modal rather than a nested loop, so a drop or a Delete returns first.
    QObject::connect(alert, &QMessageBox::finished, alert, [alert, lead, toPlaySetting] {
        if (alert->clickedButton() != lead)
            return;
        // Looked up again when the alert ends, because the controller that opened it may be gone
        // by then; capturing this would leave a dangling pointer.
        auto controller = ControllerFunction::menuEditController();
        if (!controller)
            return;
        if (toPlaySetting)
            controller->showPlayModeWindowAction();
        else
            controller->editModeChangedAction();
    });
    alert->open();
}

void MenuEditViewController::flushCanvasViewWhenWindowFrameChanged()
{
    if (m_canvas)
        m_canvas->updateViewBoundsWhenMenuPageChanged();
}

void MenuEditViewController::canvasFrameDidChange(const MenuEditCanvasView* canvas)
{
    // Ignores a resize reported by a canvas that is not this pane's present one.
    if (!canvas || canvas != m_canvas)
        return;
    if (m_currentItem && m_itemControlView && m_itemControlView->parentWidget() == m_canvas)
        updateItemControlViewFrame();
    // isHidden is true only when the widget itself was hidden, so an overlay in a window not yet
    // shown is still fitted. It is a sibling of the canvas, which is why the canvas geometry can
    // be used without mapping coordinates.
    if (m_noMenuView && !m_noMenuView->isHidden() && m_noMenuView->parentWidget() == m_canvas->parentWidget())
        m_noMenuView->setGeometry(m_canvas->geometry());
}

// The sheet is found through ControllerFunction, not through the member, and the picture and music
// actions do the same. When the lookup gives null, the click does nothing.
void MenuEditViewController::showPlayModeWindowAction()
{
    if (auto sheet = ControllerFunction::playModeController())
        sheet->showWindowInModel();
}

void MenuEditViewController::showMenuPictureWindowAction()
{
    if (auto sheet = ControllerFunction::bgPictureController())
        sheet->showWindowInModel();
}

void MenuEditViewController::showMenuMusicWindowAction()
{
    if (auto sheet = ControllerFunction::bgMusicController())
        sheet->showWindowInModel();
}

void MenuEditViewController::addTextButtonAction()
{
    if (m_titleTextEditController)
        m_titleTextEditController->addTextMediaAction();
    if (auto main = ControllerFunction::mainController())
        main->setDocumentEdited(true);
}

void MenuEditViewController::editModeChangedAction()
{
    if (auto main = ControllerFunction::mainController())
        main->editModeChangedAction();
}

void MenuEditViewController::b_updateDVDButtonsWithShowPlayButtonStatusChanged()
{
    auto disc = ControllerFunction::dvd();
    if (!disc)
        return;
    // Only switching the play button off can take a selected item from the page, so the selection
    // is left alone when it is switched on.
    if (!disc->showPlayButton()) {
        const ItemList selected = selectedItems();
        // A play button by its picture or by its place: either way it leaves the page.
        const bool playSelected = std::any_of(selected.begin(), selected.end(), [](const auto& item) {
            return item->isButtonItem()
                && (ButtonType::type(item->buttonResource()) == DVDPageItem::PlayButton || item->isPlayButtonItem());
        });
        // One play button among the selected items empties the whole selection, and the current
        // item with it, so the control bar cannot stay beside a button that is leaving.
        if (playSelected) {
            if (MenuEditShapeView* overlay = shapeView())
                overlay->setSelectedItemArray({});
            updateCurrentItem(nullptr);
        }
    }
    // Runs after the deselection, so the overlay no longer holds a play button when the pages'
    // buttons are brought in line with the setting.
    MainWindowDisc().updatePreNextButtonForDVDPageArray();
    displayCanvasView();
    if (auto main = ControllerFunction::mainController())
        main->setDocumentEdited(true);
}

// All or nothing: one title or button in the selection stops the deletion of the texts selected
// with it. The selection is a copy, so clearing the overlay at the end does not disturb it.
void MenuEditViewController::deleteCurrentTextItem()
{
    const ItemList selected = selectedItems();
    if (!m_currentMenu || selected.empty())
        return;
    // Only static texts belong to the page alone; titles follow the video list and the
    // buttons the play setting.
    if (!hasSelectAndSelectedAllPageItemText()) {
        b_showAlertMenuEditCanNotDeleteOrDragIn();
        return;
    }
    // Edits a copy and hands the whole list back through setItemArray. Items are matched by
    // pointer, so another text with the same content stays.
    auto items = m_currentMenu->itemArray();
    std::erase_if(
        items, [&](const auto& item) { return std::find(selected.begin(), selected.end(), item) != selected.end(); });
    m_currentMenu->setItemArray(items);
    // Redraws and leaves no current item.
    clearShapeViewSelection();
    if (auto main = ControllerFunction::mainController())
        main->setDocumentEdited(true);
}

MenuEditViewController::ItemList MenuEditViewController::selectedItems() const
{
    return m_canvas ? m_canvas->shapeView()->selectedItemArray() : ItemList();
}

void MenuEditViewController::setSelectedItems(ItemList items)
{
    if (MenuEditShapeView* overlay = shapeView())
        overlay->setSelectedItemArray(std::move(items));
    // Reads the selection back from the overlay, so it must come after the overlay has been given
    // the new items.
    shapeViewSelectionUpdate();
}

std::shared_ptr<BackgroundMusicWindowController> MenuEditViewController::bgMusicController() const
{
    return m_bgMusicController;
}

std::shared_ptr<BackgroundPictureWindowController> MenuEditViewController::bgPictureController() const
{
    return m_bgPictureController;
}

std::shared_ptr<PlayModeWindowController> MenuEditViewController::playModeController() const
{
    return m_playModeController;
}

std::shared_ptr<TitleTextEditWindowController> MenuEditViewController::titleTextEditController() const
{
    return m_titleTextEditController;
}

std::shared_ptr<ButtonEditWindowController> MenuEditViewController::buttonEditController() const
{
    return m_buttonEditController;
}
std::shared_ptr<MenuEditViewController> MenuEditViewController::shared()
{
    // Returns a strong pointer made under the lock, so the controller cannot be destroyed while
    // the caller is still using the result.
    std::lock_guard lock(g_lock);
    return g_shared.lock();
}

// Passing null uninstalls the editor; shared() then returns null, as it also does once the last
// owner has released the controller.
void MenuEditViewController::setShared(const std::shared_ptr<MenuEditViewController>& controller)
{
    std::lock_guard lock(g_lock);
    g_shared = controller;
}

std::shared_ptr<DVDPage> MenuEditViewController::editorCurrentMenu()
{
    auto controller = shared();
    return controller ? controller->currentMenu() : nullptr;
}

void MenuEditViewController::redrawEditorCanvas()
{
    if (pf::MainThread::isMainThread()) {
        if (auto controller = shared())
            controller->displayCanvasView();
        return;
    }
    // Saves posting a call that would find no editor. The answer may change before the posted call
    // runs, so that call looks the editor up again and holds no reference that would prolong its
    // life.
    if (!shared())
        return;
    pf::MainThread::post([] {
        if (auto controller = shared())
            controller->displayCanvasView();
    });
}
