/*
 * Edits one section's slideshow in a window with a preview, a strip of photo cells, playback and
 * several secondary editors. A seek or a timer tick goes through p_playAt, which queues a render
 * job; the finished frame is posted back to the main thread for display. After a change of photos
 * the order is p_adjustModel, p_adjustViews, p_adjustLayout and then a seek, since each step reads
 * what the one before it left. Work that changes the segment first waits for the renders, which
 * read the same objects. Callbacks carry the window and m_session, so results from an earlier
 * opening are dropped.
 */
#include "KZ/Control/KZRenderEditWCtrl.h"

#include "AppExtention/Function/ImageHelper.h"
#include "AppExtention/Function/SlicedImage.h"
#include "AudioEdit/AudioEditItemView.h"
#include "AudioEdit/AudioEditView.h"
#include "AudioEdit/AudioLineCtrl.h"
#include "AudioEdit/MediaItem.h"
#include "Controller/MainWindowController.h"
#include "ControllerFunction.h"
#include "DVDProduction/AudioPlayer.h"
#include "KZ/Common/KZLastOperateQueue.h"
#include "KZ/Common/KZMachTime.h"
#include "KZ/Common/KZRanger.h"
#include "KZ/Control/CropWndCtrl.h"
#include "KZ/Control/KZQuartzsPreviewWCtrl.h"
#include "KZ/Control/KZSortWCtrl.h"
#include "KZ/Model/Render/KZQuartzPool.h"
#include "KZ/Model/Render/KZRenderEditCrop.h"
#include "KZ/Model/Render/KZRenderItem.h"
#include "KZ/Model/Render/KZRenderSizer.h"
#include "KZ/Model/Render/KZTimelineRender.h"
#include "KZ/Model/Resource/KZResourceItem.h"
#include "KZ/Model/Section/KZSectionRenderItem.h"
#include "KZ/Model/Timeline/KZSlideshowItem.h"
#include "KZ/Model/Timeline/KZTimelineItem.h"
#include "KZ/UI/KZBusyWndCtrl.h"
#include "View/SlideshowEditView/KZDisplayView.h"
#include "View/SlideshowEditView/KZRenderThumbView.h"

#include "Korrafin/Base/LMFunctions.h"

#include "Core/MainThread.h"

#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

const QSizeF KZRenderEditWCtrl::kThumbLimit(160, 120);

namespace {

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& title)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(name);
    // Without this, Return in the dialog could press one of the buttons; NoFocus below keeps a
    // click from moving the keyboard focus to it.
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// A renderer and the timeline it draws, with the deep clear the next render owes it. Renders
// hold it, so a renderer replaced meanwhile finishes its frame on its own.
struct KZRenderEditWCtrl::RenderTarget {
    std::shared_ptr<KZTimelineRender> render;
    std::shared_ptr<KZTimelineItem> timeline;
    // Atomic because p_playFeedback sets it on the main thread while a render job takes it on the
    // queue.
    std::atomic<bool> deepClear { false };
};

KZRenderEditWCtrl::KZRenderEditWCtrl(const QString& windowNibName)
    : KZSheetWCtrl(windowNibName)
{
}

// The timer goes first so that no tick can queue another render while the queue and the worker are
// being shut down.
KZRenderEditWCtrl::~KZRenderEditWCtrl()
{
    if (m_tTimer)
        delete m_tTimer.data();
    // Renders and the worker report through the window; once they are done and it is gone,
    // their late reports are dropped.
    m_oLastOperateQueue.reset();
    p_joinWorker();
    // Deleting the window empties the QPointer copies held by posted callbacks. They test that
    // pointer before reading a member, so a late one does not touch the destroyed controller.
    delete m_window.data();
}

// Window ------------------------------------------------------------------------------------

void KZRenderEditWCtrl::setEnumDisplayRatio(int64_t ratio)
{
    // A renderer is built for one output size, so a new ratio needs a new renderer. Jobs already
    // queued keep the target they captured.
    if (ratio == m_enumDisplayRatio)
        return;
    m_enumDisplayRatio = ratio;
    p_updateTimelineRender();
}

// Must agree with the size in p_updateTimelineRender: ratio 0 gives 960 by 720, which is 4:3, and
// any other value gives 960 by 540, which is 16:9.
int KZRenderEditWCtrl::previewHeight() const
{
    return m_enumDisplayRatio != 0 ? 540 : 720;
}

