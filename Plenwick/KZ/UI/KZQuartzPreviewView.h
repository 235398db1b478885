// One cell of the style grid: a composition's thumbnail (or, while it plays, its live preview
// frame) with the composition's name under it, a yellow highlight while chosen. The pointer
// entering and leaving the cell and a press on it are reported to the owner.
//
// rctImage and rctTitle are in the widget's coordinates (y down): for the 130 x 115 cell the
// picture is (5, 5, 120, 87.5) and the title band the 22.5 points under it.
#pragma once

#include "KZ/UI/KZDropShadow.h"

#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>

class KZQuartzPreviewView : public QWidget {
public:
    using Block = std::function<void(KZQuartzPreviewView*)>;

    static QSizeF previewViewSize() { return { 130, 115 }; }
    static double previewGap() { return 5; }

    static KZQuartzPreviewView* quartzPreviewViewOf(
        const QRectF& frame, const QString& title, const QImage& preview, QWidget* parent = nullptr);

    QString strTitle() const { return m_strTitle; }
    QImage imgStatic() const { return m_imgStatic; }
    QImage imgDynamic() const { return m_imgDynamic; }
    QRectF rctImage() const { return m_rctImage; }
    QRectF rctTitle() const { return m_rctTitle; }
    bool bCanPreview() const { return m_bCanPreview; }
    void setBCanPreview(bool can) { m_bCanPreview = can; }
    bool bCanChoose() const { return m_bCanChoose; }
    void setBCanChoose(bool can) { m_bCanChoose = can; }
    bool bIsChosen() const { return m_bIsChosen; }
    // Redraws only on a change.
    void setBIsChosen(bool chosen);

    void setUpMouseEnter(Block enter, Block down, Block exit);
    // The live frame, or a null image for the thumbnail; redraws only on a change.
    void update(const QImage& frame);
    using QWidget::update;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    KZQuartzPreviewView(const QRectF& frame, const QString& title, const QImage& preview, QWidget* parent);
    // The title's outline and both shadows only change with the cell, so they are made on the
    // first paint rather than on every live frame.
    void p_prepareDecoration();

    QString m_strTitle;
    QImage m_imgStatic;
    QImage m_imgDynamic;
    QRectF m_rctImage;
    QRectF m_rctTitle;
    bool m_bCanPreview = true;
    bool m_bCanChoose = true;
    bool m_bIsChosen = false;
    Block m_blkEnter;
    Block m_blkDown;
    Block m_blkExit;
    bool m_bDecorated = false;
    KZDropShadow::Shadow m_oImageShadow;
    QPainterPath m_pathTitle;
    KZDropShadow::Shadow m_oTitleShadow;
};
