// The "Background Music" window of a photo slideshow: its background-audio items as a line of
// cards, with adding (open panel or drop), reordering by dragging a card, deleting the selected
// card, per-item trims and fades, and one player for listening to one item at a time.
//
// One controller lives as long as the slideshow editor; its view and window are made once and
// reused. loadViewWithItems fills it, openEditWindow runs it modally until it closes, and
// getAudioItems answers the edited list. Trims and fades act on the items' own movies at once;
// list changes reach the slideshow only through getAudioItems. Main thread only (a reload asked
// for elsewhere hops to the main thread and waits).
#pragma once

#include "AudioEdit/MediaItem.h"

#include <QDialog>
#include <QFileDialog>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <memory>

class AudioEditItemView;
class AudioEditView;
class LMMoviePlayer;
class LMMoviePlayerDelegate;
class MoviePlayer;

class QPushButton;
class QScrollArea;
class QWidget;

class AudioLineCtrl : public QObject {
    Q_OBJECT

public:
    static constexpr int kViewWidth = 760;
    static constexpr int kViewHeight = 260;
    static constexpr int kMaxWidth = 2500;

    AudioLineCtrl();
    ~AudioLineCtrl() override;

    QString nibName() const { return QStringLiteral("AudioLineCtrl"); }
    // The controller's view, made with its window on first use.
    QWidget* view();
    QDialog* window();

    MediaItem::ItemList audioItems() const { return m_audioItems; }
    void setAudioItems(MediaItem::ItemList items) { m_audioItems = std::move(items); }
    AudioEditView* audioEditView() const { return m_audioEditView; }
    AudioEditItemView* templeView() const { return m_templeView; }
    std::shared_ptr<MoviePlayer> audioPlayer() const { return m_audioPlayer; }
    AudioEditItemView* currentPlayView() const { return m_currentPlayView; }
    QPushButton* addButton() const { return m_addButton; }
    QPushButton* doneButton() const { return m_doneButton; }
    QScrollArea* scrollView() const { return m_scrollView; }
    // The open panel while it is shown, else nil.
    QFileDialog* openPanel() const { return m_openPanel; }

    void loadViewWithItems(const MediaItem::ItemList& items);
    // Runs the window modally; returns when it has closed.
    void openEditWindow();
    MediaItem::ItemList getAudioItems() const { return m_audioItems; }

    void addAudio();
    void audioEditDone();
    void windowWillClose();

    bool importAudioPath(const QString& path);
    MediaItem::ItemList mediaItemsWithPaths(const QStringList& paths) const;
    void addAudioItemToList(const std::shared_ptr<MediaItem>& item);
    void insertAudioItems(const MediaItem::ItemList& items, int64_t position);
    void dragAudioPaths(const QStringList& paths, int64_t position);
    void moveItemAt(int64_t from, int64_t to);
    void deleteAudioItemFromList(const std::shared_ptr<MediaItem>& item);
    void loadAudioItemsToView();
    AudioEditItemView* getItemViewForItem(const std::shared_ptr<MediaItem>& item) const;
    void layoutAudioItemViews();
    std::shared_ptr<MoviePlayer> getPlayerForItem(const std::shared_ptr<MediaItem>& item) const;
    void playAudioItem(AudioEditItemView* card);
    void imageDidFlushInPlayer(LMMoviePlayer* player);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void awakeFromNib();
    void buildView();

    MediaItem::ItemList m_audioItems;
    QPointer<QWidget> m_view;
    QPointer<QDialog> m_window;
    AudioEditView* m_audioEditView = nullptr;
    AudioEditItemView* m_templeView = nullptr;
    QScrollArea* m_scrollView = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_doneButton = nullptr;
    QPointer<QFileDialog> m_openPanel;
    std::shared_ptr<MoviePlayer> m_audioPlayer;
    std::shared_ptr<LMMoviePlayerDelegate> m_playerRelay;
    QPointer<AudioEditItemView> m_currentPlayView;
};
