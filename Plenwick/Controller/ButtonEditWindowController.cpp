/*
 * Puts the two looks of a menu button, picture tiles and styled text, on the two pages of one
 * dialog and keeps the menu pane's current item in step with them. buildWindow lays out the
 * widgets, awakeFromNib fills them afterwards, and updateButtonAttributes loads an item into them.
 * A newly chosen look comes in through lookChosen and ends in useImageOrTextAction, which swaps
 * the item's frame, turns the page and redraws the canvas. The item's titleOldFrame ties the looks
 * together: it holds the picture's frame while the text is shown, and zooming refreshes it.
 */
#include "Controller/ButtonEditWindowController.h"

#include "AppDelegate.h"
#include "AppExtention/Convert/CustomButtonImageResource.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Function/CommonFunction.h"
#include "Controller/MenuEditViewController.h"
#include "ControllerFunction.h"
#include "View/MenuEditView/SingleButtonView.h"
#include "View/MenuEditView/VideoEditTextView/EffectTextImage.h"
#include "View/MenuItemEditors/ColorWell.h"
#include "View/MenuItemEditors/FontPopUpButton.h"
#include "View/MenuItemEditors/ImageWell.h"
#include "View/MenuItemEditors/ShadowControlView.h"
#include "View/MenuItemEditors/TextStylePanelView.h"
#include "View/MenuItemEditors/TileGridView.h"

#include "DVDLibrary/DVDLibraryButtonResource.h"
#include "DVDLibrary/DVDLibraryResource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

ButtonEditWindowController::ButtonEditWindowController() = default;

ButtonEditWindowController::~ButtonEditWindowController() = default;

QDialog* ButtonEditWindowController::buildWindow()
{
    QDialog* window = makeEditorWindow(windowNibName(), QStringLiteral("Button Edit"));
    QVBoxLayout* column = editorColumn(window);
    QWidget* ground = column->parentWidget();

    auto* lookRow = new QHBoxLayout;
    addLookRadios(lookRow, ground, "pictureLookRadio", "textLookRadio");
    lookRow->addStretch(1);
    column->addLayout(lookRow);

    // The page order is relied on elsewhere: index 0 is the picture page and index 1 the text
    // page, the same numbers as the look values, so the pages must be added in this order.
    m_tabView = new QStackedWidget(ground);
    m_tabView->setObjectName(QStringLiteral("tabView"));
    auto* picturePage = new QWidget;
    auto* pictureColumn = new QVBoxLayout(picturePage);
    pictureColumn->setContentsMargins(0, 0, 0, 0);
    m_buttonTabLeView = TileGridView::addInScrollArea(pictureColumn, picturePage);
    m_buttonTabLeView->setObjectName(QStringLiteral("buttonTabLeView"));
    auto* add = new QPushButton(QStringLiteral("Add Image..."), picturePage);
    add->setObjectName(QStringLiteral("chooseButtonLocalImageAction"));
    QObject::connect(add, &QPushButton::clicked, add, [this] { chooseButtonLocalImageAction(); });
    pictureColumn->addWidget(add, 0, Qt::AlignLeft);
    m_tempZoomContainerView = new QWidget(picturePage);
    m_tempZoomContainerView->setObjectName(QStringLiteral("tempZoomContainerView"));
    (new QVBoxLayout(m_tempZoomContainerView))->setContentsMargins(0, 0, 0, 0);
    pictureColumn->addWidget(m_tempZoomContainerView);
    m_tabView->addWidget(picturePage);

    m_textHolder = new QWidget;
    m_textHolder->setObjectName(QStringLiteral("buttonTextContainerView"));
    (new QVBoxLayout(m_textHolder))->setContentsMargins(0, 0, 0, 0);
    m_tabView->addWidget(m_textHolder);
    column->addWidget(m_tabView, 1);

    // The zoom row starts out inside its container on the picture page, which is also the place
    // flushZoomControlViewSuperview puts it back to if it finds it under another parent.
    m_zoomControlView = makeZoomRow(m_tempZoomContainerView);
    m_zoomControlView->setObjectName(QStringLiteral("zoomControlView"));
    m_tempZoomContainerView->layout()->addWidget(m_zoomControlView);

    auto* done = new QPushButton(QStringLiteral("Done"), ground);
    done->setObjectName(QStringLiteral("doneButton"));
    QObject::connect(done, &QPushButton::clicked, window, &QDialog::accept);
    // The shadow panel sits below the looks, where both show it.
    window->setProperty("shadowRow", column->count());
    column->addWidget(done, 0, Qt::AlignRight);
    window->resize(470, 640);
    return window;
}

void ButtonEditWindowController::awakeFromNib()
{
    // The picture look is set before the page and the tiles, so that the radios, the page and the
    // grid agree before any item is loaded. Kind 0 then fills the grid with the whole library.
    setButtonUseType(0);
    m_tabView->setCurrentIndex(0);
    loadButtonVieWithType(0);
    setUpTextStylePanels();
    m_textHolder->layout()->addWidget(textEditView());
    // The index was stored in buildWindow before the Done button was added, so inserting there
    // pushes Done down and the shadow panel lands between the pages and Done. Rows added above
    // that point after buildWindow would make the stored index stale.
    editorColumn(window())->insertWidget(window()->property("shadowRow").toInt(), shadowControlView());
    addUndoActionsTo(window());
    updateButtonMediaTextAttributes();
}

