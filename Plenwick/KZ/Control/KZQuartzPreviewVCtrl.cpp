/*
 * Shows a scrolling grid with one cell per name in the pool of its type, and plays a live preview
 * in the cell under the mouse. The grid is built when view() is first called. Entering a cell
 * looks up its item, loads sample photos into a render and starts a timer, and each tick advances
 * a looping time and draws a snapshot into that cell. Leaving the cell, or entering another, stops
 * the timer. A click marks one cell as chosen and then runs the feedback callback.
 */
#include "KZ/Control/KZQuartzPreviewVCtrl.h"

#include "AppExtention/Function/CustomScroller.h"
#include "KZ/Common/KZMachTime.h"
#include "KZ/Model/Render/KZQuartzItem.h"
#include "KZ/Model/Render/KZQuartzKeys.h"
#include "KZ/Model/Render/KZQuartzPool.h"
#include "KZ/Model/Render/KZSlideshowRender.h"
#include "KZ/UI/KZQuartzPreviewView.h"

#include "Core/Application.h"
#include "ImageFilter/Image.h"

#include <QEvent>
#include <QImageReader>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

std::unique_ptr<KZQuartzPreviewVCtrl> KZQuartzPreviewVCtrl::quartzPreviewVCtrlOf(int64_t type)
{
    return std::unique_ptr<KZQuartzPreviewVCtrl>(new KZQuartzPreviewVCtrl(type));
}

KZQuartzPreviewVCtrl::KZQuartzPreviewVCtrl(int64_t type)
    : m_enType(type)
{
}

KZQuartzPreviewVCtrl::~KZQuartzPreviewVCtrl()
{
    // The timer goes first, because its ticks draw into cells that are about to be destroyed.
    p_stopPreview();
    if (m_slvBackView)
        m_slvBackView->viewport()->removeEventFilter(this);
    delete m_slvBackView.data();
}

QString KZQuartzPreviewVCtrl::samplePhotoPath(int64_t index)
{
    return pf::Application::resourcesPath() + QStringLiteral("/Images/Preview%1.png").arg(index);
}

QScrollArea* KZQuartzPreviewVCtrl::view()
{
    if (!m_slvBackView) {
        // loadView makes the scroll area and content widget that awakeFromNib fills with cells.
        loadView();
        awakeFromNib();
    }
    return m_slvBackView;
}

void KZQuartzPreviewVCtrl::loadView()
{
    m_slvBackView = new QScrollArea;
    m_slvBackView->setObjectName(QStringLiteral("KZQuartzPreviewVCtrl"));
    m_slvBackView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that came and went would change the viewport's width, and with it the column count.
    m_slvBackView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The content widget keeps the size that p_layout gives it.
    m_slvBackView->setWidgetResizable(false);
    CustomScroller::useIn(m_slvBackView);
    QPalette dark = m_slvBackView->palette();
    dark.setColor(QPalette::Window, QColor(34, 34, 34));
    m_slvBackView->setPalette(dark);
    m_slvBackView->viewport()->setAutoFillBackground(true);
    m_vContentView = new QWidget;
    m_vContentView->setObjectName(QStringLiteral("vContentView"));
    m_slvBackView->setWidget(m_vContentView);
}

void KZQuartzPreviewVCtrl::awakeFromNib()
{
    m_slvBackView->viewport()->installEventFilter(this);
    // A type without a pool gives an empty name list and so an empty grid.
    const auto pool = KZQuartzPool::quartzPoolOf(m_enType);
    const QStringList names = pool ? pool->quartzNames() : QStringList();
    const QRectF frame(QPointF(0, 0), KZQuartzPreviewView::previewViewSize());
    for (const QString& name : names) {
        const auto item = pool->quartzOf(name);
        auto* cell
            = KZQuartzPreviewView::quartzPreviewViewOf(frame, name, item ? item->imgThumb() : QImage(), m_vContentView);
        cell->setUpMouseEnter([this](KZQuartzPreviewView* view) { p_mouseEnter(view); },
            [this](KZQuartzPreviewView* view) { p_mouseDown(view); },
            [this](KZQuartzPreviewView* view) { p_mouseExit(view); });
        cell->show();
        m_aryPreviewViews.append(cell);
    }
    // The cells were all created with the same frame at the origin; this spreads them out.
    p_layout();
    scrollToUp();
}

