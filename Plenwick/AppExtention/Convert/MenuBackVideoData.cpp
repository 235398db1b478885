/*
 * Turns one video file into pictures for a menu. A menu time is wrapped into the video's own
 * range, and drawInRect brings the movie's decoder there, decodes a frame and paints it; the still
 * time takes a separate path through a cached thumbnail. The last position, the thumbnail and the
 * last good frame are shared under m_drawLock, while painting works from local copies after the
 * lock is released. The lock is not recursive, so code already holding it must not call a method
 * that takes it.
 */
#include "AppExtention/Convert/MenuBackVideoData.h"

#include "AppExtention/Convert/DVDFileSource.h"
#include "AppExtention/Convert/MovieAttributes.h"
#include "AppExtention/Convert/TQMovie.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Image/LMBitmapImage.h"
#include "Korrafin/Movie/LMFFMovieEffector.h"
#include "Korrafin/Movie/LMFFMovieInterface.h"
#include "Korrafin/Movie/LMMovieImageInterface.h"

#include "Core/GraphicsContext.h"
#include "Core/LockedProperty.h"

#include <algorithm>

PF_REGISTER_CLASS(MenuBackVideoData)

const pf::KeyTable& MenuBackVideoData::staticKeyTable()
{
    static const pf::KeyTable table = [] {
        pf::KeyTableBuilder<MenuBackVideoData> b(Super::staticKeyTable());
        b.property("useVideoDurAsMenuDur", &MenuBackVideoData::useVideoDurAsMenuDur,
                &MenuBackVideoData::setUseVideoDurAsMenuDur)
            .property("isExportVideo", &MenuBackVideoData::isExportVideo, &MenuBackVideoData::setIsExportVideo)
            .readOnly("last_video_time", &MenuBackVideoData::last_video_time)
            .readOnly("cached_thumbnail", &MenuBackVideoData::cached_thumbnail);
        return b.build();
    }();
    return table;
}

MenuBackVideoData::MenuBackVideoData() = default;
MenuBackVideoData::~MenuBackVideoData() = default;

std::shared_ptr<MenuBackVideoData> MenuBackVideoData::videoDataWithPath(const QString& path)
{
    auto video = std::make_shared<MenuBackVideoData>();
    video->setFileSource(DVDFileSource::sourceWithPath(path));
    video->loadTQMovieWithPath(path);
    video->setUseVideoDurAsMenuDur(true);
    // Whether there is video can only be asked of the loaded movie, so the object is built in full
    // first and dropped when the answer is no.
    auto movie = video->tqmovie();
    return movie && movie->hasVideo() ? video : nullptr;
}

QStringList MenuBackVideoData::allCoderKeys() const
{
    // The export flag and the drawing state are not in this list; the movie's edits travel as
    // movieAttributes.
    return { QStringLiteral("fileSource"), QStringLiteral("movieAttributes"), QStringLiteral("useVideoDurAsMenuDur") };
}

// --- movie and edits

QStringList MenuBackVideoData::movieEffectorAttributesKeys() const
{
    return MovieAttributes::effectorKeys();
}

// --- drawing

std::optional<fftime> MenuBackVideoData::positionForMenuTime(fftime menuTime) const
{
    auto movie = tqmovie();
    if (!movie)
        return std::nullopt;
    // A menu longer than the video loops it from its trimmed start.
    const fftime length = std::max<fftime>(movie->duration(), 1);
    // With a duration of 10 s and a start of 2 s, menu time 25 s gives 25 % 10 + 2 = 7 s. The
    // floor of 1 on length keeps an empty movie from dividing by zero.
    return menuTime % length + movie->start();
}

void MenuBackVideoData::setVideoDataTime(fftime menuTime)
{
    auto engine = ffmovie();
    auto position = positionForMenuTime(menuTime);
    if (!engine || !position)
        return;
    std::lock_guard draw(m_drawLock);
    engine->setCurrentTime(*position);
    // With -1 kept here, a next draw at one second or later counts as a jump and repositions the
    // decoder itself.
    m_lastVideoTime = -1;
}

