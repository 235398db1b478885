/*
 * Makes a sheet's dialog on the first call of window(), through the subclass's loadWindow and
 * awakeFromNib, and passes transport calls on to its one movie player. When the player reports a
 * flushed image, the subclass is asked to refresh its progress display. The transport calls do
 * nothing until setUpPlayer has supplied a player.
 */
#include "Controller/PlayerSheetController.h"

#include "AppExtention/Convert/TQMovie.h"
#include "Controller/MainWindowController.h"
#include "ControllerFunction.h"
#include "HelperExtention.h"

#include <QPalette>

PlayerSheetWindow::PlayerSheetWindow(std::weak_ptr<PlayerSheetController> controller)
    : m_controller(std::move(controller))
{
}

void PlayerSheetWindow::done(int result)
{
    // The visibility test keeps a call on an already hidden dialog from telling the controller
    // again. The controller is told before QDialog::done hides the window.
    if (isVisible()) {
        if (auto controller = m_controller.lock())
            controller->windowWillClose();
    }
    QDialog::done(result);
}

PlayerSheetController::~PlayerSheetController()
{
    // Observations are dropped first, so none is left when the pause changes the player.
    m_observations.clear();
    if (m_player)
        m_player->pause();
    // Null if a parent window has already deleted the sheet, and deleting null does nothing.
    delete m_window.data();
}

QDialog* PlayerSheetController::window()
{
    if (!m_window) {
        // loadWindow has to set m_window, as adoptSheet does; the next line and the centring rely
        // on it.
        loadWindow();
        awakeFromNib();
        HelperExtention::centreOnScreen(m_window);
    }
    return m_window;
}

void PlayerSheetController::adoptSheet(PlayerSheetWindow* sheet, const QString& name, const QString& title,
    const QSize& size, const QColor& ground, const QColor& text)
{
    sheet->setObjectName(name);
    sheet->setWindowTitle(title);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setFocusPolicy(Qt::StrongFocus);
    sheet->resize(size);
    QPalette palette = sheet->palette();
    palette.setColor(QPalette::Window, ground);
    palette.setColor(QPalette::WindowText, text);
    sheet->setPalette(palette);
    m_window = sheet;
}

void PlayerSheetController::setUpPlayer(std::shared_ptr<MoviePlayer> player)
{
    m_player = std::move(player);
    // shared_from_this needs a shared pointer that already owns the controller, so this can't be
    // called from a constructor.
    m_player->setDelegate(std::static_pointer_cast<PlayerSheetController>(shared_from_this()));
}

void PlayerSheetController::openOnMainWindow(Qt::WindowFlags extraFlags)
{
    QDialog* sheet = window();
    if (auto main = ControllerFunction::mainController()) {
        // setParent hides the window and replaces its flags, so the current ones are passed along
        // and the move comes before open. A sheet already on this host is left as it is.
        if (QWidget* host = main->window(); host && sheet->parentWidget() != host)
            sheet->setParent(host, sheet->windowFlags() | extraFlags);
    }
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
    sheet->setFocus(Qt::OtherFocusReason);
}

void PlayerSheetController::playFromStart()
{
    seek(0);
    if (m_player)
        m_player->play();
}

std::shared_ptr<TQMovie> PlayerSheetController::tqMovie() const
{
    return m_player ? m_player->tqMovie() : nullptr;
}

void PlayerSheetController::setTqMovie(const std::shared_ptr<TQMovie>& movie)
{
    if (!m_player)
        return;
    m_player->setTqMovie(movie);
    flushPlayerImage();
}

void PlayerSheetController::seek(fftime time)
{
    if (m_player)
        m_player->seek(time);
}

void PlayerSheetController::pause()
{
    if (m_player)
        m_player->pause();
}

bool PlayerSheetController::isPlaying() const
{
    return m_player && m_player->isPlay();
}

void PlayerSheetController::playOrPausePlayer()
{
    if (!m_player)
        return;
    if (m_player->isPlay())
        m_player->pause();
    else
        m_player->play();
    flushPlayerStatusImage();
}

void PlayerSheetController::flushPlayerImage()
{
    if (m_player)
        m_player->need_update_image();
}

void PlayerSheetController::imageDidFlushInPlayer(LMMoviePlayer*)
{
    flushPlayerProgress();
}
