/*
 * Builds the play-mode sheet and keeps its controls, the controller's properties and the disc in
 * step. A user's change goes from the control's signal to a property setter and then to an action,
 * which writes the property into the disc. Opening runs the other way: the disc's values go into
 * the setters, and updateControl puts a property into its control without setting off the actions.
 * A highlight change also turns the preview on and starts a timer to turn it off, which a held
 * slider delays until its release. loadWindow has to come before awakeFromNib, which fills the
 * pop-up that loadWindow makes.
 */
#include "Controller/PlayModeWindowController.h"

#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Convert/MusicData.h"
#include "AppExtention/Function/BoundValue.h"
#include "AppExtention/Function/ColorHelper.h"
#include "AppExtention/Function/CustomTransparentCheckboxCell.h"
#include "AppExtention/Function/DrakPopUpCell.h"
#include "AppExtention/Function/SlicedImage.h"
#include "Controller/MainWindowController.h"
#include "Controller/MainWindowDisc.h"
#include "Controller/MenuEditViewController.h"
#include "Controller/MenuSheetWindow.h"
#include "ControllerFunction.h"
#include "View/MenuSheets/ChooseBorderPreviewView.h"
#include "View/MenuSheets/MenuSheetLook.h"
#include "View/MenuSheets/PlayModeBgView.h"
#include "View/MenuSheets/PlayModeBottomBackView.h"
#include "View/MenuSheets/PlayModeMiddleBackView.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

// Adds this class's properties to the parent's table. The names are plain strings repeated in
// kBoundKeys, in updateControl and in the setters of the header, so a renamed key has to change in
// all of these; the compiler won't notice a mismatch.
const pf::KeyTable& PlayModeWindowController::staticKeyTable()
{
    using C = PlayModeWindowController;
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const pf::KeyTable table
        = pf::KeyTableBuilder<C>(Super::staticKeyTable())
              .property("showPlayButton", &C::showPlayButton, &C::setShowPlayButton)
              .property("autoPlayWhenInsert", &C::autoPlayWhenInsert, &C::setAutoPlayWhenInsert)
              .property("playByTurn", &C::playByTurn, &C::setPlayByTurn)
              .property("loopVideo", &C::loopVideo, &C::setLoopVideo)
              .property("borderColor", &C::borderColor, &C::setBorderColor)
              .property("borderColorAlpha", &C::borderColorAlpha, &C::setBorderColorAlpha)
              .property("borderWidth", &C::borderWidth, &C::setBorderWidth)
              .property("fillColor", &C::fillColor, &C::setFillColor)
              .property("fillColorAlpha", &C::fillColorAlpha, &C::setFillColorAlpha)
              .build();
    return table;
}

namespace {

// The keys given to bindControls. Each one has an entry in the key table and a branch in
// updateControl; a new bound property needs all three.
const char* const kBoundKeys[] = { "showPlayButton", "autoPlayWhenInsert", "playByTurn", "loopVideo", "borderColor",
    "borderColorAlpha", "borderWidth", "fillColor", "fillColorAlpha" };
// Upper end of the width slider. QSlider clamps a higher position to this, and since updateControl
// blocks signals, the clamped value doesn't flow back into the property or the disc.
constexpr int kBorderWidthMaximum = 20;

// The window's disc operations over the project in the delegate.
MainWindowDisc windowDisc()
{
    return MainWindowDisc();
}

// The colour in RGB with its alpha replaced by 1: red at alpha 0.4 comes back as full red. The
// conversion comes first so that the components are read from an RGB colour.
QColor opaque(const QColor& colour)
{
    const QColor rgb = ColorHelper::convertToRGBColor(colour);
    return QColor::fromRgbF(rgb.redF(), rgb.greenF(), rgb.blueF(), 1.0f);
}

// Joins a colour and its separate opacity into the single value the disc stores, undoing the split
// made in showWindowInModel. Going through opaque first keeps an alpha already in the colour from
// having a say.
QColor withAlpha(const QColor& colour, double alpha)
{
    return MenuSheetLook::withAlpha(opaque(colour), alpha);
}

// The icon of a colour well. The rectangle from 0.5 to 35.5 and 0.5 to 15.5 runs through pixel
// centres, so its one-pixel outline falls on the outer ring of the 36 by 16 picture.
QIcon swatch(const QColor& colour)
{
    QPixmap picture(36, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QColor(20, 20, 20));
    // A default-constructed QColor, as both colour properties are until first set, is invalid and
    // is painted black.
    painter.setBrush(colour.isValid() ? colour : QColor(Qt::black));
    painter.drawRect(QRectF(0.5, 0.5, 35, 15));
    return QIcon(picture);
}

const QColor kTextColour(215, 215, 215);

QLabel* label(const QString& text, QWidget* parent)
{
    auto* caption = new QLabel(text, parent);
    MenuSheetLook::setTextColour(caption, kTextColour);
    return caption;
}

// The object name given here is the key of the property the box edits.
QCheckBox* checkBox(const char* name, const QString& text, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    MenuSheetLook::setTextColour(box, kTextColour);
    SlicedImage::useCell<CustomTransparentCheckboxCell>(box);
    return box;
}

// Positions are whole numbers from 0. The opacity sliders pass 100 as maximum, so one step is an
// opacity of 0.01.
QSlider* slider(const char* name, int maximum, QWidget* parent)
{
    auto* control = new QSlider(Qt::Horizontal, parent);
    control->setObjectName(QLatin1String(name));
    control->setRange(0, maximum);
    return control;
}

} // namespace