bool KZQuartzPreviewVCtrl::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: while the scroll area is being destroyed its viewport still sends
    // events, and the area is no longer one.
    if (event->type() == QEvent::Resize && m_slvBackView && watched == m_slvBackView->viewport())
        p_layout();
    return QObject::eventFilter(watched, event);
}

void KZQuartzPreviewVCtrl::p_layout()
{
    if (!m_slvBackView || !m_vContentView)
        return;
    const QSizeF cell = KZQuartzPreviewView::previewViewSize();
    const double w = cell.width();
    const double h = cell.height();
    const double g = KZQuartzPreviewView::previewGap();
    const QSize bounds = m_slvBackView->viewport()->size();
    const double bw = bounds.width();
    const double bh = bounds.height();
    const int64_t n = m_aryPreviewViews.size();
    // A view narrower than one cell and its gaps still shows one column.
    const int64_t columns = std::max<int64_t>(1, int64_t(std::floor((bw - 2 * g) / w)));
    // Rounds up, so 7 cells in 3 columns take 3 rows.
    const int64_t rows = (n + columns - 1) / columns;
    // Each row has a gap above it and the last one a gap below; the content is never shorter than
    // the viewport.
    const double content = std::max(bh, (h + g) * double(rows) + g);
    m_vContentView->resize(int(bw), int(std::ceil(content)));
    // The width left over is shared among the spaces around the columns. With bw = 700, w = 200
    // and g = 10 there are 3 columns, the remaining 80 makes a spacing of 20, and cells start at x
    // = 30, 250 and 470.
    const double spacing = std::max(0.0, (bw - 2 * g - w * double(columns)) / double(columns + 1));
    for (int64_t i = 0; i < n; ++i) {
        const int64_t column = i % columns;
        const int64_t row = i / columns;
        const double x = g + spacing + (spacing + w) * double(column);
        // Rows fill from the top: the origin content − (h + g)(row + 1), counted from the bottom.
        const double top = g + (h + g) * double(row);
        m_aryPreviewViews[int(i)]->move(int(std::lround(x)), int(std::lround(top)));
    }
}

QString KZQuartzPreviewVCtrl::strChosenName() const
{
    return m_vChosenView ? m_vChosenView->strTitle() : QString();
}

void KZQuartzPreviewVCtrl::setStrChosenName(const QString& name)
{
    KZQuartzPreviewView* chosen = nullptr;
    for (KZQuartzPreviewView* cell : m_aryPreviewViews) {
        // A null name clears the choice. Qt treats a null string as equal to an empty one, so
        // without this test it would match a cell with an empty title.
        const bool match = !name.isNull() && cell->strTitle() == name;
        cell->setBIsChosen(match);
        if (match)
            chosen = cell;
    }
    m_vChosenView = chosen;
}

void KZQuartzPreviewVCtrl::scrollToUp()
{
    if (m_slvBackView)
        m_slvBackView->verticalScrollBar()->setValue(0);
}

void KZQuartzPreviewVCtrl::scrollToVisible()
{
    if (m_slvBackView && m_vChosenView)
        m_slvBackView->ensureWidgetVisible(m_vChosenView, 0, 0);
}