void ButtonEditWindowController::setButtonUseType(int64_t type)
{
    setLookIndex(type);
}

void ButtonEditWindowController::lookChosen()
{
    useImageOrTextAction();
}

// Loading.

void ButtonEditWindowController::updateButtonAttributes()
{
    // Called for its effect alone, as the result is dropped: the views below are used without a
    // null check, so the window has to exist before they are touched.
    window();
    auto item = currentMedia();
    if (!item)
        return;
    // Comes before the look is applied, so that an item opened in the text look already has a text
    // to show and to style.
    initDefaultButtonMediaTextSource();
    setButtonUseType(item->buttonUseType());
    m_tabView->setCurrentIndex(buttonUseType() == 1 ? 1 : 0);
    flushZoomControlViewSuperview();
    updateSelfZoomSlider();
    // An item that is no button keeps the tiles already in the grid, which are merely repainted,
    // and its text and shadow settings are not loaded into the panels.
    if (!item->isButtonItem()) {
        m_isButtonType = false;
        m_buttonTabLeView->update();
        return;
    }
    m_isButtonType = true;
    reloadGrid(buttonType(item->buttonResource()));
    if (item->textSource())
        updateButtonMediaTextAttributes();
    updateShadowAttributes();
}

void ButtonEditWindowController::initDefaultButtonMediaTextSource()
{
    qCInfo(lcMenuItemEditors) << "add a text view ";
    auto item = currentMedia();
    // An existing text is left alone, so calling this again does not reset what the user typed. A
    // new one gets its word from the item type, with "Next" for whatever is neither play nor
    // previous, and its font before it is attached to the item.
    if (item && !item->textSource()) {
        const int64_t type = item->type();
        auto text = newItemText(item,
            type == DVDPageItem::PlayButton           ? QStringLiteral("Play")
                : type == DVDPageItem::PreviousButton ? QStringLiteral("Previous")
                                                      : QStringLiteral("Next"),
            EffectTextImage::BackgroundNone);
        text->setTextFont(CommonFunction::systemFont(30));
        item->setTextSource(text);
    }
    displayCanvasView();
}

bool ButtonEditWindowController::panelLoadsText(const DVDPageItem&) const
{
    return true;
}

void ButtonEditWindowController::updateButtonMediaTextAttributes()
{
    updateTextMediaAttributes();
}

void ButtonEditWindowController::setTextViewString(const QString& string)
{
    // A null string is turned into an empty one, so the writer gets a real value when the text is
    // cleared.
    textView_string(textView(), string.isNull() ? QString(QLatin1String("")) : string);
}

void ButtonEditWindowController::enableAllControls(bool enabled)
{
    TextStylePanelView* p = textEditView();
    if (!p)
        return;
    // The panel itself may be missing, but once it exists each control listed here is used
    // unchecked, so a control dropped from the panel has to leave this list too.
    for (QWidget* control :
        std::initializer_list<QWidget*> { p->fontButton, p->sizeSlider, p->fillCategory, p->fillColorWell,
            p->fillImageView, p->fillChooseImageButton, p->fillGradientStartColorWell, p->fillGradientEndColorWell,
            p->outlineCheckBox, p->outlineSlider, p->outlineColorWell, p->backdropCheckBox, p->backdropCategory,
            p->backdropImageView, p->backdropColorWell, p->backdropChooseButton, p->backFilletSlider })
        control->setEnabled(enabled);
}

// The tiles.

int64_t ButtonEditWindowController::buttonType(const std::shared_ptr<DVDLibraryButtonResource>& picture)
{
    // The kind lives in the last characters of the name, with case respected: "round-play" gives
    // 2, while "round-player" or "round-Play" gives 0. Without a picture the name is empty and the
    // result is 0 as well.
    const QString name = picture ? picture->name() : QString();
    if (name.endsWith(QLatin1String("-pre")))
        return 1;
    if (name.endsWith(QLatin1String("-play")))
        return 2;
    if (name.endsWith(QLatin1String("-next")))
        return 3;
    return 0;
}