PlayModeWindowController::PlayModeWindowController() = default;

PlayModeWindowController::~PlayModeWindowController() = default;

// Makes the widgets and connects them, but gives them no values. The sheet owns the widgets
// through their parents, and the QPointer members turn null when it deletes them, which is why the
// other methods test a control before using it.
void PlayModeWindowController::loadWindow()
{
    using C = PlayModeWindowController;
    // The lambdas below hold the controller weakly: a strong pointer stored in a connection would
    // keep it alive as long as the widget, and a signal that comes after it is gone does nothing.
    const auto weak = weakSelf<C>();
    QDialog* sheet = makeSheet(QDialog::tr("Play Setting"));
    // Parent of the preview's hiding timers. Being a child of the sheet, it takes pending timers
    // with it when the sheet is deleted, and it lets pendingPreviewCloses find them without
    // meeting other timers.
    m_previewCloses = new QObject(sheet);
    m_previewCloses->setObjectName(QStringLiteral("previewCloses"));

    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Play settings and the loop length.
    auto* top = new PlayModeBgView(sheet);
    column->addWidget(top);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(20, 16, 20, 14);
    m_showPlayButtonCheck = checkBox("showPlayButton", QDialog::tr("Show play button on menus"), top);
    m_autoPlayCheck = checkBox("autoPlayWhenInsert", QDialog::tr("Play the first title when the disc starts"), top);
    m_playByTurnCheck = checkBox("playByTurn", QDialog::tr("Play titles one after another"), top);
    m_loopVideoCheck = checkBox("loopVideo", QDialog::tr("Loop video"), top);
    for (QCheckBox* box : { m_showPlayButtonCheck.data(), m_autoPlayCheck.data(), m_playByTurnCheck.data(),
             m_loopVideoCheck.data() })
        topLayout->addWidget(box);
    auto* loopRow = new QHBoxLayout;
    loopRow->addWidget(label(QDialog::tr("Menu loop length (seconds):"), top));
    m_loopSecPopButton = new QComboBox(top);
    SlicedImage::useCell<DrakPopUpCell>(m_loopSecPopButton);
    m_loopSecPopButton->setObjectName(QStringLiteral("loopSecPopButton"));
    m_loopSecPopButton->setMinimumWidth(200);
    loopRow->addWidget(m_loopSecPopButton);
    loopRow->addStretch(1);
    topLayout->addLayout(loopRow);

    // The highlight of a selected button.
    auto* middle = new PlayModeMiddleBackView(sheet);
    // The stretch gives the middle section the spare height; the bottom bar is fixed at 48.
    column->addWidget(middle, 1);
    auto* grid = new QGridLayout(middle);
    grid->setContentsMargins(20, 16, 20, 14);
    grid->setHorizontalSpacing(12);
    m_borderColorWell = new QPushButton(middle);
    m_borderColorWell->setObjectName(QStringLiteral("borderColorWell"));
    m_fillColorWell = new QPushButton(middle);
    m_fillColorWell->setObjectName(QStringLiteral("fillColorWell"));
    m_borderAlphaSlider = slider("borderColorAlpha", 100, middle);
    m_borderWidthSlider = slider("borderWidth", kBorderWidthMaximum, middle);
    m_fillAlphaSlider = slider("fillColorAlpha", 100, middle);
    grid->addWidget(label(QDialog::tr("Border colour"), middle), 0, 0);
    grid->addWidget(m_borderColorWell, 0, 1);
    grid->addWidget(label(QDialog::tr("Opacity"), middle), 1, 0);
    grid->addWidget(m_borderAlphaSlider, 1, 1);
    grid->addWidget(label(QDialog::tr("Border width"), middle), 2, 0);
    grid->addWidget(m_borderWidthSlider, 2, 1);
    grid->addWidget(label(QDialog::tr("Fill colour"), middle), 3, 0);
    grid->addWidget(m_fillColorWell, 3, 1);
    grid->addWidget(label(QDialog::tr("Opacity"), middle), 4, 0);
    grid->addWidget(m_fillAlphaSlider, 4, 1);
    m_previewView = new ChooseBorderPreviewView(middle);
    m_previewView->setObjectName(QStringLiteral("previewView"));
    m_previewView->setFixedSize(240, 135);
    m_previewView->setDelegate(weak);
    // Third column, spanning all five rows of captions and controls.
    grid->addWidget(m_previewView, 0, 2, 5, 1);

    auto* bottom = new PlayModeBottomBackView(sheet);
    bottom->setFixedHeight(48);
    column->addWidget(bottom);
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(20, 8, 20, 8);
    bottomRow->addStretch(1);
    auto* done = new QPushButton(QDialog::tr("Done"), bottom);
    done->setObjectName(QStringLiteral("doneAction"));
    // Return presses Done, unless another button of the dialog, such as a colour well, has the
    // focus.
    done->setDefault(true);
    bottomRow->addWidget(done);

    // Each control sets its property, then sends its action.
    auto connectCheck = [weak](QCheckBox* box, void (C::*setter)(bool), void (C::*action)()) {
        // setChecked doesn't emit clicked, so loading values from the disc never starts an action.
        // The setter must run before the action, because the action takes its value from the
        // property.
        QObject::connect(box, &QCheckBox::clicked, box, [weak, setter, action](bool checked) {
            if (auto controller = weak.lock()) {
                (controller.get()->*setter)(checked);
                (controller.get()->*action)();
            }
        });
    };
    connectCheck(m_showPlayButtonCheck, &C::setShowPlayButton, &C::showPlayBtnOnMenuAction);
    connectCheck(m_autoPlayCheck, &C::setAutoPlayWhenInsert, &C::checkAutoPlayFirstAction);
    connectCheck(m_playByTurnCheck, &C::setPlayByTurn, &C::checkPlayByTurnAction);
    connectCheck(m_loopVideoCheck, &C::setLoopVideo, &C::checkLoopVideoAction);

    // activated comes from a user's choice, even of the item already selected, and not from
    // setCurrentIndex, so refilling the pop-up leaves the pages' durations alone.
    QObject::connect(m_loopSecPopButton, &QComboBox::activated, m_loopSecPopButton, [weak](int index) {
        auto controller = weak.lock();
        if (!controller || !controller->m_loopSecPopButton)
            return;
        // The item's data decides, not its row: the separator also takes up a row, which puts the
        // music item at row 13.
        if (controller->m_loopSecPopButton->itemData(index).toInt() == kBackMusicLengthTag)
            controller->secChooseBackMusicAction();
        else
            controller->secChangedAction();
    });

    // valueChanged also fires when code moves the slider, so updateControl has to block it.
    // Position 40 becomes opacity 0.4 in the property, and the action then writes the disc.
    QObject::connect(m_borderAlphaSlider, &QSlider::valueChanged, m_borderAlphaSlider, [weak](int value) {
        if (auto controller = weak.lock()) {
            controller->setBorderColorAlpha(value / 100.0);
            controller->borderColorAlphaChanged();
        }
    });
    // The width passes through the same named transformer that updateControl uses for the way
    // back. If the two differed, the slider could jump away from where the user left it.
    QObject::connect(m_borderWidthSlider, &QSlider::valueChanged, m_borderWidthSlider, [weak](int value) {
        if (auto controller = weak.lock()) {
            controller->setBorderWidth(float(BoundValue::number("Float2IntegerTransformer", value)));
            controller->borderWidthSliderChangedAction();
        }
    });
    QObject::connect(m_fillAlphaSlider, &QSlider::valueChanged, m_fillAlphaSlider, [weak](int value) {
        if (auto controller = weak.lock()) {
            controller->setFillColorAlpha(value / 100.0);
            controller->fillColorAlphaChanged();
        }
    });
    // Releasing one of these sliders carries out a hiding of the preview that came due during the
    // drag.
    for (QSlider* control : { m_borderAlphaSlider.data(), m_borderWidthSlider.data(), m_fillAlphaSlider.data() })
        forward(control, &QSlider::sliderReleased, &C::sliderTrackingEnded);
    // One panel serves both wells; the argument is true for the border and false for the fill.
    QObject::connect(m_borderColorWell, &QPushButton::clicked, m_borderColorWell, [weak] {
        if (auto controller = weak.lock())
            controller->openColorPanel(true);
    });
    QObject::connect(m_fillColorWell, &QPushButton::clicked, m_fillColorWell, [weak] {
        if (auto controller = weak.lock())
            controller->openColorPanel(false);
    });
    forward(done, &QPushButton::clicked, &C::doneAction);
}

