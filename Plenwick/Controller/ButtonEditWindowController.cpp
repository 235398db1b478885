#include "Controller/ButtonEditWindowController.h"

#include "AppDelegate.h"
#include "AppExtention/Convert/CustomButtonImageResource.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Function/CommonFunction.h"
#include "Controller/MainWindowController.h"
#include "Controller/MenuEditViewController.h"
#include "Controller/TitleTextEditWindowController.h"
#include "ControllerFunction.h"
#include "HelperExtention.h"
#include "View/MenuEditView/SingleButtonView.h"
#include "View/MenuEditView/TitleTextWndBgView.h"
#include "View/MenuEditView/VideoEditTextView/EffectTextImage.h"
#include "View/MenuItemEditors/ColorWell.h"
#include "View/MenuItemEditors/FontPopUpButton.h"
#include "View/MenuItemEditors/ImageWell.h"
#include "View/MenuItemEditors/ShadowControlView.h"
#include "View/MenuItemEditors/TextStylePanelView.h"
#include "View/MenuItemEditors/TileGridView.h"

#include "DVDLibrary/DVDLibraryButtonResource.h"
#include "DVDLibrary/DVDLibraryResource.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kZoomSteps = 1000;

} // namespace

ButtonEditWindowController::ButtonEditWindowController() = default;

ButtonEditWindowController::~ButtonEditWindowController()
{
    // The zoom controls are out of every window while the text look is shown.
    if (m_zoomControlView && !m_zoomControlView->parentWidget())
        delete m_zoomControlView.data();
    delete m_window.data();
}

QDialog* ButtonEditWindowController::window()
{
    if (!m_window) {
        buildWindow();
        awakeFromNib();
        HelperExtention::centreOnScreen(m_window);
    }
    return m_window;
}

void ButtonEditWindowController::buildWindow()
{
    m_window = new QDialog;
    m_window->setObjectName(windowNibName());
    m_window->setWindowTitle(QStringLiteral("Button Edit"));
    m_window->setWindowModality(Qt::ApplicationModal);
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::WindowText, QColor(220, 220, 220));
    m_window->setPalette(palette);
    QObject::connect(m_window, &QDialog::finished, m_window, [this] { windowWillClose(); });
    auto* outer = new QVBoxLayout(m_window);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* ground = new TitleTextWndBgView(m_window);
    outer->addWidget(ground);
    auto* column = new QVBoxLayout(ground);
    column->setContentsMargins(12, 12, 12, 12);

    auto* looks = new QButtonGroup(ground);
    auto* picture = new QRadioButton(QStringLiteral("Picture"), ground);
    picture->setObjectName(QStringLiteral("pictureLookRadio"));
    auto* text = new QRadioButton(QStringLiteral("Text"), ground);
    text->setObjectName(QStringLiteral("textLookRadio"));
    looks->addButton(picture, 0);
    looks->addButton(text, 1);
    m_pictureRadio = picture;
    m_textRadio = text;
    QObject::connect(looks, &QButtonGroup::idClicked, ground, [this](int id) {
        m_buttonUseType = id;
        useImageOrTextAction();
    });
    auto* lookRow = new QHBoxLayout;
    lookRow->addWidget(picture);
    lookRow->addWidget(text);
    lookRow->addStretch(1);
    column->addLayout(lookRow);

    m_tabView = new QStackedWidget(ground);
    m_tabView->setObjectName(QStringLiteral("tabView"));
    auto* picturePage = new QWidget;
    auto* pictureColumn = new QVBoxLayout(picturePage);
    pictureColumn->setContentsMargins(0, 0, 0, 0);
    QScrollArea* scroll = nullptr;
    m_buttonTabLeView = TileGridView::makeInScrollArea(picturePage, &scroll);
    m_buttonTabLeView->setObjectName(QStringLiteral("buttonTabLeView"));
    scroll->setMinimumHeight(205);
    pictureColumn->addWidget(scroll, 1);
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

    m_zoomControlView = new QWidget(m_tempZoomContainerView);
    m_zoomControlView->setObjectName(QStringLiteral("zoomControlView"));
    auto* zoomRow = new QHBoxLayout(m_zoomControlView);
    zoomRow->setContentsMargins(0, 0, 0, 0);
    zoomRow->addWidget(new QLabel(QStringLiteral("Zoom:"), m_zoomControlView));
    m_zoomSlider = new QSlider(Qt::Horizontal, m_zoomControlView);
    m_zoomSlider->setObjectName(QStringLiteral("zoomSlider"));
    m_zoomSlider->setRange(0, kZoomSteps);
    QObject::connect(m_zoomSlider, &QSlider::valueChanged, m_zoomSlider, [this](int position) {
        m_zoomValue = m_minZoom + (m_maxZoom - m_minZoom) * float(position) / kZoomSteps;
        zoomChangedAction();
    });
    zoomRow->addWidget(m_zoomSlider, 1);
    m_tempZoomContainerView->layout()->addWidget(m_zoomControlView);

    auto* done = new QPushButton(QStringLiteral("Done"), ground);
    done->setObjectName(QStringLiteral("doneButton"));
    QObject::connect(done, &QPushButton::clicked, m_window, &QDialog::accept);
    // The shadow panel sits below the looks, where both show it.
    m_window->setProperty("shadowRow", column->count());
    column->addWidget(done, 0, Qt::AlignRight);
    m_window->resize(470, 640);
}

void ButtonEditWindowController::awakeFromNib()
{
    setButtonUseType(0);
    m_tabView->setCurrentIndex(0);
    loadButtonVieWithType(0);
    setUpTextStylePanels();
    m_textHolder->layout()->addWidget(textEditView());
    auto* column = static_cast<QVBoxLayout*>(m_window->findChild<TitleTextWndBgView*>()->layout());
    column->insertWidget(m_window->property("shadowRow").toInt(), shadowControlView());
    addUndoActionsTo(m_window);
    updateButtonMediaTextAttributes();
}

