/*
 * Builds the modal sheet in which one slideshow segment gets its style, its two durations and its
 * photo decoration. Data runs in a circle: a control's signal calls a change method, which writes
 * to m_oItem and then reloads the controls from it, so the sheet shows what the segment holds. A
 * click in the style grid takes the same route through p_chooseQuartzName. startEditting puts a
 * copy of the segment in m_oTemp before the user can change anything; closing runs windowWillClose
 * and then endEditting, which compares the two and lets go of both. Without a segment the change
 * methods do nothing.
 */
#include "KZ/Control/KZQuartzsPreviewWCtrl.h"

#include "AppExtention/Function/BoundValue.h"
#include "AppExtention/Function/ViewControllerHelper.h"
#include "KZ/Control/KZQuartzPreviewVCtrl.h"
#include "KZ/Model/Render/KZBackEditSlideshow.h"
#include "KZ/Model/Render/KZQuartzPool.h"
#include "KZ/Model/Render/KZRenderEditSlideshow.h"
#include "KZ/Model/Render/KZSlideshowInfo.h"
#include "KZ/Model/Timeline/KZSlideshowItem.h"
#include "KZ/UI/KZColorWell.h"
#include "KZ/UI/KZFloatSlider.h"
#include "KZ/UI/MouseFirstResponderView.h"

#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>

namespace {

// However the sheet closes it closes as Done does; a press on the sheet's background ends the
// editing of a field, which commits a typed duration.
class ChooserWindow : public KZSheetWindow {
public:
    ChooserWindow(QWidget* parent, const QString& name, std::function<void()> willClose)
        : KZSheetWindow(parent, name, QDialog::tr("Themes"), std::move(willClose))
    {
        // Lets the dialog itself hold the focus, so that a press between the controls has
        // somewhere to move it.
        setFocusPolicy(Qt::ClickFocus);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Taking the focus away from a QLineEdit makes it emit editingFinished, and that signal
        // leads to controlTextDidEndEditing.
        setFocus(Qt::MouseFocusReason);
        QDialog::mousePressEvent(event);
    }
};

// Reports a field taking the keyboard focus: its editing begins there.
class FocusWatcher : public QObject {
public:
    // The field is the watcher's parent, so the watcher lives exactly as long as the field and the
    // creator need not keep a pointer to it.
    FocusWatcher(QLineEdit* field, std::function<void(QLineEdit*)> began)
        : QObject(field)
        , m_began(std::move(began))
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn && m_began) {
            if (auto* field = qobject_cast<QLineEdit*>(watched))
                m_began(field);
        }
        // The event is only observed: passing on the base result lets the field handle its own
        // focus change.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(QLineEdit*)> m_began;
};

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(215, 215, 215));
    label->setPalette(palette);
    return label;
}

QLineEdit* durationField(const char* name, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setFixedWidth(56);
    field->setAlignment(Qt::AlignRight);
    return field;
}

} // namespace

KZQuartzsPreviewWCtrl::KZQuartzsPreviewWCtrl(const QString& windowNibName)
    : KZSheetWCtrl(windowNibName)
{
}

KZQuartzsPreviewWCtrl::~KZQuartzsPreviewWCtrl()
{
    // The grid's view lives in the window; the grid controller goes first so it lets go of it.
    m_vCtrlSlid.reset();
}

