// The disc half of a project: picture aspect, TV standard, bit rate, play options, highlight
// colours, the menu pages and the user's own button pictures. It also answers which pages are
// top menus, which pages preview and production use, the menu canvas size and where a new
// title button goes on a page.
#pragma once

#include "Korrafin/Base/CodingBase.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>

#include <memory>
#include <mutex>
#include <vector>

class CustomButtonImageResource;
class DVDPage;
class TQMovie;

class DVDResource : public CodingBase {
    PF_OBJECT(DVDResource, CodingBase)

public:
    using PageList = std::vector<std::shared_ptr<DVDPage>>;
    using ButtonList = std::vector<std::shared_ptr<CustomButtonImageResource>>;

    DVDResource();
    ~DVDResource() override;

    PageList noSubMenuArray() const;
    PageList subMenuArray() const;
    PageList pageArrayForPreview() const;
    // 640 x 480 for 4:3 (0), 854 x 480 for anything else.
    QSizeF dvdVideoSize() const;
    QRectF menuCanvasRect() const;
    // Nil is ignored.
    void changeVideoOutputSizeWithTQMovie(const std::shared_ptr<TQMovie>& movie) const;
    static std::vector<QRectF> initialItemFrameArrayWithAspect(int64_t aspect);
    QRectF initialPageItemFrameAtIndex(int64_t index) const;

    PageList pageArray() const;
    void setPageArray(PageList pages);
    ButtonList customButtonImageResourceArray() const;
    void setCustomButtonImageResourceArray(ButtonList buttons);
    bool useBackMusicLengthAsPageDuration() const;
    void setUseBackMusicLengthAsPageDuration(bool value);
    bool useNoMenu() const;
    void setUseNoMenu(bool value);
    // 1 = 16:9, 0 = 4:3.
    int64_t aspectType() const;
    void setAspectType(int64_t type);
    bool autoPlayFirstTitle() const;
    void setAutoPlayFirstTitle(bool value);
    bool playTitleSequence() const;
    void setPlayTitleSequence(bool value);
    bool loopVideo() const;
    void setLoopVideo(bool value);
    // kbit/s.
    int64_t dvdBitrate() const;
    void setDvdBitrate(int64_t bitrate);
    // 1 = PAL, 0 = NTSC.
    int64_t dvdFormat() const;
    void setDvdFormat(int64_t format);
    QColor borderColor() const;
    void setBorderColor(QColor color);
    double borderWidth() const;
    void setBorderWidth(double width);
    QColor fillColor() const;
    void setFillColor(QColor color);
    bool showPlayButton() const;
    void setShowPlayButton(bool value);
    std::vector<QRectF> itemInitialFrame16_9Array() const;
    std::vector<QRectF> itemInitialFrame4_3Array() const;

    QStringList allCoderKeys() const override;

private:
    mutable std::mutex m_lock;
    PageList m_pageArray;
    ButtonList m_customButtons;
    bool m_useBackMusicLengthAsPageDuration = true;
    bool m_useNoMenu = false;
    int64_t m_aspectType = 1;
    bool m_autoPlayFirstTitle = false;
    bool m_playTitleSequence = true;
    bool m_loopVideo = false;
    int64_t m_dvdBitrate = 4000;
    int64_t m_dvdFormat = 1;
    QColor m_borderColor;
    double m_borderWidth = 0;
    QColor m_fillColor;
    bool m_showPlayButton = false;
    std::vector<QRectF> m_frames16_9;
    std::vector<QRectF> m_frames4_3;
};