void ButtonEditWindowController::setButtonUseType(int64_t type)
{
    m_buttonUseType = type;
    if (m_pictureRadio && m_textRadio)
        (type == 1 ? m_textRadio : m_pictureRadio)->setChecked(true);
}

// Loading.

void ButtonEditWindowController::updateButtonAttributes()
{
    window();
    auto item = currentMedia();
    if (!item)
        return;
    initDefaultButtonMediaTextSource();
    setButtonUseType(item->buttonUseType());
    m_tabView->setCurrentIndex(m_buttonUseType == 1 ? 1 : 0);
    flushZoomControlViewSuperview();
    updateSelfZoomSlider();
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
    if (item && !item->textSource()) {
        auto text = std::make_shared<EffectTextImage>();
        const int64_t type = item->type();
        text->setTextString(type == DVDPageItem::PlayButton ? QStringLiteral("Play")
                : type == DVDPageItem::PreviousButton       ? QStringLiteral("Previous")
                                                            : QStringLiteral("Next"));
        text->setTextFont(CommonFunction::systemFont(30));
        text->setMedia(item);
        text->setBackgroundType(EffectTextImage::BackgroundNone);
        text->setBackgroundColor(QColor::fromRgbF(0.5, 0, 0.5));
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
    textView_string(textView(), string.isNull() ? QString(QLatin1String("")) : string);
}

void ButtonEditWindowController::enableAllControls(bool enabled)
{
    TextStylePanelView* p = textEditView();
    if (!p)
        return;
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
    auto library = delegate ? delegate->dvdLibSource() : DVDLibraryResource::share();
    if (library) {
        for (const auto& picture : library->buttons())
            if (picture && (kind == 0 || buttonType(picture) == kind))
                add(picture);
    }
    if (auto disc = delegate ? delegate->dvd() : nullptr) {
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
    const QString path = runImageOpenPanel(window());
    auto item = currentMedia();
    auto delegate = ControllerFunction::appDelegate();
    auto disc = delegate ? delegate->dvd() : nullptr;
    if (path.isEmpty() || !item || !disc)
        return;
    qCInfo(lcMenuItemEditors).noquote() << path;
    auto picture = CustomButtonImageResource::createCustomButtonResourceWithPath(path);
    const int64_t kind = buttonType(item->buttonResource());
    picture->setType(kind);
    item->setButtonResource(picture);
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
    if (m_buttonUseType == 0) {
        item->setFrame(item->titleOldFrame());
        m_tabView->setCurrentIndex(0);
    } else {
        item->setTitleOldFrame(item->frame());
        if (auto text = item->textSource())
            text->updaeDVDPageItemFrameWhenSizeChanged(text);
        m_tabView->setCurrentIndex(1);
    }
    item->setButtonUseType(m_buttonUseType);
    flushZoomControlViewSuperview();
    updateSelfZoomSlider();
    if (auto pane = ControllerFunction::menuEditController())
        pane->updateItemControlViewFrame();
    displayCanvasView();
}

void ButtonEditWindowController::flushZoomControlViewSuperview()
{
    if (!m_zoomControlView)
        return;
    if (m_zoomControlView->parentWidget()) {
        m_zoomControlView->hide();
        m_zoomControlView->setParent(nullptr);
    }
    if (m_buttonUseType == 0) {
        m_tempZoomContainerView->layout()->addWidget(m_zoomControlView);
        m_zoomControlView->show();
    }
}

void ButtonEditWindowController::updateSelfZoomSlider()
{
    auto item = currentMedia();
    if (!item)
        return;
    m_maxZoom = getMaxZoomFunction();
    m_minZoom = 30.0f / float(item->frame().width());
    m_zoomValue = 1.0f;
    if (m_buttonUseType != 1)
        m_oldFrame = item->frame();
    showZoom();
}

float ButtonEditWindowController::getMaxZoomFunction() const
{
    return TitleTextEditWindowController::maxZoomForItem(currentMedia());
}

QRectF ButtonEditWindowController::getValidBigRectWithRect(const QRectF& rect) const
{
    auto item = currentMedia();
    return item ? TitleTextEditWindowController::unionInSinglePrecision(item->frame(), rect) : rect;
}

void ButtonEditWindowController::setZoomValue(float value)
{
    m_zoomValue = value;
    showZoom();
}

void ButtonEditWindowController::showZoom()
{
    if (!m_zoomSlider)
        return;
    const QSignalBlocker block(m_zoomSlider);
    const float span = m_maxZoom - m_minZoom;
    const float position = span > 0 ? (m_zoomValue - m_minZoom) / span * kZoomSteps : 0;
    m_zoomSlider->setValue(int(std::lround(std::clamp(position, 0.0f, float(kZoomSteps)))));
    m_zoomSlider->setEnabled(span > 0);
}

void ButtonEditWindowController::zoomChangedAction()
{
    auto item = currentMedia();
    if (!item)
        return;
    const float w = float(std::trunc(m_oldFrame.width())) * m_zoomValue;
    const float h = float(std::trunc(m_oldFrame.height())) * m_zoomValue;
    const QRectF frame = CommonFunction::rectForCenter(m_oldFrame.center(), QSizeF(w, h));
    item->setFrame(frame);
    item->setTitleOldFrame(frame);
    if (auto pane = ControllerFunction::menuEditController())
        pane->updateItemControlViewFrame();
    displayCanvasView();
}

void ButtonEditWindowController::windowWillClose()
{
    if (auto main = ControllerFunction::mainController())
        main->setDocumentEdited(true);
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
