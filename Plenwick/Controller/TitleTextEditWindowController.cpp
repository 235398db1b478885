/*
 * Runs the title editor and the static text window, both working on the menu pane's current item.
 * Loading goes from the item into members and then into the controls; the actions go the other
 * way, writing the item at once and redrawing the canvas. One text panel, one shadow panel and one
 * picture source panel are shared, and are moved into the holder of the tab or window in use. An
 * item's kind lives in its type, its title use type and its frame flag, so the conversion actions
 * set these together. The widgets exist once buildWindow() has run, so entry points call window()
 * first.
 */
#include "Controller/TitleTextEditWindowController.h"

#include "AppDelegate.h"
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AppExtention/Function/CommonFunction.h"
#include "AppExtention/Function/FFMovieTime2PlayTimeMsStringTransformer.h"
#include "Controller/MenuEditViewController.h"
#include "ControllerFunction.h"
#include "HelperExtention.h"
#include "KZ/UI/FlippedView.h"
#include "View/MenuEditView/MenuEditShapeView.h"
#include "View/MenuEditView/SingleFrameView.h"
#include "View/MenuEditView/VideoEditTextView/EffectTextImage.h"
#include "View/MenuItemEditors/ImageWell.h"
#include "View/MenuItemEditors/ShadowControlView.h"
#include "View/MenuItemEditors/TextStylePanelView.h"
#include "View/MenuItemEditors/TileGridView.h"

#include "DVDLibrary/DVDLibraryFrameResource.h"
#include "DVDLibrary/DVDLibraryResource.h"

#include "Korrafin/Movie/LMFFMovieInterface.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The slider holds whole numbers while the rounding runs from 0 to 1, so position 25 stands for
// 0.25 and one step is 0.01.
constexpr int kRoundSteps = 100;
// Stills are taken at this size, not at the video's.
const QSizeF kStillSize(480, 320);

// Returns a reference to one static function object, made on first use, so assigning through it
// replaces the question for all editors at once.
TitleTextEditWindowController::ApplyToAllQuestion& applyQuestionHook()
{
    static TitleTextEditWindowController::ApplyToAllQuestion hook;
    return hook;
}

// Returns true unless Cancel was clicked. Enter takes the default button and applies. Escape
// counts as Cancel, because that is the one button with the reject role.
bool askApplyToAll(QWidget* window, const QString& message)
{
    if (applyQuestionHook())
        return applyQuestionHook()(window, message);
    QMessageBox alert(window);
    alert.setText(message);
    alert.setInformativeText(QString());
    QPushButton* apply = alert.addButton(QStringLiteral("Apply to all"), QMessageBox::AcceptRole);
    QPushButton* cancel = alert.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    alert.setDefaultButton(apply);
    alert.exec();
    return alert.clickedButton() != cancel;
}

// Makes an empty container with a margin-free layout. The layout must be there from the start,
// since moveView() adds to it without checking.
QWidget* holder(QWidget* parent, const char* name)
{
    auto* view = new QWidget(parent);
    view->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    return view;
}

QPushButton* button(const QString& title, const char* name, QWidget* parent)
{
    auto* control = new QPushButton(title, parent);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

} // namespace

// An empty function brings the message box back, as askApplyToAll() tests the hook before calling
// it.
void TitleTextEditWindowController::setApplyToAllQuestion(ApplyToAllQuestion question)
{
    applyQuestionHook() = std::move(question);
}

TitleTextEditWindowController::TitleTextEditWindowController() = default;

// The static text window is a dialog of its own, outside the main window's widget tree, so it is
// deleted here. Deleting null does nothing, which covers an editor whose windows were not built.
TitleTextEditWindowController::~TitleTextEditWindowController()
{
    delete m_textEditWindow.data();
}

// Looked up on each call instead of being kept, so a changed pane is picked up. Callers check the
// result for null.
std::shared_ptr<MenuEditViewController> TitleTextEditWindowController::pane() const
{
    return ControllerFunction::menuEditController();
}

// The call to window() is made for its side effect: building the main window builds this one too.
QDialog* TitleTextEditWindowController::staticTextEditWindow()
{
    window();
    return m_textEditWindow;
}

QWidget* TitleTextEditWindowController::textContainerView() const
{
    return m_textContainerView;
}