// Makes and connects the controls but gives them no values; windowDidLoad does that once the sheet
// exists. The preview area is an empty host here and receives the grid later.
KZSheetWindow* KZQuartzsPreviewWCtrl::loadWindow()
{
    auto* sheet = new ChooserWindow(wndSheetedWindow(), windowNibName(), [this] { windowWillClose(); });
    sheet->resize(640, 560);
    darken(sheet);

    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(12, 12, 12, 12);
    m_vPreview = new QWidget(sheet);
    m_vPreview->setObjectName(QStringLiteral("vPreview"));
    m_vPreview->setMinimumHeight(260);
    column->addWidget(m_vPreview, 1);

    // A click between the settings ends a duration's editing, which commits it.
    auto* settings = new MouseFirstResponderView(sheet);
    settings->setObjectName(QStringLiteral("settingsView"));
    auto* controls = new QGridLayout(settings);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setHorizontalSpacing(8);
    // The slider's limits count for typed values too, because controlTextDidEndEditing reads them
    // back through minValue and maxValue. A changed range here therefore needs no second change
    // there.
    m_sldDurationDisplay = new KZFloatSlider(1.0f, 20.0f, 0.1f, sheet);
    m_sldDurationDisplay->setObjectName(QStringLiteral("sldDurationDisplay"));
    m_edtDurationDisplay = durationField("edtDurationDisplay", sheet);
    m_sldDurationAnimate = new KZFloatSlider(0.2f, 5.0f, 0.1f, sheet);
    m_sldDurationAnimate->setObjectName(QStringLiteral("sldDurationAnimate"));
    m_edtDurationAnimate = durationField("edtDurationAnimate", sheet);
    // The two duration rows use columns 0 to 4 as caption, slider over two columns, field and
    // unit. The decoration rows below put a colour well in column 1 and let the slider span
    // columns 2 to 4.
    controls->addWidget(caption(QDialog::tr("Photo duration:"), sheet), 0, 0);
    controls->addWidget(m_sldDurationDisplay, 0, 1, 1, 2);
    controls->addWidget(m_edtDurationDisplay, 0, 3);
    controls->addWidget(caption(QDialog::tr("s"), sheet), 0, 4);
    controls->addWidget(caption(QDialog::tr("Animation duration:"), sheet), 1, 0);
    controls->addWidget(m_sldDurationAnimate, 1, 1, 1, 2);
    controls->addWidget(m_edtDurationAnimate, 1, 3);
    controls->addWidget(caption(QDialog::tr("s"), sheet), 1, 4);

    m_btnPhotoBorder = new QCheckBox(QDialog::tr("Border"), sheet);
    m_btnPhotoBorder->setObjectName(QStringLiteral("btnPhotoBorder"));
    m_clwlPhotoBorder = new KZColorWell(sheet);
    m_clwlPhotoBorder->setObjectName(QStringLiteral("clwlPhotoBorder"));
    m_sldPhotoBorder = new KZFloatSlider(0.1f, 1.0f, 0.01f, sheet);
    m_sldPhotoBorder->setObjectName(QStringLiteral("sldPhotoBorder"));
    m_btnPhotoBack = new QCheckBox(QDialog::tr("Background"), sheet);
    m_btnPhotoBack->setObjectName(QStringLiteral("btnPhotoBack"));
    m_clwlPhotoBack = new KZColorWell(sheet);
    m_clwlPhotoBack->setObjectName(QStringLiteral("clwlPhotoBack"));
    m_sldPhotoBack = new KZFloatSlider(0.1f, 1.0f, 0.01f, sheet);
    m_sldPhotoBack->setObjectName(QStringLiteral("sldPhotoBack"));
    for (QCheckBox* box : { m_btnPhotoBorder.data(), m_btnPhotoBack.data() }) {
        QPalette light = box->palette();
        light.setColor(QPalette::WindowText, QColor(215, 215, 215));
        box->setPalette(light);
    }
    controls->addWidget(m_btnPhotoBorder, 2, 0);
    controls->addWidget(m_clwlPhotoBorder, 2, 1);
    controls->addWidget(m_sldPhotoBorder, 2, 2, 1, 3);
    controls->addWidget(m_btnPhotoBack, 3, 0);
    controls->addWidget(m_clwlPhotoBack, 3, 1);
    controls->addWidget(m_sldPhotoBack, 3, 2, 1, 3);
    // Column 2 belongs to the sliders of all four rows, so extra width goes to them and not to the
    // captions or fields.
    controls->setColumnStretch(2, 1);
    column->addWidget(settings);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_btnDone = new QPushButton(QDialog::tr("Done"), sheet);
    m_btnDone->setObjectName(QStringLiteral("btnDone"));
    // Return in a duration field commits the field; it must not press Done as well.
    m_btnDone->setAutoDefault(false);
    bottom->addWidget(m_btnDone);
    column->addLayout(bottom);

    // The sheet is the context object of these connections, so they end with it although the
    // lambdas hold this controller.
    QObject::connect(m_sldDurationDisplay, &QSlider::valueChanged, sheet, [this] { changeDurationDisplay(); });
    QObject::connect(m_sldDurationAnimate, &QSlider::valueChanged, sheet, [this] { changeDurationAnimate(); });
    // The boxes use clicked, which Qt emits for a user's click but not for setChecked.
    // p_setupInterfaceRender can therefore set them without calling the change methods again.
    QObject::connect(m_btnPhotoBorder, &QCheckBox::clicked, sheet, [this] { changePhotoBorder(); });
    QObject::connect(m_sldPhotoBorder, &QSlider::valueChanged, sheet, [this] { changePhotoBorderRatio(); });
    QObject::connect(m_btnPhotoBack, &QCheckBox::clicked, sheet, [this] { changePhotoBack(); });
    QObject::connect(m_sldPhotoBack, &QSlider::valueChanged, sheet, [this] { changePhotoBackRatio(); });
    m_clwlPhotoBorder->setOnChange([this](const QColor&) { changePhotoBorderColor(); });
    m_clwlPhotoBack->setOnChange([this](const QColor&) { changePhotoBackColor(); });
    QObject::connect(m_btnDone, &QPushButton::clicked, sheet, [this] { done(); });
    return sheet;
}

