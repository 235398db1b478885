// A menu page's background video: one imported file and its edited movie, drawn for any menu
// time into a rectangle (the video loops from its trimmed start when the menu is longer).
// The canvas and production may draw it at once from different threads.
#pragma once

#include "Korrafin/Base/CodingBase.h"
#include "Korrafin/Base/LMFormats.h"

#include "ImageFilter/Image.h"

#include <QImage>
#include <QRectF>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

class DVDFileSource;
class LMFFMovieInterface;
class TQMovie;

class MenuBackVideoData : public CodingBase {
    PF_OBJECT(MenuBackVideoData, CodingBase)

public:
    // The menu time that asks for a still picture.
    static constexpr fftime kStillTime = INT64_MAX;

    MenuBackVideoData();
    ~MenuBackVideoData() override;

    // Nil when the file has no video.
    static std::shared_ptr<MenuBackVideoData> videoDataWithPath(const QString& path);

    std::shared_ptr<LMFFMovieInterface> ffmovie() const;
    // The trimmed length in seconds.
    double musicDuration() const;
    void loadTQMovieWithPath(const QString& path);
    void loadTQMovieFromProject();
    QStringList movieAttributesKeys() const;
    QStringList movieEffectorAttributesKeys() const;
    QStringList tqmovieAttributesKeys() const;
    void newMediaEditDic() const;
    void updateMovieAttributesToMovie();

    void setVideoDataTime(fftime menuTime);
    void clearVideoCache();
    // Draws into the current graphics context (lower-left coordinates).
    void drawInRect(const QRectF& rect, fftime menuTime);

    std::shared_ptr<DVDFileSource> fileSource() const;
    void setFileSource(std::shared_ptr<DVDFileSource> source);
    std::shared_ptr<TQMovie> tqmovie() const;
    void setTqmovie(std::shared_ptr<TQMovie> movie);
    std::optional<pf::ValueDictionary> movieAttributes() const;
    void setMovieAttributes(std::optional<pf::ValueDictionary> attributes);
    bool useVideoDurAsMenuDur() const;
    void setUseVideoDurAsMenuDur(bool value);
    bool isExportVideo() const;
    void setIsExportVideo(bool value);
    fftime last_video_time() const;
    QImage cached_thumbnail() const;

    QStringList allCoderKeys() const override;
    void encodeWithCoder(pf::KeyedArchiver& coder) const override;

private:
    mutable std::recursive_mutex m_lock;
    std::shared_ptr<DVDFileSource> m_fileSource;
    std::shared_ptr<TQMovie> m_tqmovie;
    mutable std::optional<pf::ValueDictionary> m_movieAttributes;
    bool m_useVideoDurAsMenuDur = false;
    bool m_isExportVideo = false;
    // Position in the video of a menu time; nil without a movie.
    std::optional<fftime> positionForMenuTime(fftime menuTime) const;
    void drawStillFrameInRect(const QRectF& rect);

    // Drawing state, shared by whoever draws. One draw's seek, decode and keeping of the frame
    // run under it whole, so two drawers never interleave on the one decoder.
    mutable std::mutex m_drawLock;
    fftime m_lastVideoTime = 0;
    QImage m_cachedThumbnail;
    pf::image::Image m_keptImage;
};