// Builds the three tabs, then the picture source controls that move between the first two, then
// the static text window. The controls start without values; awakeFromNib() and the loading
// methods fill them.
QDialog* TitleTextEditWindowController::buildWindow()
{
    QDialog* window = makeEditorWindow(windowNibName(), QStringLiteral("Frame Edit"));
    QVBoxLayout* column = editorColumn(window);
    QWidget* ground = column->parentWidget();
    column->setSpacing(8);

    auto* kindRow = new QHBoxLayout;
    addLookRadios(kindRow, ground, "pictureTitleRadio", "textTitleRadio");
    m_useFrameCheckBox = new QCheckBox(QStringLiteral("Use Frame"), ground);
    m_useFrameCheckBox->setObjectName(QStringLiteral("useFrameCheckBox"));
    // Connected to clicked, not toggled, so the setChecked() in setUseFrame() can show an item's
    // state without running the action and reshaping its frame. The member is set first because
    // the action reads it.
    QObject::connect(m_useFrameCheckBox, &QCheckBox::clicked, m_useFrameCheckBox, [this](bool on) {
        m_useFrame = on;
        checkUseFrameButtonAction();
    });
    kindRow->addSpacing(20);
    kindRow->addWidget(m_useFrameCheckBox);
    kindRow->addStretch(1);
    column->addLayout(kindRow);

    m_zoomRow = makeZoomRow(ground);
    column->addWidget(m_zoomRow);

    m_titleTypeTabView = new QStackedWidget(ground);
    m_titleTypeTabView->setObjectName(QStringLiteral("titleTypeTabView"));
    column->addWidget(m_titleTypeTabView, 1);

    // Tab 0: the round-cornered picture.
    auto* round = new QWidget;
    auto* roundColumn = new QVBoxLayout(round);
    roundColumn->setContentsMargins(0, 0, 0, 0);
    auto* roundRow = new QHBoxLayout;
    roundRow->addWidget(new QLabel(QStringLiteral("Round:"), round));
    m_roundSlider = new QSlider(Qt::Horizontal, round);
    m_roundSlider->setObjectName(QStringLiteral("roundSlider"));
    m_roundSlider->setRange(0, kRoundSteps);
    // Position 10 becomes 0.1. showRound() blocks the slider's signals while it sets the position
    // again, so this handler is not re-entered.
    QObject::connect(m_roundSlider, &QSlider::valueChanged, m_roundSlider, [this](int position) {
        m_titleRoundValue = double(position) / kRoundSteps;
        showRound();
        roundChangeUseSlider();
    });
    m_roundField = new QLineEdit(round);
    m_roundField->setObjectName(QStringLiteral("roundField"));
    m_roundField->setFixedWidth(56);
    // Text that is not a number leaves the old value in place, and roundChangeUseField() then
    // writes that value back into the field. The C locale makes the point the decimal separator on
    // every system.
    QObject::connect(m_roundField, &QLineEdit::editingFinished, m_roundField, [this] {
        bool ok = false;
        const double value = QLocale::c().toDouble(m_roundField->text().trimmed(), &ok);
        if (ok)
            m_titleRoundValue = value;
        roundChangeUseField();
    });
    roundRow->addWidget(m_roundSlider, 1);
    roundRow->addWidget(m_roundField);
    roundColumn->addLayout(roundRow);
    // The picture source controls and the shadow panel each exist once, so this tab and the framed
    // one have a holder for both and showPictureHolders() moves them across.
    m_roundImageContainerView = holder(round, "roundImageContainerView");
    m_roundShadowContainerView = holder(round, "roundShadowContainerView");
    roundColumn->addWidget(m_roundImageContainerView);
    roundColumn->addWidget(m_roundShadowContainerView);
    roundColumn->addStretch(1);
    // The order of the addWidget() calls on this stack sets the numbers passed to showTitleTab():
    // 0 for the rounded picture, 1 for the framed one, 2 for the text. A new tab placed between
    // them would shift those numbers.
    m_titleTypeTabView->addWidget(round);

    // Tab 1: the picture in a library frame.
    auto* framed = new QWidget;
    auto* framedColumn = new QVBoxLayout(framed);
    framedColumn->setContentsMargins(0, 0, 0, 0);
    m_frameTableView = TileGridView::addInScrollArea(framedColumn, framed);
    m_frameTableView->setObjectName(QStringLiteral("frameTableView"));
    m_frameImageContainerView = holder(framed, "frameImageContainerView");
    m_frameShadowContainerView = holder(framed, "frameShadowContainerView");
    framedColumn->addWidget(m_frameImageContainerView);
    framedColumn->addWidget(m_frameShadowContainerView);
    m_titleTypeTabView->addWidget(framed);

    // Tab 2: the text title.
    auto* textTab = new QWidget;
    auto* textColumn = new QVBoxLayout(textTab);
    textColumn->setContentsMargins(0, 0, 0, 0);
    m_textContainerView = new FlippedView(textTab);
    // The layout added next is needed by awakeFromNib() and moveView(), which put the text panel
    // in through layout().
    m_textContainerView->setObjectName(QStringLiteral("textContainerView"));
    (new QVBoxLayout(m_textContainerView))->setContentsMargins(0, 0, 0, 0);
    m_textTitleShadowContainerView = holder(textTab, "textTitleShadowContainerView");
    auto* applyAll = button(QStringLiteral("Apply to All"), "applyTextTitleEditToAllTextTitle", textTab);
    QObject::connect(applyAll, &QPushButton::clicked, applyAll, [this] { applyTextTitleEditToAllTextTitle(); });
    textColumn->addWidget(m_textContainerView);
    textColumn->addWidget(m_textTitleShadowContainerView);
    textColumn->addWidget(applyAll, 0, Qt::AlignRight);
    textColumn->addStretch(1);
    m_titleTypeTabView->addWidget(textTab);

    m_imageTypeControlView = buildImageTypeControls();
    // Starts in the rounded picture's holder; adding it to the layout also gives the controls
    // their parent.
    m_roundImageContainerView->layout()->addWidget(m_imageTypeControlView);

    auto* done = button(QStringLiteral("Done"), "doneButton", ground);
    // There is no save step on closing, since the controls write to the item as they change.
    QObject::connect(done, &QPushButton::clicked, window, &QDialog::accept);
    column->addWidget(done, 0, Qt::AlignRight);
    window->resize(470, 680);
    // Built together with the main window because awakeFromNib() adds the undo commands to both,
    // and staticTextEditWindow() expects it to be there afterwards.
    buildStaticTextWindow();
    return window;
}

