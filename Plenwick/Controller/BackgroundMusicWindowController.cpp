/*
 * Links the sheet's controls, a private music record and a preview player through named keys.
 * Setters and flush methods announce a key, and updateControl answers by writing the matching
 * control from the current state. Loading a page's music or choosing a file fills m_musicData,
 * then hands its movie to m_player, so edits to fades and volume act on the movie being previewed.
 * The player reports back through imageDidFlushInPlayer, which moves the play head, the time and
 * the play button. Pages are written in applyMusicToPages, which also closes the sheet.
 * awakeFromNib must have run before music is loaded, because it makes the player.
 */
#include "Controller/BackgroundMusicWindowController.h"

#include "AppExtention/Convert/DVDFileSource.h"
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Convert/MoviePlayer.h"
#include "AppExtention/Convert/MusicData.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AppExtention/Function/CommonFunction.h"
#include "AppExtention/Function/DrakPopUpCell.h"
#include "AppExtention/Function/SlicedImage.h"
#include "Controller/MainWindowController.h"
#include "Controller/MainWindowDisc.h"
#include "Controller/MenuEditViewController.h"
#include "Controller/MenuSheetWindow.h"
#include "ControllerFunction.h"
#include "View/MenuSheets/BgMusicBgView.h"
#include "View/MenuSheets/BgMusicProgressView.h"
#include "View/MenuSheets/MenuSheetLook.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Movie/LMFFMovie.h"

#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

// Extends the parent class's table and is built once, on first use. The names must match those
// given to assign and flushObject. A new key that a control shows needs an entry here, one in
// kBoundKeys and a branch in updateControl.
const pf::KeyTable& BackgroundMusicWindowController::staticKeyTable()
{
    using C = BackgroundMusicWindowController;
    static const pf::KeyTable table = pf::KeyTableBuilder<C>(Super::staticKeyTable())
                                          .property("volume", &C::volume, &C::setVolume)
                                          .property("musicData", &C::musicData, &C::setMusicData)
                                          .property("musicPath", &C::musicPath, &C::setMusicPath)
                                          .readOnly("player", &C::player)
                                          .readOnly("hasMusicData", &C::hasMusicData)
                                          .readOnly("playTimeStr", &C::playTimeStr)
                                          .readOnly("playTimeColor", &C::playTimeColor)
                                          .readOnly("playPauseImage", &C::playPauseImage)
                                          .readOnly("playBtnTootip", &C::playBtnTootip)
                                          .build();
    return table;
}

namespace {

// The keys with a control behind them. musicData and player are left out, as updateControl has no
// branch for either.
const char* const kBoundKeys[]
    = { "volume", "musicPath", "hasMusicData", "playTimeStr", "playTimeColor", "playPauseImage", "playBtnTootip" };
// The position of a title is its length in seconds, and the fade code relies on that: index 4 is
// read back as 4 s. A title inserted in between would shift the fades after it.
const char* const kFadeTitles[] = { "None", "1 s", "2 s", "3 s", "4 s", "5 s" };
// Points at "3 s" in kFadeTitles, so it has to move if the titles do.
constexpr int kClearedFadeIndex = 3;

QImage playImage()
{
    QImage image = MenuSheetLook::transparentImage(24, 24);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    MenuSheetLook::fillPlayTriangle(painter, QRectF(7, 4, 13, 16));
    return image;
}

// Two bars 4 wide with a gap of 4 between them (6 to 10 and 14 to 18), which leaves margins of 6
// at the sides and 5 above and below in the 24-pixel image.
QImage pauseImage()
{
    QImage image = MenuSheetLook::transparentImage(24, 24);
    QPainter painter(&image);
    painter.fillRect(QRectF(6, 5, 4, 14), QColor(235, 235, 235));
    painter.fillRect(QRectF(14, 5, 4, 14), QColor(235, 235, 235));
    return image;
}

// Gives null when there is no movie or its engine is of another type. Callers must cope with that:
// loading a page falls back to a volume of 1.0, and applying a volume does nothing.
std::shared_ptr<LMFFMovie> engineMovie(const std::shared_ptr<TQMovie>& movie)
{
    return movie ? std::dynamic_pointer_cast<LMFFMovie>(movie->movie()) : nullptr;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    MenuSheetLook::setTextColour(label, QColor(225, 225, 225));
    return label;
}

} // namespace