// Starting values, kept until showWindowInModel loads a disc's. They go through the setters alone,
// so nothing here writes to a disc.
void PlayModeWindowController::awakeFromNib()
{
    initSecPopBtn();
    setShowPlayButton(false);
    setBorderColor(QColor(Qt::blue));
    setBorderWidth(20);
    setFillColor(QColor(Qt::yellow));
    setBorderColorAlpha(1.0);
    setFillColorAlpha(1.0);
    bindControls(kBoundKeys);
}

// Puts one property into its control; an unknown key has no effect. Unblocked, a slider moved here
// would run its action, so that merely opening the sheet would write the disc and show the
// preview.
void PlayModeWindowController::updateControl(const QString& key)
{
    auto setChecked = [](QCheckBox* box, bool checked) {
        if (!box)
            return;
        const QSignalBlocker quiet(box);
        box->setChecked(checked);
    };
    auto setSlider = [](QSlider* control, double value) {
        // A slider in the user's hand is left where it is, since the new value most likely came
        // from that very drag.
        if (!control || control->isSliderDown())
            return;
        const QSignalBlocker quiet(control);
        // Rounded rather than cut off: an opacity of 0.29 times 100 is slightly below 29 in a
        // double, and a plain cast would move the slider back to 28.
        control->setValue(int(std::lround(value)));
    };
    if (key == QLatin1String("showPlayButton"))
        setChecked(m_showPlayButtonCheck, m_showPlayButton);
    else if (key == QLatin1String("autoPlayWhenInsert"))
        setChecked(m_autoPlayCheck, m_autoPlayWhenInsert);
    else if (key == QLatin1String("playByTurn"))
        setChecked(m_playByTurnCheck, m_playByTurn);
    else if (key == QLatin1String("loopVideo"))
        setChecked(m_loopVideoCheck, m_loopVideo);
    else if (key == QLatin1String("borderColorAlpha"))
        setSlider(m_borderAlphaSlider, m_borderColorAlpha * 100);
    else if (key == QLatin1String("borderWidth"))
        setSlider(m_borderWidthSlider, BoundValue::position("Float2IntegerTransformer", m_borderWidth));
    else if (key == QLatin1String("fillColorAlpha"))
        setSlider(m_fillAlphaSlider, m_fillColorAlpha * 100);
    else if (key == QLatin1String("borderColor") && m_borderColorWell)
        m_borderColorWell->setIcon(swatch(m_borderColor));
    else if (key == QLatin1String("fillColor") && m_fillColorWell)
        m_fillColorWell->setIcon(swatch(m_fillColor));
}