// The panel is made without a parent; buildWindow() puts it into a holder, which then owns it
// until it is moved to another.
QWidget* TitleTextEditWindowController::buildImageTypeControls()
{
    auto* controls = new QWidget;
    controls->setObjectName(QStringLiteral("imageTypeControlView"));
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(new QLabel(QStringLiteral("Picture:"), controls));
    m_imageTypePopUp = new QComboBox(controls);
    m_imageTypePopUp->setObjectName(QStringLiteral("imageTypePopUp"));
    // The entry order is the value stored in the item: 0 for the title video, 1 for a video frame,
    // 2 for an image file.
    m_imageTypePopUp->addItems(
        { QStringLiteral("Title Video"), QStringLiteral("Video Frame"), QStringLiteral("Image File") });
    // The activated signal comes from the user's choice and not from setCurrentIndex(), so loading
    // an item does not write its source back.
    QObject::connect(m_imageTypePopUp, &QComboBox::activated, m_imageTypePopUp, [this](int index) {
        m_useImageType = index;
        imageFromTypePopBtnChanged();
    });
    sourceRow->addWidget(m_imageTypePopUp);
    sourceRow->addStretch(1);
    column->addLayout(sourceRow);

    m_imageTabView = new QStackedWidget(controls);
    m_imageTabView->setObjectName(QStringLiteral("imageTabView"));
    // First page of the stack, shown for sources 0 and 1 alike; the image file page comes last,
    // where showImageSource() looks for it.
    auto* still = new QWidget;
    auto* stillRow = new QHBoxLayout(still);
    stillRow->setContentsMargins(0, 0, 0, 0);
    m_videoImageView = new ImageWell(still);
    m_videoImageView->setObjectName(QStringLiteral("videoImageView"));
    // This well just displays the still taken from the video, so a picture must not be dropped on
    // it.
    m_videoImageView->setAcceptDrops(false);
    m_videoImageView->setFixedSize(96, 64);
    auto* timeColumn = new QVBoxLayout;
    m_imageFromTimeSlider = new QSlider(Qt::Horizontal, still);
    m_imageFromTimeSlider->setObjectName(QStringLiteral("imageFromTimeSlider"));
    // Milliseconds: an engine time would overflow the slider past 35 minutes.
    QObject::connect(m_imageFromTimeSlider, &QSlider::valueChanged, m_imageFromTimeSlider,
        [this](int ms) { setVideoImageFromTime(fftime(ms) * 1000); });
    // The time itself was already set by valueChanged; letting go takes the still once more at the
    // final position.
    QObject::connect(m_imageFromTimeSlider, &QSlider::sliderReleased, m_imageFromTimeSlider,
        [this] { videoImageFromTimeSliderChanged(); });
    m_imageFromTimeField = new QLineEdit(still);
    m_imageFromTimeField->setObjectName(QStringLiteral("imageFromTimeField"));
    m_imageFromTimeField->setFixedWidth(110);
    // The signal comes on Enter and again when the field loses focus. Acting on modified text
    // alone means that passing through the field takes no new still, and clearing the flag stops
    // one entry from being handled twice.
    QObject::connect(m_imageFromTimeField, &QLineEdit::editingFinished, m_imageFromTimeField, [this] {
        if (!m_imageFromTimeField->isModified())
            return;
        m_imageFromTimeField->setModified(false);
        FFMovieTime2PlayTimeMsStringTransformer transformer;
        // The parsed time may lie outside the video; videoImageFromTimeFieldChanged() limits it
        // before it is used.
        m_videoImageFromTime = transformer.reverseTransformedValue(pf::Value(m_imageFromTimeField->text())).toInt64();
        videoImageFromTimeFieldChanged();
    });
    timeColumn->addWidget(m_imageFromTimeSlider);
    timeColumn->addWidget(m_imageFromTimeField, 0, Qt::AlignLeft);
    stillRow->addLayout(timeColumn, 1);
    stillRow->addWidget(m_videoImageView);
    m_imageTabView->addWidget(still);

    auto* file = new QWidget;
    auto* fileRow = new QHBoxLayout(file);
    fileRow->setContentsMargins(0, 0, 0, 0);
    m_localImageView = new ImageWell(file);
    m_localImageView->setObjectName(QStringLiteral("localImageView"));
    m_localImageView->setFixedSize(96, 64);
    // The handler reads the picture back from the well, which is why it is given the well and not
    // the signal's data.
    QObject::connect(m_localImageView, &ImageWell::imageDropped, m_localImageView,
        [this] { localImageDragInAction(m_localImageView); });
    auto* choose = button(QStringLiteral("Choose..."), "loadLocalImageAction", file);
    QObject::connect(choose, &QPushButton::clicked, choose, [this] { loadLocalImageAction(); });
    fileRow->addWidget(m_localImageView);
    fileRow->addWidget(choose, 0, Qt::AlignVCenter);
    fileRow->addStretch(1);
    m_imageTabView->addWidget(file);
    column->addWidget(m_imageTabView);
    return controls;
}

// Creates empty holders. The text panel is brought in by showStaticTextEditWindow(), and the
// shadow panel by updateShadowAttributes() when the current item is a static text.
void TitleTextEditWindowController::buildStaticTextWindow()
{
    m_textEditWindow = makeEditorWindow(QStringLiteral("textEditWindow"), QStringLiteral("Text Edit"));
    QVBoxLayout* column = editorColumn(m_textEditWindow);
    QWidget* ground = column->parentWidget();
    m_textEditContainerView = holder(ground, "textEditContainerView");
    m_textShadowContainerView = holder(ground, "textShadowContainerView");
    column->addWidget(m_textEditContainerView);
    column->addWidget(m_textShadowContainerView);
    auto* row = new QHBoxLayout;
    auto* applyAll = button(QStringLiteral("Apply to All"), "applyStaticTextEditToAllAction", ground);
    QObject::connect(applyAll, &QPushButton::clicked, applyAll, [this] { applyStaticTextEditToAllAction(); });
    auto* done = button(QStringLiteral("Done"), "doneButton", ground);
    QObject::connect(done, &QPushButton::clicked, m_textEditWindow, &QDialog::accept);
    row->addStretch(1);
    row->addWidget(applyAll);
    row->addWidget(done);
    column->addLayout(row);
    column->addStretch(1);
    m_textEditWindow->resize(470, 520);
    HelperExtention::centreOnScreen(m_textEditWindow);
}

