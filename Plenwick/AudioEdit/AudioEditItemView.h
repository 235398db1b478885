// One card of the background-audio window: an item's name, fade-in and fade-out pop-ups (item k
// stands for k whole seconds), a play and a preview button, a time read-out and a trim bar. It
// plays its item on the window's single player, taking the player over when it needs it.
// Cards are copies of the window's template card, made by copyCard().
#pragma once

#include "AudioEdit/EditPlayerProgressView.h"

#include "Korrafin/Base/LMFormats.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>

class AudioLineCtrl;
class MediaItem;
class MoviePlayer;
class QComboBox;
class QLabel;
class QToolButton;
class TQMovie;

class AudioEditItemView : public QWidget, public EditPlayerProgressDelegate {
    Q_OBJECT

public:
    static constexpr int kWidth = 330;
    static constexpr int kHeight = 130;
    // Fade pop-up items: none, then 1 ... kFadeSeconds seconds.
    static constexpr int kFadeSeconds = 10;

    explicit AudioEditItemView(QWidget* parent = nullptr);
    ~AudioEditItemView() override;

    // A new card laid out and wired like this one, without an item.
    AudioEditItemView* copyCard() const;

    std::shared_ptr<MediaItem> audioItem() const { return m_audioItem; }
    void setAudioItem(std::shared_ptr<MediaItem> item);
    bool isSelected() const { return m_isSelected; }
    void setIsSelected(bool selected);

    QLabel* name_text() const { return m_nameText; }
    QLabel* fadeIn_text() const { return m_fadeInText; }
    QLabel* fadeOut_text() const { return m_fadeOutText; }
    QLabel* progress_text() const { return m_progressText; }
    QLabel* iconView() const { return m_iconView; }
    QComboBox* fadeIn_button() const { return m_fadeInButton; }
    QComboBox* fadeOut_button() const { return m_fadeOutButton; }
    QToolButton* playButton() const { return m_playButton; }
    QToolButton* previewButton() const { return m_previewButton; }
    EditPlayerProgressView* audioTrimView() const { return m_audioTrimView; }

    void updateItemViewControl();
    void updatePlayerProgressDisplay();

    void playOrPauseButton();
    void audioPreviewButton();
    void changeAudioFadeIn();
    void changeAudioFadeOut();

    void seek(double time, EditPlayerProgressView* view) override;
    void trimSeek(int64_t time, EditPlayerProgressView* view) override;
    void imageDidFlushInPlayer();

    // The strip's controller; nil outside a strip.
    AudioLineCtrl* audioLineCtrl() const;
    // The window's player while it holds this card's item, else nil.
    std::shared_ptr<MoviePlayer> player() const;
    std::shared_ptr<TQMovie> tqmovie() const;
    bool isPlayerPlay() const;
    bool isButtonPlay() const;
    bool isButtonPreview() const;
    QString playButtonImage() const;
    QString previewButtonImage() const;
    QString progressString() const;

    static void selectAudioFadeButton(QComboBox* button, fftime fade);
    void updatePlayerAudioItem();
    void seekPlayertime(fftime time);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void togglePlayer(bool preview);

    std::shared_ptr<MediaItem> m_audioItem;
    bool m_isSelected = false;
    QLabel* m_nameText = nullptr;
    QLabel* m_fadeInText = nullptr;
    QLabel* m_fadeOutText = nullptr;
    QLabel* m_progressText = nullptr;
    QLabel* m_iconView = nullptr;
    QComboBox* m_fadeInButton = nullptr;
    QComboBox* m_fadeOutButton = nullptr;
    QToolButton* m_playButton = nullptr;
    QToolButton* m_previewButton = nullptr;
    EditPlayerProgressView* m_audioTrimView = nullptr;
};
