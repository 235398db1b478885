/*
 * Builds the text style and shadow panels for the menu editor, loads the current item's values
 * into them and writes the user's changes back. The target is looked up afresh through
 * currentMedia() and textView(), either of which may give null. Text style changes go through
 * registerWrite(), which makes each an undoable step, while the typed string and the shadow values
 * are written directly. Slider values are kept in members, and their setters move the sliders with
 * signals blocked, so that loading is not taken for an edit. setUpTextStylePanels() must run
 * before the panels exist; until then, methods that need one return early or skip that part.
 */
#include "Controller/TextStyleEditing.h"

#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Function/BoundValue.h"
#include "AppExtention/Function/CommonFunction.h"
#include "Controller/MenuEditViewController.h"
#include "ControllerFunction.h"
#include "View/MenuEditView/VideoEditTextView/EffectTextImage.h"
#include "View/MenuItemEditors/ColorWell.h"
#include "View/MenuItemEditors/FontPopUpButton.h"
#include "View/MenuItemEditors/ImageWell.h"
#include "View/MenuItemEditors/ShadowControlView.h"
#include "View/MenuItemEditors/TextStylePanelView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFontDatabase>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>
#include <cmath>

// Used to log, at info level, the path of each image the user chooses.
Q_LOGGING_CATEGORY(lcMenuItemEditors, "plenwick.menu.editors")

namespace {

// A function-local static, so a single hook is shared by all hosts and is built on first use.
TextStyleEditing::ImageOpenPanel& imageOpenPanelHook()
{
    static TextStyleEditing::ImageOpenPanel hook;
    return hook;
}

// One undoable write: undo and redo apply the old and the new value through the same step.
class TextStyleCommand : public QUndoCommand {
public:
    // No text is passed to the base class, so the undo and redo actions show no name for the step.
    // Both closures live as long as the command, which the undo stack owns.
    TextStyleCommand(std::function<void()> undo, std::function<void()> redo)
        : m_undo(std::move(undo))
        , m_redo(std::move(redo))
    {
    }
    void undo() override { m_undo(); }
    void redo() override { m_redo(); }

private:
    std::function<void()> m_undo;
    std::function<void()> m_redo;
};

// Converts a fractional value to a whole slider position; the slider handlers divide by the same
// step count to get back. Rounding matters because floats often sit just below the intended
// number: with 100 steps, 0.29f times 100 is about 28.999999, which truncation would turn into 28
// and lround turns into 29.
int sliderPosition(float value, int steps)
{
    return int(std::lround(double(value) * steps));
}

// A number typed into a field, with any unit sign after it; nothing for text that is no number.
std::optional<double> fieldNumber(const QLineEdit* field)
{
    // A null field is treated like an empty one and ends up as nullopt.
    QString text = field ? field->text().trimmed() : QString();
    // Characters are dropped from the end until a digit or a point is left, so "45°" becomes "45"
    // and "-5 px" becomes "-5". Text without digits or a point, such as "abc", is eaten up
    // completely and then fails the conversion below.
    while (!text.isEmpty() && !text.back().isDigit() && text.back() != QLatin1Char('.'))
        text.chop(1);
    bool ok = false;
    // The C locale makes the point the decimal sign whatever the user's system settings are.
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString numberText(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

} // namespace

// The hook replaces the file dialog for every host. Passing an empty function brings the dialog
// back.
void TextStyleEditing::setImageOpenPanel(ImageOpenPanel panel)
{
    imageOpenPanelHook() = std::move(panel);
}

// Blocks until the user has chosen and returns the path, or an empty string when the dialog is
// cancelled. Callers must treat an empty result as "do nothing".
QString TextStyleEditing::runImageOpenPanel(QWidget* window)
{
    if (imageOpenPanelHook())
        return imageOpenPanelHook()(window);
    QFileDialog panel(window);
    panel.setWindowModality(Qt::WindowModal);
    panel.setFileMode(QFileDialog::ExistingFile);
    // The filter is built from the formats Qt can read at run time, giving a list such as "*.png
    // *.jpg", so image plugins that are installed extend it without a change here.
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    panel.setNameFilter(QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' '))));
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return {};
    return panel.selectedFiles().constFirst();
}

TextStyleEditing::TextStyleEditing()
    : m_undoStack(std::make_unique<QUndoStack>())
{
}

TextStyleEditing::~TextStyleEditing()
{
    // Undo steps hold this host; none may outlive it.
    m_undoStack.reset();
    // The panels' connections capture this host by raw pointer, so the panels must not outlive it.
    // A panel that has already been destroyed reads as null here, and deleting null does nothing.
    delete m_textEditView.data();
    delete m_shadowControlView.data();
}

// Asks the menu edit pane each time instead of caching, so a write reaches whichever item is
// current at that moment. Gives null when there is no pane.
std::shared_ptr<DVDPageItem> TextStyleEditing::currentMedia() const
{
    auto pane = ControllerFunction::menuEditController();
    return pane ? pane->currentItem() : nullptr;
}

// Null when there is no current item or when the item has no text source; the writers below accept
// that null and do nothing.
std::shared_ptr<EffectTextImage> TextStyleEditing::textView() const
{
    auto item = currentMedia();
    return item ? item->textSource() : nullptr;
}

// The stack stays owned by this host, so the pointer must not be kept beyond the host's life.
QUndoStack* TextStyleEditing::undoManager() const
{
    return m_undoStack.get();
}

void TextStyleEditing::displayCanvasView() const
{
    if (auto pane = ControllerFunction::menuEditController())
        pane->displayCanvasView();
}