// Needs the controls from loadWindow: the grid goes into m_vPreview and the duration fields get
// their editing hooks. The feedback is set before the grid's view is built, so no click can come
// before it.
void KZQuartzsPreviewWCtrl::windowDidLoad()
{
    m_vCtrlSlid = KZQuartzPreviewVCtrl::quartzPreviewVCtrlOf(KZQuartzPool::kTypeSlideshow);
    m_vCtrlSlid->setupFeedback([this] { p_chooseQuartzName(); });
    QScrollArea* grid = m_vCtrlSlid->view();
    auto* host = new QVBoxLayout(m_vPreview);
    host->setContentsMargins(0, 0, 0, 0);
    host->addWidget(grid);
    ViewControllerHelper::kzAdjustResponderChain(m_vCtrlSlid.get(), grid);
    m_vCtrlSlid->scrollToUp();
    for (QLineEdit* field : { m_edtDurationDisplay.data(), m_edtDurationAnimate.data() }) {
        new FocusWatcher(field, [this](QLineEdit* edited) { controlTextDidBeginEditing(edited); });
        // QLineEdit emits this both on Return and when it loses the focus, so either one commits
        // the typed duration.
        QObject::connect(field, &QLineEdit::editingFinished, field, [this, field] { controlTextDidEndEditing(field); });
    }
    // There is no segment yet, so this disables the controls and shows the default values.
    p_setupInterfaceAll();
}

// Blocks in exec until the sheet closes. A call while the sheet is visible, or one without a
// segment, is ignored, so m_oItem and m_oTemp belong to one opening at a time.
void KZQuartzsPreviewWCtrl::startEditting(const std::shared_ptr<KZSlideshowItem>& item)
{
    QDialog* sheet = window();
    if (sheet->isVisible() || !item)
        return;
    m_oItem = item;
    // The copy is the baseline for endEditting and must be taken before the controls can write to
    // the segment, or an early change would go unnoticed.
    m_oTemp = item->copy();
    const auto info = item->oSlideshowInfo();
    // A segment without a style gives an empty name, which leaves no cell chosen.
    m_vCtrlSlid->setStrChosenName(info ? info->strName() : QString());
    // The sheet is not shown yet, so its layout may not have given the grid a real size. It is
    // forced here because p_layout and scrollToVisible work from that size.
    if (sheet->layout())
        sheet->layout()->activate();
    m_vCtrlSlid->p_layout();
    m_vCtrlSlid->scrollToVisible();
    p_setupInterfaceAll();
    sheet->exec();
}

// Settles the dirty flags, releases both segments and finishes the sheet. A call without a segment
// skips the comparison but still stops the preview and finishes.
void KZQuartzsPreviewWCtrl::endEditting()
{
    if (m_oItem && m_oTemp) {
        const auto info = m_oItem->oSlideshowInfo();
        const auto before = m_oTemp->oSlideshowInfo();
        const QString name = info ? info->strName() : QString();
        const QString formerName = before ? before->strName() : QString();
        if (const auto edit = m_oItem->oRenderEdit()) {
            const auto former = m_oTemp->oRenderEdit();
            // A different style name counts as a changed render edit even if its own fields are
            // equal. The flag is assigned, not merely raised, so a true left by p_renderEditDirty
            // gives way to the result of the comparison.
            edit->setBIsDirty(name != formerName || !edit->isEqual(former.get()));
        }
        if (const auto back = m_oItem->oBackEdit()) {
            const auto former = m_oTemp->oBackEdit();
            back->setBIsDirty(!back->isEqual(former.get()));
        }
    }
    m_oItem.reset();
    m_oTemp.reset();
    m_strTempStringValue.reset();
    if (m_vCtrlSlid)
        m_vCtrlSlid->p_stopPreview();
    finishSheet();
}