KZSheetWindow* KZRenderEditWCtrl::loadWindow()
{
    // Whichever way the window closes (Done, Escape, the close box), the editor first lets go
    // of its slideshow.
    auto* window = new KZSheetWindow(
        wndSheetedWindow(), windowNibName(), QStringLiteral("Slideshow"), [this] { p_closeEditting(); });
    window->setFixedSize(780, 640);

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);

    m_vDisplay = new KZDisplayView(window);
    m_vDisplay->setObjectName(QStringLiteral("vDisplay"));
    m_vDisplay->setClBack(Qt::black);
    // The width is the window's 780 less two margins of 10; 428 is the matching 16:9 height,
    // rounded up from 427.5.
    m_vDisplay->setFixedSize(760, 428);
    layout->addWidget(m_vDisplay, 0, Qt::AlignHCenter);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    m_btnPlay = makeButton(window, QStringLiteral("btnPlay"), QString());
    m_btnPlay->setIconSize(QSize(24, 24));
    m_btnPlay->setToolTip(QStringLiteral("Play"));
    m_btnAdd = makeButton(window, QStringLiteral("btnAdd"), QStringLiteral("Add"));
    m_btnDelete = makeButton(window, QStringLiteral("btnDelete"), QStringLiteral("Delete"));
    m_btnSort = makeButton(window, QStringLiteral("btnSort"), QStringLiteral("Sort"));
    m_btnThemes = makeButton(window, QStringLiteral("btnThemes"), QStringLiteral("Themes"));
    m_btnAudio = makeButton(window, QStringLiteral("btnAudio"), QStringLiteral("Audio"));
    m_btnCrop = makeButton(window, QStringLiteral("btnCrop"), QStringLiteral("Crop"));
    m_btnDone = makeButton(window, QStringLiteral("btnDone"), QStringLiteral("Done"));
    for (QPushButton* button : { m_btnPlay.data(), m_btnAdd.data(), m_btnDelete.data(), m_btnSort.data(),
             m_btnThemes.data(), m_btnAudio.data(), m_btnCrop.data() })
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(m_btnDone);
    layout->addLayout(buttons);
    QObject::connect(m_btnPlay, &QPushButton::clicked, window, [this] { play(); });
    QObject::connect(m_btnAdd, &QPushButton::clicked, window, [this] { add(); });
    QObject::connect(m_btnDelete, &QPushButton::clicked, window, [this] { del(); });
    QObject::connect(m_btnSort, &QPushButton::clicked, window, [this] { sort(); });
    QObject::connect(m_btnThemes, &QPushButton::clicked, window, [this] { themes(); });
    QObject::connect(m_btnAudio, &QPushButton::clicked, window, [this] { audio(); });
    QObject::connect(m_btnCrop, &QPushButton::clicked, window, [this] { crop(); });
    QObject::connect(m_btnDone, &QPushButton::clicked, window, [this] { done(); });

    m_slvThumbs = new QScrollArea(window);
    m_slvThumbs->setObjectName(QStringLiteral("slvThumbs"));
    m_slvThumbs->setWidgetResizable(false);
    m_slvThumbs->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always shown, so that the strip's height does not change with the number of photos.
    m_slvThumbs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_slvThumbs->setFrameShape(QFrame::NoFrame);
    // Room for a cell, 8 pixels to spare and the scroll bar, which takes its height from the same
    // widget.
    m_slvThumbs->setFixedHeight(int(kCellSide) + 8 + m_slvThumbs->horizontalScrollBar()->sizeHint().height());
    // Made without a parent because setWidget hands its ownership to the scroll area.
    m_vThumbsBack = new QWidget;
    m_vThumbsBack->setObjectName(QStringLiteral("vThumbsBack"));
    m_slvThumbs->setWidget(m_vThumbsBack);
    layout->addWidget(m_slvThumbs);
    layout->addStretch(1);

    p_updateInterfaceBase();
    return window;
}

void KZRenderEditWCtrl::windowDidLoad()
{
    m_oLastOperateQueue = std::make_unique<KZLastOperateQueue>();
    // The secondary windows are made once; three are sheets on this window.
    m_wCtrlSort = std::make_unique<KZSortWCtrl>();
    m_wCtrlSort->setWndSheetedWindow(m_window);
    m_wCtrlSort->window()->hide();
    m_wCtrlQuartzs = std::make_unique<KZQuartzsPreviewWCtrl>();
    // The host must be set before window() makes the sheet, because that controller's loadWindow
    // takes it as the sheet's parent.
    m_wCtrlQuartzs->setWndSheetedWindow(m_window);
    m_wCtrlQuartzs->window()->hide();
    m_oAudiolineCtrl = std::make_unique<AudioLineCtrl>();
    m_oAudiolineCtrl->view();
    m_wCtrlCrop = std::make_unique<CropWndCtrl>();
    m_wCtrlCrop->setWndSheetedWindow(m_window);
    if (QDialog* crop = m_wCtrlCrop->window())
        crop->hide();
}

bool KZRenderEditWCtrl::isEditting() const
{
    return m_oItem != nullptr;
}

// Opening and closing -----------------------------------------------------------------------

void KZRenderEditWCtrl::startEditting(const std::shared_ptr<KZSectionRenderItem>& section)
{
    beginEditting(section);
    QDialog* editor = m_window;
    if (!editor || !editor->isVisible() || !isEditting())
        return;
    QEventLoop loop;
    QObject::connect(editor, &QDialog::finished, &loop, &QEventLoop::quit);
    // A window destroyed without finishing would otherwise leave the loop running for good.
    QObject::connect(editor, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::DialogExec);
}