// Builds a font from family and size alone, so traits of an earlier font, such as bold, are not
// carried over. The size is in pixels and is held at 1 or more, because Qt refuses a pixel size of
// zero: 0.4 rounds to 0 and becomes 1.
QFont TextStyleEditing::fontWithName(const QString& name, float size)
{
    QFont font(name);
    font.setPixelSize(std::max(1, int(std::lround(size))));
    return font;
}

// The actions are children of the window and follow the stack's state, so they are enabled only
// while there is something to undo or redo. Adding them to the window is what makes the shortcuts
// work. Call this once per window, since two actions with the same key in one window make the
// shortcut ambiguous.
void TextStyleEditing::addUndoActionsTo(QWidget* window)
{
    if (!window)
        return;
    QAction* undo = m_undoStack->createUndoAction(window);
    undo->setShortcut(QKeySequence::Undo);
    undo->setShortcutContext(Qt::WindowShortcut);
    QAction* redo = m_undoStack->createRedoAction(window);
    redo->setShortcut(QKeySequence::Redo);
    redo->setShortcutContext(Qt::WindowShortcut);
    window->addAction(undo);
    window->addAction(redo);
}

// Model writers.

template <class T>
void TextStyleEditing::registerWrite(const std::shared_ptr<EffectTextImage>& text, T (EffectTextImage::*get)() const,
    void (EffectTextImage::*set)(T), T value, bool resizes)
{
    // Common path of all textView_ writers: read the old value through the getter, then push a
    // command that can set either value. Without a text nothing is pushed, so the undo stack holds
    // only steps that have a target.
    if (!text)
        return;
    // Must be read before the push below, which already overwrites it with the new value.
    const T old = (text.get()->*get)();
    // The closure keeps the shared pointer, so the text stays alive as long as the step does, and
    // undo changes that text even when another item has become current. The host is captured as a
    // raw pointer, which is why the destructor clears the stack first.
    auto apply = [this, text, set, resizes](const T& v) {
        (text.get()->*set)(v);
        // A change of size goes to the page item's frame, while other changes need only a redraw.
        // As this is part of the step, undo and redo do the same.
        if (resizes)
            text->updaeDVDPageItemFrameWhenSizeChanged(text);
        else
            displayCanvasView();
    };
    // Pushing runs the new value's step at once.
    m_undoStack->push(new TextStyleCommand([apply, old] { apply(old); }, [apply, value] { apply(value); }));
}

// The final true marks a change that can alter the size of the text. The string and font writers
// pass it and the other writers pass false. The explicit template argument fixes one type for
// getter, setter and value, which could not be deduced from the reference parameter and the member
// pointers together.
void TextStyleEditing::textView_string(const std::shared_ptr<EffectTextImage>& text, const QString& value)
{
    registerWrite<QString>(text, &EffectTextImage::textString, &EffectTextImage::setTextString, value, true);
}

void TextStyleEditing::textView_font(const std::shared_ptr<EffectTextImage>& text, const QFont& value)
{
    registerWrite<QFont>(text, &EffectTextImage::textFont, &EffectTextImage::setTextFont, value, true);
}

void TextStyleEditing::textView_alignment(const std::shared_ptr<EffectTextImage>& text, uint64_t value)
{
    registerWrite<uint64_t>(text, &EffectTextImage::alignment, &EffectTextImage::setAlignment, value, false);
}

void TextStyleEditing::textView_textFillType(const std::shared_ptr<EffectTextImage>& text, uint64_t value)
{
    registerWrite<uint64_t>(text, &EffectTextImage::textFillType, &EffectTextImage::setTextFillType, value, false);
}

void TextStyleEditing::textView_textColor(const std::shared_ptr<EffectTextImage>& text, const QColor& value)
{
    registerWrite<QColor>(text, &EffectTextImage::textColor, &EffectTextImage::setTextColor, value, false);
}

void TextStyleEditing::textView_textGradient(const std::shared_ptr<EffectTextImage>& text, const pf::Gradient& value)
{
    registerWrite<pf::Gradient>(text, &EffectTextImage::textGradient, &EffectTextImage::setTextGradient, value, false);
}

void TextStyleEditing::textView_textImage(const std::shared_ptr<EffectTextImage>& text, const QImage& value)
{
    registerWrite<QImage>(text, &EffectTextImage::textImage, &EffectTextImage::setTextImage, value, false);
}

void TextStyleEditing::textView_outlineWidth(const std::shared_ptr<EffectTextImage>& text, float value)
{
    registerWrite<float>(text, &EffectTextImage::outlineWidth, &EffectTextImage::setOutlineWidth, value, false);
}

void TextStyleEditing::textView_outlineColor(const std::shared_ptr<EffectTextImage>& text, const QColor& value)
{
    registerWrite<QColor>(
        text, &EffectTextImage::textOutlineColor, &EffectTextImage::setTextOutlineColor, value, false);
}

void TextStyleEditing::textView_hasOutline(const std::shared_ptr<EffectTextImage>& text, bool value)
{
    registerWrite<bool>(text, &EffectTextImage::hasOutline, &EffectTextImage::setHasOutline, value, false);
}

void TextStyleEditing::textView_backgroundType(const std::shared_ptr<EffectTextImage>& text, uint64_t value)
{
    registerWrite<uint64_t>(text, &EffectTextImage::backgroundType, &EffectTextImage::setBackgroundType, value, false);
}