QImage BackgroundMusicWindowController::namedImage(const QString& name)
{
    // Drawn once, on the first call. A name that is not in the table gives a null image.
    static const QHash<QString, QImage> images {
        { QStringLiteral("Clip_Play"), playImage() },
        { QStringLiteral("Clip_Pause"), pauseImage() },
    };
    return images.value(name);
}

BackgroundMusicWindowController::BackgroundMusicWindowController() = default;

BackgroundMusicWindowController::~BackgroundMusicWindowController()
{
    // The player is null until awakeFromNib has run.
    if (m_player)
        m_player->stop();
}

// Builds the controls from top to bottom but leaves the pop-ups empty and the time label blank;
// awakeFromNib gives them their contents. The outlets are QPointer members that turn null when the
// dialog destroys its children, which is why updateControl tests each one before use.
void BackgroundMusicWindowController::loadWindow()
{
    using C = BackgroundMusicWindowController;
    // The slots hold a weak pointer, so one that runs after the controller is gone does nothing. A
    // shared pointer would let the controller's own widgets keep it alive.
    const auto weak = weakSelf<C>();
    QDialog* sheet = makeSheet(QDialog::tr("Background Music"));
    sheet->resize(560, 260);

    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    auto* ground = new BgMusicBgView(sheet);
    column->addWidget(ground);
    auto* content = new QVBoxLayout(ground);
    content->setContentsMargins(16, 14, 16, 12);
    content->setSpacing(8);

    auto button = [&](QWidget* parent, const char* name, const QString& title, void (C::*action)()) {
        auto* control = new QPushButton(title, parent);
        control->setObjectName(QString::fromLatin1(name));
        // Return presses an auto-default button in a QDialog, so ending a number in the volume
        // field with Return could otherwise set off a button such as Choose.
        control->setAutoDefault(false);
        forward(control, &QPushButton::clicked, action);
        return control;
    };

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(caption(QDialog::tr("Music:"), ground));
    m_pathLabel = caption(QString(), ground);
    m_pathLabel->setObjectName(QStringLiteral("musicPath"));
    m_pathLabel->setMinimumWidth(200);
    m_pathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fileRow->addWidget(m_pathLabel, 1);
    fileRow->addWidget(button(ground, "chooseMusicAction", QDialog::tr("Choose..."), &C::chooseMusicAction));
    auto* clear = button(ground, "clearButtonAction", QDialog::tr("Clear"), &C::clearButtonAction);
    fileRow->addWidget(clear);
    content->addLayout(fileRow);

    m_progressView = new BgMusicProgressView(ground);
    m_progressView->setObjectName(QStringLiteral("progressView"));
    m_progressView->setFixedHeight(44);
    m_progressView->setDelegate(std::weak_ptr<TrimProgressDelegate>(weak));
    content->addWidget(m_progressView);

    auto* playRow = new QHBoxLayout;
    m_playButton = button(ground, "playOrPauseAction", QString(), &C::playOrPauseAction);
    m_playButton->setFlat(true);
    m_playButton->setIconSize(QSize(24, 24));
    m_playTimeLabel = new QLabel(ground);
    m_playTimeLabel->setObjectName(QStringLiteral("playTimeStr"));
    playRow->addWidget(m_playButton);
    playRow->addWidget(m_playTimeLabel);
    playRow->addStretch(1);
    m_fadeInButton = new QComboBox(ground);
    SlicedImage::useCell<DrakPopUpCell>(m_fadeInButton);
    m_fadeInButton->setObjectName(QStringLiteral("fadeInButton"));
    m_fadeOutButton = new QComboBox(ground);
    SlicedImage::useCell<DrakPopUpCell>(m_fadeOutButton);
    m_fadeOutButton->setObjectName(QStringLiteral("fadeOutButton"));
    playRow->addWidget(caption(QDialog::tr("Fade in"), ground));
    playRow->addWidget(m_fadeInButton);
    playRow->addWidget(caption(QDialog::tr("Fade out"), ground));
    playRow->addWidget(m_fadeOutButton);
    content->addLayout(playRow);
    // activated is sent for a choice by the user and not for setCurrentIndex, so showing a page's
    // fades in the pop-ups does not write the shortened values back to the movie.
    forward(m_fadeInButton.data(), &QComboBox::activated, &C::fadeInChanged);
    forward(m_fadeOutButton.data(), &QComboBox::activated, &C::fadeOutChanged);

    auto* volumeRow = new QHBoxLayout;
    volumeRow->addWidget(caption(QDialog::tr("Volume"), ground));
    m_volumeSlider = new QSlider(Qt::Horizontal, ground);
    m_volumeSlider->setObjectName(QStringLiteral("volumeSlider"));
    // One slider step is 0.01 of volume: 0 to 300 covers 0 to 3.0, and 125 means 1.25.
    m_volumeSlider->setRange(0, int(kMaximumVolume * 100));
    volumeRow->addWidget(m_volumeSlider, 1);
    m_volumeField = new QLineEdit(ground);
    m_volumeField->setObjectName(QStringLiteral("volumeField"));
    m_volumeField->setFixedWidth(60);
    m_volumeField->setAlignment(Qt::AlignRight);
    volumeRow->addWidget(m_volumeField);
    content->addLayout(volumeRow);
    // The volume is stored before the action runs, because the action passes m_volume on to the
    // movie.
    QObject::connect(m_volumeSlider, &QSlider::valueChanged, m_volumeSlider, [weak](int value) {
        if (auto controller = weak.lock()) {
            controller->setVolume(float(value) / 100.0f);
            controller->volumeSliderChangedAction();
        }
    });
    QObject::connect(m_volumeField, &QLineEdit::editingFinished, m_volumeField, [weak] {
        auto controller = weak.lock();
        if (!controller || !controller->m_volumeField)
            return;
        // Text that is no number leaves the volume as it was.
        bool ok = false;
        const float typed = controller->m_volumeField->text().trimmed().toFloat(&ok);
        // The number is stored unclamped for a moment; volumeFieldChangedAction then reads it from
        // m_volume and brings it into range. Typing 7 stores 7 and ends as 3.
        if (ok)
            controller->setVolume(typed);
        controller->volumeFieldChangedAction();
    });

    content->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(button(ground, "cancelAction", QDialog::tr("Cancel"), &C::cancelAction));
    buttons->addWidget(button(ground, "applyToAllAction", QDialog::tr("Apply to All"), &C::applyToAllAction));
    buttons->addWidget(button(ground, "applyAction", QDialog::tr("Apply"), &C::applyAction));
    content->addLayout(buttons);

    // The controls that need a music, enabled and disabled together on hasMusicData. Choose and
    // the two Apply buttons stay usable without one, so that a file can be picked, or a page's
    // music removed by applying none.
    m_musicControls = { m_playButton.data(), m_fadeInButton.data(), m_fadeOutButton.data(), m_volumeSlider.data(),
        m_volumeField.data(), clear };
}