// Sets the start state once the widgets exist. The shared panels are made by
// setUpTextStylePanels(), so they can go into their holders only after that call.
void TitleTextEditWindowController::awakeFromNib()
{
    setRadioSelectIndex(0);
    setUseTextTitle(false);
    setUseImageTitle(true);
    setUseFrame(true);
    setUseImageType(0);
    // Shows as slider position 10 and as 0.10 in the field.
    setTitleRoundValue(0.1);
    loadFrameView();
    resetZoom(0, 1, 0);
    setUpTextStylePanels();
    m_textContainerView->layout()->addWidget(textEditView());
    m_roundShadowContainerView->layout()->addWidget(shadowControlView());
    // Both windows need the undo commands, as the text panel can sit in either of them.
    addUndoActionsTo(window());
    addUndoActionsTo(m_textEditWindow);
}

// Views moved between holders.

void TitleTextEditWindowController::moveView(QWidget* view, QWidget* holder)
{
    // Does nothing when the view is already in place, which keeps its position in the layout. Null
    // is accepted because panels and holders may not have been made yet.
    if (!view || !holder || view->parentWidget() == holder)
        return;
    // Adding to the new layout takes the view out of the old one and changes its parent. Qt hides
    // a widget when its parent changes, hence the show() that follows.
    holder->layout()->addWidget(view);
    view->show();
}

void TitleTextEditWindowController::addShadowControlViewToSuperView(QWidget* holder)
{
    moveView(shadowControlView(), holder);
}

// Moves both shared panels before switching the tab, so the tab that appears already has its
// controls. The two tabs must agree on this pairing, as a panel left behind would be missing from
// the visible tab.
void TitleTextEditWindowController::showPictureHolders(bool framed)
{
    addShadowControlViewToSuperView(framed ? m_frameShadowContainerView : m_roundShadowContainerView);
    moveView(m_imageTypeControlView, framed ? m_frameImageContainerView : m_roundImageContainerView);
    showTitleTab(framed ? 1 : 0);
}

void TitleTextEditWindowController::showTitleTab(int tab)
{
    if (m_titleTypeTabView)
        m_titleTypeTabView->setCurrentIndex(tab);
}

// Editor state.

void TitleTextEditWindowController::setRadioSelectIndex(int64_t index)
{
    // Index 0 is the picture and 1 the text, in the order the radios are named in buildWindow().
    setLookIndex(index);
}

// The action reads radioSelectIndex(), so the index must already hold the new choice when this
// runs.
void TitleTextEditWindowController::lookChosen()
{
    useImageOrTextTitleRadioAction();
}

void TitleTextEditWindowController::setUseTextTitle(bool value)
{
    m_useTextTitle = value;
}

// The zoom row goes with the picture kinds and is hidden for a text, whose frame follows the size
// of the text.
void TitleTextEditWindowController::setUseImageTitle(bool value)
{
    m_useImageTitle = value;
    if (m_zoomRow)
        m_zoomRow->setHidden(!value);
}

// Setting the check mark from code sends no clicked signal, so the item is left untouched.
void TitleTextEditWindowController::setUseFrame(bool value)
{
    m_useFrame = value;
    if (m_useFrameCheckBox)
        m_useFrameCheckBox->setChecked(value);
}

void TitleTextEditWindowController::setTitleRoundValue(double value)
{
    m_titleRoundValue = value;
    showRound();
}

// Shows the value without changing it. For 0.126 the slider goes to position 13; unblocked, its
// signal would write 0.13 back as the new value and into the item.
void TitleTextEditWindowController::showRound()
{
    if (m_roundSlider) {
        const QSignalBlocker block(m_roundSlider);
        m_roundSlider->setValue(int(std::lround(m_titleRoundValue * kRoundSteps)));
    }
    if (m_roundField)
        m_roundField->setText(QString::number(m_titleRoundValue, 'f', 2));
}

void TitleTextEditWindowController::setUseImageType(int64_t type)
{
    m_useImageType = type;
    showImageSource();
}

// Copies the picture source members into the controls. Signals are blocked where setting a control
// would otherwise count as a user's change.
void TitleTextEditWindowController::showImageSource()
{
    if (m_imageTypePopUp) {
        const QSignalBlocker block(m_imageTypePopUp);
        // A stored source outside 0 to 2 is shown as the nearest entry; the member keeps its
        // value.
        m_imageTypePopUp->setCurrentIndex(int(std::clamp<int64_t>(m_useImageType, 0, 2)));
    }
    // Source 2 shows the last page, any other value the still page.
    if (m_imageTabView)
        m_imageTabView->setCurrentIndex(m_useImageType == 2 ? m_imageTabView->count() - 1 : 0);
    if (m_imageFromTimeSlider) {
        // Changing the range can move the value too. Unblocked, that would set a new time, take a
        // still and come back into this method.
        const QSignalBlocker block(m_imageFromTimeSlider);
        // Engine times count 1000 to the millisecond, so a duration of 90000000 gives a range of 0
        // to 90000. Without a movie the duration is 0 and the slider has a single position.
        m_imageFromTimeSlider->setRange(0, int(std::min<fftime>(m_videoDuration / 1000, INT32_MAX)));
        m_imageFromTimeSlider->setValue(int(std::clamp<fftime>(m_videoImageFromTime / 1000, 0, INT32_MAX)));
        m_imageFromTimeSlider->setEnabled(m_canEditVideoImage);
    }
    if (m_imageFromTimeField) {
        // Setting the text also clears the field's modified flag, so a time shown by the program
        // is not taken for a typed one.
        m_imageFromTimeField->setText(FFMovieTime2PlayTimeMsStringTransformer::timeText(m_videoImageFromTime));
        m_imageFromTimeField->setEnabled(m_canEditVideoImage);
    }
    if (m_videoImageView)
        m_videoImageView->setImage(m_videoImage);
    if (m_localImageView)
        m_localImageView->setImage(m_localImage);
}

