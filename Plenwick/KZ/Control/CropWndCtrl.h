// The photo crop sheet: the photo's preview with a crop rectangle that the mouse moves and
// resizes, and the crop's width and height in source pixels to type. The crop edit is written
// live, as whole source pixels, after every drag step and every typed value; there is no
// Cancel, only Reset (the whole photo) and Done.
//
// One controller lives as long as the slideshow editor; its window is made once and reused.
// startEditting runs the sheet modally on wndSheetedWindow and returns once Done (or the
// window's close) has ended it. Main thread only.
#pragma once

#include "KZ/UI/CropBackgroundView.h"
#include "KZ/UI/CropFrameView.h"

#include <QDialog>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>

#include <memory>

class KZRenderEditCrop;
class QLineEdit;
class QPushButton;

class CropWndCtrl : public QObject, public CropBackgroundViewDelegate, public CropFrameViewDelegate {
    Q_OBJECT

public:
    explicit CropWndCtrl(const QString& windowNibName = QStringLiteral("CropWndCtrl"));
    ~CropWndCtrl() override;

    QString windowNibName() const { return m_windowNibName; }
    QDialog* window() const { return m_window; }

    QWidget* wndSheetedWindow() const { return m_wndSheetedWindow; }
    void setWndSheetedWindow(QWidget* window);

    CropBackgroundView* vCropBackgroundView() const { return m_vCropBackgroundView; }
    CropFrameView* vCropFrameView() const { return m_vCropFrameView; }
    QLineEdit* edtCropW() const { return m_edtCropW; }
    QLineEdit* edtCropH() const { return m_edtCropH; }
    QLineEdit* edtCropX() const { return m_edtCropX; }
    QLineEdit* edtCropY() const { return m_edtCropY; }
    QPushButton* resetButton() const { return m_resetButton; }
    QPushButton* doneButton() const { return m_doneButton; }

    QImage imgCroppedImage() const { return m_imgCroppedImage; }
    std::shared_ptr<KZRenderEditCrop> oCropItem() const { return m_oCropItem; }
    QSizeF szSourceSize() const { return m_szSourceSize; }
    QString strTempStringValue() const { return m_strTempStringValue; }
    // True between startEditting and the end of the sheet.
    bool isEditting() const { return m_oCropItem != nullptr; }

    // Edits the crop in place: the preview image, the photo's size in source pixels and its
    // crop edit. Runs the sheet modally and returns after Done.
    void startEditting(const QImage& image, const QSizeF& size, const std::shared_ptr<KZRenderEditCrop>& crop);
    void endEditting();

    void reset();
    void done();

    // Model to views.
    void updateCropFrame();
    // Crop frame to fields to model.
    void updateCropRatioRectInformation() override;
    void setCropRectDisplayOnSuperview() override;
    // Fields to model.
    void syncCropItem();
    QRectF getVisualCropFrame() override;
    void cropBackgroundViewDidLayout() override;

    void controlTextDidBeginEditing(QLineEdit* field);
    void controlTextDidEndEditing(QLineEdit* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void awakeFromNib();
    void buildWindow();
    // What the sheet shows for a photo without a preview: a plain picture of its proportions.
    static QImage p_standInPicture(const QSizeF& size);

    QString m_windowNibName;
    QPointer<QDialog> m_window;
    QPointer<QWidget> m_wndSheetedWindow;
    CropBackgroundView* m_vCropBackgroundView = nullptr;
    CropFrameView* m_vCropFrameView = nullptr;
    QLineEdit* m_edtCropW = nullptr;
    QLineEdit* m_edtCropH = nullptr;
    QLineEdit* m_edtCropX = nullptr;
    QLineEdit* m_edtCropY = nullptr;
    QPushButton* m_resetButton = nullptr;
    QPushButton* m_doneButton = nullptr;

    QImage m_imgCroppedImage;
    std::shared_ptr<KZRenderEditCrop> m_oCropItem;
    QSizeF m_szSourceSize;
    QString m_strTempStringValue;
    // The field whose editing began and has not ended.
    QLineEdit* m_editingField = nullptr;
};