// Fills the freshly built controls and makes the preview player. The pop-ups must hold their
// titles before a page is loaded, because selectFade takes its upper limit from the item count.
void BackgroundMusicWindowController::awakeFromNib()
{
    for (QComboBox* pop : { m_fadeInButton.data(), m_fadeOutButton.data() }) {
        if (!pop)
            continue;
        pop->clear();
        for (const char* title : kFadeTitles)
            pop->addItem(QString::fromLatin1(title));
    }
    m_player = std::make_shared<MoviePlayer>();
    // shared_from_this needs a controller already owned by a shared_ptr; called from the
    // constructor it would throw. The cast gets back the type that carries the player delegate
    // interface.
    m_player->setDelegate(std::static_pointer_cast<BackgroundMusicWindowController>(shared_from_this()));
    m_player->setIsPreview(true);
    setMusicPath(QString::fromLatin1(kNoAudio));
    // The properties and the computed keys.
    bindControls(kBoundKeys);
}

// Writes the present value of one key into its control. The value is read from members and
// getters, not passed in, so a key has to be announced after the state behind it has changed.
void BackgroundMusicWindowController::updateControl(const QString& key)
{
    if (key == QLatin1String("volume")) {
        // During a drag the slider itself is the source of the value and is left alone.
        if (m_volumeSlider && !m_volumeSlider->isSliderDown()) {
            // Without the blocker, valueChanged would send the slider's whole steps back to
            // setVolume, and a typed 1.234 would turn into 1.23.
            const QSignalBlocker quiet(m_volumeSlider);
            // Rounded because a float can fall just short: 1.15f times 100 is about 114.999998,
            // which a plain cast would cut to 114.
            m_volumeSlider->setValue(int(std::lround(double(m_volume) * 100)));
        }
        if (m_volumeField)
            m_volumeField->setText(QString::number(double(m_volume), 'f', 2));
    } else if (key == QLatin1String("musicPath")) {
        if (m_pathLabel)
            m_pathLabel->setText(m_musicPath);
    } else if (key == QLatin1String("hasMusicData")) {
        for (const auto& control : m_musicControls) {
            if (control)
                control->setEnabled(hasMusicData());
        }
    } else if (key == QLatin1String("playTimeStr")) {
        if (m_playTimeLabel)
            m_playTimeLabel->setText(playTimeStr());
    } else if (key == QLatin1String("playTimeColor")) {
        if (m_playTimeLabel)
            MenuSheetLook::setTextColour(m_playTimeLabel, playTimeColor());
    } else if (key == QLatin1String("playPauseImage")) {
        // Announced on every tick: only a changed state gets a new icon.
        const QString name = playPauseImageName();
        // The test relies on the icon carrying the name it was made with, which is why
        // iconWithName is given the name as well as the picture.
        if (m_playButton && m_playButton->icon().name() != name)
            m_playButton->setIcon(SlicedImage::iconWithName(namedImage(name), name));
    } else if (key == QLatin1String("playBtnTootip")) {
        if (m_playButton)
            m_playButton->setToolTip(playBtnTootip());
    }
}

