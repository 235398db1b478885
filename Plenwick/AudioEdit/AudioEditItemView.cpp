/*
 * Draws one audio card and turns its buttons, fade menus and trim bar into calls on the item's
 * movie and on a player shared with the other cards. The card keeps no play state of its own:
 * player() asks the strip's controller whether the shared player holds this card's movie, and the
 * button icons and time read-out follow from the answer. Playing and seeking first claim the
 * player through updatePlayerAudioItem(). After setAudioItem() a card needs
 * updateItemViewControl() and then updatePlayerProgressDisplay() before its controls show the
 * item.
 */
#include "AudioEdit/AudioEditItemView.h"

#include "AppExtention/Convert/MoviePlayer.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AudioEdit/AudioEditView.h"
#include "AudioEdit/AudioLineCtrl.h"
#include "AudioEdit/MediaItem.h"
#include "KZ/UI/SlideshowWindowImages.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Movie/LMFFMovieInterface.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>

#include <cmath>

namespace {

QString labelStyle()
{
    return QStringLiteral("color: rgb(200, 200, 200); font-size: 10px;");
}

} // namespace

AudioEditItemView::AudioEditItemView(QWidget* parent)
    : QWidget(parent)
{
    build();
}

AudioEditItemView::~AudioEditItemView() = default;

void AudioEditItemView::build()
{
    setFixedSize(kWidth, kHeight);
    // The name is painted on the card; the field keeps it for whoever reads the card's controls.
    m_nameText = new QLabel(this);
    m_nameText->setObjectName(QStringLiteral("name_text"));
    m_nameText->hide();
    m_iconView = new QLabel(this);
    m_iconView->setObjectName(QStringLiteral("iconView"));
    m_iconView->hide();

    m_fadeInText = new QLabel(tr("Fade in"), this);
    m_fadeInText->setStyleSheet(labelStyle());
    m_fadeInText->setGeometry(92, 10, 44, 18);
    m_fadeInButton = new QComboBox(this);
    m_fadeInButton->setObjectName(QStringLiteral("fadeIn_button"));
    m_fadeInButton->setGeometry(136, 8, 62, 22);
    m_fadeOutText = new QLabel(tr("Fade out"), this);
    m_fadeOutText->setStyleSheet(labelStyle());
    m_fadeOutText->setGeometry(204, 10, 48, 18);
    m_fadeOutButton = new QComboBox(this);
    m_fadeOutButton->setObjectName(QStringLiteral("fadeOut_button"));
    m_fadeOutButton->setGeometry(252, 8, 66, 22);
    // The order of entries matters: "None" is index 0 and k seconds is index k, so the change
    // handlers and selectAudioFadeButton() can use the index as a number of seconds.
    for (QComboBox* pop : { m_fadeInButton, m_fadeOutButton }) {
        pop->addItem(tr("None"));
        for (int s = 1; s <= kFadeSeconds; ++s)
            pop->addItem(tr("%1 s").arg(s));
    }

    m_playButton = new QToolButton(this);
    m_playButton->setObjectName(QStringLiteral("playButton"));
    m_playButton->setGeometry(92, 70, 26, 26);
    m_playButton->setAutoRaise(true);
    m_previewButton = new QToolButton(this);
    m_previewButton->setObjectName(QStringLiteral("previewButton"));
    m_previewButton->setGeometry(122, 70, 26, 26);
    m_previewButton->setAutoRaise(true);
    m_progressText = new QLabel(this);
    m_progressText->setObjectName(QStringLiteral("progress_text"));
    m_progressText->setStyleSheet(QStringLiteral("color: rgb(200, 200, 200);"));
    m_progressText->setGeometry(156, 73, 160, 20);
    m_audioTrimView = new EditPlayerProgressView(this);
    m_audioTrimView->setObjectName(QStringLiteral("audioTrimView"));
    m_audioTrimView->setGeometry(86, 100, 236, 22);

    QObject::connect(m_playButton, &QToolButton::clicked, this, [this] { playOrPauseButton(); });
    QObject::connect(m_previewButton, &QToolButton::clicked, this, [this] { audioPreviewButton(); });
    // activated fires for a choice by the user and not for setCurrentIndex(), so filling the menus
    // from a movie does not write rounded fades back to it.
    QObject::connect(m_fadeInButton, &QComboBox::activated, this, [this] { changeAudioFadeIn(); });
    QObject::connect(m_fadeOutButton, &QComboBox::activated, this, [this] { changeAudioFadeOut(); });
    // No item is set yet, so player() is null here and both buttons start with their idle icons.
    m_playButton->setIcon(QPixmap::fromImage(SlideshowWindowImages::image(playButtonImage())));
    m_previewButton->setIcon(QPixmap::fromImage(SlideshowWindowImages::image(previewButtonImage())));
}