// Runs as the sheet's close callback. The pending field has to be committed before endEditting,
// which drops m_oItem; after that the typed value would no longer reach the segment.
void KZQuartzsPreviewWCtrl::windowWillClose()
{
    // A duration still being typed counts, as it would with a press on the sheet.
    if (m_strTempStringValue) {
        // m_strTempStringValue says that an edit is open but not in which field, so the focus
        // decides.
        if (m_edtDurationDisplay && m_edtDurationDisplay->hasFocus())
            controlTextDidEndEditing(m_edtDurationDisplay);
        else if (m_edtDurationAnimate && m_edtDurationAnimate->hasFocus())
            controlTextDidEndEditing(m_edtDurationAnimate);
    }
    endEditting();
}

void KZQuartzsPreviewWCtrl::done()
{
    closeSheet();
}

// After the write both rows are loaded again from the segment, so whatever it makes of the value
// is what the slider and the field show.
void KZQuartzsPreviewWCtrl::changeDurationDisplay()
{
    if (!m_oItem)
        return;
    m_oItem->setDSlideshowDisplay(m_sldDurationDisplay->floatValue());
    p_setupInterfaceDuration();
}

void KZQuartzsPreviewWCtrl::changeDurationAnimate()
{
    if (!m_oItem)
        return;
    m_oItem->setDSlideshowAnimate(m_sldDurationAnimate->floatValue());
    p_setupInterfaceDuration();
}

// The reload after the write also enables or disables the border's colour well and slider, which
// depend on this switch. The other decoration methods follow the same order: write, reload, mark
// dirty.
void KZQuartzsPreviewWCtrl::changePhotoBorder()
{
    const auto edit = m_oItem ? m_oItem->oRenderEdit() : nullptr;
    if (!edit)
        return;
    edit->setBImageBorder(m_btnPhotoBorder->isChecked());
    p_setupInterfaceRender();
    p_renderEditDirty();
}

void KZQuartzsPreviewWCtrl::changePhotoBorderColor()
{
    const auto edit = m_oItem ? m_oItem->oRenderEdit() : nullptr;
    if (!edit)
        return;
    edit->setClBorderColor(m_clwlPhotoBorder->color());
    p_setupInterfaceRender();
    p_renderEditDirty();
}

void KZQuartzsPreviewWCtrl::changePhotoBorderRatio()
{
    const auto edit = m_oItem ? m_oItem->oRenderEdit() : nullptr;
    if (!edit)
        return;
    edit->setDBorderRatio(m_sldPhotoBorder->floatValue());
    p_setupInterfaceRender();
    p_renderEditDirty();
}

void KZQuartzsPreviewWCtrl::changePhotoBack()
{
    const auto edit = m_oItem ? m_oItem->oRenderEdit() : nullptr;
    if (!edit)
        return;
    edit->setBImageBackground(m_btnPhotoBack->isChecked());
    p_setupInterfaceRender();
    p_renderEditDirty();
}

void KZQuartzsPreviewWCtrl::changePhotoBackColor()
{
    const auto edit = m_oItem ? m_oItem->oRenderEdit() : nullptr;
    if (!edit)
        return;
    edit->setClBackgroundColor(m_clwlPhotoBack->color());
    p_setupInterfaceRender();
    p_renderEditDirty();
}

void KZQuartzsPreviewWCtrl::changePhotoBackRatio()
{
    const auto edit = m_oItem ? m_oItem->oRenderEdit() : nullptr;
    if (!edit)
        return;
    edit->setDBackgroundRatio(m_sldPhotoBack->floatValue());
    p_setupInterfaceRender();
    p_renderEditDirty();
}

// Keeps the text from before the edit. The optional being set is also the sign that an edit is
// open, which windowWillClose and controlTextDidEndEditing test.
void KZQuartzsPreviewWCtrl::controlTextDidBeginEditing(QLineEdit* field)
{
    if (field)
        m_strTempStringValue = field->text();
}

// Commits one duration field. A field that is neither of the two, or an end without a beginning,
// only clears the kept text.
void KZQuartzsPreviewWCtrl::controlTextDidEndEditing(QLineEdit* field)
{
    KZFloatSlider* slider = nullptr;
    if (field && field == m_edtDurationDisplay)
        slider = m_sldDurationDisplay;
    else if (field && field == m_edtDurationAnimate)
        slider = m_sldDurationAnimate;
    if (!m_strTempStringValue || !slider) {
        m_strTempStringValue.reset();
        return;
    }
    const TextFieldValueRange range { 1, slider->minValue(), slider->maxValue() };
    ViewControllerHelper::kzEndEditing(field, 1, range, *m_strTempStringValue);
    // The number is read back after kzEndEditing has dealt with the text, so the slider and the
    // segment get what the field now holds and not the raw input.
    const float value = ViewControllerHelper::kzTextFieldValueOf(field);
    slider->setFloatValue(value);
    // The segment is written after the slider, so the field's value is the last one stored even if
    // moving the slider has already run its change method.
    if (m_oItem) {
        if (field == m_edtDurationDisplay)
            m_oItem->setDSlideshowDisplay(value);
        else
            m_oItem->setDSlideshowAnimate(value);
    }
    m_strTempStringValue.reset();
}