void TextStyleEditing::textView_backgroundColor(const std::shared_ptr<EffectTextImage>& text, const QColor& value)
{
    registerWrite<QColor>(text, &EffectTextImage::backgroundColor, &EffectTextImage::setBackgroundColor, value, false);
}

void TextStyleEditing::textView_backgroundImage(const std::shared_ptr<EffectTextImage>& text, const QImage& value)
{
    registerWrite<QImage>(text, &EffectTextImage::backgroundImage, &EffectTextImage::setBackgroundImage, value, false);
}

void TextStyleEditing::textView_backFilletValue(const std::shared_ptr<EffectTextImage>& text, float value)
{
    registerWrite<float>(text, &EffectTextImage::backgroundRadius, &EffectTextImage::setBackgroundRadius, value, false);
}

// Computed values.

QString TextStyleEditing::textViewString() const
{
    auto text = textView();
    return text ? text->textString() : QString();
}

// Writes straight to the text and updates the frame, without a step on the undo stack;
// textView_string() is the undoable counterpart. The text field's handler comes through here on
// each edit.
void TextStyleEditing::setTextViewString(const QString& string)
{
    auto text = textView();
    if (!text)
        return;
    text->setTextString(string.isNull() ? QString(QLatin1String("")) : string);
    text->updaeDVDPageItemFrameWhenSizeChanged(text);
}

QImage TextStyleEditing::textImage() const
{
    auto text = textView();
    return text ? text->textImage() : QImage();
}

// Takes an image for the fill and switches the text to the image fill as well. The two writers
// push separate steps, so undo first restores the old image and then the old fill type.
void TextStyleEditing::setTextImage(const QImage& image)
{
    const QImage normalised = ControllerFunction::getNSImageFromErrNSImage(image);
    // Fetched once so that both writes are sure to hit the same text.
    auto text = textView();
    textView_textFillType(text, EffectTextImage::FillImage);
    textView_textImage(text, normalised);
    flushTextImage();
}

QImage TextStyleEditing::textBackgroundImage() const
{
    auto text = textView();
    return text ? text->backgroundImage() : QImage();
}

// The backdrop counterpart of setTextImage(): it sets the backdrop type and then the image, as two
// undo steps, and refreshes the wells.
void TextStyleEditing::setTextBackgroundImage(const QImage& image)
{
    const QImage normalised = ControllerFunction::getNSImageFromErrNSImage(image);
    auto text = textView();
    textView_backgroundType(text, EffectTextImage::BackgroundImage);
    textView_backgroundImage(text, normalised);
    flushTextImage();
}

// Shows what the current text really holds, so the wells follow the model and not the image that
// was passed in. Without a current text both wells get a null image.
void TextStyleEditing::flushTextImage()
{
    if (!m_textEditView)
        return;
    m_textEditView->fillImageView->setImage(textImage());
    m_textEditView->backdropImageView->setImage(textBackgroundImage());
}

// Panel values.

void TextStyleEditing::setFontSizeSliderValue(float value)
{
    // The member keeps the exact value while the slider shows it rounded. fontSelectAction()
    // builds the font from the member.
    m_fontSizeSliderValue = value;
    if (m_textEditView) {
        // The slider's valueChanged handler would otherwise run sizeSelectAction() and push a font
        // change just for showing a value.
        QSignalBlocker block(m_textEditView->sizeSlider);
        m_textEditView->sizeSlider->setValue(int(std::lround(value)));
    }
}

// Signals are blocked for the same reason as with the font size. The member keeps fractions the
// slider cannot show: a width of 2.5 puts the slider at 3 but stays 2.5 in the member.
void TextStyleEditing::setOutlineSliderValue(float value)
{
    m_outlineSliderValue = value;
    if (m_textEditView) {
        QSignalBlocker block(m_textEditView->outlineSlider);
        m_textEditView->outlineSlider->setValue(int(std::lround(value)));
    }
}

// The radius is a fraction, so it is scaled to slider steps for display; the slider's handler
// divides by kFilletSteps again.
void TextStyleEditing::setBackFilletSliderValue(float value)
{
    m_backFilletSliderValue = value;
    if (m_textEditView) {
        QSignalBlocker block(m_textEditView->backFilletSlider);
        m_textEditView->backFilletSlider->setValue(sliderPosition(value, TextStylePanelView::kFilletSteps));
    }
}

// This and the other shadow setters change only the member and the panel. The item is written by
// the panel's actions further down.
void TextStyleEditing::setHasShadow(bool value)
{
    m_hasShadow = value;
    showShadowValues();
}

void TextStyleEditing::setShadowAngleValue(int64_t value)
{
    m_shadowAngleValue = value;
    showShadowValues();
}

void TextStyleEditing::setShadowBlursizeValue(float value)
{
    m_shadowBlursizeValue = value;
    showShadowValues();
}

void TextStyleEditing::setShadowOffset(float value)
{
    m_shadowOffset = value;
    showShadowValues();
}

void TextStyleEditing::setShadowOpacityValue(float value)
{
    m_shadowOpacityValue = value;
    showShadowValues();
}

void TextStyleEditing::setShadowColor(const QColor& value)
{
    m_shadowColor = value;
    showShadowValues();
}