// More than a setter: it takes a still at the new time, stores both in the item and refreshes the
// controls and the canvas.
void TitleTextEditWindowController::setVideoImageFromTime(fftime time)
{
    m_videoImageFromTime = time;
    saveCurrentItemVideoImage();
}

// Loading an item.

void TitleTextEditWindowController::updateWndSettingWhenEditTitleMedia()
{
    // Makes sure the widgets exist before they are used below.
    window();
    if (auto item = currentMedia()) {
        window()->setWindowTitle(QStringLiteral("Frame Edit"));
        // Use type 0 is the rounded picture, 1 the framed picture and 2 the text. This sets a
        // first state; updateAllAttriWhenWindowOpen() then decides again by the item's type and
        // frame flag, and its choice is the one that stays.
        switch (item->titleUseType()) {
        case 0:
            setUseTextTitle(false);
            setUseImageTitle(true);
            setUseFrame(false);
            moveView(m_imageTypeControlView, m_roundImageContainerView);
            showTitleTab(0);
            setRadioSelectIndex(0);
            break;
        case 1:
            setUseImageTitle(true);
            setUseFrame(true);
            setUseTextTitle(false);
            moveView(m_imageTypeControlView, m_frameImageContainerView);
            showTitleTab(1);
            setRadioSelectIndex(0);
            break;
        case 2:
            moveView(textEditView(), m_textContainerView);
            setUseImageTitle(false);
            setUseTextTitle(true);
            showTitleTab(2);
            setRadioSelectIndex(1);
            break;
        default:
            break;
        }
    }
    updateAllAttriWhenWindowOpen();
}

// Chooses the tab and the holders first and loads the values after that. Without a current item
// the controls stay as they were.
void TitleTextEditWindowController::updateAllAttriWhenWindowOpen()
{
    auto item = currentMedia();
    if (!item)
        return;
    if (item->type() == DVDPageItem::TextTitle) {
        setUseTextTitle(true);
        setUseImageTitle(false);
        m_useFrameCheckBox->setHidden(true);
        // The panel may still sit in the static-text window from an earlier opening.
        moveView(textEditView(), m_textContainerView);
        addShadowControlViewToSuperView(m_textTitleShadowContainerView);
        showTitleTab(2);
        setRadioSelectIndex(1);
    } else {
        // Any type other than a text title is treated as a picture here, and the item's frame flag
        // picks between tabs 0 and 1.
        setUseTextTitle(false);
        setUseImageTitle(true);
        m_useFrameCheckBox->setHidden(false);
        setUseFrame(item->useFrame());
        showPictureHolders(item->useFrame());
        setRadioSelectIndex(0);
    }
    setTitleRoundValue(item->titleRoundValue());
    updateFrameAttributes();
    updateTextMediaAttributes();
    // The override below moves the shadow panel for static texts alone, so the holder chosen above
    // stands for titles.
    updateShadowAttributes();
}

void TitleTextEditWindowController::updateFrameAttributes()
{
    updateSelfZoomSlider();
    if (m_frameTableView) {
        m_frameTableView->update();
        // The tiles are widgets of their own, so they are asked to repaint along with the grid.
        for (QWidget* tile : m_frameTableView->tiles())
            tile->update();
    }
    updateTitleUseImage();
}

// Loads the picture source in a fixed order: the movie and its duration first, since taking the
// still already refreshes the slider, then the still, then the pictures.
void TitleTextEditWindowController::updateTitleUseImage()
{
    auto item = currentMedia();
    if (!item)
        return;
    // Set directly and not through setUseImageType(), which would refresh the controls while the
    // rest still belongs to the item before.
    m_useImageType = item->titleUseImageFrom();
    auto media = currentMediaMediaData();
    auto movie = media && media->tqmovie() ? media->tqmovie()->movie() : nullptr;
    m_canEditVideoImage = movie != nullptr;
    m_videoDuration = movie ? movie->duration() : 0;
    // Takes a fresh still at the item's time.
    setVideoImageFromTime(item->titleVideoImageTime());
    // Read after the new still was taken, so this is the fresh picture, or the item's earlier one
    // if no frame could be decoded.
    m_videoImage = item->titleVideoImage();
    m_localImage = item->titleLocalImage();
    // Taking the still refreshed the controls before the local picture was loaded, so they are
    // shown once more.
    showImageSource();
}

