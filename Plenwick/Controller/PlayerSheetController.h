// What the chapter sheet and the video sheet share: a window-modal dialog, made and centred on
// first use and opened on the main window, with one movie player in it and the player's
// transport. The controller must be held by a shared pointer before its window is made. Main
// thread only.
#pragma once

#include "AppExtention/Convert/MoviePlayer.h"
#include "Korrafin/Base/LMFormats.h"
#include "Korrafin/Movie/LMMoviePlayerDelegate.h"
#include "View/MenuSheets/TrimProgressView.h"

#include "Core/Object.h"

#include <QColor>
#include <QDialog>
#include <QPointer>
#include <QSize>
#include <QString>

#include <algorithm>
#include <memory>
#include <vector>

class PlayerSheetController;
class TQMovie;

// The sheet's window: however it ends, the controller hears it first.
class PlayerSheetWindow : public QDialog {
public:
    explicit PlayerSheetWindow(std::weak_ptr<PlayerSheetController> controller);

    void done(int result) override;

private:
    std::weak_ptr<PlayerSheetController> m_controller;
};

class PlayerSheetController : public pf::Object, public LMMoviePlayerDelegate, public TrimProgressDelegate {
    PF_OBJECT_NO_KEYS(PlayerSheetController, pf::Object)

public:
    ~PlayerSheetController() override;

    // The sheet's window, made and centred on first use.
    QDialog* window();
    // However the sheet ends, before it goes.
    virtual void windowWillClose() = 0;

    // Player facade.
    std::shared_ptr<TQMovie> tqMovie() const;
    // Also asks the player for a fresh frame of the new movie.
    virtual void setTqMovie(const std::shared_ptr<TQMovie>& movie);
    void seek(fftime time) override;
    void pause();
    void playOrPausePlayer();
    void flushPlayerImage();
    void imageDidFlushInPlayer(LMMoviePlayer* player) override;
    // The per-frame update of the timeline, the previews and the bound controls.
    virtual void flushPlayerProgress() = 0;
    // Re-announces the pictures that follow the play state.
    virtual void flushPlayerStatusImage() = 0;

protected:
    PlayerSheetController() = default;

    // Makes the window and the player; called once, by window().
    virtual void loadWindow() = 0;
    // After loadWindow, before the window is centred.
    virtual void awakeFromNib() { }

    // Keeps the sheet as the window, named, titled and sized, window-modal, on its own ground.
    void adoptSheet(PlayerSheetWindow* sheet, const QString& name, const QString& title, const QSize& size,
        const QColor& ground, const QColor& text);
    // The sheet's one player; the sheet hears its frames.
    void setUpPlayer(std::shared_ptr<MoviePlayer> player);
    bool isPlaying() const;
    // Puts the sheet on the main window (with the extra flags when it moves there) and opens it
    // window-modal with the keyboard focus.
    void openOnMainWindow(Qt::WindowFlags extraFlags = {});
    // From the start of the movie.
    void playFromStart();
    // The timeline shows the player's length and its play head, kept within that length.
    template <class Timeline> void showPlayerTime(Timeline* timeline) const;

    QPointer<QDialog> m_window;
    std::shared_ptr<MoviePlayer> m_player;
    std::vector<pf::Observation> m_observations;
};

template <class Timeline> void PlayerSheetController::showPlayerTime(Timeline* timeline) const
{
    if (!timeline || !m_player)
        return;
    const fftime duration = m_player->duration();
    timeline->setDuration(duration);
    timeline->setCurrentTime(std::min(m_player->currentTime(), duration));
    timeline->update();
}