// Opens the editor and returns while the photos are still loading. A missing section, or an editor
// already in use, leaves everything as it is.
void KZRenderEditWCtrl::beginEditting(const std::shared_ptr<KZSectionRenderItem>& section)
{
    window();
    if (!section || isEditting())
        return;
    // The new number makes callbacks from an earlier opening stale, even though the window they
    // hold is the same one.
    ++m_session;
    m_bIsEdited = false;
    m_oItem = section;
    m_strNowID.clear();
    m_dNowTime = 0;
    m_dDuration = 0;
    m_vDisplay->update(pf::image::Image());
    p_updateTimelineRender();

    KZBusyWndCtrl::sharedBusyWndCtrl()->startBusyingOn(QPointer<QWidget>(m_window.data()));
    QPointer<KZSheetWindow> window = m_window;
    const uint64_t session = m_session;
    // Loading the previews can take long, so p_adjustModel runs on the worker. The widgets may be
    // touched only on the main thread, so the cells are made in the posted feedback.
    p_startWorker([this, window, session] {
        p_adjustModel();
        pf::MainThread::post([this, window, session] {
            if (window && session == m_session && isEditting())
                p_startEdittingFeedback();
            else
                KZBusyWndCtrl::sharedBusyWndCtrl()->stopBusying();
        });
    });
    m_window->open();
}

// Second half of the opening, on the main thread. The cells must be made before the seek, which
// finds its photo through them.
void KZRenderEditWCtrl::p_startEdittingFeedback()
{
    p_adjustViews();
    p_adjustLayout();
    // A style may keep the screen black before its first photo comes in: the editor opens where
    // that photo is shown, so the preview and the first Play show the photos at once.
    if (!m_aryThumbViews.empty() && m_aryThumbViews.front())
        p_seekToRenderID(m_aryThumbViews.front()->strID());
    else
        p_seekAt(0);
    KZBusyWndCtrl::sharedBusyWndCtrl()->stopBusying();
}

// A visible window is closed through done, whose close callback runs p_closeEditting. The direct
// call is for a window that is not shown or is already closing.
void KZRenderEditWCtrl::endEditting()
{
    if (m_window && m_window->isVisible() && !m_bClosing)
        m_window->done(QDialog::Accepted);
    else
        p_closeEditting();
}

// Releases the slideshow in a fixed order: no more ticks, then no worker, then no renders, and
// only then are the timeline and the renderer let go. m_bClosing stops a nested call from starting
// over.
void KZRenderEditWCtrl::p_closeEditting()
{
    if (m_bClosing)
        return;
    m_bClosing = true;
    p_stopPlaying();
    p_joinWorker();
    p_waitRenders();
    if (m_oItem) {
        // The renders are idle: the slideshow's length is brought up to date for the list.
        if (auto timeline = m_oItem->oTimeline())
            timeline->update(m_dNowTime);
        // Only now does the document learn of the edits; until here they are gathered in
        // m_bIsEdited.
        if (m_bIsEdited) {
            if (auto main = ControllerFunction::mainController())
                main->setDocumentEdited(true);
        }
    }
    m_oItem.reset();
    m_oTimelineRender.reset();
    m_renderTarget.reset();
    m_dicModel.reset();
    // With the section and m_dicModel gone, no new cell is made and no existing one matches a
    // photo, so this call empties the strip.
    p_adjustViews();
    p_adjustLayout();
    m_aryThumbRangers.clear();
    m_strNowID.clear();
    m_bIsEdited = false;
    m_bClosing = false;
}

void KZRenderEditWCtrl::p_startWorker(std::function<void()> work)
{
    // Assigning to a std::thread that is still joinable ends the program, so the earlier work is
    // joined first. The caller is blocked until that work is done.
    p_joinWorker();
    m_worker = std::thread(std::move(work));
}

void KZRenderEditWCtrl::p_joinWorker()
{
    if (m_worker.joinable())
        m_worker.join();
}

// Once this returns the main thread may change the segment, provided it queues no render in
// between. Before windowDidLoad there is no queue and nothing to wait for.
void KZRenderEditWCtrl::p_waitRenders()
{
    if (m_oLastOperateQueue)
        m_oLastOperateQueue->wait();
}

// Renderer ----------------------------------------------------------------------------------

