/*
 * Runs a modal crop sheet that holds the crop in three forms: ratios in the crop item, whole
 * source pixels in the line edits, and a rectangle in the frame view. updateCropFrame turns ratios
 * into the rectangle, updateCropRatioRectInformation turns the rectangle into field values, and
 * syncCropItem turns the fields back into ratios. Opening and Reset go from ratios to rectangle to
 * fields; a typed size goes from field to ratios to rectangle. The crop item also serves as the
 * editing flag, so it is dropped only after the last sync.
 */
#include "KZ/Control/CropWndCtrl.h"

#include "AppExtention/Function/ViewControllerHelper.h"
#include "KZ/Model/Render/KZRenderEditCrop.h"
#include "KZ/UI/CropTopBackView.h"
#include "KZ/UI/KZUIBotBackView.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

using namespace ViewControllerHelper;

namespace {

// Only Done ends the sheet: the close box and Escape take the same way.
class CropSheetDialog : public QDialog {
public:
    std::function<void()> closeHandler;

    void reject() override
    {
        // The handler finishes through done(), which does not call reject(), so this does not call
        // itself again.
        if (closeHandler)
            closeHandler();
        else
            QDialog::reject();
    }
};

// Source pixels are counted whole, toward zero. The geometry goes through floats and back, so
// a value that is whole up to rounding noise stays that whole number instead of losing a pixel
// at every opening.
double wholePixels(double value)
{
    // trunc would pass an infinity or a NaN straight through to the field's text.
    if (!std::isfinite(value))
        return 0;
    constexpr double kNoise = 1e-3;
    // 299.9996 is nudged to 300.0006 and gives 300, while 299.99 still gives 299. The nudge points
    // away from zero, so negative values behave the same way.
    return std::trunc(value + (value >= 0 ? kNoise : -kNoise));
}

} // namespace

CropWndCtrl::CropWndCtrl(const QString& windowNibName)
    : m_windowNibName(windowNibName)
{
    // Origin fields the user never types into: the origin changes only by dragging.
    m_edtCropX = new QLineEdit;
    m_edtCropY = new QLineEdit;
    // The window comes first: awakeFromNib connects the views and fields made there.
    buildWindow();
    awakeFromNib();
}

CropWndCtrl::~CropWndCtrl()
{
    m_editingField = nullptr;
    // The pointer is null when a parent window has already destroyed the sheet; its child views
    // and fields are then gone too and must not be touched.
    if (m_window) {
        m_vCropFrameView->setDelegate(nullptr);
        m_vCropBackgroundView->setDelegate(nullptr);
        m_edtCropW->removeEventFilter(this);
        m_edtCropH->removeEventFilter(this);
        delete m_window.data();
    }
    // The origin fields have no parent widget, so deleting the window does not delete them.
    delete m_edtCropX;
    delete m_edtCropY;
}