// --- opening, loading and closing

void BackgroundMusicWindowController::showWindowInModel()
{
    QDialog* sheet = window();
    // A second call while the sheet is up must not load the page again, as that would throw away
    // the edits under way.
    if (sheet->isVisible())
        return;
    flushSettingWithImportedPage(currentMenu());
    MenuSheetWindow::open(sheet);
    sheet->setFocus(Qt::OtherFocusReason);
}

std::shared_ptr<DVDPage> BackgroundMusicWindowController::currentMenu() const
{
    auto menu = ControllerFunction::menuEditController();
    return menu ? menu->currentMenu() : nullptr;
}

// Turns a page's music into the sheet's state: a fresh record, the player, the fades, the volume,
// the path, then the refreshes. A missing page, a page without music and a record without a movie
// all end in the empty state.
void BackgroundMusicWindowController::flushSettingWithImportedPage(const std::shared_ptr<DVDPage>& page)
{
    const auto pageMusic = page ? page->music() : nullptr;
    if (!pageMusic) {
        resetAllMusicInfomation();
        return;
    }
    createMusicDataWithPageMusic(pageMusic);
    const auto movie = m_musicData ? m_musicData->tqmovie() : nullptr;
    // A page music whose file no longer plays opens as no music; the page keeps it until Apply.
    if (!movie) {
        resetAllMusicInfomation();
        return;
    }
    m_player->setTqMovie(movie);
    // The preview begins at the trim start and not at the beginning of the file: with a trim from
    // 12 s the play head stands at 12 s.
    m_player->seek(movie->trimStart());
    // The pop-ups show whole seconds, but the movie keeps its exact fade until the user picks an
    // item: a fade of 2.5 s shows as 2 s and is still 2.5 s on Apply.
    selectFade(m_fadeInButton, movie->fadeIn());
    selectFade(m_fadeOutButton, movie->fadeOut());
    const auto engine = engineMovie(movie);
    // Sets the sheet's own figure; createMusicDataWithPageMusic has already given the engine the
    // same volume.
    setVolume(float(engine ? engine->volume() : 1.0));
    const auto source = m_musicData->fileSource();
    setMusicPath(source ? source->path() : QString());
    if (m_progressView)
        m_progressView->update();
    flushPlayerProgress();
    flushHasMusicData();
}

