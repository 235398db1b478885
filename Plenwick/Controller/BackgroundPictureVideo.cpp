// The background video of the background sheet: the working video that Apply writes into the
// pages, and its preview with the trim bar, the crop overlay, the trim fields and the volume.
// A video comes from the page at each opening, from the open panel or from a file dropped on
// the preview. Every edit goes into the working video's movie at once.
#include "Controller/BackgroundPictureWindowController.h"

#include "AppDelegate.h"
#include "AppExtention/Convert/DVDFileSource.h"
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Convert/MenuBackVideoData.h"
#include "AppExtention/Convert/MoviePlayer.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AppExtention/Function/CommonFunction.h"
#include "AppExtention/Function/FFMovieTime2PlayTimeMsStringTransformer.h"
#include "Controller/BackgroundMusicWindowController.h"
#include "ControllerFunction.h"
#include "View/BackgroundSheet/BgPicVideoDisplayView.h"
#include "View/BackgroundSheet/VideoPlayerCropView.h"
#include "View/MenuSheets/BgPicVideoProgressView.h"

#include "Core/KeyedArchive.h"
#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMFFMovieEffector.h"
#include "Korrafin/Movie/LMFFMovieInterface.h"

#include <QApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Volume is a plain factor, with 1.0 taken when no engine movie is loaded. The slider holds it in
// hundredths, so this limit gives it a range of 0 to 300, and typed values are clamped to the same
// limit.
constexpr float kMaximumVideoVolume = 3;

// Seconds to engine time, truncated; what cannot be a time becomes 0.
fftime secondsToTime(float seconds)
{
    // The product is formed in double because a float carries about seven digits, too few for a
    // count in engine time units.
    const double time = std::trunc(double(seconds) * double(lm_default_time_base()));
    if (!std::isfinite(time))
        return 0;
    // The bounds lie just inside the signed 64-bit range, whose limit is about 9.22e18, so a
    // finite but huge product is clamped before the cast instead of overflowing it.
    return fftime(std::clamp(time, -9.0e18, 9.0e18));
}

// The result is a float, so long times lose precision: around 3600 seconds neighbouring values lie
// about 0.00024 s apart. A time taken to seconds and back through secondsToTime may therefore
// differ slightly from the one it began as.
float timeToSeconds(fftime time)
{
    return float(lm_ff_time_to_double(time));
}

// The crop overlay lies over the preview: files dropped on it are taken as the preview takes
// them (the first local file, and nothing while another window is modal over the sheet).
class OverlayDropTarget : public QObject {
public:
    // The overlay becomes the parent of this object, so the filter is deleted with the widget it
    // watches and m_overlay cannot outlive its target. That is why the caller can create it with a
    // bare new.
    OverlayDropTarget(QWidget* overlay, std::function<void(const QString&)> dropped)
        : QObject(overlay)
        , m_overlay(overlay)
        , m_dropped(std::move(dropped))
    {
        overlay->setAcceptDrops(true);
        overlay->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases. A drag
            // is judged just by having URLs; whether the first one is a local file is checked at
            // the drop.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!refused() && drag->mimeData()->hasUrls())
                drag->acceptProposedAction();
            else
                drag->ignore();
            // Returning true ends the event here, so the overlay's own handlers do not see drags
            // and drops. Other events, such as the mouse events that move the crop, fall to the
            // default case and pass through.
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (refused()) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            const QList<QUrl> urls = drop->mimeData()->urls();
            if (!urls.isEmpty() && urls.front().isLocalFile())
                m_dropped(urls.front().toLocalFile());
            return true;
        }
        default:
            return false;
        }
    }

private:
    bool refused() const
    {
        // The sheet itself may be the active modal widget, and that must not block drops. They are
        // refused when the modal widget is some other one, for example an open file panel.
        QWidget* modal = QApplication::activeModalWidget();
        return modal && modal != m_overlay->window();
    }

    QWidget* m_overlay;
    std::function<void(const QString&)> m_dropped;
};

// Tells when the watched widget moves or changes size, for as long as the watcher lives.
class GeometryWatcher : public QObject {
public:
    // As with the drop target, the watched widget owns the watcher, so the callback ends with the
    // widget.
    GeometryWatcher(QWidget* watched, std::function<void()> changed)
        : QObject(watched)
        , m_changed(std::move(changed))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The widget already has its new geometry when these events arrive, so the callback may
        // measure it at once. The event is then passed on, as the watched widget still has to
        // handle it.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
            m_changed();
        return false;
    }

private:
    std::function<void()> m_changed;
};

QLabel* fieldCaption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    return label;
}

QLineEdit* timeField(const QString& name, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setFixedWidth(100);
    field->setAlignment(Qt::AlignRight);
    return field;
}

} // namespace

