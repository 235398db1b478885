// The style grid: every composition of one library pool as a cell (thumbnail and name) in a
// scrolling grid. While the pointer rests on a cell the cell plays a looping live preview of
// its composition, made from the sample photos at 30 frames a second and double speed; a click
// chooses the cell and tells the owner.
#pragma once

#include "KZ/UI/KZQuartzPreviewView.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

class KZSlideshowRender;
class QWidget;

class KZQuartzPreviewVCtrl : public QObject {
public:
    // The pool type's grid; its cells are built when its view is first asked for.
    static std::unique_ptr<KZQuartzPreviewVCtrl> quartzPreviewVCtrlOf(int64_t type);
    ~KZQuartzPreviewVCtrl() override;

    // The sample photo number i of the previews: "Preview<i>.png" in the application's images.
    static QString samplePhotoPath(int64_t index);

    // The grid's view (the scroll area), made on first use.
    QScrollArea* view();
    QScrollArea* slvBackView() const { return m_slvBackView; }
    QWidget* vContentView() const { return m_vContentView; }
    int64_t enType() const { return m_enType; }

    void setupFeedback(std::function<void()> feedback) { m_blkFeedback = std::move(feedback); }

    // The chosen cell's title; empty when none is chosen. Setting a name chooses the cell of
    // that title (the last one, should two share it), or none.
    QString strChosenName() const;
    void setStrChosenName(const QString& name);

    void scrollToUp();
    void scrollToVisible();

    const QList<KZQuartzPreviewView*>& aryPreviewViews() const { return m_aryPreviewViews; }
    KZQuartzPreviewView* vDisplayView() const { return m_vDisplayView; }
    KZQuartzPreviewView* vChosenView() const { return m_vChosenView; }
    std::shared_ptr<KZSlideshowRender> oDisplayRender() const { return m_oDisplayRender; }
    float dDuration() const { return m_dDuration; }
    float dNowTime() const { return m_dNowTime; }
    QTimer* tTimer() const { return m_tTimer; }
    uint64_t iMarkTime() const { return m_iMarkTime; }
    void setIMarkTime(uint64_t ticks) { m_iMarkTime = ticks; }
    // The sample photos the current preview got.
    int64_t iSampleCount() const { return m_iSampleCount; }
    // Where the sample photos are read from; the application's images folder unless set.
    void setStrSampleFolder(const QString& folder) { m_strSampleFolder = folder; }

    // Internal steps, open for the tests.
    void p_layout();
    void p_mouseEnter(KZQuartzPreviewView* view);
    void p_mouseDown(KZQuartzPreviewView* view);
    void p_mouseExit(KZQuartzPreviewView* view);
    void p_previewTick();
    void p_stopPreview();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit KZQuartzPreviewVCtrl(int64_t type);
    void loadView();
    void awakeFromNib();
    void p_startPreview();

    int64_t m_enType = 0;
    QPointer<QScrollArea> m_slvBackView;
    QPointer<QWidget> m_vContentView;
    std::function<void()> m_blkFeedback;
    QList<KZQuartzPreviewView*> m_aryPreviewViews;
    QPointer<KZQuartzPreviewView> m_vDisplayView;
    QPointer<KZQuartzPreviewView> m_vChosenView;
    std::shared_ptr<KZSlideshowRender> m_oDisplayRender;
    float m_dDuration = 0;
    float m_dNowTime = 0;
    QPointer<QTimer> m_tTimer;
    uint64_t m_iMarkTime = 0;
    int64_t m_iSampleCount = 0;
    QString m_strSampleFolder;
};