// --- opening and closing

void PlayModeWindowController::showWindowInModel()
{
    // Without a disc the sheet still opens, with the values the properties last had.
    QDialog* sheet = window();
    if (auto disc = dvd()) {
        // Setters only, no actions, so loading the disc's values doesn't write them back to it.
        setShowPlayButton(disc->showPlayButton());
        setAutoPlayWhenInsert(disc->autoPlayFirstTitle());
        setPlayByTurn(disc->playTitleSequence());
        setLoopVideo(disc->loopVideo());
        updateSecPopBtnSelect();
        // The disc keeps colour and opacity as one value, the controls as two. Blue at alpha 0.5
        // becomes opaque blue for the well and 0.5, position 50, for the slider.
        const QColor border = ColorHelper::convertToRGBColor(disc->borderColor());
        setBorderColor(opaque(border));
        setBorderColorAlpha(border.alphaF());
        setBorderWidth(float(disc->borderWidth()));
        const QColor fill = ColorHelper::convertToRGBColor(disc->fillColor());
        setFillColor(opaque(fill));
        setFillColorAlpha(fill.alphaF());
    }
    MenuSheetWindow::open(sheet);
}

void PlayModeWindowController::doneAction()
{
    // Closing marks the document edited, however the sheet ends.
    if (m_window)
        m_window->accept();
}