// Called by the grid after a click. Without a pool the segment is updated with no style data at
// all.
void KZQuartzsPreviewWCtrl::p_chooseQuartzName()
{
    if (!m_vCtrlSlid)
        return;
    const QString name = m_vCtrlSlid->strChosenName();
    const auto pool = KZQuartzPool::quartzPoolOf(KZQuartzPool::kTypeSlideshow);
    if (m_oItem)
        m_oItem->updateSlideshow(pool ? pool->infoDicOf(name) : std::nullopt);
    // Everything is reloaded, not just the style, because the segment's durations, its isSpecial
    // answer and its render edit are all read again after the update.
    p_setupInterfaceAll();
    p_renderEditDirty();
}

void KZQuartzsPreviewWCtrl::p_setupInterfaceAll()
{
    p_setupInterfaceDuration();
    p_setupInterfaceRender();
}

// Copies from the segment to the controls. Without a segment both rows are disabled and show 0; a
// segment that is special keeps its display duration editable but not its animation duration.
void KZQuartzsPreviewWCtrl::p_setupInterfaceDuration()
{
    // The pointers are null until loadWindow has run and again once the sheet is destroyed, so one
    // of them stands for the whole group.
    if (!m_sldDurationDisplay)
        return;
    const bool present = bool(m_oItem);
    const bool canAnimate = present && !m_oItem->isSpecial();
    const float display = present ? m_oItem->dSlideshowDisplay() : 0.0f;
    const float animate = present ? m_oItem->dSlideshowAnimate() : 0.0f;
    m_sldDurationDisplay->setEnabled(present);
    m_edtDurationDisplay->setEnabled(present);
    m_sldDurationAnimate->setEnabled(canAnimate);
    m_edtDurationAnimate->setEnabled(canAnimate);
    m_sldDurationDisplay->setFloatValue(display);
    m_sldDurationAnimate->setFloatValue(animate);
    m_edtDurationDisplay->setText(BoundValue::text("Float2StringTransformer", display));
    m_edtDurationAnimate->setText(BoundValue::text("Float2StringTransformer", animate));
}

// Loads the decoration controls, with fixed defaults when there is no render edit. The well and
// slider follow their switch only in being enabled: with the border off and a ratio of 0.4, the
// slider is greyed but still shows 0.4.
void KZQuartzsPreviewWCtrl::p_setupInterfaceRender()
{
    if (!m_btnPhotoBorder)
        return;
    const auto edit = m_oItem ? m_oItem->oRenderEdit() : nullptr;
    const bool present = bool(edit);
    const bool border = present ? edit->bImageBorder() : false;
    const QColor borderColor = present ? edit->clBorderColor() : QColor(Qt::white);
    const float borderRatio = present ? edit->dBorderRatio() : 0.7f;
    const bool back = present ? edit->bImageBackground() : false;
    const QColor backColor = present ? edit->clBackgroundColor() : QColor(Qt::black);
    const float backRatio = present ? edit->dBackgroundRatio() : 1.0f;
    m_btnPhotoBorder->setEnabled(present);
    m_btnPhotoBack->setEnabled(present);
    m_clwlPhotoBorder->setEnabled(present && border);
    m_sldPhotoBorder->setEnabled(present && border);
    m_clwlPhotoBack->setEnabled(present && back);
    m_sldPhotoBack->setEnabled(present && back);
    m_btnPhotoBorder->setChecked(border);
    m_btnPhotoBack->setChecked(back);
    m_clwlPhotoBorder->setColor(borderColor);
    m_clwlPhotoBack->setColor(backColor);
    m_sldPhotoBorder->setFloatValue(borderRatio);
    m_sldPhotoBack->setFloatValue(backRatio);
}

// Marks the edit dirty at once, while the sheet is still open; endEditting replaces this with its
// final comparison.
void KZQuartzsPreviewWCtrl::p_renderEditDirty()
{
    if (const auto edit = m_oItem ? m_oItem->oRenderEdit() : nullptr)
        edit->setBIsDirty(true);
}
