/*
 * Presents a slideshow section as a movie whose frames are rendered on request. A clock of its own
 * holds the position, ImageItemRenderCtrl supplies the frame for a time, and the shared
 * AudioPlayer sounds the section's music. Playing starts the clock first and then lines the music
 * up with it; seeking moves the clock and drops the render cache. Calls that steer the shared
 * player run on the main thread: play and pause post them there, and a seek from another thread
 * leaves the music alone.
 */
#include "DVDProduction/ImageRenderVideo.h"

#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Convert/ImageCachedMovieImage.h"
#include "DVDProduction/AudioPlayer.h"
#include "DVDProduction/AutoTimePlayer.h"
#include "DVDProduction/ImageItemRenderCtrl.h"
#include "DVDProduction/ProductionProject.h"
#include "KZ/Model/Section/KZSectionRenderItem.h"

#include "Korrafin/Base/LMFunctions.h"

#include "Core/LockedProperty.h"
#include "Core/MainThread.h"

#include <QPainter>

#include <cmath>

const pf::KeyTable& ImageRenderVideo::staticKeyTable()
{
    static const pf::KeyTable table = pf::KeyTableBuilder<ImageRenderVideo>(Super::staticKeyTable())
                                          .property("rotate", &ImageRenderVideo::rotate, &ImageRenderVideo::setRotate)
                                          .build();
    return table;
}

ImageRenderVideo::ImageRenderVideo()
    : m_renderCtrl(std::make_shared<ImageItemRenderCtrl>())
    , m_player(std::make_shared<AutoTimePlayer>())
{
}

ImageRenderVideo::~ImageRenderVideo() = default;

fftime ImageRenderVideo::duration() const
{
    const auto section = imageRender();
    if (!section)
        return 0;
    const float product = section->duration() * float(lm_default_time_base());
    // Truncated toward zero; a length that is no number or beyond the longest movie would not
    // convert (an undefined, or negative, title length).
    const fftime longest = currentVideoMediaMaxTime();
    // Written as a negation so that a product that is no number gives 0 as well, just like an
    // empty or negative length.
    if (!(product > 0))
        return 0;
    // The cap is tested before the conversion: a section of 40,000 s gives the longest length,
    // 36,000 s.
    return product >= float(longest) ? longest : fftime(product);
}

TQMovie::MovieList ImageRenderVideo::musicTqMovies() const
{
    const auto section = imageRender();
    return section ? section->tqMovies() : TQMovie::MovieList {};
}

fftime ImageRenderVideo::currentVideoMediaMaxTime() const
{
    return 36000LL * lm_default_time_base();
}

QSizeF ImageRenderVideo::videoSize() const
{
    // Production asks from its own thread, so the disc is read through the project reader.
    if (const auto dvd = production::ProjectReader::current()->dvd()) {
        const QSizeF size = dvd->dvdVideoSize();
        // A disc of 720 by 576 has the ratio 1.25, within 0.1 of 1.333, and gets 960 by 720; 1280
        // by 720 has 1.778 and gets the wide size. The lower bound of 1 on the height prevents a
        // division by zero.
        if (std::abs(size.width() / std::max(size.height(), 1.0) - 4.0 / 3.0) <= 0.1)
            return QSizeF(960, 720);
    }
    return QSizeF(960, 540);
}

pf::image::Image ImageRenderVideo::frameAt(fftime time)
{
    const auto ctrl = renderCtrl();
    // Frames are rendered at videoSize whatever the caller wants, and thumbnails are scaled
    // afterwards. Passing the thumbnail's size instead would make the controller set up its
    // renderer again at each change of size.
    return ctrl ? ctrl->render(imageRender(), videoSize(), time) : pf::image::Image();
}

QImage ImageRenderVideo::thumbnailAtTime(fftime time, QSizeF size)
{
    // The negated test also rejects sizes that are no number.
    if (!(size.width() >= 1 && size.height() >= 1))
        return {};
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const pf::image::Image frame = frameAt(time);
    if (!frame.isNull()) {
        const QRectF extent = frame.extent();
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The frame is stretched over the whole image without keeping its proportions; without a
        // frame the image stays transparent.
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(image.size())), frame.render(extent));
    }
    return image;
}