// Builds the widgets first, then the connections, and the player last, because loading a video at
// the end writes into the fields, the overlay and the progress bar. A working video set before the
// tab exists is loaded into the new player here.
QWidget* BackgroundPictureWindowController::makeVideoTab()
{
    auto* tab = new QWidget;
    tab->setObjectName("videoTab");
    auto* column = new QVBoxLayout(tab);
    m_videoPlayerDisplayView = new BgPicVideoDisplayView(tab);
    m_videoPlayerDisplayView->setObjectName("videoPlayerDisplayView");
    m_videoPlayerDisplayView->setMinimumSize(480, 270);
    column->addWidget(m_videoPlayerDisplayView, 1);

    m_videpPlayerProgressView = new BgPicVideoProgressView(tab);
    m_videpPlayerProgressView->setObjectName("videpPlayerProgressView");
    m_videpPlayerProgressView->setFixedHeight(44);
    column->addWidget(m_videpPlayerProgressView);

    auto* playRow = new QHBoxLayout;
    auto* playPause = new QToolButton(tab);
    playPause->setObjectName("videoPlayPauseButton");
    playPause->setIconSize(QSize(24, 24));
    playPause->setAutoRaise(true);
    m_videoPlayPauseButton = playPause;
    playRow->addWidget(playPause);
    m_videoPlayTimeLabel = new QLabel(tab);
    m_videoPlayTimeLabel->setObjectName("videoPlayTimeLabel");
    playRow->addWidget(m_videoPlayTimeLabel);
    playRow->addStretch(1);
    m_videoPathLabel = new QLabel(tab);
    m_videoPathLabel->setObjectName("videoPathLabel");
    m_videoPathLabel->setAlignment(Qt::AlignCenter);
    playRow->addWidget(m_videoPathLabel);
    auto* choose = new QPushButton(QDialog::tr("Choose Video..."), tab);
    choose->setObjectName("chooseVideoButton");
    playRow->addWidget(choose);
    column->addLayout(playRow);

    auto* trimRow = new QHBoxLayout;
    trimRow->addWidget(fieldCaption(QDialog::tr("Start"), tab));
    m_trimStartField = timeField("trimStartField", tab);
    trimRow->addWidget(m_trimStartField);
    auto* useStart = new QPushButton(QDialog::tr("Set Start"), tab);
    useStart->setObjectName("useCurrentTimeAsTrimStartButton");
    useStart->setToolTip(QDialog::tr("Start the video at the current time"));
    trimRow->addWidget(useStart);
    trimRow->addSpacing(12);
    trimRow->addWidget(fieldCaption(QDialog::tr("End"), tab));
    m_trimEndFiled = timeField("trimEndFiled", tab);
    trimRow->addWidget(m_trimEndFiled);
    auto* useStop = new QPushButton(QDialog::tr("Set End"), tab);
    useStop->setObjectName("useCurrentTimeAsTrimStopButton");
    useStop->setToolTip(QDialog::tr("End the video at the current time"));
    trimRow->addWidget(useStop);
    trimRow->addSpacing(12);
    trimRow->addWidget(fieldCaption(QDialog::tr("Length"), tab));
    m_trimDurationField = timeField("trimDurationField", tab);
    // The length follows from the two trim times and is written by flushVideoLenghtTextField, so
    // it takes neither typing nor focus.
    m_trimDurationField->setReadOnly(true);
    m_trimDurationField->setFocusPolicy(Qt::NoFocus);
    trimRow->addWidget(m_trimDurationField);
    trimRow->addStretch(1);
    column->addLayout(trimRow);

    auto* volumeRow = new QHBoxLayout;
    volumeRow->addWidget(fieldCaption(QDialog::tr("Volume"), tab));
    m_volumeSlider = new QSlider(Qt::Horizontal, tab);
    m_volumeSlider->setObjectName("videoVolumeSlider");
    m_volumeSlider->setRange(0, int(kMaximumVideoVolume * 100));
    volumeRow->addWidget(m_volumeSlider, 1);
    m_volumeField = new QLineEdit(tab);
    m_volumeField->setObjectName("videoVolumeField");
    m_volumeField->setFixedWidth(60);
    m_volumeField->setAlignment(Qt::AlignRight);
    volumeRow->addWidget(m_volumeField);
    volumeRow->addSpacing(12);
    m_cropLabel = new QLabel(tab);
    m_cropLabel->setObjectName("videoCropLabel");
    volumeRow->addWidget(m_cropLabel);
    column->addLayout(volumeRow);

    // These are the controls that flushHasVideoData enables and disables together. The choose
    // button is left out on purpose, since it must work while there is no video.
    m_videoControls = { playPause, m_trimStartField.data(), useStart, m_trimEndFiled.data(), useStop,
        m_trimDurationField.data(), m_volumeSlider.data(), m_volumeField.data(), m_videpPlayerProgressView.data() };

    // The crop overlay lies over the display view, outside the layout; it follows the display.
    m_playerCropView = new VideoPlayerCropView(tab);
    m_playerCropView->setObjectName("playerCropView");
    // The overlay stays empty and hidden until layoutPlayerCropView finds a video with a usable
    // size.
    m_playerCropView->setGeometry(QRect());
    m_playerCropView->setDelegate(this);
    m_playerCropView->setKeepOriginalProportion(true);
    m_playerCropView->raise();
    m_playerCropView->hide();
    new OverlayDropTarget(m_playerCropView, [this](const QString& path) { createBackVideoDataWithPath(path); });
    // The overlay is outside the layout, so nothing else would move it when the sheet is resized.
    // Its crop is also kept in overlay points and has to be mapped again for the new size.
    new GeometryWatcher(m_videoPlayerDisplayView, [this] { layoutPlayerCropView(); });

    QObject::connect(playPause, &QToolButton::clicked, tab, [this] { playOrPausePlayer(); });
    QObject::connect(choose, &QPushButton::clicked, tab, [this] { chooseVideoDataAction(); });
    QObject::connect(useStart, &QPushButton::clicked, tab, [this] { useCurrentTimeAsTrimStart(); });
    QObject::connect(useStop, &QPushButton::clicked, tab, [this] { useCurrentTimeAsTrimStop(); });
    // The signal comes on Return or when the field loses focus, not at each keystroke, so a
    // half-typed time does not move the trim or the preview.
    QObject::connect(m_trimStartField, &QLineEdit::editingFinished, tab, [this] { trimStartChangeAction(); });
    QObject::connect(m_trimEndFiled, &QLineEdit::editingFinished, tab, [this] { trimEndChangeAction(); });
    // Slider steps are hundredths, so 250 becomes a volume of 2.5. Values set by setVolumeValue do
    // not arrive here, as it blocks the slider's signals.
    QObject::connect(m_volumeSlider, &QSlider::valueChanged, tab, [this](int value) {
        m_volumeValue = float(value) / 100;
        volumeChangedFromSlider();
    });
    QObject::connect(m_volumeField, &QLineEdit::editingFinished, tab, [this] {
        // Text that is no number leaves the volume as it was.
        bool ok = false;
        const float typed = m_volumeField->text().trimmed().toFloat(&ok);
        // toFloat also accepts words such as "inf" and "nan", hence the check for a finite number.
        // After refused text volumeChangedFromField still runs, and it puts the kept value back
        // into the field.
        if (ok && std::isfinite(typed))
            m_volumeValue = typed;
        volumeChangedFromField();
    });

    m_player = std::make_shared<MoviePlayer>();
    m_player->setIsPreview(true);
    // The lock gives a pointer only when a shared_ptr already owns the controller. If the tab were
    // built earlier, for instance in the constructor, the player and the progress bar would get no
    // delegate and report nothing back.
    if (auto self = weak_from_this().lock()) {
        m_player->setDelegate(std::static_pointer_cast<LMMoviePlayerDelegate>(self));
        m_videpPlayerProgressView->setDelegate(
            std::weak_ptr<TrimProgressDelegate>(std::static_pointer_cast<TrimProgressDelegate>(self)));
    }
    m_videoPlayerDisplayView->setPlayer(m_player);
    m_videoPlayerDisplayView->setShowOrigin(true);
    // Both branches end in flushHasVideoData, so the tab starts with its controls and path label
    // matching the state.
    if (m_currentVideoData)
        updateVideoPlayerWithMedia(m_currentVideoData);
    else
        setCurrentVideoData(nullptr);
    return tab;
}

