/*
 * Shows and hides one small spinner window on behalf of callers on any thread. The shared
 * controller is created on first use, and start and stop only pass a block to the main thread,
 * which posts the notification and then calls beginSheet or endSheet. The window and spinner are
 * held by QPointer, since a host window that is destroyed takes its sheet along; window() then
 * builds both again. Starts are not counted: a second start moves the sheet to its host, and one
 * stop hides it.
 */
#include "KZ/UI/KZBusyWndCtrl.h"

#include "Core/MainThread.h"
#include "Core/NotificationCenter.h"

#include <QDialog>
#include <QLoggingCategory>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace {

Q_LOGGING_CATEGORY(lcBusy, "plenwick.busy")

const QSize kWindowSize(64, 64);
const QSize kSpinnerSize(32, 32);

// Twelve spokes, the brightest one turning a step each tick.
class BusySpinner : public QWidget {
public:
    explicit BusySpinner(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        // Twelve steps of 80 ms make one turn in 0.96 s.
        m_timer.setInterval(80);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_step = (m_step + 1) % kSpokes;
            update();
        });
    }

    void startAnimation() { m_timer.start(); }
    void stopAnimation() { m_timer.stop(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double side = std::min(width(), height());
        painter.translate(width() * 0.5, height() * 0.5);
        QPen pen(Qt::white, side * 0.09, Qt::SolidLine, Qt::RoundCap);
        for (int i = 0; i < kSpokes; ++i) {
            // Steps since spoke i was the brightest; adding kSpokes keeps the value from going
            // negative. At step 2 spoke 11 has age 3 and an alpha of about 0.8, and the oldest,
            // age 11, gets 0.25.
            const int age = (m_step - i + kSpokes) % kSpokes;
            QColor color(Qt::white);
            color.setAlphaF(1.0 - 0.75 * age / (kSpokes - 1));
            pen.setColor(color);
            painter.setPen(pen);
            // Each spoke is drawn pointing up and turned into place; without the restore the
            // angles would add up.
            painter.save();
            painter.rotate(360.0 * i / kSpokes);
            painter.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.42));
            painter.restore();
        }
    }

private:
    static constexpr int kSpokes = 12;
    QTimer m_timer;
    int m_step = 0;
};

} // namespace

KZBusyWndCtrl::KZBusyWndCtrl(Passkey) { }

KZBusyWndCtrl::~KZBusyWndCtrl()
{
    // Null when a host window has already destroyed the sheet, and then this does nothing.
    delete m_window.data();
}

std::shared_ptr<KZBusyWndCtrl> KZBusyWndCtrl::sharedBusyWndCtrl()
{
    // Lives for the whole process: its window must not be freed after the application.
    static const auto* const shared = [] {
        auto controller = std::make_shared<KZBusyWndCtrl>(Passkey {});
        if (pf::MainThread::isMainThread()) {
            controller->window();
        } else {
            // Made on a later turn rather than waited for: the main thread may itself be
            // waiting here for this first use to end.
            std::weak_ptr<KZBusyWndCtrl> weak = controller;
            pf::MainThread::post([weak] {
                if (auto strong = weak.lock())
                    strong->window();
            });
        }
        return new std::shared_ptr<KZBusyWndCtrl>(std::move(controller));
    }();
    return *shared;
}

QWidget* KZBusyWndCtrl::window()
{
    Q_ASSERT(pf::MainThread::isMainThread());
    if (m_window)
        return m_window;
    auto* window = new QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    window->setObjectName(QStringLiteral("KZBusyWndCtrl"));
    window->setFixedSize(kWindowSize);
    window->setWindowModality(Qt::WindowModal);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.25f, 0.25f, 0.25f, 1.0f));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    // Owned by the window, so both pointers clear together.
    auto* spinner = new BusySpinner(window);
    spinner->setGeometry(QRect(
        QPoint((kWindowSize.width() - kSpinnerSize.width()) / 2, (kWindowSize.height() - kSpinnerSize.height()) / 2),
        kSpinnerSize));
    m_window = window;
    m_progress = spinner;
    return window;
}

QWidget* KZBusyWndCtrl::vProgress()
{
    window();
    return m_progress;
}

void KZBusyWndCtrl::startBusyingOn(const QPointer<QWidget>& window)
{
    // Weak, so a queued start does not keep the controller alive; the QPointer in the capture
    // likewise turns null if the widget goes before the block runs.
    std::weak_ptr<KZBusyWndCtrl> weak = std::static_pointer_cast<KZBusyWndCtrl>(shared_from_this());
    pf::MainThread::perform(
        [weak, window] {
            auto strong = weak.lock();
            if (!strong)
                return;
            pf::NotificationCenter::defaultCenter().post(QString::fromLatin1(startBusyingNotification), strong);
            strong->beginSheet(window ? window->window() : nullptr);
        },
        false);
}

void KZBusyWndCtrl::stopBusying()
{
    std::weak_ptr<KZBusyWndCtrl> weak = std::static_pointer_cast<KZBusyWndCtrl>(shared_from_this());
    pf::MainThread::perform(
        [weak] {
            auto strong = weak.lock();
            if (!strong)
                return;
            pf::NotificationCenter::defaultCenter().post(QString::fromLatin1(stopBusyingNotification), strong);
            strong->endSheet();
        },
        false);
}

void KZBusyWndCtrl::beginSheet(QWidget* host)
{
    if (!host) {
        qCWarning(lcBusy) << "busy sheet: the window is gone, nothing shown";
        return;
    }
    window();
    // A sheet belongs to its window; it is taken back when it ends, so that closing that
    // window later does not take the sheet with it.
    m_window->setParent(host, m_window->windowFlags());
    m_window->setWindowModality(Qt::WindowModal);
    const QRect frame = host->geometry();
    m_window->move(
        frame.x() + (frame.width() - m_window->width()) / 2, frame.y() + (frame.height() - m_window->height()) / 2);
    // setParent hides the window, so it has to be shown again even when it was already up.
    m_window->show();
    m_window->raise();
    static_cast<BusySpinner*>(m_progress.data())->startAnimation();
}

void KZBusyWndCtrl::endSheet()
{
    // The host may have taken the window with it, and then the spinner and its timer are gone as
    // well.
    if (!m_window)
        return;
    static_cast<BusySpinner*>(m_progress.data())->stopAnimation();
    m_window->hide();
    // Passing the flags keeps it a top-level window; setParent without them would clear the window
    // type.
    m_window->setParent(nullptr, m_window->windowFlags());
}
