// A menu page's background video: one imported file and its edited movie, drawn for any menu
// time into a rectangle (the video loops from its trimmed start when the menu is longer).
// The canvas and production may draw it at once from different threads.
#pragma once

#include "AppExtention/Convert/FileMovieData.h"

#include "Korrafin/Base/LMFormats.h"

#include "ImageFilter/Image.h"

#include <QImage>
#include <QRectF>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

class MenuBackVideoData : public FileMovieData {
    PF_OBJECT(MenuBackVideoData, FileMovieData)

public:
    // The menu time that asks for a still picture.
    static constexpr fftime kStillTime = INT64_MAX;

    MenuBackVideoData();
    ~MenuBackVideoData() override;

    // Nil when the file has no video.
    static std::shared_ptr<MenuBackVideoData> videoDataWithPath(const QString& path);

    QStringList movieEffectorAttributesKeys() const override;

    void setVideoDataTime(fftime menuTime);
    void clearVideoCache();
    // Draws into the current graphics context (lower-left coordinates).
    void drawInRect(const QRectF& rect, fftime menuTime);

    bool useVideoDurAsMenuDur() const;
    void setUseVideoDurAsMenuDur(bool value);
    bool isExportVideo() const;
    void setIsExportVideo(bool value);
    fftime last_video_time() const;
    QImage cached_thumbnail() const;

    QStringList allCoderKeys() const override;

private:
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