BgPicVideoDisplayView* BackgroundPictureWindowController::videoPlayerDisplayView() const
{
    return m_videoPlayerDisplayView;
}

// Changes the working video and its path, but not the movie in the player. flushHasVideoData also
// looks at the player's movie, so code that swaps the movie must call it again afterwards, as
// updateVideoPlayerWithMedia does.
void BackgroundPictureWindowController::setCurrentVideoData(const std::shared_ptr<MenuBackVideoData>& video)
{
    m_currentVideoData = video;
    m_videoDataPath = video && video->fileSource() ? video->fileSource()->path() : QString();
    if (m_videoPathLabel) {
        m_videoPathLabel->setText(
            m_videoDataPath.isEmpty() ? QDialog::tr("Drop a video here") : QFileInfo(m_videoDataPath).fileName());
        m_videoPathLabel->setToolTip(m_videoDataPath);
    }
    flushHasVideoData();
}

// Copies by archiving the video and unarchiving the bytes, so the result is built anew from the
// archived data. A null input or a failed unarchiving both give null, and the error text is not
// passed on.
std::shared_ptr<MenuBackVideoData> BackgroundPictureWindowController::copyOfVideoData(
    const std::shared_ptr<MenuBackVideoData>& video)
{
    if (!video)
        return nullptr;
    QString error;
    const QByteArray data = pf::KeyedArchiver::archivedData(pf::Value(video), &error);
    auto copy = pf::KeyedUnarchiver::unarchivedObject<MenuBackVideoData>(data, &error);
    if (!copy)
        return nullptr;
    // The copy gets its movie in this separate step after unarchiving, before it is handed to the
    // caller.
    copy->loadTQMovieFromProject();
    return copy;
}

