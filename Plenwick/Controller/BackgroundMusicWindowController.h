// The background-music sheet: gives the menu page shown in the menu pane a music, or takes it
// away. The user chooses a file (any media with sound of at least half a second), trims it on
// the bar, picks fades of 0 to 5 whole seconds and a volume of 0 to 3, listens, and applies it
// to the current page or to every page of the disc. The sheet edits a record of its own, made
// fresh when it opens or a file is chosen; pages change only on Apply and Apply to all.
//
// One controller lives as long as the menu pane; its window is loaded when the pane makes it and
// is shown window-modally on the main window for each opening. Main thread only.
#pragma once

#include "Korrafin/Base/LMFormats.h"
#include "Korrafin/Movie/LMMoviePlayerDelegate.h"

#include "Controller/MenuSheetController.h"
#include "View/MenuSheets/TrimProgressView.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class BgMusicProgressView;
class DVDPage;
class MoviePlayer;
class MusicData;
class QComboBox;
class QDialog;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

class BackgroundMusicWindowController : public MenuSheetController,
                                        public LMMoviePlayerDelegate,
                                        public TrimProgressDelegate {
    PF_OBJECT(BackgroundMusicWindowController, MenuSheetController)

public:
    static constexpr const char* kNoAudio = "No Audio";
    // The shortest file taken, in seconds.
    static constexpr double kShortestMusicSeconds = 0.5;
    // The volume field's range.
    static constexpr float kMaximumVolume = 3.0f;

    BackgroundMusicWindowController();
    ~BackgroundMusicWindowController() override;

    QString windowNibName() const override { return QStringLiteral("BackgroundMusicWindowController"); }
    void awakeFromNib() override;

    // Loads the current page's music and opens the sheet on the main window.
    void showWindowInModel();
    // The menu pane's page, asked anew at each use.
    std::shared_ptr<DVDPage> currentMenu() const;

    // Actions.
    // A file chooser on the sheet; the chosen file goes to createMusicDataWithPath.
    void chooseMusicAction();
    void fadeInChanged();
    void fadeOutChanged();
    void volumeSliderChangedAction();
    // Clamps the volume to 0 .. 3 first.
    void volumeFieldChangedAction();
    void playOrPauseAction();
    void clearButtonAction();
    void cancelAction();
    void applyAction();
    void applyToAllAction();
    void seek(fftime time) override;
    void imageDidFlushInPlayer(LMMoviePlayer* player) override;

    // A file made the sheet's music, trimmed to its whole length with the chosen fades; a file
    // without sound or shorter than half a second is ignored.
    void createMusicDataWithPath(const QString& path);
    // A new record on the page music's file with its trims, fades and volume.
    void createMusicDataWithPageMusic(const std::shared_ptr<MusicData>& music);
    void flushSettingWithImportedPage(const std::shared_ptr<DVDPage>& page);
    // No music: the fades at 3 s and the volume at 1.
    void resetAllMusicInfomation();
    void flushHasMusicData();
    // The bar's play head from the player, then a redraw.
    void flushPlayerProgress();
    void flushPlayerTimeLabel();
    void flushPlayButtonImageAndTootip();

    // Properties.
    float volume() const { return m_volume; }
    void setVolume(float volume) { assign(m_volume, volume, "volume"); }
    std::shared_ptr<MusicData> musicData() const { return m_musicData; }
    void setMusicData(std::shared_ptr<MusicData> music) { m_musicData = std::move(music); }
    std::shared_ptr<MoviePlayer> player() const { return m_player; }
    QString musicPath() const { return m_musicPath; }
    void setMusicPath(const QString& path) { assign(m_musicPath, path, "musicPath"); }

    // Computed keys.
    bool hasMusicData() const { return m_musicData != nullptr; }
    // "current/duration" of the whole file, "00:00:00/00:00:00" without music.
    QString playTimeStr() const;
    QColor playTimeColor() const;
    QImage playPauseImage() const;
    QString playPauseImageName() const;
    QString playBtnTootip() const;
    // The play and pause pictures, drawn in code.
    static QImage namedImage(const QString& name);

    // Outlets.
    QComboBox* fadeInButton() const;
    QComboBox* fadeOutButton() const;
    BgMusicProgressView* progressView() const;
    QFileDialog* openPanel() const;

protected:
    void loadWindow() override;
    void updateControl(const QString& key) override;
    // The preview pauses and the file chooser goes.
    void sheetWillClose() override;

private:
    void applyMusicToPages(const std::vector<std::shared_ptr<DVDPage>>& pages);
    void selectFade(QComboBox* pop, fftime length);
    // The engine movie's mixing volume; nothing without music.
    void applyVolumeToMovie();

    float m_volume = 1.0f;
    std::shared_ptr<MusicData> m_musicData;
    std::shared_ptr<MoviePlayer> m_player;
    QString m_musicPath;

    QPointer<QComboBox> m_fadeInButton;
    QPointer<QComboBox> m_fadeOutButton;
    QPointer<BgMusicProgressView> m_progressView;
    QPointer<QLabel> m_pathLabel;
    QPointer<QLabel> m_playTimeLabel;
    QPointer<QPushButton> m_playButton;
    QPointer<QSlider> m_volumeSlider;
    QPointer<QLineEdit> m_volumeField;
    std::vector<QPointer<QWidget>> m_musicControls;
    QPointer<QFileDialog> m_openPanel;
};
