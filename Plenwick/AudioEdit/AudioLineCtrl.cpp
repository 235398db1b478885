/*
 * Owns the list of audio items, the single player and the music window, and keeps the strip's
 * cards in step with the list. Changes go to m_audioItems first and loadAudioItemsToView() then
 * makes, reorders and removes cards to match, so a list change does not show until that runs.
 * playAudioItem() is the one place that gives the player to a card or takes it away. The widgets
 * and the player are built on the first call of view(), which the window and list-loading paths
 * make before using them.
 */
#include "AudioEdit/AudioLineCtrl.h"

#include "AppExtention/Convert/MoviePlayer.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AppExtention/Function/CustomScroller.h"
#include "AudioEdit/AudioEditBgView.h"
#include "AudioEdit/AudioEditItemView.h"
#include "AudioEdit/AudioEditView.h"

#include "Korrafin/Movie/LMMoviePlayerDelegate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The player holds its delegate weakly; this relay lives exactly as long as the controller.
class PlayerRelay : public LMMoviePlayerDelegate {
public:
    explicit PlayerRelay(AudioLineCtrl* owner)
        : m_owner(owner)
    {
    }
    void imageDidFlushInPlayer(LMMoviePlayer* player) override
    {
        if (m_owner)
            m_owner->imageDidFlushInPlayer(player);
    }
    AudioLineCtrl* m_owner;
};

// Closing by the close box and by Done take one way: playback stops and the modal run ends.
class AudioLineWindow : public QDialog {
public:
    std::function<void()> willClose;

    // A visible QDialog passes its close event to reject(), and Escape ends here too, so the
    // callback runs before the modal loop ends whichever way the user closes the window.
    void reject() override
    {
        if (willClose)
            willClose();
        QDialog::reject();
    }
};

} // namespace

AudioLineCtrl::AudioLineCtrl() = default;

AudioLineCtrl::~AudioLineCtrl()
{
    // The controller may be destroyed without view() ever having been called, in which case there
    // is no player to stop.
    if (m_audioPlayer) {
        m_audioPlayer->pause();
        m_audioPlayer->clearPlayer();
    }
    // The relay is cut off before the widgets are deleted, so a late frame report finds no owner
    // instead of a controller that is half gone.
    if (auto relay = std::static_pointer_cast<PlayerRelay>(m_playerRelay))
        relay->m_owner = nullptr;
    delete m_openPanel.data();
    delete m_window.data();
    delete m_view.data();
}

QWidget* AudioLineCtrl::view()
{
    if (!m_view) {
        // The order is fixed: awakeFromNib() uses the strip, the template card and the root view
        // that buildView() creates.
        buildView();
        awakeFromNib();
    }
    return m_view;
}

QDialog* AudioLineCtrl::window()
{
    // Called for its effect: the window is created together with the view.
    view();
    return m_window;
}

void AudioLineCtrl::buildView()
{
    auto* root = new AudioEditBgView;
    root->setObjectName(nibName());
    root->resize(kViewWidth, kViewHeight);
    m_view = root;
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(10, 8, 10, 10);
    auto* bar = new QHBoxLayout;
    m_addButton = new QPushButton(tr("Add Audio..."), root);
    m_addButton->setObjectName(QStringLiteral("addAudio"));
    m_doneButton = new QPushButton(tr("Done"), root);
    m_doneButton->setObjectName(QStringLiteral("audioEditDone"));
    bar->addWidget(m_addButton);
    bar->addStretch(1);
    bar->addWidget(m_doneButton);
    column->addLayout(bar);

    m_scrollView = new QScrollArea(root);
    m_scrollView->setObjectName(QStringLiteral("audioScrollView"));
    m_scrollView->setFrameShape(QFrame::NoFrame);
    // The strip's size is set by layoutAudioItemViews() from the number of cards, so the scroll
    // area must not resize it.
    m_scrollView->setWidgetResizable(false);
    CustomScroller::useIn(m_scrollView);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scrollView->viewport()->setAutoFillBackground(false);
    m_audioEditView = new AudioEditView;
    m_audioEditView->setObjectName(QStringLiteral("audioEditView"));
    m_scrollView->setWidget(m_audioEditView);
    // The viewport's resize events reach eventFilter(), which lays the cards out again.
    m_scrollView->viewport()->installEventFilter(this);
    column->addWidget(m_scrollView, 1);

    // The template card: never placed in the strip.
    m_templeView = new AudioEditItemView;
    m_templeView->setObjectName(QStringLiteral("templeView"));

    QObject::connect(m_addButton, &QPushButton::clicked, this, [this] { addAudio(); });
    QObject::connect(m_doneButton, &QPushButton::clicked, this, [this] { audioEditDone(); });
}