// Loads a dropped or chosen file as the new working video. The checks come before anything is
// changed, so a file that fails them, such as one lasting 0.4 s, leaves the current video in place
// without a message.
void BackgroundPictureWindowController::createBackVideoDataWithPath(const QString& path)
{
    auto video = MenuBackVideoData::videoDataWithPath(path);
    auto movie = video ? video->tqmovie() : nullptr;
    auto source = movie ? movie->movie() : nullptr;
    if (!source || !movie->hasAudio() || lm_ff_time_to_double(source->duration()) < 0.5)
        return;
    // The trim is set to the full length before the video is shown, because
    // updateVideoPlayerWithMedia fills the time fields from the movie's trim.
    movie->setTrimStart(0);
    movie->setTrimStop(source->duration());
    updateVideoPlayerWithMedia(video);
}

// The single way a video enters the preview: the tab's first load and new files both come through
// here. With a null video the player's movie is cleared too, and the closing refresh disables the
// controls.
void BackgroundPictureWindowController::updateVideoPlayerWithMedia(const std::shared_ptr<MenuBackVideoData>& video)
{
    setCurrentVideoData(video);
    if (!m_player)
        return;
    // The old movie is paused before it is replaced, so playback does not run on into the new one.
    m_player->pause();
    setTqMovie(video ? video->tqmovie() : nullptr);
    const auto engine = std::dynamic_pointer_cast<LMFFMovie>(movie());
    // Volume belongs to LMFFMovie, not to the general movie interface, so another kind of movie or
    // none at all shows 1.00.
    setVolumeValue(float(engine ? engine->volume() : 1.0));
    // This must follow setTqMovie: the crop and the video size are both read from the movie the
    // player holds.
    flushCropViewFrame();
    if (m_window)
        m_window->setFocus();
    m_player->seek(0);
    flushProgressTimeLabel();
    flushPlayerProgress();
    // The call inside setCurrentVideoData ran while the player still held the previous movie. This
    // second one sets the controls by the new movie.
    flushHasVideoData();
}

// The player calls this as its delegate, which keeps the trim bar, the time label and the play
// button in step with playback.
void BackgroundPictureWindowController::imageDidFlushInPlayer(LMMoviePlayer*)
{
    flushPlayerProgress();
}

// ---- Outlets and computed values

BgPicVideoProgressView* BackgroundPictureWindowController::videpPlayerProgressView() const
{
    return m_videpPlayerProgressView;
}

VideoPlayerCropView* BackgroundPictureWindowController::playerCropView() const
{
    return m_playerCropView;
}

QLineEdit* BackgroundPictureWindowController::trimStartField() const
{
    return m_trimStartField;
}

QLineEdit* BackgroundPictureWindowController::trimEndFiled() const
{
    return m_trimEndFiled;
}

QLineEdit* BackgroundPictureWindowController::trimDurationField() const
{
    return m_trimDurationField;
}

QSlider* BackgroundPictureWindowController::volumeSlider() const
{
    return m_volumeSlider;
}

QLineEdit* BackgroundPictureWindowController::volumeField() const
{
    return m_volumeField;
}

QAbstractButton* BackgroundPictureWindowController::videoPlayPauseButton() const
{
    return m_videoPlayPauseButton;
}

QLabel* BackgroundPictureWindowController::videoPlayTimeLabel() const
{
    return m_videoPlayTimeLabel;
}

// The player holds the movie and the controller keeps no second reference. Until makeVideoTab has
// created the player this is null, and so are the sizes, crop and trim derived from it.
std::shared_ptr<TQMovie> BackgroundPictureWindowController::tqMovie() const
{
    return m_player ? m_player->tqMovie() : nullptr;
}

void BackgroundPictureWindowController::setTqMovie(const std::shared_ptr<TQMovie>& movie)
{
    if (m_player)
        m_player->setTqMovie(movie);
}

std::shared_ptr<LMFFMovieInterface> BackgroundPictureWindowController::movie() const
{
    const auto movie = tqMovie();
    return movie ? movie->movie() : nullptr;
}

