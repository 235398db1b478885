// The disc preview window: the simulated DVD player's picture with the menu highlight, pointer
// lighting and pressing of menu buttons, play/pause, previous and next chapter, the menu key, a
// close key, the scrub bar and the elapsed and remaining times. The main window hands over
// itself as the window to hide while the preview is open and calls playDVD(). Main thread only.
#pragma once

#include "Korrafin/Base/LMFormats.h"
#include "Korrafin/Movie/LMMoviePlayerDelegate.h"

#include "Core/Object.h"

#include "DVDProduction/PreviewDVDProgressView.h"
#include "DVDProduction/PreviewDisplayView.h"

#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <memory>

class DVDLibrary;
class DVDPlayCtrl;
class DVDPlayer;

// The preview's window; closing it in any way ends the preview through its controller.
class DVDPlayWindow : public QWidget {
    Q_OBJECT

public:
    explicit DVDPlayWindow(std::weak_ptr<DVDPlayCtrl> controller);
    ~DVDPlayWindow() override;

    std::shared_ptr<DVDPlayCtrl> windowController() const { return m_controller.lock(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::weak_ptr<DVDPlayCtrl> m_controller;
};

class DVDPlayCtrl : public pf::Object, public LMMoviePlayerDelegate {
    PF_OBJECT_NO_KEYS(DVDPlayCtrl, pf::Object)

public:
    DVDPlayCtrl();
    ~DVDPlayCtrl() override;

    // The controller of the preview window a view lies in; nil elsewhere.
    static std::shared_ptr<DVDPlayCtrl> controllerOf(const QWidget* view);

    // The window, made and loaded on first use.
    DVDPlayWindow* window();
    std::shared_ptr<DVDPlayer> player() const { return m_player; }
    QWidget* modalWindow() const { return m_modalWindow; }
    void setModalWindow(QWidget* window) { m_modalWindow = window; }

    // Outlets.
    PreviewDisplayView* playerView() const { return m_playerView; }
    PreviewDVDProgressView* progressView() const { return m_progressView; }
    QLabel* playerPlayTime() const { return m_playerPlayTime; }
    QLabel* playerLeftTime() const { return m_playerLeftTime; }
    QToolButton* playPauseButton() const { return m_playPauseButton; }

    void windowDidLoad();
    // Hides the window to hide, plays the disc from its start and shows the preview 854 wide
    // for a 16:9 disc, else 640, keeping its place and height.
    void playDVD(const std::shared_ptr<DVDLibrary>& dvd);

    // Actions.
    void playOrPause();
    void prevChapter();
    void nextChapter();
    void showDVDMenu();
    void closeDVD();
    bool prevChapterEnable() const { return true; }
    bool nextChapterEnable() const { return true; }

    void imageDidFlushInPlayer(LMMoviePlayer* player) override;
    // "hh:mm:ss" of the time rounded to whole seconds.
    static QString timeStrFromFFTime(fftime time);
    // "dvd-pause" while playing, else "dvd-play"; the icon answers its name.
    QIcon playPauseButtonImage() const;
    // The player stops and drops the disc; the hidden window comes back.
    void windowWillClose();

private:
    void loadWindow();

    QPointer<DVDPlayWindow> m_window;
    std::shared_ptr<DVDPlayer> m_player;
    QPointer<QWidget> m_modalWindow;
    QPointer<PreviewDisplayView> m_playerView;
    QPointer<PreviewDVDProgressView> m_progressView;
    QPointer<QLabel> m_playerPlayTime;
    QPointer<QLabel> m_playerLeftTime;
    QPointer<QToolButton> m_playPauseButton;
};