// Copies the shadow members to the controls in one go, so each change redraws the whole panel from
// one source. The text field for the angle is not part of this; showShadowAngle() fills it.
void TextStyleEditing::showShadowValues()
{
    ShadowControlView* panel = m_shadowControlView;
    if (!panel)
        return;
    // Slider positions are rounded, so an unblocked setValue() would send the rounded number back
    // through the handlers and replace an exact value the user typed. The text fields need no
    // blocker, because setText() does not emit editingFinished.
    const QSignalBlocker a(panel->shadowCheckBox), b(panel->angleSlider), c(panel->blurSlider), d(panel->offsetSlider),
        e(panel->opacitySlider);
    panel->shadowCheckBox->setChecked(m_hasShadow);
    panel->angleSlider->setValue(int(m_shadowAngleValue));
    panel->blurSlider->setValue(sliderPosition(m_shadowBlursizeValue, ShadowControlView::kBlurSteps));
    panel->blurField->setText(BoundValue::text("Float2StringTransformer", m_shadowBlursizeValue));
    panel->offsetSlider->setValue(sliderPosition(m_shadowOffset, ShadowControlView::kOffsetSteps));
    panel->offsetField->setText(BoundValue::text("Float2StringTransformer", m_shadowOffset));
    panel->opacitySlider->setValue(sliderPosition(m_shadowOpacityValue, ShadowControlView::kOpacitySteps));
    panel->opacityField->setText(numberText(m_shadowOpacityValue, 2));
    panel->shadowColorWell->setColor(m_shadowColor);
}

void TextStyleEditing::showShadowAngle()
{
    if (m_shadowControlView)
        m_shadowControlView->shadowAngleField_->setText(BoundValue::text("Float2AngleTransformer", m_shadowAngleValue));
}

// Set-up.

void TextStyleEditing::setUpTextStylePanels()
{
    // Runs once: with a style panel present, a further call changes nothing.
    if (m_textEditView)
        return;
    m_textEditView = new TextStylePanelView;
    m_shadowControlView = new ShadowControlView;
    TextStylePanelView* panel = m_textEditView;
    ShadowControlView* shadow = m_shadowControlView;

    // The panels die with the host (or before it): the connections go with them.
    auto on = [this](auto* sender, auto signal, void (TextStyleEditing::*action)()) {
        // The sender is also the context object, so the connection ends when the control is
        // destroyed.
        QObject::connect(sender, signal, sender, [this, action] { (this->*action)(); });
    };
    panel->fontButton->menuWillOpen = [this] { menuWillOpen(); };
    panel->fontButton->menuDidClose = [this] { menuDidClose(); };
    // activated fires only when the user picks an entry, not on setCurrentIndex(). The loading
    // code relies on this for all three combo boxes.
    on(panel->fontButton, &QComboBox::activated, &TextStyleEditing::fontSelectAction);
    // valueChanged fires for changes made by code too, which is why setFontSizeSliderValue() has
    // to block it. The member is set first because the action reads it.
    QObject::connect(panel->sizeSlider, &QSlider::valueChanged, panel, [this](int value) {
        m_fontSizeSliderValue = float(value);
        sizeSelectAction();
    });
    on(panel->fillCategory, &QComboBox::activated, &TextStyleEditing::fillCategoryChangeAction);
    on(panel->fillColorWell, &ColorWell::colorPicked, &TextStyleEditing::changeFillColorAction);
    on(panel->fillGradientStartColorWell, &ColorWell::colorPicked, &TextStyleEditing::fillGradientStartColorAction);
    on(panel->fillGradientEndColorWell, &ColorWell::colorPicked, &TextStyleEditing::fillGradientEndColorAction);
    on(panel->fillChooseImageButton, &QPushButton::clicked, &TextStyleEditing::chooseFillImageAction);
    QObject::connect(
        panel->fillImageView, &ImageWell::imageDropped, panel, [this](const QImage& image) { setTextImage(image); });
    // clicked, unlike toggled, is not emitted by setChecked(), so loading can set the box without
    // writing to the text.
    on(panel->outlineCheckBox, &QCheckBox::clicked, &TextStyleEditing::checkOutlineAction);
    QObject::connect(panel->outlineSlider, &QSlider::valueChanged, panel, [this](int value) {
        m_outlineSliderValue = float(value);
        changeOutlineWidthAction();
    });
    on(panel->outlineColorWell, &ColorWell::colorPicked, &TextStyleEditing::changeOutlineColorAction);
    on(panel->backdropCheckBox, &QCheckBox::clicked, &TextStyleEditing::checkBackdropAction);
    on(panel->backdropCategory, &QComboBox::activated, &TextStyleEditing::backdropCategoryChangeAction);
    on(panel->backdropColorWell, &ColorWell::colorPicked, &TextStyleEditing::backdropColorChangeAction);
    on(panel->backdropChooseButton, &QPushButton::clicked, &TextStyleEditing::backdropChooseImageAction);
    QObject::connect(panel->backdropImageView, &ImageWell::imageDropped, panel,
        [this](const QImage& image) { setTextBackgroundImage(image); });
    QObject::connect(panel->backFilletSlider, &QSlider::valueChanged, panel, [this](int value) {
        // The reverse of sliderPosition(): with 100 steps, position 30 would give 0.3.
        m_backFilletSliderValue = float(value) / TextStylePanelView::kFilletSteps;
        backFilletSliderAction();
    });
    QObject::connect(panel->textStringField, &QPlainTextEdit::textChanged, panel, [this] {
        // Only a real difference is written, as textChanged can also arrive when the characters
        // are the same as the text's own.
        if (m_textEditView && m_textEditView->textStringField->toPlainText() != textViewString())
            setTextViewString(m_textEditView->textStringField->toPlainText());
    });

    on(shadow->shadowCheckBox, &QCheckBox::clicked, &TextStyleEditing::hasShadowChangedAction);
    // Qt emits toggled before clicked, so the member already has the new state when
    // hasShadowChangedAction() runs and writes it to the item.
    QObject::connect(shadow->shadowCheckBox, &QCheckBox::toggled, shadow, [this](bool on) { m_hasShadow = on; });
    QObject::connect(shadow->angleSlider, &QSlider::valueChanged, shadow, [this](int value) {
        m_shadowAngleValue = value;
        changeShadowAngleUseSlider();
    });
    QObject::connect(shadow->shadowAngleField_, &QLineEdit::editingFinished, shadow, [this] {
        // Text that is no number leaves the member alone, and the action that follows puts the old
        // value back into the field. Fractions are cut off, so "12.7°" gives 12. The wide clamp
        // keeps the conversion to an integer defined for huge input; the real range of 0 to 360 is
        // applied in setShadowAngleValueString().
        if (auto value = fieldNumber(m_shadowControlView->shadowAngleField_))
            m_shadowAngleValue = int64_t(std::clamp(std::trunc(*value), -1.0e9, 1.0e9));
        changeShadowAngleUseField();
    });
    QObject::connect(shadow->blurSlider, &QSlider::valueChanged, shadow, [this](int value) {
        m_shadowBlursizeValue = float(value) / ShadowControlView::kBlurSteps;
        shadowBlurSizeSliderChangedAction();
    });
    QObject::connect(shadow->blurField, &QLineEdit::editingFinished, shadow, [this] {
        // Same pattern as for the angle: bad input keeps the old value, and the field action
        // limits the range before anything is written.
        if (auto value = fieldNumber(m_shadowControlView->blurField))
            m_shadowBlursizeValue = float(*value);
        shadowBlurSizeFieldChangedAction();
    });
    QObject::connect(shadow->offsetSlider, &QSlider::valueChanged, shadow, [this](int value) {
        m_shadowOffset = float(value) / ShadowControlView::kOffsetSteps;
        shadowOffsetXSliderChanged();
    });
    QObject::connect(shadow->offsetField, &QLineEdit::editingFinished, shadow, [this] {
        if (auto value = fieldNumber(m_shadowControlView->offsetField))
            m_shadowOffset = float(*value);
        shadowOffsetXChangedAction();
    });
    QObject::connect(shadow->shadowColorWell, &ColorWell::colorPicked, shadow, [this](const QColor& color) {
        m_shadowColor = color;
        shadowColorChangedAction();
    });
    QObject::connect(shadow->opacitySlider, &QSlider::valueChanged, shadow, [this](int value) {
        m_shadowOpacityValue = float(value) / ShadowControlView::kOpacitySteps;
        changeShadowOpacityUseSlider();
    });
    QObject::connect(shadow->opacityField, &QLineEdit::editingFinished, shadow, [this] {
        if (auto value = fieldNumber(m_shadowControlView->opacityField))
            m_shadowOpacityValue = float(*value);
        changeShadowOpacityUseField();
    });

    // Start state.
    panel->fontButton->clear();
    panel->fontButton->addItems(QFontDatabase::families());
    panel->fontButton->setCurrentIndex(0);
    setFontSizeSliderValue(50);
    panel->fillCategory->clear();
    // The order of these entries is a contract: index 0 is colour, 1 gradient and 2 image, both in
    // fillCategoryChangeAction() and in updateTextMediaAttributes().
    panel->fillCategory->addItems(
        { QStringLiteral("Solid Color"), QStringLiteral("Gradient"), QStringLiteral("Image") });
    panel->fillCategory->setCurrentIndex(1);
    // Called by hand because setCurrentIndex() does not emit activated; the same holds for the two
    // check actions below. Without a current text the writers return early and only the controls
    // change.
    fillCategoryChangeAction();
    panel->outlineCheckBox->setChecked(false);
    setOutlineSliderValue(20);
    checkOutlineAction();
    panel->backdropCheckBox->setChecked(false);
    panel->backdropCategory->clear();
    panel->backdropCategory->addItems({ QStringLiteral("Solid Color"), QStringLiteral("Image Fill") });
    panel->backdropCategory->setCurrentIndex(0);
    setBackFilletSliderValue(0.3f);
    checkBackdropAction();
    showShadowValues();
    showShadowAngle();
    updateTextMediaAttributes();
}

