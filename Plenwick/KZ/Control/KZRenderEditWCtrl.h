// The slideshow editor: a window-modal sheet on the main window in which the user edits one
// photo slideshow in place — its photo strip, a preview of the frame at the current time with
// the background music, adding and deleting photos, and the buttons of the ordering, style,
// audio and crop windows. Every change goes straight into the slideshow; there is no Cancel.
// Only the first segment of the slideshow's timeline is edited.
//
// Frames render on a latest-request queue: of the requests waiting behind a running render only
// the newest runs. The timeline's current time is written only by those renders (or while the
// queue is idle); the editor keeps its own copy of the time and length for the window.
#pragma once

#include "ImageFilter/Image.h"
#include "KZ/Control/KZSheetWCtrl.h"
#include "View/SlideshowEditView/KZDisplayView.h"
#include "View/SlideshowEditView/KZRenderThumbView.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class AudioLineCtrl;
class CropWndCtrl;
class KZQuartzsPreviewWCtrl;
class KZSortWCtrl;
class KZLastOperateQueue;
class KZRanger;
class KZRenderItem;
class KZSectionRenderItem;
class KZSlideshowItem;
class KZTimelineRender;
class QWidget;

class KZRenderEditWCtrl : public KZSheetWCtrl {
public:
    // Photos (hash ID) to thumbnails.
    using ThumbTable = QHash<QString, QImage>;

    // Cells are 100 x 100 points, 10 points apart; thumbnails are made within 160 x 120.
    static constexpr double kCellSide = 100;
    static constexpr double kCellGap = 10;
    static const QSizeF kThumbLimit;
    // The play timer's period.
    static constexpr int kPlayIntervalMs = 1000 / 30;

    explicit KZRenderEditWCtrl(const QString& windowNibName = QStringLiteral("KZRenderEditWCtrl"));
    ~KZRenderEditWCtrl() override;

    // 0: 4:3, any other value: 16:9. A different value rebuilds the renderer.
    int64_t enumDisplayRatio() const { return m_enumDisplayRatio; }
    void setEnumDisplayRatio(int64_t ratio);
    // The render height at a width of 960: 720 for 4:3, 540 for 16:9.
    int previewHeight() const;

    // Opens the editor on the slideshow and returns once Done has closed it.
    void startEditting(const std::shared_ptr<KZSectionRenderItem>& section);
    // The opening without the modal loop: the sheet is shown and the photos are prepared
    // behind the busy sheet; returns at once.
    void beginEditting(const std::shared_ptr<KZSectionRenderItem>& section);
    // Stops playing, waits for the renders, forgets the slideshow, empties the strip and closes.
    void endEditting();
    bool isEditting() const;

    // Actions of the window's buttons.
    void add();
    // The Delete button ("delete" is a keyword).
    void del();
    void play();
    // The ordering sheet, the style chooser, the background-audio window and the crop sheet:
    // each stops the preview, runs its window modally and brings its result back.
    void sort();
    void themes();
    void audio();
    void crop();
    void done();

    bool bIsPlaying() const;

    // State.
    std::shared_ptr<KZSectionRenderItem> oItem() const { return m_oItem; }
    std::shared_ptr<KZSectionRenderItem> section() const { return m_oItem; }
    const std::optional<ThumbTable>& dicModel() const { return m_dicModel; }
    std::vector<KZRenderThumbView*> aryThumbViews() const;
    const std::vector<std::shared_ptr<KZRanger>>& aryThumbRangers() const { return m_aryThumbRangers; }
    std::shared_ptr<KZTimelineRender> oTimelineRender() const { return m_oTimelineRender; }
    KZLastOperateQueue* oLastOperateQueue() const { return m_oLastOperateQueue.get(); }
    QString strNowID() const { return m_strNowID; }
    QTimer* tTimer() const { return m_tTimer; }
    uint64_t iMachTime() const { return m_iMachTime; }
    float dNowTime() const { return m_dNowTime; }
    float dDuration() const { return m_dDuration; }
    // Whether the slideshow was changed since the opening; closing then marks the project edited.
    bool bIsEdited() const { return m_bIsEdited; }
    void setBIsEdited(bool edited) { m_bIsEdited = edited; }

    // The secondary windows, made when the window loads and kept for the editor's life.
    KZSortWCtrl* wCtrlSort() const { return m_wCtrlSort.get(); }
    KZQuartzsPreviewWCtrl* wCtrlQuartzs() const { return m_wCtrlQuartzs.get(); }
    AudioLineCtrl* oAudiolineCtrl() const { return m_oAudiolineCtrl.get(); }
    CropWndCtrl* wCtrlCrop() const { return m_wCtrlCrop.get(); }