void PlayModeWindowController::sheetWillClose()
{
    // Hidden rather than deleted, since openColorPanel uses it again.
    if (m_colorPanel)
        m_colorPanel->hide();
}

// --- play settings

void PlayModeWindowController::showPlayBtnOnMenuAction()
{
    // Unlike the other three play settings, this one also has the menu editor update its buttons.
    // The disc is written first, so an update that reads it finds the new value.
    auto disc = dvd();
    if (!disc)
        return;
    disc->setShowPlayButton(m_showPlayButton);
    if (auto menu = ControllerFunction::menuEditController())
        menu->b_updateDVDButtonsWithShowPlayButtonStatusChanged();
}

void PlayModeWindowController::checkAutoPlayFirstAction()
{
    if (auto disc = dvd())
        disc->setAutoPlayFirstTitle(m_autoPlayWhenInsert);
}

void PlayModeWindowController::checkPlayByTurnAction()
{
    if (auto disc = dvd())
        disc->setPlayTitleSequence(m_playByTurn);
}

void PlayModeWindowController::checkLoopVideoAction()
{
    if (auto disc = dvd())
        disc->setLoopVideo(m_loopVideo);
}

// --- menu loop length

void PlayModeWindowController::initSecPopBtn()
{
    // Rows 0 to 11 read 5 to 60 in steps of five, with tags 1 to 12; then come the separator and
    // the music item. The texts must stay bare numbers: updateSecPopBtnSelect finds an item by its
    // text and saveMenuDurationToPages parses it.
    QComboBox* pop = m_loopSecPopButton;
    if (!pop)
        return;
    // The first item added to an empty combo box becomes current, so after a refill 5 is selected
    // until something else is chosen.
    const QSignalBlocker quiet(pop);
    pop->clear();
    for (int i = 1; i <= 12; ++i)
        pop->addItem(QString::asprintf("%d", 5 * i), i);
    pop->insertSeparator(pop->count());
    pop->addItem(QString::fromLatin1(kBackMusicLengthTitle), kBackMusicLengthTag);
}

void PlayModeWindowController::updateSecPopBtnSelect()
{
    initSecPopBtn();
    QComboBox* pop = m_loopSecPopButton;
    auto disc = dvd();
    if (!pop || !disc)
        return;
    // The duration is rounded to whole seconds to match an item's text: 14.6 gives 15, which is in
    // the list. 17 isn't, so findText returns -1 and the selection is cleared.
    const QString title = disc->useBackMusicLengthAsPageDuration()
        ? QString::fromLatin1(kBackMusicLengthTitle)
        : QString::asprintf("%.0f", windowDisc().getCurrentDVDMenuDuration());
    const QSignalBlocker quiet(pop);
    // No item with that title: none is selected.
    pop->setCurrentIndex(pop->findText(title, Qt::MatchExactly));
}