QString BackgroundPictureWindowController::videoPlayTimeStr() const
{
    // The current time is the one last given to the trim bar, not the player's own, so the bar
    // must be updated before the label. The second part is the length of the whole source,
    // regardless of the trim.
    const fftime current = m_videpPlayerProgressView ? m_videpPlayerProgressView->currentTime() : 0;
    const auto source = movie();
    return QStringLiteral("%1/%2").arg(CommonFunction::timeStrFromSecond(timeToSeconds(current)),
        CommonFunction::timeStrFromSecond(source ? timeToSeconds(source->duration()) : 0.0f));
}

QString BackgroundPictureWindowController::playPauseImage() const
{
    return m_player && m_player->isPlay() ? QStringLiteral("Clip_Pause") : QStringLiteral("Clip_Play");
}

// The size of the source picture in video pixels. Crop rectangles are measured in this space, and
// a zero size stands for no usable video.
QSizeF BackgroundPictureWindowController::validOriginVideoSize() const
{
    const auto movie = tqMovie();
    const auto engine = movie ? movie->ffmovie() : nullptr;
    return engine ? engine->videoSize() : QSizeF(0, 0);
}

// The size of the picture after cropping: the crop code here sets it to the crop's size whenever
// the crop changes.
QSizeF BackgroundPictureWindowController::validVideoOutputSize() const
{
    const auto movie = tqMovie();
    return movie ? movie->videoOutputSize() : QSizeF(0, 0);
}

// ---- Crop numbers

QRectF BackgroundPictureWindowController::cropRect() const
{
    const auto movie = tqMovie();
    const auto effector = movie ? movie->movie_effector() : nullptr;
    // The crop is stored in the movie's effector. Without one the result is an empty rectangle,
    // which flushCropViewFrame treats as no crop yet.
    return effector ? effector->cropRect() : QRectF(0, 0, 0, 0);
}

// Writes the rectangle as given, with no clamping to the picture, and refreshes the label. It
// touches neither the output size nor the overlay; callers that need those to follow must set them
// themselves.
void BackgroundPictureWindowController::setCropRect(const QRectF& rect)
{
    const auto movie = tqMovie();
    if (const auto effector = movie ? movie->movie_effector() : nullptr)
        effector->setCropRect(rect);
    flushCropRectAttribute();
}

QRectF BackgroundPictureWindowController::maxCropRect() const
{
    return QRectF(QPointF(0, 0), validOriginVideoSize());
}

float BackgroundPictureWindowController::cropRectX() const
{
    return float(cropRect().x());
}

// Moves the crop and keeps its width: a crop 640 wide at 100 set to 200 then covers 200 to 840.
void BackgroundPictureWindowController::setCropRectX(float value)
{
    QRectF rect = cropRect();
    rect.moveLeft(value);
    setCropRect(rect);
}

float BackgroundPictureWindowController::cropRectY() const
{
    return float(cropRect().y());
}

void BackgroundPictureWindowController::setCropRectY(float value)
{
    QRectF rect = cropRect();
    rect.moveTop(value);
    setCropRect(rect);
}

float BackgroundPictureWindowController::cropRectWidth() const
{
    return float(cropRect().width());
}

// Keeps the left edge and moves the right one, unlike setCropRectX, which shifts both.
void BackgroundPictureWindowController::setCropRectWidth(float value)
{
    QRectF rect = cropRect();
    rect.setWidth(value);
    setCropRect(rect);
}

float BackgroundPictureWindowController::cropRectHeight() const
{
    return float(cropRect().height());
}

void BackgroundPictureWindowController::setCropRectHeight(float value)
{
    QRectF rect = cropRect();
    rect.setHeight(value);
    setCropRect(rect);
}

// The furthest left edge at which the present width still fits: 640 for a crop 1280 wide in a
// picture 1920 wide.
float BackgroundPictureWindowController::maxCropRectX() const
{
    const QRectF max = maxCropRect();
    return float(max.x() + max.width()) - cropRectWidth();
}

float BackgroundPictureWindowController::maxCropRectY() const
{
    const QRectF max = maxCropRect();
    return float(max.y() + max.height()) - cropRectHeight();
}

// The room from the present left edge to the picture's right edge: 1720 for a crop starting at 200
// in a picture 1920 wide.
float BackgroundPictureWindowController::maxCropRectWidth() const
{
    const QRectF max = maxCropRect();
    return float(max.x() + max.width()) - cropRectX();
}

float BackgroundPictureWindowController::maxCropRectHeight() const
{
    const QRectF max = maxCropRect();
    return float(max.y() + max.height()) - cropRectY();
}

void BackgroundPictureWindowController::flushCropRectAttribute()
{
    if (!m_cropLabel)
        return;
    if (!tqMovie()) {
        m_cropLabel->clear();
        return;
    }
    const QRectF crop = cropRect();
    m_cropLabel->setText(QDialog::tr("Crop %1 x %2 at %3, %4")
                             .arg(std::lround(crop.width()))
                             .arg(std::lround(crop.height()))
                             .arg(std::lround(crop.x()))
                             .arg(std::lround(crop.y())));
}