void KZRenderEditWCtrl::p_updateTimelineRender()
{
    const auto timeline = m_oItem ? m_oItem->oTimeline() : nullptr;
    if (!timeline) {
        m_oTimelineRender.reset();
        m_renderTarget.reset();
        return;
    }
    const QSizeF size(960, m_enumDisplayRatio == 0 ? 720 : 540);
    const auto sizer = KZRenderSizer::renderSizerOf(size, float(std::max(size.width(), size.height())));
    m_oTimelineRender
        = KZTimelineRender::timelineRenderOf(timeline, sizer, KZQuartzPool::quartzPoolOf(KZQuartzPool::kTypeSlideshow),
            KZQuartzPool::quartzPoolOf(KZQuartzPool::kTypeTransition));
    // A fresh object and not new values in the old one: a queued job may still be reading the old
    // target, which its own shared pointer keeps alive.
    m_renderTarget = std::make_shared<RenderTarget>();
    m_renderTarget->render = m_oTimelineRender;
    m_renderTarget->timeline = timeline;
}

// Model and cells ---------------------------------------------------------------------------

std::shared_ptr<KZSlideshowItem> KZRenderEditWCtrl::p_slideshowItem() const
{
    const auto timeline = m_oItem ? m_oItem->oTimeline() : nullptr;
    if (!timeline)
        return nullptr;
    const auto items = timeline->aryItems();
    return items.empty() ? nullptr : items.front();
}

// Finds a photo by its hash, the ID the cells carry as well. An empty hash matches nothing, so a
// photo without a resource cannot be picked by accident.
std::shared_ptr<KZRenderItem> KZRenderEditWCtrl::p_renderItemOf(const QString& hashID) const
{
    const auto segment = p_slideshowItem();
    if (hashID.isEmpty() || !segment)
        return nullptr;
    for (const auto& item : segment->renderItems()) {
        if (item && item->oResource() && item->oResource()->strHashID() == hashID)
            return item;
    }
    return nullptr;
}

KZRenderThumbView* KZRenderEditWCtrl::p_thumbViewOf(const QString& hashID) const
{
    if (hashID.isEmpty())
        return nullptr;
    for (const auto& view : m_aryThumbViews) {
        if (view && view->strID() == hashID)
            return view;
    }
    return nullptr;
}

// An entry is null where a cell has been destroyed; it is kept so that the indices still match the
// photos, and callers must test it.
std::vector<KZRenderThumbView*> KZRenderEditWCtrl::aryThumbViews() const
{
    std::vector<KZRenderThumbView*> views;
    views.reserve(m_aryThumbViews.size());
    for (const auto& view : m_aryThumbViews)
        views.push_back(view);
    return views;
}

// Switches preview loading on just for this read and restores it afterwards, so that going through
// many photos does not leave all their previews loaded. The returned QImage is a copy that
// outlasts the switch.
QImage KZRenderEditWCtrl::p_previewImageOf(const std::shared_ptr<KZRenderItem>& item)
{
    const auto resource = item ? item->oResource() : nullptr;
    if (!resource)
        return {};
    const bool loaded = resource->bLoadPreview();
    resource->setBLoadPreview(true);
    const auto preview = resource->imagePreview();
    QImage image = preview ? *preview : QImage();
    if (!loaded)
        resource->setBLoadPreview(false);
    return image;
}

QImage KZRenderEditWCtrl::p_placeholderThumb()
{
    return crossedCard(QSize(160, 120), QColor(70, 70, 70), 25);
}

// Prepares thumbnails for photos that have no cell yet and works out the time range of every
// photo. It makes no widgets, which is why the opening can run it on the worker.
void KZRenderEditWCtrl::p_adjustModel()
{
    const auto segment = p_slideshowItem();
    if (!segment) {
        m_dicModel.reset();
        m_aryThumbRangers.clear();
        m_strNowID.clear();
        return;
    }
    const auto items = segment->renderItems();
    const std::size_t count = items.size();
    const float duration = segment->duration();

    ThumbTable table;
    QStringList hashIDs;
    for (const auto& item : items) {
        const auto resource = item ? item->oResource() : nullptr;
        const QString hashID = resource ? resource->strHashID() : QString();
        hashIDs << hashID;
        // Skips photos that already have a cell and repeats of a hash within this pass, so
        // m_dicModel lists only the cells still to be made.
        if (!resource || p_thumbViewOf(hashID) || table.contains(hashID))
            continue;
        // Every photo gets a cell, so that cell i stays photo i: one whose preview cannot be
        // read shows its stored thumbnail, else a stand-in.
        QImage thumb = p_previewImageOf(item);
        if (thumb.isNull())
            thumb = resource->isImage() ? resource->imageThumbnail() : resource->videoThumbnail();
        if (thumb.isNull())
            thumb = p_placeholderThumb();
        table.insert(hashID, ImageHelper::kzLimitInsideImageOf(thumb, kThumbLimit));
    }
    if (table.isEmpty())
        m_dicModel.reset();
    else
        m_dicModel = table;

    std::vector<std::shared_ptr<KZRanger>> rangers;
    float start = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Each range ends where the next photo starts and the last ends with the segment, so
        // together they cover it without gaps. With photos starting at 0.5, 4 and 8 and a duration
        // of 12, the ranges are 0 to 4, 4 to 8 and 8 to 12.
        const float end = i + 1 < count ? segment->resourceRenderRangeAt(i + 1).start : duration;
        auto ranger = std::make_shared<KZRanger>();
        ranger->setDMin(start);
        ranger->setDMax(end);
        rangers.push_back(std::move(ranger));
        start = end;
    }
    m_aryThumbRangers = std::move(rangers);

    // The current photo may have been removed; the next seek picks another from the time.
    if (!m_strNowID.isEmpty() && !hashIDs.contains(m_strNowID))
        m_strNowID.clear();
}