// Finds the video behind a title: the media itself, or the first clip when the media is a title
// made of several. Null for other item types, for a title without clips and for other media.
std::shared_ptr<MediaData> TitleTextEditWindowController::currentMediaMediaData() const
{
    auto item = currentMedia();
    if (!item || (item->type() != DVDPageItem::Title && item->type() != DVDPageItem::TextTitle))
        return nullptr;
    auto media = item->media();
    if (auto video = std::dynamic_pointer_cast<MediaData>(media))
        return video;
    if (auto title = std::dynamic_pointer_cast<DVDTitleData>(media)) {
        const auto list = title->mediaDataArray();
        return list.empty() ? nullptr : list.front();
    }
    return nullptr;
}

// Kind.

void TitleTextEditWindowController::useImageOrTextTitleRadioAction()
{
    // Converts the current item between picture and text. The type, use type, frame flag, text
    // source and frame change together, and the panels follow.
    auto item = currentMedia();
    if (!item)
        return;
    // Taken before anything changes, since the picture branch rebuilds the frame around this
    // point.
    const QPointF centre = item->frame().center();
    if (radioSelectIndex() == 1) {
        setUseImageTitle(false);
        setUseTextTitle(true);
        m_useFrameCheckBox->setHidden(true);
        // Keeps the picture's frame for the way back. This must come before the text is fitted,
        // which changes the item's frame.
        item->setTitleOldFrame(item->frame());
        item->setUseFrame(false);
        item->setType(DVDPageItem::TextTitle);
        // A text the item already has is kept with its string and style; a new one is made only
        // when there is none.
        if (!item->textSource()) {
            auto text = newItemText(item, QStringLiteral("New Title"), EffectTextImage::BackgroundColor);
            item->setTextSource(text);
        }
        auto text = item->textSource();
        // Fits the item's frame to the size of its text, in place of the picture's frame.
        text->updaeDVDPageItemFrameWhenSizeChanged(text);
        moveView(textEditView(), m_textContainerView);
        // Loaded after the text source is set, because the panel reads its values from there.
        updateTextMediaAttributes();
        item->setTitleUseType(2);
        item->setUseStaticImage(true);
        addShadowControlViewToSuperView(m_textTitleShadowContainerView);
        showTitleTab(2);
    } else {
        setUseImageTitle(true);
        setUseTextTitle(false);
        m_useFrameCheckBox->setHidden(false);
        QRectF old = item->titleOldFrame();
        // A title that was a text from the start has no picture frame kept: it keeps its width.
        if (!(old.width() > 0))
            old = item->frame();
        // Going back to a picture gives up the text. The item's type, frame and use type are then
        // set to match.
        item->setTextSource(nullptr);
        item->setType(DVDPageItem::Title);
        // The new frame is 4:3 around the old centre: a kept width of 160 gives a height of 120.
        // It is then held within the canvas limits, which may move it off that centre.
        item->setFrame(
            boundInCanvasLimit(CommonFunction::rectForCenter(centre, QSizeF(old.width(), old.width() * 0.75))));
        // The editor's own frame choice, kept while the item was a text, decides which kind of
        // picture it becomes.
        if (m_useFrame) {
            item->setTitleUseType(1);
            item->setUseFrame(true);
        } else {
            item->setTitleUseType(0);
            item->setUseFrame(false);
        }
        showPictureHolders(m_useFrame);
        // The zoom now scales the new picture frame.
        updateSelfZoomSlider();
        if (auto p = pane())
            p->updateItemControlViewFrame();
    }
    displayCanvasView();
}

// Runs after the check box has set m_useFrame. Turning the frame on trims the item to 4:3 around
// its centre; turning it off leaves the size alone.
void TitleTextEditWindowController::checkUseFrameButtonAction()
{
    auto item = currentMedia();
    if (!item)
        return;
    item->setUseFrame(m_useFrame);
    const QRectF frame = item->frame();
    double w = frame.width(), h = frame.height();
    const QPointF centre = frame.center();
    if (m_useFrame) {
        item->setTitleUseType(1);
        // Shrinks the longer side, so the result is the largest 4:3 area inside the old frame. 200
        // by 90 compares 50 with 30 and becomes 120 by 90; 100 by 90 compares 25 with 30 and
        // becomes 100 by 75.
        if (w / 4 > h / 3)
            w = h / 3 * 4;
        else
            h = w / 4 * 3;
        item->setFrame(boundInCanvasLimit(CommonFunction::rectForCenter(centre, QSizeF(w, h))));
    } else {
        item->setTitleUseType(0);
    }
    showPictureHolders(m_useFrame);
    // The zoom is worked out from the item, so it is read again now that the frame may have
    // changed.
    updateSelfZoomSlider();
    if (auto p = pane())
        p->updateItemControlViewFrame();
    displayCanvasView();
}

// Without a pane or its overlay there is no limit to apply and the rectangle comes back unchanged.
QRectF TitleTextEditWindowController::boundInCanvasLimit(const QRectF& rect) const
{
    auto p = pane();
    MenuEditShapeView* overlay = p ? p->shapeView() : nullptr;
    return overlay ? overlay->boundInCanvasLimit(rect) : rect;
}

// Zoom.

float TitleTextEditWindowController::getMinZoomWithMedia(const std::shared_ptr<DVDPageItem>& item) const
{
    // Titles take the common item limit as it is; a limit special to titles would go here.
    return minZoomForItem(item);
}

float TitleTextEditWindowController::getMaxZoomWithMedia(const std::shared_ptr<DVDPageItem>& item) const
{
    return getMaxZoomFunction(item);
}

float TitleTextEditWindowController::getMaxZoomFunction(const std::shared_ptr<DVDPageItem>& item) const
{
    return maxZoomForItem(item);
}

// Rounding.