// ---- Crop overlay

QRectF BackgroundPictureWindowController::mediaCropToCropViewWithFrame(const QRectF& crop, bool forWaterMark) const
{
    const QSizeF media = forWaterMark ? validVideoOutputSize() : validOriginVideoSize();
    const QSizeF bounds = m_playerCropView ? QSizeF(m_playerCropView->size()) : QSizeF(0, 0);
    // Each axis is scaled on its own. For a 1920 x 1080 video under a 480 x 270 overlay the factor
    // is a quarter, so a crop at x 480 with width 1440 lands at 120 with width 360. The floor of 1
    // avoids a division by zero when no video is loaded.
    const double sw = std::max(media.width(), 1.0), sh = std::max(media.height(), 1.0);
    return QRectF(crop.x() / sw * bounds.width(), crop.y() / sh * bounds.height(), crop.width() / sw * bounds.width(),
        crop.height() / sh * bounds.height());
}

// The reverse of mediaCropToCropViewWithFrame; both calls must use the same forWaterMark value, as
// it picks the size to scale by. In the same 480-point overlay over 1920 pixels, one point of
// movement is four video pixels.
QRectF BackgroundPictureWindowController::cropViewRectToMediaCrop(const QRectF& rect, bool forWaterMark) const
{
    const QSizeF media = forWaterMark ? validVideoOutputSize() : validOriginVideoSize();
    const QSizeF bounds = m_playerCropView ? QSizeF(m_playerCropView->size()) : QSizeF(0, 0);
    const double bw = std::max(bounds.width(), 1.0), bh = std::max(bounds.height(), 1.0);
    return QRectF(rect.x() / bw * media.width(), rect.y() / bh * media.height(), rect.width() / bw * media.width(),
        rect.height() / bh * media.height());
}

void BackgroundPictureWindowController::layoutPlayerCropView()
{
    if (!m_playerCropView || !m_videoPlayerDisplayView)
        return;
    const QSizeF size = validOriginVideoSize();
    if (size.width() < 1 || size.height() < 1) {
        m_playerCropView->hide();
        m_playerCropView->setGeometry(QRect());
        return;
    }
    const QRectF fitted = CommonFunction::scaleRectIn(QRectF(QPointF(), size), m_videoPlayerDisplayView->rect());
    QWidget* parent = m_playerCropView->parentWidget();
    // The fitted rectangle is in the display view's coordinates, while the overlay is placed in
    // those of the tab. Without the mapping it would be off by the display's position in the tab.
    const QPointF origin = QPointF(m_videoPlayerDisplayView->mapTo(parent, QPoint(0, 0))) + fitted.topLeft();
    const QRect frame(QPoint(int(std::lround(origin.x())), int(std::lround(origin.y()))),
        QSize(int(std::lround(fitted.width())), int(std::lround(fitted.height()))));
    m_playerCropView->setGeometry(frame);
    // This must follow setGeometry, because the mapping divides up the overlay's present size.
    m_playerCropView->setCropRect(mediaCropToCropViewWithFrame(cropRect(), false));
    m_playerCropView->show();
    m_playerCropView->raise();
}

void BackgroundPictureWindowController::flushCropViewFrame()
{
    // Gives the overlay its final size before the new crop is mapped onto it at the end. It also
    // puts the old crop there, which is then replaced.
    layoutPlayerCropView();
    const auto movie = tqMovie();
    const QSizeF size = validOriginVideoSize();
    if (!movie || size.width() < 1 || size.height() < 1) {
        flushCropRectAttribute();
        return;
    }
    // The largest part of the disc's aspect inside the current crop, about its centre. It is
    // fitted in video pixels, so that the rounding of the overlay's frame to whole points
    // cannot tilt the start crop off the aspect.
    QRectF crop = cropRect();
    if (crop.width() <= 0 || crop.height() <= 0)
        crop = maxCropRect();
    auto disc = ControllerFunction::dvd();
    // Wide is the default without a disc, and type 0 alone selects 4:3.
    const bool wide = !disc || disc->aspectType() != 0;
    const double across = wide ? 16 : 4, down = wide ? 9 : 3;
    double w = crop.width(), h = crop.height();
    // Compares how many aspect units fit each way and cuts the side with more. A 1920 x 1080 crop
    // on a 4:3 disc has 480 across and 360 down, so the width becomes 1440 and the centred crop
    // starts at x 240. A crop already in the right aspect keeps its size, so repeated calls do not
    // shrink it.
    if (w / across > h / down)
        w = h / down * across;
    else
        h = w / across * down;
    const QRectF fitted = CommonFunction::rectForCenter(crop.center(), QSizeF(w, h));
    setCropRect(fitted);
    // The output size follows the crop, as in playerCropDidChanged, so that the two do not drift
    // apart.
    movie->setVideoOutputSize(fitted.size());
    if (m_playerCropView)
        m_playerCropView->setCropRect(mediaCropToCropViewWithFrame(fitted, false));
}