void AudioLineCtrl::awakeFromNib()
{
    m_audioEditView->setDelegate(this);
    m_audioPlayer = std::make_shared<MoviePlayer>();
    // The controller has to keep this reference, because the player's own hold on its delegate
    // does not keep the relay alive.
    m_playerRelay = std::make_shared<PlayerRelay>(this);
    m_audioPlayer->setDelegate(m_playerRelay);

    auto* window = new AudioLineWindow;
    window->willClose = [this] { windowWillClose(); };
    m_window = window;
    window->setObjectName(QStringLiteral("AudioLineWindow"));
    window->setWindowTitle(tr("Background Music"));
    window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout puts no size limits on the window, which leaves the explicit minimum and maximum
    // below in charge.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    // Adding the view to the layout makes it a child of the window.
    layout->addWidget(m_view);
    window->resize(kViewWidth, kViewHeight);
    // Only wider, from the view's width up to 2500, never taller or shorter.
    window->setMinimumSize(kViewWidth, kViewHeight);
    window->setMaximumSize(kMaxWidth, kViewHeight);
    // The window owns the template from here on. As it is not a child of the strip, cards() does
    // not list it and it is not laid out.
    m_templeView->setParent(window);
    m_templeView->hide();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    layoutAudioItemViews();
}

void AudioLineCtrl::loadViewWithItems(const MediaItem::ItemList& items)
{
    view();
    // The player lets go of its movie before the old items leave the list, so it does not go on
    // playing something that is no longer shown.
    playAudioItem(nullptr);
    m_audioItems.clear();
    for (const auto& item : items)
        addAudioItemToList(item);
    loadAudioItemsToView();
}

void AudioLineCtrl::openEditWindow()
{
    QDialog* w = window();
    // A second exec() on the open window would start a nested modal loop, so the call is ignored
    // while it is visible.
    if (w->isVisible())
        return;
    w->setWindowModality(Qt::ApplicationModal);
    w->exec();
}

void AudioLineCtrl::addAudio()
{
    // One panel at a time: a further click is ignored while it is open, and the panel deletes
    // itself when closed.
    if (m_openPanel)
        return;
    auto* panel = new QFileDialog(window(), tr("Add Audio"));
    m_openPanel = panel;
    panel->setLabelText(QFileDialog::Accept, tr("Add Audio"));
    panel->setFileMode(QFileDialog::ExistingFiles);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setWindowModality(Qt::WindowModal);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(panel, &QFileDialog::filesSelected, this, [this](const QStringList& files) {
        // Links and relative parts are resolved to the real file. canonicalFilePath() is empty for
        // a file that does not exist, and the path is then used as it was given.
        for (const QString& path : files)
            importAudioPath(QFileInfo(path).canonicalFilePath().isEmpty() ? path : QFileInfo(path).canonicalFilePath());
    });
    // open() returns at once; the import happens later, in the handler connected above.
    panel->open();
}

void AudioLineCtrl::audioEditDone()
{
    if (m_window)
        m_window->close();
}

void AudioLineCtrl::windowWillClose()
{
    // Besides stopping playback this refreshes the card that was playing, so its buttons show the
    // idle icons when the window is opened again.
    playAudioItem(nullptr);
}

bool AudioLineCtrl::importAudioPath(const QString& path)
{
    // A path that yields no item leaves both list and view as they were, and the caller gets
    // false.
    auto item = MediaItem::itemWithPath(path);
    if (!item)
        return false;
    addAudioItemToList(item);
    loadAudioItemsToView();
    return true;
}