void TitleTextEditWindowController::roundChangeUseSlider()
{
    // Writes the member, whichever control set it, so the field's action ends here as well.
    if (auto item = currentMedia())
        item->setTitleRoundValue(m_titleRoundValue);
    displayCanvasView();
}

// Typed values can lie outside the slider's range: 1.7 becomes 1 and -0.2 becomes 0. The limited
// value is shown before it goes into the item.
void TitleTextEditWindowController::roundChangeUseField()
{
    setTitleRoundValue(std::clamp(float(m_titleRoundValue), 0.0f, 1.0f));
    roundChangeUseSlider();
}

// Picture source.

void TitleTextEditWindowController::imageFromTypePopBtnChanged()
{
    // Stores the choice alone. The still and the local picture both stay loaded, so switching back
    // finds them again.
    if (auto item = currentMedia())
        item->setTitleUseImageFrom(m_useImageType);
    showImageSource();
    displayCanvasView();
}

void TitleTextEditWindowController::videoImageFromTimeSliderChanged()
{
    saveCurrentItemVideoImage();
}

// A time past the end becomes the duration and a negative one becomes 0. Without a movie the
// duration is 0, and so is the time.
void TitleTextEditWindowController::videoImageFromTimeFieldChanged()
{
    m_videoImageFromTime = std::max<fftime>(std::min(m_videoImageFromTime, m_videoDuration), 0);
    saveCurrentItemVideoImage();
}

// Takes the still for the current time and stores it with that time in the item. The controls and
// the canvas are refreshed even when there is no movie or no item.
void TitleTextEditWindowController::saveCurrentItemVideoImage()
{
    auto media = currentMediaMediaData();
    auto item = currentMedia();
    auto movie = media ? media->ffmovie() : nullptr;
    if (movie && item) {
        // A frame that cannot be decoded keeps the still the item has rather than blanking it.
        const QImage still = movie->thumbnailAtTime(m_videoImageFromTime, kStillSize);
        if (!still.isNull())
            m_videoImage = still;
        // The time is stored even if no frame could be decoded, so the item can hold a new time
        // together with its earlier still.
        item->setTitleVideoImageTime(m_videoImageFromTime);
        if (!still.isNull())
            item->setTitleVideoImage(m_videoImage);
    }
    showImageSource();
    displayCanvasView();
}

// An empty path means the panel was cancelled, and the present picture stays.
void TitleTextEditWindowController::loadLocalImageAction()
{
    const QString path = runImageOpenPanel(window());
    if (path.isEmpty())
        return;
    qCInfo(lcMenuItemEditors).noquote() << path;
    m_localImage = ControllerFunction::getNSImageFromPath(path);
    if (auto item = currentMedia())
        item->setTitleLocalImage(m_localImage);
    showImageSource();
    displayCanvasView();
}

// The well already holds the dropped picture, so it is read from there. A null sender clears the
// picture.
void TitleTextEditWindowController::localImageDragInAction(ImageWell* sender)
{
    m_localImage = sender ? sender->image() : QImage();
    if (auto item = currentMedia())
        item->setTitleLocalImage(m_localImage);
    showImageSource();
    displayCanvasView();
}

// The frame grid.

void TitleTextEditWindowController::loadFrameView()
{
    // Uses the application's library, or the shared one when there is no delegate. Each call adds
    // a tile for every frame without removing earlier ones, so it belongs in the one-time setup.
    auto delegate = ControllerFunction::appDelegate();
    auto library = delegate ? delegate->dvdLibSource() : DVDLibraryResource::share();
    if (!library || !m_frameTableView)
        return;
    for (const auto& frame : library->frames()) {
        // The grid is the tile's parent and deletes it.
        auto* tile = new SingleFrameView(m_frameTableView);
        tile->setFrameSource(frame);
        // Sets the tile's size; its place in the grid comes from layoutFrameView() after the loop.
        tile->setGeometry(0, 0, 90, 90);
        tile->setImage(frame->frameImage());
        // A child added to a widget that is already visible stays hidden until it is shown.
        tile->show();
    }
    layoutFrameView();
}

void TitleTextEditWindowController::layoutFrameView()
{
    if (m_frameTableView)
        m_frameTableView->layoutTiles(true);
}

// Static texts.

void TitleTextEditWindowController::showStaticTextEditWindow()
{
    // Builds the windows if needed, borrows the text panel from the main window and loads the
    // current item. The shadow panel follows through updateShadowAttributes().
    window();
    moveView(textEditView(), m_textEditContainerView);
    if (currentMedia()) {
        updateTextMediaAttributes();
        updateShadowAttributes();
    }
    // The window is already running its own event loop, so the newly loaded values are enough and
    // exec() must not be entered again.
    if (m_textEditWindow->isVisible())
        return;
    m_textEditWindow->setWindowModality(Qt::ApplicationModal);
    // Blocks until the window is closed, while the application's other windows take no input.
    m_textEditWindow->exec();
}

// Puts the shadow panel into the static text window before the base class fills it. For titles the
// panel stays in the holder chosen by the tab code.
void TitleTextEditWindowController::updateShadowAttributes()
{
    auto item = currentMedia();
    if (item && item->type() == DVDPageItem::StaticText)
        addShadowControlViewToSuperView(m_textShadowContainerView);
    TextStyleEditing::updateShadowAttributes();
}