// Takes over a crop changed in the overlay. The rectangle is not written back to the overlay, so
// rounding in the conversion cannot shift it while the user is dragging.
void BackgroundPictureWindowController::playerCropDidChanged()
{
    const auto movie = tqMovie();
    if (!movie || !m_playerCropView)
        return;
    const QRectF crop = cropViewRectToMediaCrop(m_playerCropView->cropRect(), false);
    setCropRect(crop);
    movie->setVideoOutputSize(crop.size());
}

// ---- Playing

void BackgroundPictureWindowController::chooseVideoDataAction()
{
    if (m_player)
        m_player->stop();
    flushVideoPlayState();
    QFileDialog* panel = makeOpenPanel("chooseVideoPanel", QDialog::tr("Choose a video"), false, false);
    // The panel is opened without blocking, so the choice arrives through this signal after the
    // method has returned. On cancel it does not come, and the video stays loaded but stopped.
    QObject::connect(panel, &QFileDialog::fileSelected, m_window, [this](const QString& path) {
        if (!path.isEmpty())
            createBackVideoDataWithPath(path);
    });
    panel->open();
}

void BackgroundPictureWindowController::playOrPausePlayer()
{
    if (!m_player)
        return;
    // Pausing needs no movie, while starting does; without one the click changes nothing but still
    // refreshes the button.
    if (m_player->isPlay())
        m_player->pause();
    else if (tqMovie())
        m_player->play();
    flushVideoPlayState();
}

void BackgroundPictureWindowController::pause()
{
    if (m_player)
        m_player->pause();
    flushVideoPlayState();
}

void BackgroundPictureWindowController::flushPlayerImage()
{
    if (m_player)
        m_player->flushPlayImage();
}

void BackgroundPictureWindowController::seek(fftime time)
{
    if (m_player && tqMovie())
        m_player->seek(time);
}

void BackgroundPictureWindowController::flushPlayerProgress()
{
    if (m_videpPlayerProgressView && m_player) {
        // The position is capped at the duration, so a player time past the end cannot push the
        // bar beyond it. This comes before flushVideoPlayState, whose label reads the time back
        // from the bar.
        m_videpPlayerProgressView->setCurrentTime(
            tqMovie() ? std::min(m_player->currentTime(), m_player->duration()) : 0);
        m_videpPlayerProgressView->update();
    }
    flushVideoPlayState();
    if (m_videoPlayerDisplayView)
        m_videoPlayerDisplayView->update();
}

void BackgroundPictureWindowController::flushVideoPlayState()
{
    if (m_videoPlayTimeLabel)
        m_videoPlayTimeLabel->setText(videoPlayTimeStr());
    if (m_videoPlayPauseButton) {
        const QString name = playPauseImage();
        // The property remembers which icon is showing, so the pixmap is not rebuilt at every
        // refresh during playback. On a new button it is empty and differs from both names, so the
        // first call sets the icon.
        if (m_videoPlayPauseButton->property("imageName").toString() != name) {
            m_videoPlayPauseButton->setProperty("imageName", name);
            m_videoPlayPauseButton->setIcon(QPixmap::fromImage(BackgroundMusicWindowController::namedImage(name)));
            m_videoPlayPauseButton->setToolTip(
                name == QLatin1String("Clip_Pause") ? QDialog::tr("Pause") : QDialog::tr("Play"));
        }
    }
}

void BackgroundPictureWindowController::flushHasVideoData()
{
    // Both the data and a loaded movie are needed: a working video whose movie could not be loaded
    // counts as none here.
    const bool has = hasVideoData() && tqMovie();
    for (const auto& control : m_videoControls) {
        if (control)
            control->setEnabled(has);
    }
    // This method hides the overlay but does not bring it back; layoutPlayerCropView shows it once
    // the size is known.
    if (m_playerCropView && !has)
        m_playerCropView->hide();
    if (!has) {
        // The fields are emptied here because flushProgressTimeLabel leaves them alone when there
        // is no movie, and the last video's times would otherwise remain.
        for (QLineEdit* field : { m_trimStartField.data(), m_trimEndFiled.data(), m_trimDurationField.data() }) {
            if (field)
                field->clear();
        }
        if (m_cropLabel)
            m_cropLabel->clear();
    }
    flushVideoPlayState();
}

// ---- Trim