void PlayModeWindowController::secChangedAction()
{
    // The flag records the kind of choice for the next opening, where updateSecPopBtnSelect reads
    // it. It is set before the save because the save ends with a recompute over the disc.
    if (auto disc = dvd())
        disc->setUseBackMusicLengthAsPageDuration(false);
    saveMenuDurationToPages();
}

void PlayModeWindowController::secChooseBackMusicAction()
{
    // The counterpart of secChangedAction: the flag goes on, and the save then finds the music
    // item selected.
    if (auto disc = dvd())
        disc->setUseBackMusicLengthAsPageDuration(true);
    saveMenuDurationToPages();
}

// Works from the pop-up's current text, not from the disc's flag, so the item must be selected
// before the call. With nothing selected the pages keep their durations.
void PlayModeWindowController::saveMenuDurationToPages()
{
    auto disc = dvd();
    if (!disc || !m_loopSecPopButton || m_loopSecPopButton->currentIndex() < 0)
        return;
    const QString title = m_loopSecPopButton->currentText();
    if (title == QLatin1String(kBackMusicLengthTitle)) {
        for (const auto& page : disc->pageArray()) {
            if (!page)
                continue;
            const auto music = page->music();
            // Each page follows its own music, so pages can end up with different lengths; one
            // without music gets 15 seconds.
            page->setMenuDuration(music ? music->musicDuration() : 15.0);
        }
    } else {
        // The text 30 gives 30.0 for every page. A title that isn't a number would give 0.
        const double seconds = title.toDouble();
        for (const auto& page : disc->pageArray()) {
            if (page)
                page->setMenuDuration(seconds);
        }
    }
    // Pages whose slideshow or video sets the length take it back.
    windowDisc().b_updateDvdMenuDuration();
    // Comes after the recompute, when the pages have their final durations.
    if (auto main = ControllerFunction::mainController())
        main->changeCapacityValue();
}

// --- the highlight

void PlayModeWindowController::borderColorChangedAction()
{
    // A change of colour and a change of opacity both end here, because the disc takes them as one
    // value. The preview is shown even when there is no disc to write.
    if (auto disc = dvd())
        disc->setBorderColor(withAlpha(m_borderColor, m_borderColorAlpha));
    displayPreviewView();
}

void PlayModeWindowController::borderColorAlphaChanged()
{
    borderColorChangedAction();
}

void PlayModeWindowController::borderWidthSliderChangedAction()
{
    if (auto disc = dvd())
        disc->setBorderWidth(double(m_borderWidth));
    displayPreviewView();
}

void PlayModeWindowController::fillColorChangedAction()
{
    // Same path as the border: the opaque colour and its opacity are joined before they reach the
    // disc.
    if (auto disc = dvd())
        disc->setFillColor(withAlpha(m_fillColor, m_fillColorAlpha));
    displayPreviewView();
}

void PlayModeWindowController::fillColorAlphaChanged()
{
    fillColorChangedAction();
}

void PlayModeWindowController::displayPreviewView()
{
    // The view stays in this state until closePreviewDisplay resets it.
    if (m_previewView) {
        m_previewView->setIsChangingValue(true);
        m_previewView->update();
    }
    if (!m_previewCloses)
        return;
    // Each call adds its own timer instead of restarting one. Changes at 0 and 1500 milliseconds
    // leave two pending; the first fires at 2000 and closePreviewDisplay stops the second, so the
    // preview goes at 2000, not 3500.
    auto* hiding = new QTimer(m_previewCloses);
    hiding->setObjectName(QStringLiteral("closePreviewDisplay"));
    hiding->setSingleShot(true);
    const auto weak = weakSelf<PlayModeWindowController>();
    QObject::connect(hiding, &QTimer::timeout, hiding, [weak, hiding] {
        // Placed before the early returns so that the timer is freed on each path. A direct delete
        // would destroy it while it is still emitting its signal.
        hiding->deleteLater();
        auto controller = weak.lock();
        if (!controller)
            return;
        // Not while a slider is dragged: it comes due at the release.
        for (QSlider* control : { controller->m_borderAlphaSlider.data(), controller->m_borderWidthSlider.data(),
                 controller->m_fillAlphaSlider.data() }) {
            if (control && control->isSliderDown()) {
                // This timer is spent and won't fire again, so the flag is the only record that a
                // hiding is still owed.
                controller->m_closeDueAfterTracking = true;
                return;
            }
        }
        controller->closePreviewDisplay();
    });
    hiding->start(kPreviewDisplayMilliseconds);
}