// Makes the new cells, then puts all cells in the segment's order and discards those without a
// photo. Existing cells are reused, so a sort or a deletion does not load their images again.
void KZRenderEditWCtrl::p_adjustViews()
{
    if (!m_vThumbsBack)
        return;
    if (m_dicModel) {
        for (auto it = m_dicModel->cbegin(); it != m_dicModel->cend(); ++it) {
            KZRenderThumbView* cell = KZRenderThumbView::thumbViewOf(it.key(), it.value());
            if (!cell)
                continue;
            cell->setupClick([this](KZRenderThumbView* view) { p_renderViewClick(view); });
            cell->setParent(m_vThumbsBack);
            // Setting a parent hides a widget, so it has to be shown again.
            cell->show();
        }
    }
    const auto segment = m_oItem ? p_slideshowItem() : nullptr;
    const QStringList hashIDs = segment ? segment->resourceHashIDs() : QStringList();
    const auto cells = m_vThumbsBack->findChildren<KZRenderThumbView*>(Qt::FindDirectChildrenOnly);
    std::vector<QPointer<KZRenderThumbView>> ordered;
    QSet<KZRenderThumbView*> kept;
    for (const QString& hashID : hashIDs) {
        for (KZRenderThumbView* cell : cells) {
            // Each cell is used once. With the photos in order A, B and the cells created as B, A,
            // the result is A, B whatever their order of creation.
            if (cell->strID() == hashID && !kept.contains(cell)) {
                ordered.emplace_back(cell);
                kept.insert(cell);
                break;
            }
        }
    }
    for (KZRenderThumbView* cell : cells) {
        if (kept.contains(cell))
            continue;
        cell->hide();
        // Detached at once so that the next search among the children cannot find it, while
        // deleteLater lets events still under way for the cell finish first.
        cell->setParent(nullptr);
        cell->deleteLater();
    }
    m_aryThumbViews = std::move(ordered);
}

// Cell i starts at one gap plus i steps of side and gap, so the width for n cells includes a gap
// at the right end. The content is never narrower than the viewport, and a null entry keeps its
// empty slot.
void KZRenderEditWCtrl::p_adjustLayout()
{
    if (!m_slvThumbs || !m_vThumbsBack)
        return;
    const QSize bounds = m_slvThumbs->viewport()->size();
    const double step = kCellSide + kCellGap;
    const double n = double(m_aryThumbViews.size());
    m_vThumbsBack->resize(int(std::max(double(bounds.width()), kCellGap + step * n)), bounds.height());
    for (std::size_t i = 0; i < m_aryThumbViews.size(); ++i) {
        if (auto& cell = m_aryThumbViews[i])
            cell->setGeometry(QRect(int(kCellGap + step * double(i)), 0, int(kCellSide), int(kCellSide)));
    }
}

// Choosing and seeking ----------------------------------------------------------------------

void KZRenderEditWCtrl::p_renderViewClick(KZRenderThumbView* view)
{
    const QString hashID = view ? view->strID() : QString();
    p_chooseRenderID(hashID);
    p_seekToRenderID(hashID);
}

// Highlights the matching cell and clears the others. An empty ID only clears m_strNowID and
// leaves the highlights as they are.
void KZRenderEditWCtrl::p_chooseRenderID(const QString& hashID)
{
    if (!hashID.isEmpty()) {
        for (const auto& cell : m_aryThumbViews) {
            if (cell)
                cell->setBIsChosen(cell->strID() == hashID);
        }
    }
    m_strNowID = hashID;
}

// Relies on cell i standing for photo i and seeks to where that photo comes in. For the first
// photo this can be later than 0, although its range in m_aryThumbRangers begins at 0.
void KZRenderEditWCtrl::p_seekToRenderID(const QString& hashID)
{
    const auto segment = p_slideshowItem();
    if (hashID.isEmpty() || !segment)
        return;
    for (std::size_t i = 0; i < m_aryThumbViews.size(); ++i) {
        if (m_aryThumbViews[i] && m_aryThumbViews[i]->strID() == hashID) {
            if (i < segment->renderItems().size())
                p_seekAt(segment->resourceRenderRangeAt(i).start);
            return;
        }
    }
}

