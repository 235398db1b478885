/*
 * Runs the disc preview window and ties its keys and read-outs to a DVDPlayer. window() builds the
 * widgets on first use and ends in windowDidLoad(), which makes the player with this controller as
 * its delegate; the key actions use that player unchecked and so depend on a loaded window.
 * Pictures flushed by the player come back through imageDidFlushInPlayer(), which refreshes the
 * picture, the scrub bar, the times and the play icon. A close request reaches windowWillClose()
 * through the window's closeEvent(), and there the player is stopped and the window hidden by
 * playDVD() is shown again.
 */
#include "DVDProduction/DVDPlayCtrl.h"

#include "AppExtention/Function/SlicedImage.h"
#include "AppTheme/ThemeExtention.h"
#include "AppTheme/WndTitleBackView.h"
#include "DVDProduction/DVDPlayer.h"
#include "DVDProduction/PreviewDVDBottomView.h"
#include "DVDProduction/PreviewDVDProgressView.h"
#include "DVDProduction/PreviewDisplayView.h"

#include "Korrafin/Base/LMFunctions.h"

#include "DVDLibrary/DVDLibrary.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kProgressHeight = 24;
constexpr int kBottomHeight = 44;
constexpr int kPictureHeight = 480;

} // namespace

// The window.

DVDPlayWindow::DVDPlayWindow(std::weak_ptr<DVDPlayCtrl> controller)
    : m_controller(std::move(controller))
{
}

DVDPlayWindow::~DVDPlayWindow() = default;

void DVDPlayWindow::closeEvent(QCloseEvent* event)
{
    // The pointer back is weak: once the controller is being destroyed it answers nil, and the
    // window closes without calling it.
    if (const auto controller = windowController())
        controller->windowWillClose();
    QWidget::closeEvent(event);
}

// The controller.

DVDPlayCtrl::DVDPlayCtrl() = default;

DVDPlayCtrl::~DVDPlayCtrl()
{
    // The player is made together with the window, so a controller whose window was never asked
    // for has none. It is stopped before the view that shows it is deleted.
    if (m_player) {
        m_player->pause();
        m_player->clearPlayer();
    }
    // The QPointer is null when the window is already gone, and deleting null does nothing. The
    // child widgets go with their window.
    delete m_window.data();
}

std::shared_ptr<DVDPlayCtrl> DVDPlayCtrl::controllerOf(const QWidget* view)
{
    // window() climbs to the top-level widget, so a view at any depth finds its controller; in
    // another kind of window the cast gives null.
    auto* window = view ? qobject_cast<const DVDPlayWindow*>(view->window()) : nullptr;
    return window ? window->windowController() : nullptr;
}

DVDPlayWindow* DVDPlayCtrl::window()
{
    // The pointer also turns null when the window has been deleted elsewhere. A new window is then
    // built, and with it a new player.
    if (!m_window)
        loadWindow();
    return m_window;
}

void DVDPlayCtrl::loadWindow()
{
    // shared_from_this() needs a shared pointer that already owns the controller, so the window
    // cannot be loaded from the constructor.
    auto* window = new DVDPlayWindow(std::static_pointer_cast<DVDPlayCtrl>(shared_from_this()));
    window->setObjectName(QStringLiteral("DVDPlayCtrl"));
    window->setWindowTitle(QObject::tr("DVD Preview"));
    // The themed title strip lies over the top of the window, above the picture.
    window->resize(640, ThemeExtention::kTitleBarHeight + kPictureHeight + kProgressHeight + kBottomHeight);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(35, 35, 35));
    palette.setColor(QPalette::WindowText, QColor(210, 210, 210));
    palette.setColor(QPalette::ButtonText, QColor(210, 210, 210));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    m_window = window;

    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_playerView = new PreviewDisplayView(window);
    m_playerView->setMinimumHeight(120);
    column->addWidget(m_playerView, 1);

    m_progressView = new PreviewDVDProgressView(window);
    m_progressView->setFixedHeight(kProgressHeight);
    column->addWidget(m_progressView);

    auto* bottom = new PreviewDVDBottomView(window);
    bottom->setFixedHeight(kBottomHeight);
    column->addWidget(bottom);
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(10, 4, 10, 2);
    row->setSpacing(6);

    m_playerPlayTime = new QLabel(timeStrFromFFTime(0), bottom);
    m_playerLeftTime = new QLabel(timeStrFromFFTime(0), bottom);
    m_playerLeftTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The click handlers hold the controller weakly. The controller deletes the window that holds
    // the keys, so a strong pointer here would keep both alive for ever.
    std::weak_ptr<DVDPlayCtrl> weak = std::static_pointer_cast<DVDPlayCtrl>(shared_from_this());
    auto button = [&](const QString& name, const QString& text, void (DVDPlayCtrl::*action)()) {
        auto* b = new QToolButton(bottom);
        b->setObjectName(name);
        b->setText(text);
        b->setAutoRaise(true);
        QObject::connect(b, &QToolButton::clicked, b, [weak, action] {
            if (const auto self = weak.lock())
                (self.get()->*action)();
        });
        return b;
    };
    auto* previous = button(QStringLiteral("prevChapter"), QObject::tr("Previous"), &DVDPlayCtrl::prevChapter);
    m_playPauseButton = button(QStringLiteral("playOrPause"), QString(), &DVDPlayCtrl::playOrPause);
    m_playPauseButton->setIconSize(QSize(32, 32));
    m_playPauseButton->setIcon(SlicedImage::namedIcon(QStringLiteral("dvd-play")));
    auto* next = button(QStringLiteral("nextChapter"), QObject::tr("Next"), &DVDPlayCtrl::nextChapter);
    auto* menu = button(QStringLiteral("showDVDMenu"), QObject::tr("Menu"), &DVDPlayCtrl::showDVDMenu);
    auto* close = button(QStringLiteral("closeDVD"), QObject::tr("Close"), &DVDPlayCtrl::closeDVD);
    previous->setEnabled(prevChapterEnable());
    next->setEnabled(nextChapterEnable());

    row->addWidget(m_playerPlayTime);
    row->addStretch(1);
    row->addWidget(previous);
    row->addWidget(m_playPauseButton);
    row->addWidget(next);
    row->addSpacing(12);
    row->addWidget(menu);
    row->addWidget(close);
    row->addStretch(1);
    row->addWidget(m_playerLeftTime);

    // Comes last because it uses m_window and m_playerView, which are set above.
    windowDidLoad();
}