void ImageRenderVideo::decodeImageAtTime(fftime time, const LMMovieImageAction& action, bool)
{
    // The marker stands for the clock's position and has to be replaced before rendering, which
    // would take it for a real time.
    if (time == kLMCurrentTimeMarker)
        time = currentTime();
    auto image = std::make_shared<ImageCachedMovieImage>();
    image->setImage_size(videoSize());
    const pf::image::Image frame = frameAt(time);
    if (!frame.isNull())
        image->setContent(frame);
    // Runs before this method returns, so the wait flag has nothing to change. It runs even when
    // there was no frame, with an image whose content was not set.
    if (action)
        action(image);
}

void ImageRenderVideo::decodeCurrentImageWithAction(const LMMovieImageAction& action)
{
    decodeImageAtTime(currentTime(), action, true);
}

fftime ImageRenderVideo::currentTime() const
{
    const auto clock = player();
    return clock ? fftime(clock->currentTime() * double(lm_default_time_base())) : 0;
}

void ImageRenderVideo::setCurrentTime(fftime time)
{
    if (const auto clock = player())
        clock->setCurrentTime(lm_ff_time_to_double(time));
    // The transcoder seeks from its own thread; the music it needs is rendered beforehand, and
    // the shared player belongs to the main thread.
    if (pf::MainThread::isMainThread())
        AudioPlayer::share()->seek(time);
    // The controller sets up a new renderer by itself only for times before the build time.
    // Without this, a jump from 5 s to 50 s would go on with the renderer built at 5 s.
    if (const auto ctrl = renderCtrl())
        ctrl->clearRenderCache();
}

bool ImageRenderVideo::isPlay() const
{
    const auto clock = player();
    return clock && clock->isPlay();
}

void ImageRenderVideo::play()
{
    // The clock starts at once on the calling thread, so isPlay is already true when the posted
    // block checks it.
    if (const auto clock = player())
        clock->play();
    if (pf::MainThread::isMainThread()) {
        playMusic();
        return;
    }
    // A pause that came first leaves the music paused.
    pf::MainThread::post([weak = weak_from_this()] {
        // The weak pointer keeps a waiting block from prolonging this object's life; if the object
        // is gone, nothing is played.
        const auto self = std::static_pointer_cast<ImageRenderVideo>(weak.lock());
        if (self && self->isPlay())
            self->playMusic();
    });
}

void ImageRenderVideo::playMusic()
{
    const auto music = AudioPlayer::share();
    const auto clock = player();
    // The old music stops before its list is replaced, and the seek comes before play. Reading the
    // clock here makes up for the wait on the main thread: if 0.2 s have passed, the music starts
    // 0.2 s further on.
    music->pause();
    music->updatePlayMovies(musicTqMovies());
    music->seekPlayTime(clock ? clock->currentTime() : 0.0);
    music->play();
}

void ImageRenderVideo::pause()
{
    // Stopping the clock first makes a music start that is still waiting on the main thread find
    // isPlay false and do nothing.
    if (const auto clock = player())
        clock->pause();
    if (pf::MainThread::isMainThread())
        AudioPlayer::share()->pause();
    else
        pf::MainThread::post([] { AudioPlayer::share()->pause(); });
}

std::shared_ptr<AudioPlayer> ImageRenderVideo::linePlayer() const
{
    return AudioPlayer::share();
}

std::shared_ptr<pf::Object> ImageRenderVideo::effectorObject()
{
    return weak_from_this().lock();
}

PF_LOCKED_PROPERTY(ImageRenderVideo, std::shared_ptr<KZSectionRenderItem>, imageRender, setImageRender, m_imageRender)
PF_LOCKED_PROPERTY(ImageRenderVideo, std::shared_ptr<ImageItemRenderCtrl>, renderCtrl, setRenderCtrl, m_renderCtrl)
PF_LOCKED_PROPERTY(ImageRenderVideo, std::shared_ptr<AutoTimePlayer>, player, setPlayer, m_player)

pf::Value ImageRenderVideo::valueForUndefinedKey(const QString&) const
{
    // This object serves as its own edit settings, so keys it does not have end up here: reading
    // one gives an empty value, and writing one is reported as done and dropped.
    return {};
}

bool ImageRenderVideo::setValueForUndefinedKey(const pf::Value&, const QString&)
{
    return true;
}

bool ImageRenderVideo::setNilValueForKey(const QString&)
{
    return true;
}