// Control states.

void TextStyleEditing::showFillControls(uint64_t kind)
{
    // Shows the controls of one fill kind and hides those of the other two, so the start, load and
    // user paths all end in the same layout.
    TextStylePanelView* p = m_textEditView;
    if (!p)
        return;
    p->fillColorWell->setHidden(kind != EffectTextImage::FillColor);
    const bool gradient = kind == EffectTextImage::FillGradient;
    for (QWidget* w : std::initializer_list<QWidget*> {
             p->fillGradientStartColorWell, p->fillGradientEndColorWell, p->startColorLabel, p->endColorLabel })
        w->setHidden(!gradient);
    const bool picture = kind == EffectTextImage::FillImage;
    p->fillImageView->setHidden(!picture);
    p->fillChooseImageButton->setHidden(!picture);
}

// Swaps the colour well against the image well and its button. Whether they can be used is a
// separate matter, handled by enableBackdropControls().
void TextStyleEditing::showBackdropControls(bool picture)
{
    TextStylePanelView* p = m_textEditView;
    if (!p)
        return;
    p->backdropColorWell->setHidden(picture);
    p->backdropImageView->setHidden(!picture);
    p->backdropChooseButton->setHidden(!picture);
}

void TextStyleEditing::enableOutlineControls(bool on)
{
    if (!m_textEditView)
        return;
    m_textEditView->outlineSlider->setEnabled(on);
    m_textEditView->outlineColorWell->setEnabled(on);
}