void ButtonEditWindowController::loadButtonVieWithType(int64_t kind)
{
    // Tiles are appended without clearing the grid, so a caller that wants to replace them goes
    // through reloadGrid. The outlet can be null before the window is built or after it is gone.
    if (!m_buttonTabLeView)
        return;
    auto add = [this](const std::shared_ptr<DVDLibraryButtonResource>& picture) {
        auto* tile = new SingleButtonView(m_buttonTabLeView);
        tile->setGeometry(0, 0, 90, 90);
        tile->setBtnSource(picture);
        tile->setImage(picture->image());
        tile->show();
    };
    auto delegate = ControllerFunction::appDelegate();
    // Without an application delegate the shared library still fills the grid, but no disc is
    // available then, so the user's own pictures are left out.
    auto library = delegate ? delegate->dvdLibSource() : DVDLibraryResource::share();
    if (library) {
        for (const auto& picture : library->buttons())
            if (picture && (kind == 0 || buttonType(picture) == kind))
                add(picture);
    }
    if (auto disc = delegate ? delegate->dvd() : nullptr) {
        // The user's pictures are matched by their stored type and not by their name, since a file
        // picked from disk need not end in "-play" or the like. For kind 2 the grid shows library
        // pictures named "...-play" and the user's pictures of type 2. Kind 0 is no wildcard here,
        // unlike in the library loop above.
        for (const auto& picture : disc->customButtonImageResourceArray())
            if (picture && picture->type() == kind)
                add(picture);
    }
    layoutButtonView();
}

void ButtonEditWindowController::layoutButtonView()
{
    if (m_buttonTabLeView)
        m_buttonTabLeView->layoutTiles(false);
}

void ButtonEditWindowController::reloadGrid(int64_t kind)
{
    m_buttonTabLeView->removeAllTiles();
    loadButtonVieWithType(kind);
}

void ButtonEditWindowController::chooseButtonLocalImageAction()
{
    openNSOpenPanelToSelectLocalImage();
}

void ButtonEditWindowController::openNSOpenPanelToSelectLocalImage()
{
    // The item and the disc are fetched after the panel closes, so the picture goes to what is
    // current at that moment. A cancelled panel gives an empty path and changes nothing.
    const QString path = runImageOpenPanel(window());
    auto item = currentMedia();
    auto disc = ControllerFunction::dvd();
    if (path.isEmpty() || !item || !disc)
        return;
    qCInfo(lcMenuItemEditors).noquote() << path;
    auto picture = CustomButtonImageResource::createCustomButtonResourceWithPath(path);
    // Read from the item's present picture, so it has to come before setButtonResource replaces
    // that picture. The new picture takes over the kind and is then listed among the tiles of that
    // kind.
    const int64_t kind = buttonType(item->buttonResource());
    picture->setType(kind);
    item->setButtonResource(picture);
    // Works on a copy of the disc's list and sets it back whole. This must precede reloadGrid,
    // which reads the list again to build the tiles.
    auto pictures = disc->customButtonImageResourceArray();
    pictures.push_back(picture);
    disc->setCustomButtonImageResourceArray(pictures);
    reloadGrid(kind);
    displayCanvasView();
}

// Looks and zoom.

void ButtonEditWindowController::useImageOrTextAction()
{
    auto item = currentMedia();
    if (!item)
        return;
    // Going to the picture brings back the frame saved earlier. Going to the text saves the
    // current frame first and then lets the text refit the item; in the other order the picture's
    // size would be lost. The zoom slider is updated after this, as it has to follow the new
    // frame.
    if (buttonUseType() == 0) {
        item->setFrame(item->titleOldFrame());
        m_tabView->setCurrentIndex(0);
    } else {
        item->setTitleOldFrame(item->frame());
        if (auto text = item->textSource())
            text->updaeDVDPageItemFrameWhenSizeChanged(text);
        m_tabView->setCurrentIndex(1);
    }
    item->setButtonUseType(buttonUseType());
    flushZoomControlViewSuperview();
    updateSelfZoomSlider();
    if (auto pane = ControllerFunction::menuEditController())
        pane->updateItemControlViewFrame();
    displayCanvasView();
}

void ButtonEditWindowController::flushZoomControlViewSuperview()
{
    if (!m_zoomControlView || !m_tempZoomContainerView)
        return;
    // The text look shows no zoom. The controls stay in their place, hidden, so they always
    // belong to the window and go with it.
    if (m_zoomControlView->parentWidget() != m_tempZoomContainerView)
        m_tempZoomContainerView->layout()->addWidget(m_zoomControlView);
    // Visibility follows the chosen look and not the page index, so the look has to be set before
    // this is called, as updateButtonAttributes does.
    m_zoomControlView->setVisible(buttonUseType() == 0);
}

float ButtonEditWindowController::getMaxZoomFunction() const
{
    return maxZoomForItem(currentMedia());
}

void ButtonEditWindowController::zoomChangedAction()
{
    // The base class applies the zoom to the item first; copying the frame before that would save
    // the size from before the zoom.
    MenuItemEditing::zoomChangedAction();
    if (auto item = currentMedia())
        item->setTitleOldFrame(item->frame());
}

// Outlets.

TileGridView* ButtonEditWindowController::buttonTabLeView() const
{
    return m_buttonTabLeView;
}

QStackedWidget* ButtonEditWindowController::tabView() const
{
    return m_tabView;
}

QWidget* ButtonEditWindowController::zoomControlView() const
{
    return m_zoomControlView;
}

QWidget* ButtonEditWindowController::tempZoomContainerView() const
{
    return m_tempZoomContainerView;
}