MediaItem::ItemList AudioLineCtrl::mediaItemsWithPaths(const QStringList& paths) const
{
    MediaItem::ItemList items;
    for (const QString& path : paths) {
        // Paths that yield no item are skipped and the others keep their order, so one bad file
        // does not stop the rest of a drop.
        if (auto item = MediaItem::itemWithPath(path))
            items.push_back(std::move(item));
    }
    return items;
}

void AudioLineCtrl::addAudioItemToList(const std::shared_ptr<MediaItem>& item)
{
    insertAudioItems({ item }, int64_t(m_audioItems.size()));
}

void AudioLineCtrl::insertAudioItems(const MediaItem::ItemList& items, int64_t position)
{
    MediaItem::ItemList list = m_audioItems;
    const uint64_t count = list.size();
    // The unsigned comparison handles both ends at once: -1 becomes a huge number and so means the
    // end. With three items, position 1 stays 1, while -1 and 7 both become 3.
    const uint64_t p = uint64_t(position) < count ? uint64_t(position) : count;
    list.insert(list.begin() + int64_t(p), items.begin(), items.end());
    m_audioItems = std::move(list);
}

void AudioLineCtrl::dragAudioPaths(const QStringList& paths, int64_t position)
{
    // All dropped files go in as one block at the gap, in their given order, followed by a single
    // reload.
    insertAudioItems(mediaItemsWithPaths(paths), position);
    loadAudioItemsToView();
}

void AudioLineCtrl::moveItemAt(int64_t from, int64_t to)
{
    const int64_t count = int64_t(m_audioItems.size());
    // Here, to is an index in the list after the removal, so count itself is out of range; the
    // last place is count - 1.
    if (from < 0 || from >= count || to < 0 || to >= count)
        return;
    if (from != to) {
        MediaItem::ItemList list = m_audioItems;
        auto item = list[size_t(from)];
        // Erasing comes first, which gives the target its meaning: with A B C D, moving 0 to 2
        // leaves B C D and then gives B C A D.
        list.erase(list.begin() + from);
        list.insert(list.begin() + to, item);
        m_audioItems = std::move(list);
    }
    loadAudioItemsToView();
}

void AudioLineCtrl::deleteAudioItemFromList(const std::shared_ptr<MediaItem>& item)
{
    // Playback of the item is stopped while it is still in the list. For a null item
    // getPlayerForItem() answers null, so nothing is stopped and the method returns below.
    if (getPlayerForItem(item))
        playAudioItem(nullptr);
    if (!item)
        return;
    MediaItem::ItemList list;
    for (const auto& other : m_audioItems) {
        // Items are compared by identity, so an item that is listed twice loses both entries,
        // while another item made from the same path stays.
        if (other != item)
            list.push_back(other);
    }
    m_audioItems = std::move(list);
}

AudioEditItemView* AudioLineCtrl::getItemViewForItem(const std::shared_ptr<MediaItem>& item) const
{
    AudioEditItemView* found = nullptr;
    for (AudioEditItemView* card : m_audioEditView->cards()) {
        // The search runs on after a match, so with several cards for one item the last in child
        // order is returned.
        if (card->audioItem() == item)
            found = card;
    }
    return found;
}