// The check box itself is left out, since it must stay usable to switch the backdrop on again.
void TextStyleEditing::enableBackdropControls(bool on)
{
    TextStylePanelView* p = m_textEditView;
    if (!p)
        return;
    for (QWidget* w : std::initializer_list<QWidget*> { p->backdropCategory, p->backdropImageView, p->backdropColorWell,
             p->backdropChooseButton, p->backFilletSlider })
        w->setEnabled(on);
}

// Loading.

void TextStyleEditing::updateTextMediaAttributes()
{
    // Loads the current text into the style panel and writes nothing back. It does nothing unless
    // there are a panel, an item and a text, and panelLoadsText() agrees; the controls then keep
    // what they showed before.
    TextStylePanelView* p = m_textEditView;
    auto item = currentMedia();
    auto text = textView();
    if (!p || !item || !text || !panelLoadsText(*item))
        return;
    {
        const QSignalBlocker block(p->textStringField);
        // setPlainText() resets the cursor and the field's own undo history, so it is skipped when
        // the characters already match.
        if (p->textStringField->toPlainText() != text->textString())
            p->textStringField->setPlainText(text->textString());
    }

    const QFont font = text->textFont();
    {
        const QSignalBlocker block(p->fontButton);
        // A family that is not in the list gives -1, and the button then keeps its previous entry
        // while the text keeps its font.
        const int index = p->fontButton->findText(font.family());
        if (index >= 0) {
            p->fontButton->setCurrentIndex(index);
            // Drops the preview face from the chosen entry, as menuDidClose() does; menuWillOpen()
            // sets it again.
            p->fontButton->setItemData(index, QVariant(), Qt::FontRole);
        }
    }
    setFontSizeSliderValue(float(EffectTextImage::fontPointSize(font)));

    switch (text->textFillType()) {
    case EffectTextImage::FillImage:
        showFillControls(EffectTextImage::FillImage);
        p->fillCategory->setCurrentIndex(2);
        p->fillImageView->setImage(text->textImage());
        break;
    case EffectTextImage::FillGradient: {
        showFillControls(EffectTextImage::FillGradient);
        p->fillCategory->setCurrentIndex(1);
        const pf::Gradient gradient = text->textGradient();
        const auto& stops = gradient.stops();
        // The panel edits two colours, so only the first two stops are shown. A gradient with
        // fewer stops falls back to red for the start and blue for the end; one stop gives its own
        // colour plus blue.
        p->fillGradientStartColorWell->setColor(stops.size() > 0 ? stops[0].color : QColor(Qt::red));
        p->fillGradientEndColorWell->setColor(stops.size() > 1 ? stops[1].color : QColor(Qt::blue));
        break;
    }
    // Any other fill type is shown as a plain colour.
    default:
        showFillControls(EffectTextImage::FillColor);
        p->fillCategory->setCurrentIndex(0);
        p->fillColorWell->setColor(text->textColor());
        break;
    }
    flushTextImage();

    if (text->hasOutline()) {
        p->outlineCheckBox->setChecked(true);
        setOutlineSliderValue(text->outlineWidth());
        p->outlineColorWell->setColor(text->textOutlineColor());
    } else {
        // Slider and colour well keep their last values, which checkOutlineAction() writes if the
        // user ticks the box.
        p->outlineCheckBox->setChecked(false);
    }
    enableOutlineControls(p->outlineCheckBox->isChecked());

    setBackFilletSliderValue(text->backgroundRadius());

    switch (text->backgroundType()) {
    case EffectTextImage::BackgroundImage:
        p->backdropCheckBox->setChecked(true);
        p->backdropCategory->setCurrentIndex(1);
        showBackdropControls(true);
        p->backdropImageView->setImage(text->backgroundImage());
        enableBackdropControls(true);
        break;
    case EffectTextImage::BackgroundColor:
        // A clear backdrop counts as none; the text keeps its kind.
        if (text->backgroundColor().alpha() == 0) {
            p->backdropCheckBox->setChecked(false);
        } else {
            showBackdropControls(false);
            p->backdropCategory->setCurrentIndex(0);
            p->backdropCheckBox->setChecked(true);
            p->backdropColorWell->setColor(text->backgroundColor());
        }
        enableBackdropControls(p->backdropCheckBox->isChecked());
        break;
    case EffectTextImage::BackgroundNone:
        p->backdropCheckBox->setChecked(false);
        showBackdropControls(false);
        p->backdropCategory->setCurrentIndex(0);
        enableBackdropControls(false);
        break;
    // An unknown backdrop type leaves the backdrop controls as they are.
    default:
        break;
    }
    p->fillCategory->setEnabled(true);
}

// Decides which items updateTextMediaAttributes() may load; here these are text items alone.
bool TextStyleEditing::panelLoadsText(const DVDPageItem& item) const
{
    return item.isTextItem();
}

// Loads the shadow of any current item, with or without text, into the members and then into the
// panel. Nothing is written to the item.
void TextStyleEditing::updateShadowAttributes()
{
    auto item = currentMedia();
    if (!item)
        return;
    m_hasShadow = item->hasShadow();
    m_shadowAngleValue = item->shadowAngleValue();
    m_shadowColor = item->shadowColor();
    m_shadowBlursizeValue = float(item->shadowBlursizeValue());
    m_shadowOffset = item->shadowOffsetValue();
    // Opacity has no value of its own on the item; it is the alpha of the shadow colour, so the
    // colour has to be read first. An alpha of 128 out of 255 gives about 0.502 and shows as 0.50.
    m_shadowOpacityValue = float(m_shadowColor.alphaF());
    showShadowValues();
    showShadowAngle();
}