void CropWndCtrl::buildWindow()
{
    auto* dialog = new CropSheetDialog;
    dialog->closeHandler = [this] { endEditting(); };
    m_window = dialog;
    dialog->setObjectName(m_windowNibName);
    dialog->setWindowTitle(tr("Crop"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->resize(640, 540);

    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new CropTopBackView(dialog);
    top->setObjectName(QStringLiteral("cropTopBar"));
    top->setFixedHeight(40);
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(12, 6, 12, 8);
    auto addField = [&](const QString& title, const QString& name) {
        auto* label = new QLabel(title, top);
        label->setStyleSheet(QStringLiteral("color: rgb(210, 210, 210);"));
        auto* field = new QLineEdit(top);
        field->setObjectName(name);
        field->setFixedWidth(70);
        field->setAlignment(Qt::AlignRight);
        topRow->addWidget(label);
        topRow->addWidget(field);
        return field;
    };
    m_edtCropW = addField(tr("Width:"), QStringLiteral("edtCropW"));
    topRow->addSpacing(12);
    m_edtCropH = addField(tr("Height:"), QStringLiteral("edtCropH"));
    auto* unit = new QLabel(tr("pixels"), top);
    unit->setStyleSheet(QStringLiteral("color: rgb(160, 160, 160);"));
    topRow->addWidget(unit);
    topRow->addStretch(1);
    column->addWidget(top);

    m_vCropBackgroundView = new CropBackgroundView(dialog);
    m_vCropBackgroundView->setObjectName(QStringLiteral("vCropBackgroundView"));
    m_vCropBackgroundView->setMinimumSize(240, 180);
    column->addWidget(m_vCropBackgroundView, 1);
    // The frame lives in the background view's coordinates: it is its subview.
    m_vCropFrameView = new CropFrameView(m_vCropBackgroundView);
    m_vCropFrameView->setObjectName(QStringLiteral("vCropFrameView"));

    auto* bottom = new KZUIBotBackView(dialog);
    bottom->setObjectName(QStringLiteral("cropBottomBar"));
    auto* buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(12, 8, 12, 8);
    m_resetButton = new QPushButton(tr("Reset"), bottom);
    m_resetButton->setObjectName(QStringLiteral("reset"));
    // Buttons in a dialog are auto-default in Qt, so Return in a size field would press one. With
    // this off, Return only commits the field.
    m_resetButton->setAutoDefault(false);
    m_doneButton = new QPushButton(tr("Done"), bottom);
    m_doneButton->setObjectName(QStringLiteral("done"));
    m_doneButton->setAutoDefault(false);
    buttons->addWidget(m_resetButton);
    buttons->addStretch(1);
    buttons->addWidget(m_doneButton);
    column->addWidget(bottom);

    QObject::connect(m_resetButton, &QPushButton::clicked, this, [this] { reset(); });
    QObject::connect(m_doneButton, &QPushButton::clicked, this, [this] { done(); });
}

void CropWndCtrl::awakeFromNib()
{
    m_vCropBackgroundView->setDelegate(this);
    m_vCropFrameView->setDelegate(this);
    m_edtCropW->installEventFilter(this);
    m_edtCropH->installEventFilter(this);
    // Return ends an edit as leaving the field does; the field keeps the focus for the next one.
    for (QLineEdit* field : { m_edtCropW, m_edtCropH }) {
        QObject::connect(field, &QLineEdit::returnPressed, this, [this, field] {
            // Ending and beginning again makes the committed text the fallback for the next edit.
            // Return on a field with no open edit is ignored.
            if (m_editingField != field)
                return;
            controlTextDidEndEditing(field);
            controlTextDidBeginEditing(field);
        });
    }
    // There is no crop item yet, so the frame takes the whole photo and the sync writes nothing.
    updateCropFrame();
    updateCropRatioRectInformation();
}

void CropWndCtrl::setWndSheetedWindow(QWidget* window)
{
    m_wndSheetedWindow = window;
}

void CropWndCtrl::startEditting(
    const QImage& image, const QSizeF& size, const std::shared_ptr<KZRenderEditCrop>& crop)
{
    // A sheet that is already up keeps its photo and crop item; a second call is dropped.
    if (!m_window || isEditting())
        return;
    m_imgCroppedImage = image;
    m_szSourceSize = size;
    m_oCropItem = crop;

    // A sheet belongs to its window: it stays over it and goes with it.
    if (m_window->parentWidget() != m_wndSheetedWindow)
        m_window->setParent(m_wndSheetedWindow, m_window->windowFlags() | Qt::Sheet);
    m_window->setWindowModality(Qt::WindowModal);
    // Lay the window out now, so the photo's place is known before it shows.
    if (QLayout* layout = m_window->layout())
        layout->activate();

    updateCropFrame();
    updateCropRatioRectInformation();
    // Drags, typing and resizes are handled inside this nested event loop, which ends when
    // endEditting calls done(). By then the image and the crop item have been released.
    m_window->exec();
}

void CropWndCtrl::endEditting()
{
    if (!m_window)
        return;
    // Leaving a size field commits what was typed into it.
    if (QWidget* focus = m_window->focusWidget(); focus && focus->hasFocus())
        focus->clearFocus();
    // Catches an edit that is still open because no focus-out arrived, for example when the sheet
    // does not hold the keyboard focus.
    if (m_editingField)
        controlTextDidEndEditing(m_editingField);
    // This has to precede the reset of the item, since the sync returns at once without one.
    syncCropItem();
    m_imgCroppedImage = QImage();
    m_oCropItem.reset();
    m_strTempStringValue.clear();
    m_vCropBackgroundView->setDisplayImage(QImage());
    m_vCropBackgroundView->update();
    m_window->done(QDialog::Accepted);
}

void CropWndCtrl::reset()
{
    if (m_oCropItem)
        m_oCropItem->reset();
    // The frame is placed from the reset ratios first, then read back to fill the fields.
    updateCropFrame();
    updateCropRatioRectInformation();
}

void CropWndCtrl::done()
{
    endEditting();
}

void CropWndCtrl::updateCropFrame()
{
    m_vCropBackgroundView->setDisplayImage(m_imgCroppedImage);
    // The ratios are relative to the drawn photo, so its rectangle is worked out before the crop
    // is placed.
    m_vCropBackgroundView->makeDisplayImageRect();
    m_vCropBackgroundView->update();
    const QRectF img = m_vCropBackgroundView->displayImageFrame();
    m_vCropFrameView->setLimitedRect(img);
    const float x = m_oCropItem ? m_oCropItem->dRatioX() : 0.0f;
    const float y = m_oCropItem ? m_oCropItem->dRatioY() : 0.0f;
    const float w = m_oCropItem ? m_oCropItem->dRatioW() : 1.0f;
    const float h = m_oCropItem ? m_oCropItem->dRatioH() : 1.0f;
    // With the photo drawn at (20, 10) and 400 x 300 in size, ratios of 0.25, 0.5, 0.5 and 0.5
    // give a rectangle at (120, 160) of 200 x 150.
    m_vCropFrameView->setDisplayRect(
        QRectF(img.x() + img.width() * x, img.y() + img.height() * y, img.width() * w, img.height() * h));
}

void CropWndCtrl::updateCropRatioRectInformation()
{
    const QRectF img = m_vCropBackgroundView->displayImageFrame();
    // Nothing is laid out yet: there is no frame to read.
    if (!(img.width() > 0) || !(img.height() > 0))
        return;
    const QRectF r = m_vCropFrameView->getDisplayRect();
    const double sw = m_szSourceSize.width();
    const double sh = m_szSourceSize.height();
    // A photo 4000 pixels wide drawn 400 wide has ten source pixels to each view pixel, so a frame
    // 30 from the photo's left edge gives x = 300.
    const double x = wholePixels(sw * (r.x() - img.x()) / img.width());
    const double y = wholePixels(sh * (r.y() - img.y()) / img.height());
    const double w = wholePixels(sw * r.width() / img.width());
    const double h = wholePixels(sh * r.height() / img.height());
    m_edtCropX->setText(kzStringOf(float(x), 0));
    m_edtCropY->setText(kzStringOf(float(y), 0));
    m_edtCropW->setText(kzStringOf(float(w), 0));
    m_edtCropH->setText(kzStringOf(float(h), 0));
    // The ratios are taken from the rounded fields, so the model holds the same whole pixels that
    // the sheet shows.
    syncCropItem();
}

void CropWndCtrl::setCropRectDisplayOnSuperview()
{
    m_vCropBackgroundView->update();
}

void CropWndCtrl::syncCropItem()
{
    const double sw = m_szSourceSize.width();
    const double sh = m_szSourceSize.height();
    // Keeps the divisions below away from a zero size; written this way the test also turns away
    // NaN.
    if (!m_oCropItem || !(sw > 0) || !(sh > 0))
        return;
    // An x of 300 in a photo 4000 pixels wide is stored as 0.075.
    m_oCropItem->setDRatioX(float(kzTextFieldValueOf(m_edtCropX) / sw));
    m_oCropItem->setDRatioY(float(kzTextFieldValueOf(m_edtCropY) / sh));
    m_oCropItem->setDRatioW(float(kzTextFieldValueOf(m_edtCropW) / sw));
    m_oCropItem->setDRatioH(float(kzTextFieldValueOf(m_edtCropH) / sh));
}

QRectF CropWndCtrl::getVisualCropFrame()
{
    return m_vCropFrameView->getDisplayRect();
}

void CropWndCtrl::cropBackgroundViewDidLayout()
{
    // A new size places the photo anew; the frame follows from the model, which is unchanged.
    if (isEditting())
        updateCropFrame();
}

void CropWndCtrl::controlTextDidBeginEditing(QLineEdit* field)
{
    m_editingField = field;
    // Kept so that an entry that is not valid can be replaced by the text from before the edit.
    m_strTempStringValue = field->text();
}

void CropWndCtrl::controlTextDidEndEditing(QLineEdit* field)
{
    // Return, a focus-out and endEditting can each try to end the same edit. The marker is cleared
    // below, so only the first one commits.
    if (m_editingField != field)
        return;
    m_editingField = nullptr;
    const QRectF img = m_vCropBackgroundView->displayImageFrame();
    const double sw = m_szSourceSize.width();
    const double sh = m_szSourceSize.height();
    // The view's minimum is converted to source pixels: 20 x 20 on a photo 4000 pixels wide drawn
    // 400 wide makes m = 200.
    const QSizeF minSize = m_vCropFrameView->minSize();
    // One scale serves both axes: the photo is drawn with its own proportions.
    const double m = img.width() > 0 ? std::floor(std::min(minSize.width(), minSize.height()) * sw / img.width()) : 0;
    const bool isWidth = field == m_edtCropW;
    const QString text = field->text();
    if (kzIsStringValid(text)) {
        const double limit = isWidth ? sw : sh;
        const double origin = kzTextFieldValueOf(isWidth ? m_edtCropX : m_edtCropY);
        double value = kzTextFieldValueOf(field);
        // The later bounds win over the earlier ones. In a photo 4000 pixels wide with the origin
        // at 3000, a typed 5000 is cut to 4000 and then to the 1000 that remain right of the
        // origin.
        value = std::max(value, m);
        value = std::min(value, limit);
        if (origin + value > limit)
            value = limit - origin;
        field->setText(kzStringOf(float(value), 0));
    } else {
        field->setText(m_strTempStringValue);
    }
    m_strTempStringValue.clear();
    // The frame is drawn from the ratios, so they must take the new value first.
    syncCropItem();
    updateCropFrame();
}

bool CropWndCtrl::eventFilter(QObject* watched, QEvent* event)
{
    // A field being destroyed (its window going first) is no longer a line edit: left alone.
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field && (field == m_edtCropW || field == m_edtCropH)) {
        // An edit begins once per field; beginning again midway would replace the fallback with
        // half-typed text.
        if (event->type() == QEvent::FocusIn && m_editingField != field)
            controlTextDidBeginEditing(field);
        else if (event->type() == QEvent::FocusOut && m_editingField == field)
            controlTextDidEndEditing(field);
    }
    // The base filter returns false, so the field still handles its own focus events.
    return QObject::eventFilter(watched, event);
}