void AudioLineCtrl::loadAudioItemsToView()
{
    // Widgets may be touched only on the main thread, so other threads hand the work over and wait
    // for it. The test also matters for the wait itself: a blocking call to one's own thread would
    // deadlock.
    if (QThread::currentThread() != qApp->thread()) {
        QMetaObject::invokeMethod(this, [this] { loadAudioItemsToView(); }, Qt::BlockingQueuedConnection);
        return;
    }
    view();
    QList<AudioEditItemView*> kept;
    for (const auto& item : m_audioItems) {
        AudioEditItemView* card = getItemViewForItem(item);
        // A card is reused when its item already has one, which keeps its state and selection. A
        // card already taken in this pass is not reused, so an item listed twice gets two cards.
        if (!card || kept.contains(card)) {
            card = m_templeView->copyCard();
            // The parent and the item must be set before the two updates: the card finds the
            // player through its parent strip, and its controls take their values from the item.
            card->setParent(m_audioEditView);
            card->setAudioItem(item);
            card->updateItemViewControl();
            card->updatePlayerProgressDisplay();
        }
        // Raised to the end of the children: the child order becomes the list order.
        card->raise();
        // Giving a widget a new parent hides it, so a new card has to be shown explicitly.
        card->show();
        kept << card;
    }
    for (AudioEditItemView* card : m_audioEditView->cards()) {
        if (!kept.contains(card)) {
            if (card == m_currentPlayView)
                m_currentPlayView = nullptr;
            // Leaving the strip takes effect at once, so cards() no longer returns the card, while
            // the deletion waits for the event loop in case one of the card's own handlers is
            // still running.
            card->setParent(nullptr);
            card->deleteLater();
        }
    }
    // This must follow the removal, because it drops from the selection the cards that have just
    // left the strip.
    m_audioEditView->updateSelectedViews();
    layoutAudioItemViews();
}

void AudioLineCtrl::layoutAudioItemViews()
{
    const auto cards = m_audioEditView->cards();
    const int n = int(cards.size());
    const int height = m_scrollView->viewport()->height();
    // Three cards need 20 + 3 * 348 = 1064 pixels. A wider viewport stretches the strip to its own
    // width, so the empty space beside the cards still takes drops and clicks.
    const int width = std::max(20 + int(AudioEditView::kStep) * n, m_scrollView->viewport()->width());
    m_audioEditView->resize(width, height);
    for (int i = 0; i < n; ++i) {
        // (20 + 348 i, 20) from the strip's bottom-left corner.
        cards[i]->move(20 + int(AudioEditView::kStep) * i, height - 20 - cards[i]->height());
    }
}

std::shared_ptr<MoviePlayer> AudioLineCtrl::getPlayerForItem(const std::shared_ptr<MediaItem>& item) const
{
    if (!item || !m_audioPlayer)
        return nullptr;
    const auto movie = m_audioPlayer->tqMovie();
    // The match is on the movie and not on the card, so it still holds after a card has been
    // rebuilt for the same item. A player without a movie matches nothing.
    return movie && movie == item->getTqMovie() ? m_audioPlayer : nullptr;
}

void AudioLineCtrl::playAudioItem(AudioEditItemView* card)
{
    if (!m_audioPlayer)
        return;
    // This hands the player over without starting it; togglePlayer() calls play() afterwards. A
    // null card, or one without an item, leaves the player with no movie.
    m_audioPlayer->pause();
    m_audioPlayer->setTqMovie(card && card->audioItem() ? card->audioItem()->getTqMovie() : nullptr);
    QPointer<AudioEditItemView> previous = m_currentPlayView;
    m_currentPlayView = card;
    if (!card)
        m_audioPlayer->clearPlayer();
    // The refreshes come after the movie has changed, because each card works out its state by
    // asking who holds the player. The previous card now finds that it does not, and goes back to
    // idle icons and time zero.
    if (previous)
        previous->updatePlayerProgressDisplay();
    if (card)
        card->updatePlayerProgressDisplay();
}

void AudioLineCtrl::imageDidFlushInPlayer(LMMoviePlayer* player)
{
    // Reports from another player are ignored, as are those that arrive while no card holds the
    // player.
    if (player != m_audioPlayer.get())
        return;
    if (m_currentPlayView)
        m_currentPlayView->imageDidFlushInPlayer();
}

bool AudioLineCtrl::eventFilter(QObject* watched, QEvent* event)
{
    // The strip fills the visible area at least: a wider window lays the cards out again.
    // The type first: while the scroll area is being destroyed its viewport still sends
    // events, and the area is no longer one.
    if (event->type() == QEvent::Resize && m_scrollView && watched == m_scrollView->viewport())
        layoutAudioItemViews();
    // The base class answers false, so the viewport still handles the resize itself.
    return QObject::eventFilter(watched, event);
}