void BackgroundPictureWindowController::updateTrimStart(double seconds)
{
    const auto movie = tqMovie();
    if (!movie)
        return;
    float value = float(seconds);
    if (std::isnan(value))
        value = 0;
    // Keeps at least one second before the end, so with the end at 10 s a start of 12 becomes 9.
    // The floor of 0 is applied last and wins: with the end at 0.6 s the start is 0, not -0.4.
    value = std::min(value, timeToSeconds(movie->trimStop()) - 1);
    value = std::max(value, 0.0f);
    movie->setTrimStart(secondsToTime(value));
    // The preview jumps to the new start so that the user sees the first picture of the trimmed
    // video. Changing the end leaves the position alone.
    if (m_player)
        m_player->seek(movie->trimStart());
    flushProgressTimeLabel();
}

void BackgroundPictureWindowController::updateTrimStop(double seconds)
{
    const auto movie = tqMovie();
    const auto source = this->movie();
    if (!movie || !source)
        return;
    float value = float(seconds);
    // Comparisons with NaN are false, so the limits below would let it through and the end would
    // become 0. As 0 it is raised to one second after the start instead.
    if (std::isnan(value))
        value = 0;
    const float duration = timeToSeconds(source->duration());
    value = std::min(value, duration);
    // With a duration of 10 s and a start at 3 s, an end typed as 12 becomes 10 and one typed as 2
    // becomes 4.
    value = std::max(value, timeToSeconds(movie->trimStart()) + 1);
    // A video shorter than a second cannot keep the gap: its end wins over the gap.
    value = std::min(value, duration);
    movie->setTrimStop(secondsToTime(value));
    flushProgressTimeLabel();
}

void BackgroundPictureWindowController::useCurrentTimeAsTrimStart()
{
    if (m_player)
        updateTrimStart(lm_ff_time_to_double(m_player->currentTime()));
}

// Typed text passes through the same limits as the button, and updateTrimStart then rewrites the
// field, so the user sees the time that was kept and not the one typed.
void BackgroundPictureWindowController::trimStartChangeAction()
{
    if (m_trimStartField)
        updateTrimStart(FFMovieTime2PlayTimeMsStringTransformer::stringToSecond(m_trimStartField->text()));
}

void BackgroundPictureWindowController::useCurrentTimeAsTrimStop()
{
    if (m_player)
        updateTrimStop(lm_ff_time_to_double(m_player->currentTime()));
}

void BackgroundPictureWindowController::trimEndChangeAction()
{
    if (m_trimEndFiled)
        updateTrimStop(FFMovieTime2PlayTimeMsStringTransformer::stringToSecond(m_trimEndFiled->text()));
}

// Shows the trim held by the movie, so it must run after a change to it. The bar is repainted as
// well.
void BackgroundPictureWindowController::flushProgressTimeLabel()
{
    const auto movie = tqMovie();
    if (movie) {
        if (m_trimStartField)
            m_trimStartField->setText(FFMovieTime2PlayTimeMsStringTransformer::timeText(movie->trimStart()));
        if (m_trimEndFiled)
            m_trimEndFiled->setText(FFMovieTime2PlayTimeMsStringTransformer::timeText(movie->trimStop()));
    }
    flushVideoLenghtTextField();
    if (m_videpPlayerProgressView)
        m_videpPlayerProgressView->update();
}

void BackgroundPictureWindowController::flushVideoLenghtTextField()
{
    const auto movie = tqMovie();
    if (movie && m_trimDurationField)
        m_trimDurationField->setText(FFMovieTime2PlayTimeMsStringTransformer::timeText(movie->trimDuration()));
}

// ---- Volume

void BackgroundPictureWindowController::setVolumeValue(float value)
{
    m_volumeValue = value;
    // A slider held by the user is left alone, so the handle does not jump under the mouse.
    if (m_volumeSlider && !m_volumeSlider->isSliderDown()) {
        // Without the blocker the slider would report back its rounded step: 1.234 would turn into
        // 1.23 in m_volumeValue and be written to the engine.
        const QSignalBlocker quiet(m_volumeSlider);
        m_volumeSlider->setValue(int(std::lround(double(value) * 100)));
    }
    if (m_volumeField)
        m_volumeField->setText(QString::number(double(value), 'f', 2));
}

// The slider's range already limits the value and its handle is in place, so just the field and
// the engine have to follow.
void BackgroundPictureWindowController::volumeChangedFromSlider()
{
    if (m_volumeField)
        m_volumeField->setText(QString::number(double(m_volumeValue), 'f', 2));
    if (const auto engine = std::dynamic_pointer_cast<LMFFMovie>(movie()))
        engine->setVolume(m_volumeValue);
}

void BackgroundPictureWindowController::volumeChangedFromField()
{
    // A typed 5 becomes 3.00 and -1 becomes 0.00. Going through setVolumeValue also moves the
    // slider and shows the limited number in the field before the engine receives it.
    setVolumeValue(std::max(std::min(m_volumeValue, kMaximumVideoVolume), 0.0f));
    if (const auto engine = std::dynamic_pointer_cast<LMFFMovie>(movie()))
        engine->setVolume(m_volumeValue);
}