// Cuts the length to whole seconds and holds it within the items: with the six titles, 2.7 s
// selects index 2 and 8 s selects index 5.
void BackgroundMusicWindowController::selectFade(QComboBox* pop, fftime length)
{
    if (!pop)
        return;
    const double seconds = std::trunc(lm_ff_time_to_double(length));
    pop->setCurrentIndex(int(std::clamp(seconds, 0.0, double(pop->count() - 1))));
}

// Opens the file anew instead of sharing the page's record, so that trimming or fading in the
// sheet does not alter the page before Apply. m_musicData is replaced in any case, and becomes
// null for a null music or one without a file source.
void BackgroundMusicWindowController::createMusicDataWithPageMusic(const std::shared_ptr<MusicData>& music)
{
    const auto source = music ? music->fileSource() : nullptr;
    auto copy = source ? MusicData::musicDataWithPath(source->path()) : nullptr;
    const auto from = music ? music->tqmovie() : nullptr;
    const auto to = copy ? copy->tqmovie() : nullptr;
    // Settings can be copied only between two open movies. If either is missing, the new record
    // keeps the values it was made with.
    if (from && to) {
        to->setTrimStart(from->trimStart());
        to->setTrimStop(from->trimStop());
        to->setFadeIn(from->fadeIn());
        to->setFadeOut(from->fadeOut());
        const auto fromEngine = engineMovie(from);
        if (auto toEngine = engineMovie(to); toEngine && fromEngine)
            toEngine->setVolume(fromEngine->volume());
    }
    m_musicData = copy;
}

// Stops the preview, then opens the file panel without waiting for it; the choice arrives later
// through fileSelected. Cancelling the panel sends no such signal, so the present music stays.
void BackgroundMusicWindowController::chooseMusicAction()
{
    if (m_player)
        m_player->stop();
    // m_openPanel turns null when the closed panel deletes itself, so it also tells whether a
    // chooser is already up.
    if (!m_window || m_openPanel)
        return;
    auto* panel = new QFileDialog(m_window, QDialog::tr("Choose Music"));
    panel->setObjectName(QStringLiteral("openPanel"));
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    m_openPanel = panel;
    const auto weak = weakSelf<BackgroundMusicWindowController>();
    QObject::connect(panel, &QFileDialog::fileSelected, panel, [weak](const QString& file) {
        auto controller = weak.lock();
        if (controller && !file.isEmpty())
            controller->createMusicDataWithPath(file);
    });
    panel->open();
}

// Tests the file in local variables first, so a refused file leaves the present music, path and
// player as they were.
void BackgroundMusicWindowController::createMusicDataWithPath(const QString& path)
{
    auto music = MusicData::musicDataWithPath(path);
    const auto movie = music ? music->tqmovie() : nullptr;
    const auto engine = movie ? movie->movie() : nullptr;
    if (!movie || !engine || !movie->hasAudio())
        return;
    // A file of 0.49 s is refused, one of exactly 0.5 s is taken.
    if (lm_ff_time_to_double(engine->duration()) < kShortestMusicSeconds)
        return;
    movie->setTrimStart(0);
    movie->setTrimStop(engine->duration());
    // The index is the number of seconds, so index 3 gives three time bases. max turns the -1 of
    // an empty selection into no fade.
    movie->setFadeIn(lm_default_time_base() * std::max(m_fadeInButton ? m_fadeInButton->currentIndex() : 0, 0));
    movie->setFadeOut(lm_default_time_base() * std::max(m_fadeOutButton ? m_fadeOutButton->currentIndex() : 0, 0));
    m_musicData = music;
    setMusicPath(path);
    flushHasMusicData();
    // What the sheet shows is what the music gets.
    applyVolumeToMovie();
    m_player->setTqMovie(movie);
    m_player->seek(0);
    flushPlayerProgress();
}