// Sets the current time and duration for the main thread and moves the choice to the photo at that
// time. With a duration of 10, a time of 12.5 becomes 10.
void KZRenderEditWCtrl::p_updateTimeline(float time)
{
    // The same clamp as the timeline's update; the timeline itself is written by the render
    // of this time, so that a running render never sees it change.
    const auto timeline = m_oItem ? m_oItem->oTimeline() : nullptr;
    float duration = timeline ? timeline->p_currentDuration() : 0.0f;
    // Written as a negation so that NaN, which fails every comparison, is also turned into 0.
    if (!(duration >= 0) || std::isinf(duration))
        duration = 0;
    if (!(time >= 0))
        time = 0;
    if (time > duration)
        time = duration;
    m_dNowTime = time;
    m_dDuration = duration;
    if (!(duration > 0))
        return;

    QString current;
    for (std::size_t i = 0; i < m_aryThumbRangers.size(); ++i) {
        const auto& ranger = m_aryThumbRangers[i];
        // The end is exclusive, so a time on a border belongs to the later photo. At exactly the
        // segment's end no range matches and the current ID becomes empty.
        if (ranger->dMin() <= time && time < ranger->dMax()) {
            if (i < m_aryThumbViews.size() && m_aryThumbViews[i])
                current = m_aryThumbViews[i]->strID();
            break;
        }
    }
    // Ticks within one photo skip the pass over all cells.
    if (current.isEmpty() || current != m_strNowID)
        p_chooseRenderID(current);
}

// A seek moves the music along with the picture. A playback tick does not, since the player runs
// by itself and moving it at each tick would disturb the sound.
void KZRenderEditWCtrl::p_seekAt(float time)
{
    p_playAt(time, true);
}

void KZRenderEditWCtrl::p_playAt(float time)
{
    p_playAt(time, false);
}

// Updates the time on the main thread, then queues one render for it. The job works on captured
// copies, so a renderer replaced later does not affect it.
void KZRenderEditWCtrl::p_playAt(float time, bool seek)
{
    const bool wasPlaying = bIsPlaying();
    p_updateTimeline(time);
    // The clamped time is what the music, the timeline and the render must share.
    time = m_dNowTime;
    if (seek)
        AudioPlayer::share()->seekPlayTime(time);
    if (!m_oLastOperateQueue)
        return;

    const std::shared_ptr<RenderTarget> target = m_renderTarget;
    const QPointer<KZSheetWindow> window = m_window;
    const uint64_t session = m_session;
    m_oLastOperateQueue->add([this, target, time, wasPlaying, window, session] {
        pf::image::Image frame;
        if (target) {
            if (target->timeline)
                target->timeline->update(time);
            // exchange reads and resets the flag in one step, so one request leads to one deep
            // clear. The flag sits on the target and not in a job, so whichever job runs next
            // carries it out.
            if (target->deepClear.exchange(false) && target->render)
                target->render->deepClear();
            if (target->render) {
                const auto render = target->render;
                // The callback runs while the frame is being made. If playback was on when the job
                // was queued, it asks the main thread to restart it, so that time spent here is
                // not counted as played.
                frame = render->renderPreview([this, render, wasPlaying, window, session] {
                    render->shallowClear();
                    // Playback belongs to the main thread; never wait for it from here, since
                    // it may itself be waiting for this queue.
                    if (wasPlaying) {
                        pf::MainThread::post([this, window, session] {
                            if (window && session == m_session)
                                p_restartAfterClear();
                        });
                    }
                });
            }
        }
        pf::MainThread::post([this, window, session, frame] {
            // Drops the frame if the editor has closed or been opened again since the job was
            // queued.
            if (window && session == m_session && isEditting())
                p_updatePreview(frame);
        });
    });
}

void KZRenderEditWCtrl::p_updatePreview(const pf::image::Image& image)
{
    if (m_vDisplay)
        m_vDisplay->update(image);
}

void KZRenderEditWCtrl::p_restartAfterClear()
{
    // Playback may have stopped between the post and this call, and must not be started again
    // then.
    if (!bIsPlaying())
        return;
    p_stopPlaying();
    p_startPlaying();
}

// Playing -----------------------------------------------------------------------------------

bool KZRenderEditWCtrl::bIsPlaying() const
{
    // The timer's existence is the playing state. The guarded pointer also turns null if the
    // window takes the timer down with it.
    return m_tTimer != nullptr;
}

void KZRenderEditWCtrl::p_startPlaying()
{
    if (bIsPlaying() || !m_window || !isEditting())
        return;
    auto* timer = new QTimer(m_window);
    timer->setObjectName(QStringLiteral("tTimer"));
    timer->setInterval(kPlayIntervalMs);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, m_window, [this] { p_playFeedback(); });
    m_tTimer = timer;
    timer->start();
    // Starting point for the first tick, which adds the clock time passed since here.
    m_iMachTime = KZMachTime::machTime();
    const float time = m_dNowTime;
    // Besides drawing, this refreshes m_dDuration, which the length of the music below depends on.
    p_seekAt(time);

    // The music under the slideshow's current length.
    TQMovie::MovieList movies;
    const auto audios = m_oItem->aryAudios();
    const float product = float(lm_default_time_base()) * m_dDuration;
    // The upper bound lies just under the largest signed 64-bit number, about 9.22e18, so the
    // length can be converted. A zero or NaN product fails too, and the player then gets an empty
    // list.
    if (audios && product > 0 && product < 9.2e18f)
        movies = MediaItem::getTqMovies(*audios, fftime(product));
    const auto player = AudioPlayer::share();
    player->updatePlayMovies(movies);
    player->seekPlayTime(time);
    player->play();
    p_updateInterfaceBase();
}