void PlayModeWindowController::closePreviewDisplay()
{
    // Deletion waits for the event loop, so the timers are stopped first; otherwise one could
    // still fire. A single-shot timer that led here is already inactive and isn't in the list.
    for (QTimer* pending : pendingPreviewCloses()) {
        pending->stop();
        pending->deleteLater();
    }
    // Cleared on every close, so that a later slider release doesn't close the preview again.
    m_closeDueAfterTracking = false;
    if (m_previewView) {
        m_previewView->setIsChangingValue(false);
        m_previewView->update();
    }
}

void PlayModeWindowController::sliderTrackingEnded()
{
    // After a five-second drag with an early timer already due, the release hides the preview at
    // once. After a one-second drag nothing is owed yet, and the pending timers hide it in their
    // own time.
    if (m_closeDueAfterTracking)
        closePreviewDisplay();
}

std::vector<QTimer*> PlayModeWindowController::pendingPreviewCloses() const
{
    std::vector<QTimer*> pending;
    if (!m_previewCloses)
        return pending;
    // Timers waiting for deleteLater are still children here; the test for an active timer leaves
    // them out.
    for (QTimer* timer : m_previewCloses->findChildren<QTimer*>(Qt::FindDirectChildrenOnly)) {
        if (timer->isActive())
            pending.push_back(timer);
    }
    return pending;
}

void PlayModeWindowController::openColorPanel(bool border)
{
    if (!m_window)
        return;
    // Made on first use, owned by the sheet and kept. The handler is connected only here, so
    // opening the panel again doesn't make a pick run twice.
    if (!m_colorPanel) {
        m_colorPanel = new QColorDialog(m_window);
        m_colorPanel->setObjectName(QStringLiteral("colorPanel"));
        // No OK or Cancel button, since each pick takes effect at once through
        // currentColorChanged.
        m_colorPanel->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
        // Leaves the sheet usable while the panel is open.
        m_colorPanel->setWindowModality(Qt::NonModal);
        const auto weak = weakSelf<PlayModeWindowController>();
        QObject::connect(m_colorPanel, &QColorDialog::currentColorChanged, m_colorPanel, [weak](const QColor& colour) {
            auto controller = weak.lock();
            if (!controller || !colour.isValid())
                return;
            // The wells are opaque; the opacity has its own control.
            if (controller->m_colorPanelEditsBorder) {
                controller->setBorderColor(opaque(colour));
                controller->borderColorChangedAction();
            } else {
                controller->setFillColor(opaque(colour));
                controller->fillColorChangedAction();
            }
        });
    }
    // The handler reads this when a colour is picked, so clicking the other well turns an open
    // panel over to that colour.
    m_colorPanelEditsBorder = border;
    {
        // Without the block, loading the well's colour would count as a pick: it would write the
        // disc and show the preview.
        const QSignalBlocker quiet(m_colorPanel);
        m_colorPanel->setCurrentColor(border ? m_borderColor : m_fillColor);
    }
    m_colorPanel->setWindowTitle(border ? QDialog::tr("Border Colour") : QDialog::tr("Fill Colour"));
    m_colorPanel->show();
    // A panel that is already open isn't brought forward by show alone.
    m_colorPanel->raise();
}

// --- outlets

QComboBox* PlayModeWindowController::loopSecPopButton() const
{
    return m_loopSecPopButton;
}

ChooseBorderPreviewView* PlayModeWindowController::previewView() const
{
    return m_previewView;
}