// Empties the sheet alone and touches no page. Applying afterwards hands the pages a null music,
// which is how a music is taken away.
void BackgroundMusicWindowController::resetAllMusicInfomation()
{
    setMusicPath(QString::fromLatin1(kNoAudio));
    m_musicData = nullptr;
    if (m_player) {
        m_player->seek(0);
        m_player->setTqMovie(nullptr);
    }
    for (QComboBox* pop : { m_fadeInButton.data(), m_fadeOutButton.data() }) {
        if (pop)
            pop->setCurrentIndex(kClearedFadeIndex);
    }
    setVolume(1.0f);
    // Has to follow the clearing of m_musicData, because updateControl asks hasMusicData for the
    // state at that moment.
    flushHasMusicData();
    flushPlayerProgress();
}

// Rejecting the chooser sends no fileSelected, so no file is loaded into a closing sheet. The
// button is refreshed last because its picture depends on whether the player still runs.
void BackgroundMusicWindowController::sheetWillClose()
{
    if (m_player)
        m_player->stop();
    if (m_openPanel)
        m_openPanel->reject();
    flushPlayButtonImageAndTootip();
}

// Closing is enough to drop the edits, since they live in the sheet's own record.
void BackgroundMusicWindowController::cancelAction()
{
    if (m_window)
        m_window->reject();
}

// --- editing

void BackgroundMusicWindowController::fadeInChanged()
{
    const auto movie = m_musicData ? m_musicData->tqmovie() : nullptr;
    if (movie && m_fadeInButton)
        movie->setFadeIn(lm_default_time_base() * std::max(m_fadeInButton->currentIndex(), 0));
}

void BackgroundMusicWindowController::fadeOutChanged()
{
    const auto movie = m_musicData ? m_musicData->tqmovie() : nullptr;
    if (movie && m_fadeOutButton)
        movie->setFadeOut(lm_default_time_base() * std::max(m_fadeOutButton->currentIndex(), 0));
}

void BackgroundMusicWindowController::applyVolumeToMovie()
{
    // The sheet's record is the movie the player previews.
    if (auto engine = engineMovie(m_musicData ? m_musicData->tqmovie() : nullptr))
        engine->setVolume(double(m_volume));
}

void BackgroundMusicWindowController::volumeSliderChangedAction()
{
    if (!m_musicData)
        return;
    applyVolumeToMovie();
}

// Brings m_volume into range and passes it to the movie: -1 becomes 0 and 7 becomes 3. The result
// goes through setVolume and not straight to the member, so that the slider and the field follow.
void BackgroundMusicWindowController::volumeFieldChangedAction()
{
    float clamped = m_volume;
    if (std::isnan(clamped) || clamped < 0)
        clamped = 0;
    if (clamped > kMaximumVolume)
        clamped = kMaximumVolume;
    setVolume(clamped);
    if (!m_musicData)
        return;
    applyVolumeToMovie();
}

void BackgroundMusicWindowController::playOrPauseAction()
{
    if (!m_musicData || !m_player)
        return;
    // The state is asked of the player itself, so there is no separate flag to keep in step.
    if (m_player->isPlay())
        m_player->stop();
    else
        m_player->play();
    flushPlayButtonImageAndTootip();
}

void BackgroundMusicWindowController::clearButtonAction()
{
    if (m_player)
        m_player->stop();
    resetAllMusicInfomation();
}

void BackgroundMusicWindowController::seek(fftime time)
{
    if (m_player)
        m_player->seek(time);
}

// The progress goes first because playTimeStr reads the current time from the bar and not from the
// player; in the other order the label would show the time of the call before.
void BackgroundMusicWindowController::imageDidFlushInPlayer(LMMoviePlayer*)
{
    flushPlayerProgress();
    flushPlayerTimeLabel();
    flushPlayButtonImageAndTootip();
}

// --- applying

void BackgroundMusicWindowController::applyAction()
{
    // Without a current page the list stays empty; the disc figures are still refreshed and the
    // sheet still closes.
    std::vector<std::shared_ptr<DVDPage>> pages;
    if (auto page = currentMenu())
        pages.push_back(page);
    applyMusicToPages(pages);
}

void BackgroundMusicWindowController::applyToAllAction()
{
    auto disc = dvd();
    applyMusicToPages(disc ? disc->pageArray() : std::vector<std::shared_ptr<DVDPage>>());
}