void KZRenderEditWCtrl::p_stopPlaying()
{
    if (!bIsPlaying())
        return;
    // The last tick may be the caller: the timer goes once its signal has returned.
    m_tTimer->stop();
    m_tTimer->deleteLater();
    // Cleared at once, because the timer object lives until the event loop deletes it and
    // bIsPlaying must already be false for the button update below.
    m_tTimer = nullptr;
    AudioPlayer::share()->updatePlayMovies({});
    p_updateInterfaceBase();
}

// Advances by the clock time since the last tick and not by the timer's interval, so late ticks
// skip ahead and do not slow the show down. From 3.00, a tick 50 ms later gives 3.05.
void KZRenderEditWCtrl::p_playFeedback()
{
    if (!bIsPlaying())
        return;
    const float duration = m_dDuration;
    const float current = m_dNowTime;
    const uint64_t now = KZMachTime::machTime();
    const double elapsed = KZMachTime::normalTimeFrom(now - m_iMachTime);
    m_iMachTime = now;
    float time = current + float(elapsed);
    // Past the end the show stops and goes back to the start: with a duration of 10, a time of
    // 9.98 and 0.04 elapsed give 10.02, so time becomes 0. Stopping comes before p_playAt, so the
    // job for that first frame does not ask for a restart.
    if (time > duration) {
        time = 0;
        p_stopPlaying();
        // Cleared by the next render, on the render thread that owns the renderer's state.
        if (m_renderTarget)
            m_renderTarget->deepClear = true;
    }
    p_playAt(time);
}

// Reads the state from the timer, so it has to be called after m_tTimer has been set or cleared.
void KZRenderEditWCtrl::p_updateInterfaceBase()
{
    if (!m_btnPlay)
        return;
    const QString name = bIsPlaying() ? QStringLiteral("Render_Pause.png") : QStringLiteral("Render_Play.png");
    m_btnPlay->setIcon(SlicedImage::iconWithName(SlicedImage::named(name), name));
    m_btnPlay->setToolTip(bIsPlaying() ? QStringLiteral("Pause") : QStringLiteral("Play"));
}

// Actions -----------------------------------------------------------------------------------

void KZRenderEditWCtrl::play()
{
    if (bIsPlaying())
        p_stopPlaying();
    else
        p_startPlaying();
}