// The panel's actions.

void TextStyleEditing::fontSelectAction()
{
    // Family and size form one font value, so either change rebuilds the font from the button's
    // entry and the size member. The size slider therefore ends up here as well.
    if (!m_textEditView)
        return;
    textView_font(textView(), fontWithName(m_textEditView->fontButton->currentText(), m_fontSizeSliderValue));
}

void TextStyleEditing::sizeSelectAction()
{
    fontSelectAction();
}

// Switches the visible controls and the text's fill type together. For colour and image only the
// type is written, and the text's stored colour or image is used as it stands.
void TextStyleEditing::fillCategoryChangeAction()
{
    if (!m_textEditView)
        return;
    switch (m_textEditView->fillCategory->currentIndex()) {
    case 0:
        showFillControls(EffectTextImage::FillColor);
        textView_textFillType(textView(), EffectTextImage::FillColor);
        break;
    case 2:
        showFillControls(EffectTextImage::FillImage);
        textView_textFillType(textView(), EffectTextImage::FillImage);
        break;
    // Covers the gradient entry and also an empty selection, where the index is -1. The gradient
    // is written after the type, as an undo step of its own, so that the text takes the colours
    // shown in the wells.
    default:
        showFillControls(EffectTextImage::FillGradient);
        textView_textFillType(textView(), EffectTextImage::FillGradient);
        setTextViewGradient();
        break;
    }
}

void TextStyleEditing::changeFillColorAction()
{
    if (m_textEditView)
        textView_textColor(textView(), m_textEditView->fillColorWell->color());
}

void TextStyleEditing::fillGradientStartColorAction()
{
    setTextViewGradient();
}

void TextStyleEditing::fillGradientEndColorAction()
{
    setTextViewGradient();
}

// Builds a new gradient from the two wells on each change; further stops the text may have had are
// replaced.
void TextStyleEditing::setTextViewGradient()
{
    if (!m_textEditView)
        return;
    textView_textGradient(textView(),
        pf::Gradient(QList<QColor> {
            m_textEditView->fillGradientStartColorWell->color(), m_textEditView->fillGradientEndColorWell->color() }));
}

void TextStyleEditing::chooseFillImageAction()
{
    openNSOpenPanelToSelectImageFileAsText();
}

void TextStyleEditing::backdropChooseImageAction()
{
    openNSOpenPanelToSelectImageFile();
}

// Writes the image but not the fill type. The button that leads here is shown only while the image
// fill is selected, so the type is already set by then.
void TextStyleEditing::openNSOpenPanelToSelectImageFileAsText()
{
    const QString path = runImageOpenPanel(window());
    // The dialog runs its own event loop, during which the panel may be destroyed, so it is
    // checked after the call and not before.
    if (path.isEmpty() || !m_textEditView)
        return;
    qCInfo(lcMenuItemEditors).noquote() << path;
    const QImage image = ControllerFunction::getNSImageFromPath(path);
    m_textEditView->fillImageView->setImage(image);
    textView_textImage(textView(), image);
    flushTextImage();
}

// The backdrop version of the method above: only the image is written, and the type is left to
// backdropCategoryChangeAction().
void TextStyleEditing::openNSOpenPanelToSelectImageFile()
{
    const QString path = runImageOpenPanel(window());
    if (path.isEmpty() || !m_textEditView)
        return;
    qCInfo(lcMenuItemEditors).noquote() << path;
    const QImage image = ControllerFunction::getNSImageFromPath(path);
    m_textEditView->backdropImageView->setImage(image);
    textView_backgroundImage(textView(), image);
    flushTextImage();
}

// Writes the flag, colour and width together, so an outline that is switched on matches what the
// controls show. That makes three steps on the undo stack for one click.
void TextStyleEditing::checkOutlineAction()
{
    if (!m_textEditView)
        return;
    const bool on = m_textEditView->outlineCheckBox->isChecked();
    enableOutlineControls(on);
    auto text = textView();
    textView_hasOutline(text, on);
    textView_outlineColor(text, m_textEditView->outlineColorWell->color());
    textView_outlineWidth(text, m_outlineSliderValue);
}

void TextStyleEditing::changeOutlineWidthAction()
{
    textView_outlineWidth(textView(), m_outlineSliderValue);
}

void TextStyleEditing::changeOutlineColorAction()
{
    if (m_textEditView)
        textView_outlineColor(textView(), m_textEditView->outlineColorWell->color());
}

void TextStyleEditing::checkBackdropAction()
{
    if (!m_textEditView)
        return;
    const bool on = m_textEditView->backdropCheckBox->isChecked();
    enableBackdropControls(on);
    // Switching on hands over to the category action, which writes the type along with its colour
    // or image. Switching off changes the type alone, so the text keeps its colour and image for
    // later.
    if (on)
        backdropCategoryChangeAction();
    else
        textView_backgroundType(textView(), EffectTextImage::BackgroundNone);
}

// In both branches the value is written before the type, since each write redraws the canvas and
// the new type should find its colour or image in place.
void TextStyleEditing::backdropCategoryChangeAction()
{
    if (!m_textEditView)
        return;
    auto text = textView();
    if (m_textEditView->backdropCategory->currentIndex() == 0) {
        showBackdropControls(false);
        textView_backgroundColor(text, m_textEditView->backdropColorWell->color());
        textView_backgroundType(text, EffectTextImage::BackgroundColor);
    } else {
        showBackdropControls(true);
        // The text may be null here, hence the check before its image is read; the writer then
        // ignores the call.
        textView_backgroundImage(text, text ? text->backgroundImage() : QImage());
        textView_backgroundType(text, EffectTextImage::BackgroundImage);
    }
}