// The copy is built afresh by the constructor, which also wires its own buttons; from this card it
// takes just the size and the two fade captions. It has no parent, so the caller must give it one.
AudioEditItemView* AudioEditItemView::copyCard() const
{
    auto* card = new AudioEditItemView;
    card->resize(size());
    card->m_fadeInText->setText(m_fadeInText->text());
    card->m_fadeOutText->setText(m_fadeOutText->text());
    return card;
}

void AudioEditItemView::setAudioItem(std::shared_ptr<MediaItem> item)
{
    // This changes the painted name at once, but the menus and the trim bar keep their old values
    // until updateItemViewControl() runs.
    m_audioItem = std::move(item);
    update();
}

void AudioEditItemView::setIsSelected(bool selected)
{
    m_isSelected = selected;
    update();
}

AudioLineCtrl* AudioEditItemView::audioLineCtrl() const
{
    // The strip must be the direct parent. The template card sits in the window instead, so it
    // finds no controller and the player calls do nothing on it.
    auto* strip = qobject_cast<AudioEditView*>(parentWidget());
    return strip ? strip->delegate() : nullptr;
}

std::shared_ptr<MoviePlayer> AudioEditItemView::player() const
{
    AudioLineCtrl* ctrl = audioLineCtrl();
    return ctrl ? ctrl->getPlayerForItem(m_audioItem) : nullptr;
}

std::shared_ptr<TQMovie> AudioEditItemView::tqmovie() const
{
    return m_audioItem ? m_audioItem->getTqMovie() : nullptr;
}

bool AudioEditItemView::isPlayerPlay() const
{
    const auto p = player();
    return p && p->isPlay();
}

bool AudioEditItemView::isButtonPlay() const
{
    const auto p = player();
    // p is read only after isPlayerPlay() has answered true, which implies that there is a player.
    return isPlayerPlay() && !p->isPreview();
}

bool AudioEditItemView::isButtonPreview() const
{
    // While the player runs for this card exactly one of the two buttons counts as on, chosen by
    // the player's preview flag; when it is paused or held by another card neither does.
    return isPlayerPlay() && !isButtonPlay();
}

QString AudioEditItemView::playButtonImage() const
{
    return isButtonPlay() ? QStringLiteral("audio-edit-pause") : QStringLiteral("audio-edit-play");
}

QString AudioEditItemView::previewButtonImage() const
{
    return isButtonPreview() ? QStringLiteral("audio-edit-preview-pause") : QStringLiteral("audio-edit-preview");
}

QString AudioEditItemView::progressString() const
{
    // Times are in ticks of lm_default_time_base() per second and are rounded to the nearest
    // second, so 2.6 s reads as 3. A total of 125 s gives 125 / 60 = 2 and 125 % 60 = 5, shown as
    // 02:05.
    auto seconds = [](double time) {
        const double s = double(int64_t(time)) / double(lm_default_time_base());
        return int64_t(std::llround(s));
    };
    const int64_t now = seconds(m_audioTrimView->currentTime());
    const int64_t all = seconds(m_audioTrimView->duration());
    return QString::asprintf("%02d:%02d/%02d:%02d", int((now / 60) % 60), int(now % 60), int((all / 60) % 60),
        int(all % 60));
}