// Adds a static text with a preset shadow to the middle of the current menu. Without a pane or a
// current menu nothing is made.
void TitleTextEditWindowController::addTextMediaAction()
{
    qCInfo(lcMenuItemEditors) << "add a text view ";
    auto p = pane();
    auto page = p ? p->currentMenu() : nullptr;
    if (!page)
        return;
    auto text = std::make_shared<EffectTextImage>();
    auto item = std::make_shared<DVDPageItem>();
    item->setFrameResource(nullptr);
    item->setButtonResource(nullptr);
    // Links the text to its item; setTextSource() below makes the link the other way.
    text->setMedia(item);
    item->setType(DVDPageItem::StaticText);
    item->setTextSource(text);
    item->setHasShadow(true);
    item->setShadowAngleValue(45);
    item->setShadowBlursizeValue(4);
    item->setShadowOffsetValue(3.0f);
    item->setShadowColor(Qt::black);
    // The frame takes the size of the new text, centred on the canvas.
    const QRectF frame = CommonFunction::rectForCenter(p->menuCanvasRect().center(), text->size());
    item->setFrame(frame);
    item->setTitleOldFrame(frame);
    // This is a copy of the page's list, so the new item joins the page only through
    // setItemArray().
    auto items = page->itemArray();
    items.push_back(item);
    page->setItemArray(items);
    displayCanvasView();
}

// Apply to all.

void TitleTextEditWindowController::applyTextTitleEditToAllTextTitle()
{
    applyTextEditToAll(DVDPageItem::TextTitle, kApplyToTextTitlesMessage);
}

void TitleTextEditWindowController::applyStaticTextEditToAllAction()
{
    applyTextEditToAll(DVDPageItem::StaticText, kApplyToStaticTextsMessage);
}

// Copies the current item's text style and shadow to the other items of one type on all pages of
// the disc. The strings are left alone. The setters are called directly and not through the
// panel's writers, so no undo step is recorded.
void TitleTextEditWindowController::applyTextEditToAll(int64_t type, const char* message)
{
    // The question appears on the window whose button was pressed: the static text window for
    // static texts, the main window for text titles.
    QWidget* shown = type == DVDPageItem::StaticText ? static_cast<QWidget*>(m_textEditWindow) : window();
    if (!askApplyToAll(shown, QString::fromLatin1(message)))
        return;
    auto source = currentMedia();
    auto sourceText = source ? source->textSource() : nullptr;
    auto disc = ControllerFunction::dvd();
    if (!sourceText || !disc)
        return;
    for (const auto& page : disc->pageArray()) {
        for (const auto& item : page->itemArray()) {
            // The source is skipped, as it already has these values.
            if (item->type() != type || item == source)
                continue;
            if (auto text = item->textSource()) {
                // The fitting call at the end is given just the text, so the text must know which
                // item it belongs to.
                text->setMedia(item);
                text->setTextFillType(sourceText->textFillType());
                text->setBackgroundType(sourceText->backgroundType());
                text->setBackgroundImage(sourceText->backgroundImage());
                text->setBackgroundColor(sourceText->backgroundColor());
                text->setTextImage(sourceText->textImage());
                text->setTextGradient(sourceText->textGradient());
                text->setTextColor(sourceText->textColor());
                text->setBackgroundRadius(sourceText->backgroundRadius());
                text->setTextFont(sourceText->textFont());
                text->setTextOutlineColor(sourceText->textOutlineColor());
                text->setHasOutline(sourceText->hasOutline());
                text->setOutlineWidth(sourceText->outlineWidth());
                // Comes after the font and the outline are set, since the text's size depends on
                // the style. Each item is fitted to its own string, so frames can differ in size
                // although the style is the same.
                text->updaeDVDPageItemFrameWhenSizeChanged(text);
            }
            // Outside the text check, so an item of this type without a text still gets the
            // shadow.
            item->setHasShadow(source->hasShadow());
            item->setShadowAngleValue(source->shadowAngleValue());
            item->setShadowColor(source->shadowColor());
            item->setShadowOffsetValue(source->shadowOffsetValue());
            item->setShadowBlursizeValue(source->shadowBlursizeValue());
        }
    }
    displayCanvasView();
}

// Outlets.

TileGridView* TitleTextEditWindowController::frameTableView() const
{
    // This accessor and those after it return the stored pointer without building the window, so
    // callers need window() to have run first.
    return m_frameTableView;
}

QCheckBox* TitleTextEditWindowController::useFrameCheckBox() const
{
    return m_useFrameCheckBox;
}

QStackedWidget* TitleTextEditWindowController::titleTypeTabView() const
{
    return m_titleTypeTabView;
}

QStackedWidget* TitleTextEditWindowController::imageTabView() const
{
    return m_imageTabView;
}

QSlider* TitleTextEditWindowController::imageFromTimeSlider() const
{
    return m_imageFromTimeSlider;
}

QWidget* TitleTextEditWindowController::textEditContainerView() const
{
    return m_textEditContainerView;
}

QWidget* TitleTextEditWindowController::textShadowContainerView() const
{
    return m_textShadowContainerView;
}

QWidget* TitleTextEditWindowController::roundShadowContainerView() const
{
    return m_roundShadowContainerView;
}

QWidget* TitleTextEditWindowController::frameShadowContainerView() const
{
    return m_frameShadowContainerView;
}

QWidget* TitleTextEditWindowController::textTitleShadowContainerView() const
{
    return m_textTitleShadowContainerView;
}

QWidget* TitleTextEditWindowController::roundImageContainerView() const
{
    return m_roundImageContainerView;
}

QWidget* TitleTextEditWindowController::frameImageContainerView() const
{
    return m_frameImageContainerView;
}

// The parent of this widget tells which of the two picture tabs holds it at the moment.
QWidget* TitleTextEditWindowController::imageTypeControlView() const
{
    return m_imageTypeControlView;
}