void MenuBackVideoData::clearVideoCache()
{
    std::lock_guard draw(m_drawLock);
    m_cachedThumbnail = QImage();
}

void MenuBackVideoData::drawInRect(const QRectF& rect, fftime menuTime)
{
    if (menuTime == kStillTime) {
        drawStillFrameInRect(rect);
        return;
    }
    auto engine = ffmovie();
    auto position = positionForMenuTime(menuTime);
    if (!engine || !position)
        return;
    const fftime p = *position;
    pf::image::Image kept;
    {
        // A draw at 4.5 s after one at 4 s simply decodes on; a loop from 11 s back to 2 s, or a
        // jump from 4 s to 6 s, seeks first.
        std::lock_guard draw(m_drawLock);
        // Decoding runs forward from where it is; only a step back or a jump repositions it.
        if (p < m_lastVideoTime || p > m_lastVideoTime + lm_default_time_base())
            engine->setCurrentTime(p);
        m_lastVideoTime = p;
        // The callback shares ownership of this holder, so it cannot dangle. The holder is read
        // right after the decode call, which relies on the callback having run by then.
        auto frame = std::make_shared<pf::image::Image>();
        engine->decodeImageAtTime(
            p,
            [frame](const std::shared_ptr<LMMovieImageInterface>& image) {
                if (image)
                    *frame = image->currentEffectImage();
            },
            true);
        // A decode that yields no picture leaves the previous frame in place, so the menu repeats
        // it rather than going blank.
        if (!frame->isNull())
            m_keptImage = *frame;
        kept = m_keptImage;
    }
    LMBitmapImage::drawImage(kept, rect);
}

void MenuBackVideoData::drawStillFrameInRect(const QRectF& rect)
{
    QImage still;
    {
        std::lock_guard draw(m_drawLock);
        // The thumbnail is made once and reused until clearVideoCache empties it, so later edits
        // to the movie do not show in it before that. If the movie, engine or effector is missing,
        // the cache stays null and the next still draw tries again.
        if (m_cachedThumbnail.isNull()) {
            auto movie = tqmovie();
            auto engine = movie ? movie->movie() : nullptr;
            auto effector = engine ? engine->effector() : nullptr;
            auto bitmap = effector ? LMBitmapImage::imageWithSize(effector->outputVideoSize()) : nullptr;
            if (bitmap) {
                // 3 s into the video, or halfway into a shorter one.
                const fftime offset = 3 * fftime(lm_default_time_base());
                const fftime duration = movie->duration();
                // A 4 s video gives 2 s and a 10 s video gives 3 s; the two rules meet at 6 s. The
                // trimmed start is added afterwards, because the offset counts from there.
                fftime at = duration < 2 * offset ? duration / 2 : offset;
                at += movie->start();
                engine->decodeImageAtTime(
                    at,
                    [bitmap](const std::shared_ptr<LMMovieImageInterface>& image) {
                        if (!image)
                            return;
                        const pf::image::Image frame = image->currentEffectImage();
                        bitmap->drawInImage([&] { LMBitmapImage::drawImage(frame, bitmap->drawRect()); });
                    },
                    true);
                m_cachedThumbnail = bitmap->getNSImage();
            }
        }
        still = m_cachedThumbnail;
    }
    LMBitmapImage::drawImage(still, rect);
}

// --- properties

PF_LOCKED_PROPERTY(MenuBackVideoData, bool, useVideoDurAsMenuDur, setUseVideoDurAsMenuDur, m_useVideoDurAsMenuDur)
PF_LOCKED_PROPERTY(MenuBackVideoData, bool, isExportVideo, setIsExportVideo, m_isExportVideo)

fftime MenuBackVideoData::last_video_time() const
{
    // Waits for a draw in progress, so the value is never read between its seek and its decode.
    std::lock_guard draw(m_drawLock);
    return m_lastVideoTime;
}

QImage MenuBackVideoData::cached_thumbnail() const
{
    std::lock_guard draw(m_drawLock);
    return m_cachedThumbnail;
}