// The panel is opened without blocking and deletes itself on closing; the files are handled in its
// finished signal.
void KZRenderEditWCtrl::add()
{
    if (!isEditting() || !m_window)
        return;
    p_stopPlaying();
    p_waitRenders();
    auto* panel = new QFileDialog(m_window);
    panel->setObjectName(QStringLiteral("openPanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::ExistingFiles);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setLabelText(QFileDialog::Accept, QStringLiteral("Select"));
    QObject::connect(panel, &QFileDialog::finished, m_window, [this, panel](int result) {
        // The panel does not block, so the slideshow may have been closed before it finishes.
        if (result == QDialog::Accepted && isEditting())
            p_addPaths(panel->selectedFiles());
    });
    panel->open();
}

void KZRenderEditWCtrl::p_addPaths(const QStringList& paths)
{
    if (!isEditting())
        return;
    p_stopPlaying();
    p_waitRenders();
    KZBusyWndCtrl::sharedBusyWndCtrl()->startBusyingOn(QPointer<QWidget>(m_window.data()));
    // This copy keeps the section alive for the worker, whatever happens to m_oItem meanwhile.
    const auto section = m_oItem;
    const QPointer<KZSheetWindow> window = m_window;
    const uint64_t session = m_session;
    p_startWorker([this, section, paths, window, session] {
        section->add(paths);
        pf::MainThread::post([this, window, session] {
            if (window && session == m_session && isEditting())
                p_addFeedback();
            else
                KZBusyWndCtrl::sharedBusyWndCtrl()->stopBusying();
        });
    });
}

// The cell count is taken before p_adjustViews replaces the list. Files that brought no new cell
// leave the count equal and the project unedited.
void KZRenderEditWCtrl::p_addFeedback()
{
    const std::size_t before = m_aryThumbViews.size();
    p_adjustModel();
    p_adjustViews();
    p_adjustLayout();
    if (m_aryThumbViews.size() != before)
        m_bIsEdited = true;
    p_seekAt(m_dNowTime);
    KZBusyWndCtrl::sharedBusyWndCtrl()->stopBusying();
}

// Takes the photos from the highlighted cells and not from m_strNowID. Playback may go on: ticks
// come on this same thread, so none can queue a render between the wait and the removal.
void KZRenderEditWCtrl::del()
{
    QStringList chosen;
    for (const auto& cell : m_aryThumbViews) {
        if (cell && cell->bIsChosen())
            chosen << cell->strID();
    }
    const auto segment = p_slideshowItem();
    if (chosen.isEmpty() || !segment)
        return;
    // A running render reads the same segment.
    p_waitRenders();
    segment->remove(chosen);
    m_bIsEdited = true;
    p_adjustModel();
    p_adjustViews();
    p_adjustLayout();
    // Draws the new state. The time is clamped to the new length, so a deletion near the end
    // cannot leave it outside the segment.
    p_seekAt(m_dNowTime);
}

void KZRenderEditWCtrl::sort()
{
    const auto segment = p_slideshowItem();
    if (!m_wCtrlSort || !segment)
        return;
    p_stopPlaying();
    p_waitRenders();
    KZSortWCtrl::Thumbnails thumbnails;
    for (KZRenderThumbView* cell : aryThumbViews()) {
        if (cell)
            thumbnails.insert(cell->strID(), cell->imgThumb());
    }
    // The order is noted before sorting, because startSorting works on this same segment and there
    // would be nothing to compare with afterwards.
    const QStringList before = segment->resourceHashIDs();
    m_wCtrlSort->startSorting(segment, thumbnails);
    // Only a new order or set of photos is an edit of the project.
    if (segment->resourceHashIDs() != before)
        setBIsEdited(true);
    p_adjustModel();
    p_adjustViews();
    p_adjustLayout();
    p_seekAt(m_dNowTime);
}

void KZRenderEditWCtrl::themes()
{
    const auto segment = p_slideshowItem();
    if (!m_wCtrlQuartzs || !segment)
        return;
    p_stopPlaying();
    p_waitRenders();
    // The sheet writes each change straight into the segment, so only a copy from before can show
    // whether something really changed.
    const auto before = segment->copy();
    m_wCtrlQuartzs->startEditting(segment);
    if (!segment->isEqual(before))
        setBIsEdited(true);
    // The durations may have changed; the photos have not.
    p_adjustModel();
    // Renders again even when nothing changed, as playback and renders were stopped for the sheet.
    p_seekAt(m_dNowTime);
}

// Compares the audio in two steps: first the list of items, then their attributes, since edits
// made inside an item do not change the list.
void KZRenderEditWCtrl::audio()
{
    if (!m_oAudiolineCtrl || !m_oItem)
        return;
    p_stopPlaying();
    const KZSectionRenderItem::AudioItems before = m_oItem->aryAudios().value_or(KZSectionRenderItem::AudioItems {});
    // The window edits the items' trims and fades in place: what they were is kept apart.
    std::vector<pf::ValueDictionary> attributesBefore;
    for (const auto& item : before)
        attributesBefore.push_back(item ? item->itemAttributes() : pf::ValueDictionary {});
    m_oAudiolineCtrl->loadViewWithItems(before);
    m_oAudiolineCtrl->openEditWindow();
    const KZSectionRenderItem::AudioItems after = m_oAudiolineCtrl->getAudioItems();
    m_oItem->setAryAudios(after);
    bool changed = after != before;
    // The loop runs only when the two lists are equal, so they have the same length and the index
    // is valid for attributesBefore too.
    for (std::size_t i = 0; !changed && i < after.size(); ++i)
        changed = after[i] && after[i]->itemAttributes() != attributesBefore[i];
    if (changed)
        setBIsEdited(true);
}

// Works on the current photo, m_strNowID, and does nothing without one. The crop is edited in
// place, so a copy taken beforehand serves for the comparison.
void KZRenderEditWCtrl::crop()
{
    if (m_strNowID.isEmpty() || !m_wCtrlCrop)
        return;
    p_stopPlaying();
    p_waitRenders();
    const auto item = p_renderItemOf(m_strNowID);
    const auto resource = item ? item->oResource() : nullptr;
    const auto cropItem = item ? item->oCrop() : nullptr;
    if (!resource || !cropItem)
        return;
    const auto before = cropItem->copy();
    // A photo whose preview file is gone is cropped over its stored thumbnail.
    QImage picture = p_previewImageOf(item);
    if (picture.isNull())
        picture = resource->imageThumbnail();
    m_wCtrlCrop->startEditting(picture, resource->imageResolution(), cropItem);
    // A copy that could not be made counts as a change, so that no edit is lost.
    const bool changed = !before || !cropItem->isEqual(before);
    // Assigned either way: closing the crop window without a change also clears the photo's flag.
    item->setBIsDirty(changed);
    if (changed)
        setBIsEdited(true);
    p_seekAt(m_dNowTime);
}

void KZRenderEditWCtrl::done()
{
    endEditting();
}