void DVDPlayCtrl::windowDidLoad()
{
    m_player = std::make_shared<DVDPlayer>();
    m_player->setDelegate(std::static_pointer_cast<DVDPlayCtrl>(shared_from_this()));
    m_player->setIsPreview(true);
    ThemeExtention::changeTitleBarTheme(m_window, new WndTitleBackView(QRect(0, 0, 20, 20)));
    m_playerView->setPlayer(m_player);
}

void DVDPlayCtrl::playDVD(const std::shared_ptr<DVDLibrary>& dvd)
{
    // Asking for the window first makes sure that m_player exists, as the lines below use it
    // unchecked.
    DVDPlayWindow* w = window();
    if (m_modalWindow)
        m_modalWindow->hide();
    m_player->pause();
    m_player->setDvd(dvd);
    // A nil item asks for the disc start rather than for a particular page or title.
    m_player->playDVDItem(nullptr);
    const int width = dvd && dvd->aspectType() != 0 ? 854 : 640;
    w->resize(width, w->height());
    w->show();
    w->raise();
    w->activateWindow();
}

void DVDPlayCtrl::playOrPause()
{
    if (m_player->isPlay())
        m_player->pause();
    else
        m_player->play();
    // Set at once, as after a pause there may be no further picture to refresh the icon.
    if (m_playPauseButton)
        m_playPauseButton->setIcon(playPauseButtonImage());
}

void DVDPlayCtrl::prevChapter()
{
    m_player->playPrevious();
}

void DVDPlayCtrl::nextChapter()
{
    m_player->playNext();
}

void DVDPlayCtrl::showDVDMenu()
{
    m_player->playMenu();
}

void DVDPlayCtrl::closeDVD()
{
    // Only the close is requested here; stopping the player and bringing the hidden window back
    // follow from closeEvent().
    if (m_window)
        m_window->close();
}

void DVDPlayCtrl::imageDidFlushInPlayer(LMMoviePlayer*)
{
    // Each widget is tested because its QPointer turns null when the widget is destroyed, and a
    // picture may still be flushed while the window is being taken down.
    if (m_playerView)
        m_playerView->update();
    if (m_progressView)
        m_progressView->update();
    const fftime current = m_player->currentTime();
    if (m_playerPlayTime)
        m_playerPlayTime->setText(timeStrFromFFTime(current));
    // Held at 0, so a clock past the end shows 00:00:00 and not a negative time.
    if (m_playerLeftTime)
        m_playerLeftTime->setText(timeStrFromFFTime(std::max<fftime>(m_player->duration() - current, 0)));
    if (m_playPauseButton)
        m_playPauseButton->setIcon(playPauseButtonImage());
}

QString DVDPlayCtrl::timeStrFromFFTime(fftime time)
{
    // Adding a half before the cast rounds to the nearest second: 59.6 s becomes 60 and shows
    // 00:01:00, while 3661.4 s shows 01:01:01.
    const auto s = int64_t(lm_ff_time_to_double(time) + 0.5);
    return QString::asprintf("%02d:%02d:%02d", int(s / 3600), int(s / 60 % 60), int(s % 60));
}

QIcon DVDPlayCtrl::playPauseButtonImage() const
{
    return SlicedImage::namedIcon(
        m_player && m_player->isPlay() ? QStringLiteral("dvd-pause") : QStringLiteral("dvd-play"));
}

void DVDPlayCtrl::windowWillClose()
{
    if (m_player) {
        m_player->pause();
        m_player->clearPlayer();
    }
    if (auto* hidden = m_modalWindow.data()) {
        hidden->show();
        hidden->raise();
        hidden->activateWindow();
    }
    // Forgotten once it is shown, so a second close does not raise it again. It has to be set anew
    // before the next playDVD() if a window is to be hidden.
    m_modalWindow = nullptr;
}
