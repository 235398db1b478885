// The style chooser sheet: a grid of animated style previews, the segment's two durations and
// the decoration of its photos (border and background, each with on/off, colour and ratio).
// Every change goes into the segment at once; Done compares the segment with the copy taken at
// the opening and sets its two dirty flags from that. Made once and reused; each opening runs
// modally on the window it is given and returns when the sheet has closed.
#pragma once

#include "KZ/Control/KZSheetWCtrl.h"
#include "KZ/UI/KZColorWell.h"
#include "KZ/UI/KZFloatSlider.h"

#include <QCheckBox>
#include <QColor>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include <memory>
#include <optional>

class KZQuartzPreviewVCtrl;
class KZSlideshowItem;
class QWidget;

class KZQuartzsPreviewWCtrl : public KZSheetWCtrl {
public:
    explicit KZQuartzsPreviewWCtrl(const QString& windowNibName = QStringLiteral("KZQuartzsPreviewWCtrl"));
    ~KZQuartzsPreviewWCtrl() override;

    // Opens the sheet for the segment and runs it modally; returns once Done has closed it.
    void startEditting(const std::shared_ptr<KZSlideshowItem>& item);
    // Sets the dirty flags and closes the sheet.
    void endEditting();
    bool isEditting() const { return isSheetShown(); }

    // Actions; each reads its control.
    void changeDurationDisplay();
    void changeDurationAnimate();
    void changePhotoBorder();
    void changePhotoBorderColor();
    void changePhotoBorderRatio();
    void changePhotoBack();
    void changePhotoBackColor();
    void changePhotoBackRatio();
    void done();

    // Text editing of the two duration fields.
    void controlTextDidBeginEditing(QLineEdit* field);
    void controlTextDidEndEditing(QLineEdit* field);

    // Outlets and state.
    QWidget* vPreview() const { return m_vPreview; }
    KZFloatSlider* sldDurationDisplay() const { return m_sldDurationDisplay; }
    QLineEdit* edtDurationDisplay() const { return m_edtDurationDisplay; }
    KZFloatSlider* sldDurationAnimate() const { return m_sldDurationAnimate; }
    QLineEdit* edtDurationAnimate() const { return m_edtDurationAnimate; }
    QCheckBox* btnPhotoBorder() const { return m_btnPhotoBorder; }
    KZColorWell* clwlPhotoBorder() const { return m_clwlPhotoBorder; }
    KZFloatSlider* sldPhotoBorder() const { return m_sldPhotoBorder; }
    QCheckBox* btnPhotoBack() const { return m_btnPhotoBack; }
    KZColorWell* clwlPhotoBack() const { return m_clwlPhotoBack; }
    KZFloatSlider* sldPhotoBack() const { return m_sldPhotoBack; }
    QPushButton* btnDone() const { return m_btnDone; }
    KZQuartzPreviewVCtrl* vCtrlSlid() const { return m_vCtrlSlid.get(); }
    std::shared_ptr<KZSlideshowItem> oItem() const { return m_oItem; }
    std::shared_ptr<KZSlideshowItem> oTemp() const { return m_oTemp; }
    const std::optional<QString>& strTempStringValue() const { return m_strTempStringValue; }

    // Internal steps, open for the tests.
    void p_chooseQuartzName();
    void p_setupInterfaceAll();
    void p_setupInterfaceDuration();
    // A duration field's value as the field shows it, 0 without a segment.
    QString p_durationText(QLineEdit* field) const;
    void p_setupInterfaceRender();
    void p_renderEditDirty();

protected:
    // The window is made (with its style grid) on first use; ordered out until an opening.
    KZSheetWindow* loadWindow() override;
    void windowDidLoad() override;

private:
    void windowWillClose();

    QPointer<QWidget> m_vPreview;
    QPointer<KZFloatSlider> m_sldDurationDisplay;
    QPointer<QLineEdit> m_edtDurationDisplay;
    QPointer<KZFloatSlider> m_sldDurationAnimate;
    QPointer<QLineEdit> m_edtDurationAnimate;
    QPointer<QCheckBox> m_btnPhotoBorder;
    QPointer<KZColorWell> m_clwlPhotoBorder;
    QPointer<KZFloatSlider> m_sldPhotoBorder;
    QPointer<QCheckBox> m_btnPhotoBack;
    QPointer<KZColorWell> m_clwlPhotoBack;
    QPointer<KZFloatSlider> m_sldPhotoBack;
    QPointer<QPushButton> m_btnDone;
    std::unique_ptr<KZQuartzPreviewVCtrl> m_vCtrlSlid;
    std::shared_ptr<KZSlideshowItem> m_oItem;
    std::shared_ptr<KZSlideshowItem> m_oTemp;
    std::optional<QString> m_strTempStringValue;
};