void KZQuartzPreviewVCtrl::p_mouseEnter(KZQuartzPreviewView* view)
{
    // The running preview ends before its render is dropped, and every cell is cleared in case the
    // previous one got no exit event.
    p_stopPreview();
    for (KZQuartzPreviewView* cell : m_aryPreviewViews)
        cell->update(QImage());
    m_vDisplayView = view;
    m_oDisplayRender.reset();
    m_dDuration = 0;
    m_iSampleCount = 0;
    const auto pool = KZQuartzPool::quartzPoolOf(m_enType);
    const auto item = pool && view ? pool->quartzOf(view->strTitle()) : nullptr;
    if (!item)
        return;
    const pf::ValueDictionary info = item->dicInfo();
    const auto durationValue = info.find(kQuartzKeyBestDuration);
    // A missing duration becomes 0, which makes the tick hold the first frame; a missing count
    // loads no photos.
    m_dDuration = durationValue != info.end() ? float(durationValue->second.toDouble()) : 0.0f;
    const auto countValue = info.find(kQuartzKeyBestCount);
    const int64_t count = countValue != info.end() ? countValue->second.toInt64() : 0;
    m_oDisplayRender = KZSlideshowRender::initPreviewlyWithName(item->strName(), item->oContent());
    if (!m_oDisplayRender)
        return;
    QVariantList samples;
    for (int64_t i = 0; i < count; ++i) {
        const QString path = m_strSampleFolder.isEmpty() ? samplePhotoPath(i)
                                                         : m_strSampleFolder + QStringLiteral("/Preview%1.png").arg(i);
        QImageReader reader(path, "png");
        const QImage photo = reader.read();
        if (photo.isNull())
            continue;
        samples.append(
            QVariantMap { { QStringLiteral("Image"), QVariant::fromValue(pf::image::Image::fromQImage(photo)) } });
    }
    // Photos that could not be read were skipped, so this can be lower than the count the item
    // asks for.
    m_iSampleCount = samples.size();
    m_oDisplayRender->updateImages(samples);
    p_startPreview();
}

void KZQuartzPreviewVCtrl::p_startPreview()
{
    if (!m_tTimer) {
        m_tTimer = new QTimer(this);
        // Integer division gives 33 ms, slightly more than 30 ticks a second.
        m_tTimer->setInterval(1000 / 30);
        m_tTimer->setTimerType(Qt::PreciseTimer);
        connect(m_tTimer, &QTimer::timeout, this, [this] { p_previewTick(); });
        m_tTimer->start();
    }
    m_dNowTime = 0;
    // The clock is marked only now, so the time spent loading photos does not count as playing
    // time.
    m_iMarkTime = KZMachTime::machTime();
}

void KZQuartzPreviewVCtrl::p_stopPreview()
{
    if (m_tTimer) {
        m_tTimer->stop();
        delete m_tTimer.data();
    }
    // p_startPreview makes and starts a timer only when this pointer is null.
    m_tTimer = nullptr;
}

void KZQuartzPreviewVCtrl::p_previewTick()
{
    const uint64_t now = KZMachTime::machTime();
    // The preview plays at double speed: 33 ms between ticks advances it by 0.066 s. The
    // comparison keeps the unsigned subtraction from wrapping.
    const double elapsed = now > m_iMarkTime ? KZMachTime::normalTimeFrom(now - m_iMarkTime) * 2.0 : 0.0;
    m_iMarkTime = now;
    // The time wraps within the loop: with a duration of 4, a time of 9.5 loses 8 and becomes 1.5.
    float time = m_dNowTime + float(elapsed);
    // A style without a loop length shows its first frame.
    if (m_dDuration > 0)
        time -= std::floor(time / m_dDuration) * m_dDuration;
    else
        time = 0;
    m_dNowTime = time;
    if (m_oDisplayRender && m_vDisplayView)
        m_vDisplayView->update(m_oDisplayRender->snapshotNSImageAt(time));
}

void KZQuartzPreviewVCtrl::p_mouseDown(KZQuartzPreviewView* view)
{
    for (KZQuartzPreviewView* cell : m_aryPreviewViews)
        cell->setBIsChosen(cell == view);
    m_vChosenView = view;
    // The choice is stored before the callback runs, so strChosenName already gives the new name
    // inside it.
    if (m_blkFeedback)
        m_blkFeedback();
}

void KZQuartzPreviewVCtrl::p_mouseExit(KZQuartzPreviewView* view)
{
    p_stopPreview();
    // The render stays until the next enter, but without a display cell nothing is drawn from it.
    m_vDisplayView = nullptr;
    if (view)
        view->update(QImage());
}