void TextStyleEditing::backdropColorChangeAction()
{
    if (m_textEditView)
        textView_backgroundColor(textView(), m_textEditView->backdropColorWell->color());
}

void TextStyleEditing::backFilletSliderAction()
{
    textView_backFilletValue(textView(), m_backFilletSliderValue);
}

// Gives each entry a preview in its own typeface just before the list opens. Entries that have one
// from an earlier opening are skipped, so later openings are cheaper. The fixed 11 pixels keep the
// preview independent of the text's size.
void TextStyleEditing::menuWillOpen()
{
    if (!m_textEditView)
        return;
    QComboBox* fonts = m_textEditView->fontButton;
    for (int i = 0; i < fonts->count(); ++i) {
        if (!fonts->itemData(i, Qt::FontRole).isValid()) {
            QFont face(fonts->itemText(i));
            face.setPixelSize(11);
            fonts->setItemData(i, face, Qt::FontRole);
        }
    }
}

// Clears the face of the selected entry only. The others keep theirs for the next opening, when
// menuWillOpen() fills this one in again.
void TextStyleEditing::menuDidClose()
{
    if (!m_textEditView)
        return;
    QComboBox* fonts = m_textEditView->fontButton;
    const int index = fonts->currentIndex();
    if (index >= 0)
        fonts->setItemData(index, QVariant(), Qt::FontRole);
}

// The shadow panel's actions.

void TextStyleEditing::hasShadowChangedAction()
{
    // Like the other shadow actions, this writes directly to the item, with no undo step, and then
    // asks for a redraw.
    if (auto item = currentMedia())
        item->setHasShadow(m_hasShadow);
    displayCanvasView();
}

void TextStyleEditing::changeShadowAngleUseSlider()
{
    setShadowAngleValueString();
}

void TextStyleEditing::changeShadowAngleUseField()
{
    setShadowAngleValueString();
}

// Slider and field both end here. The member is clamped first, so that panel, field and item all
// get the same number: a typed 400 becomes 360 and -20 becomes 0.
void TextStyleEditing::setShadowAngleValueString()
{
    m_shadowAngleValue = std::clamp<int64_t>(m_shadowAngleValue, 0, 360);
    showShadowValues();
    showShadowAngle();
    if (auto item = currentMedia())
        item->setShadowAngleValue(m_shadowAngleValue);
    displayCanvasView();
}

// The item takes whole numbers, so 7.8 is stored as 7, while the member and the panel go on
// showing 7.8 until the shadow is loaded again.
void TextStyleEditing::shadowBlurSizeSliderChangedAction()
{
    if (auto item = currentMedia())
        item->setShadowBlursizeValue(int32_t(std::trunc(m_shadowBlursizeValue)));
    showShadowValues();
    displayCanvasView();
}

void TextStyleEditing::shadowBlurSizeFieldChangedAction()
{
    // Typed values are not bound by the slider's range, so they are limited to 0 to 100 before the
    // shared write: 150 becomes 100 and -3 becomes 0.
    m_shadowBlursizeValue = std::max(std::min(m_shadowBlursizeValue, 100.0f), 0.0f);
    shadowBlurSizeSliderChangedAction();
}

// Picking a colour also puts the panel's opacity back to 1.
void TextStyleEditing::shadowColorChangedAction()
{
    if (auto item = currentMedia())
        item->setShadowColor(m_shadowColor);
    m_shadowOpacityValue = 1.0f;
    showShadowValues();
    displayCanvasView();
}

void TextStyleEditing::shadowOffsetXSliderChanged()
{
    if (auto item = currentMedia())
        item->setShadowOffsetValue(m_shadowOffset);
    showShadowValues();
    displayCanvasView();
}

void TextStyleEditing::shadowOffsetXChangedAction()
{
    // Limits a typed offset to -10 to 10, so 25 becomes 10, and then shares the slider's write.
    m_shadowOffset = std::max(std::min(m_shadowOffset, 10.0f), -10.0f);
    shadowOffsetXSliderChanged();
}

void TextStyleEditing::changeShadowOpacityUseSlider()
{
    setShadowOpacityValueString();
}

void TextStyleEditing::changeShadowOpacityUseField()
{
    setShadowOpacityValueString();
}

// Opacity is stored as the alpha of the shadow colour, which is where updateShadowAttributes()
// reads it from. Input is limited to 0 to 1 first, so 1.7 becomes 1, because setAlphaF() accepts
// only that range.
void TextStyleEditing::setShadowOpacityValueString()
{
    m_shadowOpacityValue = std::clamp(m_shadowOpacityValue, 0.0f, 1.0f);
    if (auto item = currentMedia()) {
        // A copy gets the new alpha, so the colour in the member and in the colour well is left as
        // it was.
        QColor color = m_shadowColor;
        color.setAlphaF(m_shadowOpacityValue);
        item->setShadowColor(color);
    }
    showShadowValues();
    displayCanvasView();
}

// Outlets.

TextStylePanelView* TextStyleEditing::textEditView() const
{
    // Null before setUpTextStylePanels() has run or after the panel was destroyed. The panel
    // remains owned by this host, whose destructor deletes it.
    return m_textEditView;
}

ShadowControlView* TextStyleEditing::shadowControlView() const
{
    return m_shadowControlView;
}