void AudioEditItemView::selectAudioFadeButton(QComboBox* button, fftime fade)
{
    if (!button || button->count() == 0)
        return;
    // The fade is rounded to whole seconds and held within the menu: 2.4 s selects item 2, and 15
    // s selects the last item, 10. The movie itself keeps its exact fade.
    const double seconds = double(fade) / double(lm_default_time_base());
    const long index = std::lround(seconds);
    button->setCurrentIndex(int(std::clamp<long>(index, 0, button->count() - 1)));
}

void AudioEditItemView::updateItemViewControl()
{
    m_nameText->setText(m_audioItem ? m_audioItem->itemName() : QString());
    // Either the movie or its engine may be missing; the bar and the menus then fall back to zero
    // instead of keeping the values of an earlier item.
    const auto movie = tqmovie();
    const auto engine = movie ? movie->movie() : nullptr;
    m_audioTrimView->setDuration(engine ? double(engine->duration()) : 0.0);
    m_audioTrimView->setTrimLeft(movie ? double(movie->trimStart()) : 0.0);
    m_audioTrimView->setTrimRight(movie ? double(movie->trimStop()) : 0.0);
    selectAudioFadeButton(m_fadeInButton, movie ? movie->fadeIn() : 0);
    selectAudioFadeButton(m_fadeOutButton, movie ? movie->fadeOut() : 0);
    // The trim bar gets its delegate here and not in build(), so a card that has never been
    // through this method has none set.
    m_audioTrimView->setDelegate(this);
    update();
}

void AudioEditItemView::updatePlayerProgressDisplay()
{
    const auto p = player();
    // The bar must get the new time before progressString() is called, because the read-out takes
    // both its times from the bar. Without a player for this card the position goes back to zero.
    m_audioTrimView->setCurrentTime(p ? double(p->currentTime()) : 0.0);
    m_audioTrimView->update();
    m_progressText->setText(progressString());
    m_playButton->setIcon(QPixmap::fromImage(SlideshowWindowImages::image(playButtonImage())));
    m_previewButton->setIcon(QPixmap::fromImage(SlideshowWindowImages::image(previewButtonImage())));
}

void AudioEditItemView::togglePlayer(bool preview)
{
    // The player is claimed first, since both button tests below answer false while another card
    // holds it. It stays null when the card is outside a strip or its item has no movie.
    updatePlayerAudioItem();
    const auto p = player();
    if (!p)
        return;
    // Three cases follow. The button that is already on pauses; the other button, pressed during
    // playback, switches the mode without stopping; with playback stopped, the mode is set before
    // play() starts. Pressing play during a preview, for example, takes the middle branch.
    const bool pressedIsOn = preview ? isButtonPreview() : isButtonPlay();
    if (pressedIsOn) {
        p->pause();
    } else if (p->isPlay()) {
        p->setIsPreview(preview);
    } else {
        p->setIsPreview(preview);
        p->play();
    }
    updatePlayerProgressDisplay();
}

void AudioEditItemView::playOrPauseButton()
{
    togglePlayer(false);
}

void AudioEditItemView::audioPreviewButton()
{
    togglePlayer(true);
}

void AudioEditItemView::changeAudioFadeIn()
{
    // The menu index is the number of seconds, so item 3 stores 3 * lm_default_time_base() ticks
    // and "None" stores 0.
    if (const auto movie = tqmovie())
        movie->setFadeIn(fftime(m_fadeInButton->currentIndex()) * lm_default_time_base());
}

void AudioEditItemView::changeAudioFadeOut()
{
    if (const auto movie = tqmovie())
        movie->setFadeOut(fftime(m_fadeOutButton->currentIndex()) * lm_default_time_base());
}

void AudioEditItemView::updatePlayerAudioItem()
{
    // Returning early matters: playAudioItem() pauses the player and sets its movie again, which
    // would interrupt this card's own playback on each seek.
    if (player())
        return;
    if (AudioLineCtrl* ctrl = audioLineCtrl())
        ctrl->playAudioItem(this);
}