// Writes the record to the pages, refreshes the disc figures and then closes the sheet. A null
// m_musicData is passed on as it is.
void BackgroundMusicWindowController::applyMusicToPages(const std::vector<std::shared_ptr<DVDPage>>& pages)
{
    auto disc = dvd();
    const bool followMusic = disc && disc->useBackMusicLengthAsPageDuration();
    const auto movie = m_musicData ? m_musicData->tqmovie() : nullptr;
    for (const auto& page : pages) {
        if (!page)
            continue;
        // One record for every page: no sheet edits a page's record afterwards.
        page->setMusic(m_musicData);
        // The trimmed length counts, not the whole file: a trim from 10 s to 70 s gives a menu of
        // 60 s. Without music this loop leaves the page's duration alone.
        if (movie && followMusic)
            page->setMenuDuration(lm_ff_time_to_double(movie->trimDuration()));
    }
    // Both refreshes come after the loop, so that they see the new music and durations of the
    // pages.
    MainWindowDisc().b_updateDvdMenuDuration();
    if (auto main = ControllerFunction::mainController())
        main->changeCapacityValue();
    if (m_window)
        m_window->accept();
}

// --- computed keys

void BackgroundMusicWindowController::flushHasMusicData()
{
    // m_musicData is assigned without an announcement, so code that sets or clears it must call
    // this for the controls to be enabled or disabled.
    CommonFunction::flushObject(this, QStringLiteral("hasMusicData"));
}

void BackgroundMusicWindowController::flushPlayerProgress()
{
    if (!m_progressView || !m_player)
        return;
    // Holds the play head at the end if the player's time runs past the duration, as 61.02 s in a
    // file of 61 s would.
    m_progressView->setCurrentTime(std::min(m_player->currentTime(), m_player->duration()));
    m_progressView->update();
}

void BackgroundMusicWindowController::flushPlayerTimeLabel()
{
    CommonFunction::flushObject(this, QStringLiteral("playTimeStr"));
    CommonFunction::flushObject(this, QStringLiteral("playTimeColor"));
}

void BackgroundMusicWindowController::flushPlayButtonImageAndTootip()
{
    CommonFunction::flushObject(this, QStringLiteral("playPauseImage"));
    CommonFunction::flushObject(this, QStringLiteral("playBtnTootip"));
}

// The total is the engine's full length even when the music is trimmed: a file of 180 s cut to its
// first minute still shows 180 s as its total. Without a progress view the current time is 0.
QString BackgroundMusicWindowController::playTimeStr() const
{
    const auto movie = m_musicData ? m_musicData->tqmovie() : nullptr;
    const auto engine = movie ? movie->movie() : nullptr;
    if (!engine)
        return QStringLiteral("00:00:00/00:00:00");
    const fftime current = m_progressView ? m_progressView->currentTime() : 0;
    return QStringLiteral("%1/%2").arg(CommonFunction::timeStrFromSecond(float(lm_ff_time_to_double(current))),
        CommonFunction::timeStrFromSecond(float(lm_ff_time_to_double(engine->duration()))));
}

QColor BackgroundMusicWindowController::playTimeColor() const
{
    return m_musicData ? QColor(Qt::white) : QColor(Qt::gray);
}

// The name is both the key into namedImage and the mark by which updateControl sees that the icon
// is already right. A missing player counts as not playing.
QString BackgroundMusicWindowController::playPauseImageName() const
{
    return m_player && m_player->isPlay() ? QStringLiteral("Clip_Pause") : QStringLiteral("Clip_Play");
}

QImage BackgroundMusicWindowController::playPauseImage() const
{
    return namedImage(playPauseImageName());
}

QString BackgroundMusicWindowController::playBtnTootip() const
{
    return m_player && m_player->isPlay() ? QStringLiteral("Pause") : QStringLiteral("Play");
}

// --- outlets

QComboBox* BackgroundMusicWindowController::fadeInButton() const
{
    return m_fadeInButton;
}

QComboBox* BackgroundMusicWindowController::fadeOutButton() const
{
    return m_fadeOutButton;
}

BgMusicProgressView* BackgroundMusicWindowController::progressView() const
{
    return m_progressView;
}

QFileDialog* BackgroundMusicWindowController::openPanel() const
{
    return m_openPanel;
}