    // Outlets.
    QScrollArea* slvThumbs() const { return m_slvThumbs; }
    QWidget* vThumbsBack() const { return m_vThumbsBack; }
    KZDisplayView* vDisplay() const { return m_vDisplay; }
    QPushButton* btnPlay() const { return m_btnPlay; }
    QPushButton* btnAdd() const { return m_btnAdd; }
    QPushButton* btnDelete() const { return m_btnDelete; }
    QPushButton* btnSort() const { return m_btnSort; }
    QPushButton* btnThemes() const { return m_btnThemes; }
    QPushButton* btnAudio() const { return m_btnAudio; }
    QPushButton* btnCrop() const { return m_btnCrop; }
    QPushButton* btnDone() const { return m_btnDone; }

    // The steps the actions are made of, open for the secondary windows' actions and tests.
    //
    // Renderer of the slideshow's timeline at 960 x 720 (4:3) or 960 x 540; nil when closed.
    void p_updateTimelineRender();
    // After the opening's model adjustment, on the main thread: cells, layout, and the time
    // where the first photo is shown.
    void p_startEdittingFeedback();
    // Imports the files behind the busy sheet, then p_addFeedback.
    void p_addPaths(const QStringList& paths);
    void p_addFeedback();
    // Thumbnails for photos without a cell, the photos' time spans, the current photo kept
    // only while it is still in the segment. Runs on any thread while the renders are idle.
    void p_adjustModel();
    // Cells for the new thumbnails, the strip's cells put in photo order, the others removed.
    void p_adjustViews();
    void p_adjustLayout();
    // The edited (first) segment; nil when there is none.
    std::shared_ptr<KZSlideshowItem> p_slideshowItem() const;
    std::shared_ptr<KZRenderItem> p_renderItemOf(const QString& hashID) const;
    KZRenderThumbView* p_thumbViewOf(const QString& hashID) const;
    void p_renderViewClick(KZRenderThumbView* view);
    void p_chooseRenderID(const QString& hashID);
    void p_seekToRenderID(const QString& hashID);
    void p_updateInterfaceBase();
    void p_startPlaying();
    void p_stopPlaying();
    void p_playFeedback();
    void p_seekAt(float time);
    void p_playAt(float time);
    void p_playAt(float time, bool seek);
    void p_updatePreview(const pf::image::Image& image);
    void p_updateTimeline(float time);
    // What the renderer's clear request does on the main thread: playback restarted at the
    // current time (the music re-seeked, a fresh frame asked).
    void p_restartAfterClear();
    // Waits until no render runs or waits.
    void p_waitRenders();
    // The photo's preview as stored, read with its preview loaded only for the read; null when
    // it cannot be read.
    static QImage p_previewImageOf(const std::shared_ptr<KZRenderItem>& item);

protected:
    // The editor's window, made (and the render queue with it) on first use.
    KZSheetWindow* loadWindow() override;
    void windowDidLoad() override;

private:
    struct RenderTarget;
    void p_closeEditting();
    void p_joinWorker();
    void p_startWorker(std::function<void()> work);
    static QImage p_placeholderThumb();

    int64_t m_enumDisplayRatio = 0;

    QPointer<QScrollArea> m_slvThumbs;
    QPointer<QWidget> m_vThumbsBack;
    QPointer<KZDisplayView> m_vDisplay;
    QPointer<QPushButton> m_btnPlay;
    QPointer<QPushButton> m_btnAdd;
    QPointer<QPushButton> m_btnDelete;
    QPointer<QPushButton> m_btnSort;
    QPointer<QPushButton> m_btnThemes;
    QPointer<QPushButton> m_btnAudio;
    QPointer<QPushButton> m_btnCrop;
    QPointer<QPushButton> m_btnDone;

    std::shared_ptr<KZSectionRenderItem> m_oItem;
    std::optional<ThumbTable> m_dicModel;
    std::vector<QPointer<KZRenderThumbView>> m_aryThumbViews;
    std::vector<std::shared_ptr<KZRanger>> m_aryThumbRangers;
    std::shared_ptr<KZTimelineRender> m_oTimelineRender;
    // The renderer with the deep clear that the next render owes it.
    std::shared_ptr<RenderTarget> m_renderTarget;
    std::unique_ptr<KZLastOperateQueue> m_oLastOperateQueue;
    QString m_strNowID;
    QPointer<QTimer> m_tTimer;
    uint64_t m_iMachTime = 0;
    float m_dNowTime = 0;
    float m_dDuration = 0;
    bool m_bIsEdited = false;
    bool m_bClosing = false;
    // Counts openings, so that late results of a closed session are dropped.
    uint64_t m_session = 0;
    std::thread m_worker;
    std::unique_ptr<KZSortWCtrl> m_wCtrlSort;
    std::unique_ptr<KZQuartzsPreviewWCtrl> m_wCtrlQuartzs;
    std::unique_ptr<AudioLineCtrl> m_oAudiolineCtrl;
    std::unique_ptr<CropWndCtrl> m_wCtrlCrop;
};