void AudioEditItemView::seekPlayertime(fftime time)
{
    // Seeking on a card that does not hold the player takes it over from the card that did, which
    // pauses that card's playback.
    updatePlayerAudioItem();
    if (const auto p = player())
        p->seek(time);
}

void AudioEditItemView::seek(double time, EditPlayerProgressView*)
{
    seekPlayertime(fftime(time));
}

void AudioEditItemView::trimSeek(int64_t time, EditPlayerProgressView* view)
{
    // Both trim limits are read from the bar and stored in the movie before the seek, so the
    // player is moved with the new limits already in place. The time passed in is used for the
    // seek alone.
    if (const auto movie = tqmovie()) {
        movie->setTrimStart(fftime(view->trimLeft()));
        movie->setTrimStop(fftime(view->trimRight()));
    }
    seekPlayertime(time);
}

// The controller calls this for the card that holds the player when the player reports a new
// frame, which keeps the read-out moving during playback.
void AudioEditItemView::imageDidFlushInPlayer()
{
    updatePlayerProgressDisplay();
}

void AudioEditItemView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    // The card's soft shadow, then its face and edge.
    for (int i = 3; i >= 1; --i) {
        // The three translucent shapes are inset by 2, 3 and 4 pixels and overlap, so the shadow
        // is one layer thick at its outer rim and three layers thick beside the face.
        QPainterPath shade;
        shade.addRoundedRect(bounds.adjusted(5 - i, 5 - i, i - 5, i - 5), 3 + i, 3 + i);
        p.fillPath(shade, QColor(0, 0, 0, 30));
    }
    QPainterPath face;
    face.addRoundedRect(bounds.adjusted(5, 5, -5, -5), 3, 3);
    p.fillPath(face, QColor::fromRgbF(0.18, 0.18, 0.18, 1));
    QPainterPath edge;
    // The inset of 4.5 centres the one-pixel line on the ring from 4 to 5, directly outside the
    // face that begins at 5.
    edge.addRoundedRect(bounds.adjusted(4.5, 4.5, -4.5, -4.5), 3, 3);
    p.strokePath(edge, QPen(QColor::fromRgbF(0.03, 0.03, 0.03, 1), 1));
    if (m_isSelected) {
        // The selection tint is mostly transparent and is painted before the icon and the name, so
        // both stay readable on top of it.
        QPainterPath mark;
        mark.addRoundedRect(bounds.adjusted(6, 6, -6, -6), 3, 3);
        p.fillPath(mark, QColor::fromRgbF(1.0, 228 / 255.0, 10 / 255.0, 0.15));
        p.strokePath(mark, QPen(QColor::fromRgbF(1.0, 228 / 255.0, 10 / 255.0, 1), 3));
    }
    const QImage music = SlideshowWindowImages::image(QStringLiteral("BackMusic.png"));
    if (!music.isNull())
        p.drawImage(QRectF(10, (height() - 70) / 2.0, 70, 70), music);

    const QString name = m_audioItem ? m_audioItem->itemName() : QString();
    QFont font(QStringLiteral("Lucida Grande"));
    font.setPixelSize(11);
    p.setFont(font);
    // Drawn from the point (108, 70) up, y counted from the card's bottom.
    const QPointF at(108, height() - 70 - p.fontMetrics().descent());
    p.setPen(QColor(0, 0, 0, 160));
    // The dark copy goes first, half a pixel right and up, and the light text covers it, leaving a
    // thin shadow. The text starts at 108 and may be width() - 118 wide, so on a 330-pixel card it
    // gets 212 pixels and ends 10 before the right edge.
    p.drawText(at + QPointF(0.5, -0.5), p.fontMetrics().elidedText(name, Qt::ElideMiddle, width() - 118));
    p.setPen(QColor::fromRgbF(0.8, 0.8, 0.8, 1));
    p.drawText(at, p.fontMetrics().elidedText(name, Qt::ElideMiddle, width() - 118));
}
