// One element of a menu page: a title or chapter picture, a text title, a static text, or a
// play, previous or next button. The authoring library reads it as a menu element (frame,
// kind, jump target, shadow, rounding); the page draws its picture at a menu time. A title
// picture shows the title's video running inside a template frame or a rounded rectangle.
//
// The canvas (main thread) and production (its own thread) may draw an item at once: every
// property is read and written under a lock, and the cached joined movie answers one request
// at a time.
#pragma once

#include "Korrafin/Base/CodingBase.h"
#include "Korrafin/Base/LMFormats.h"

#include "DVDLibrary/DVDMenuElement.h"

#include <QColor>
#include <QImage>
#include <QRectF>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class DVDLibraryButtonResource;
class DVDLibraryFrameResource;
class DVDPage;
class EffectTextImage;
class MediaData;
class SegmentsMovie;
class TQMovie;

class DVDPageItem : public CodingBase, public DVDMenuElement {
    PF_OBJECT(DVDPageItem, CodingBase)

public:
    enum Type : int64_t {
        Title = 1,
        StaticText = 2,
        TextTitle = 4,
        PlayButton = 11,
        PreviousButton = 12,
        NextButton = 13
    };
    // The menu time that asks for still pictures.
    static constexpr fftime kStillTime = INT64_MAX;
    using MediaList = std::vector<std::shared_ptr<MediaData>>;
    using MovieList = std::vector<std::shared_ptr<TQMovie>>;
    // Draws the content into the given rectangle of the current context (lower-left points).
    using DrawStep = std::function<void(const QRectF& rect)>;

    DVDPageItem();
    ~DVDPageItem() override;

    // The menu element.
    double rotation() const override { return 0; }
    int32_t level() const override;
    bool isValid() const override { return true; }
    bool highlightModeEmptyInDVD() const override;
    bool isStaticItem() const override;
    bool isTextItem() const override;
    bool isButtonItem() const override;
    QRectF frame() const override;
    QImage imageAtTime(int64_t time) override;
    pf::ObjectRef jump() const override;
    std::optional<DLShadow> shadow() const override { return getItemShadow(); }
    // Points: titleRoundValue x width x 0.5; 0 inside a template frame.
    double roundValue() const override;

    bool isTextTitleItem() const;
    bool isTextButtonItem() const;
    bool isPlayButtonItem() const;
    bool itemBehind() const { return false; }
    QImage thumbnailImage() { return imageAtTime(kStillTime); }
    std::optional<DLShadow> getItemShadow() const;
    // The shadow's image under the picture drawn at the size, kept while the picture's
    // coverage stays: a title's video changes every frame, its frame does not.
    QImage shadowImageFor(const DLShadow& shadow, const QImage& picture, const QSizeF& size) const;

    // What production sends to every item: a new time drops the cached joined movie.
    void setCurrentTime(fftime time);
    void setExportMovie(bool) { }
    void flushOperation() { }

    MediaList getMovieMediasForItem() const;
    static MovieList getTQMovieForMedias(const MediaList& media);
    // Moves the segments (fresh ones, as getTQMovieForMedias gives) onto engine movies of their
    // own, one per engine movie they shared, with the same medias, streams, subtitle and
    // edits; stand-ins stay shared. Answers the same list.
    static MovieList moviesWithOwnEngines(const MovieList& movies);
    // A title item showing its video, not a text, a button or a still picture.
    bool showsTitleInMotion() const;
    // False when the item shows its title in motion through a stand-in movie (a slideshow),
    // which it cannot copy and so reads together with the title's own conversion.
    bool drawsOnlyOwnMovies() const;
    // The picture with the content drawn by the step, framed or rounded; null for a frame
    // side below one point.
    QImage menuFrameItem(bool still, const DrawStep& drawStep) const;
    // Keeps x and the width; the height follows the size's aspect about the same vertical centre.
    static QRectF adjustRect(const QRectF& rect, const QSizeF& size);

    // Look refreshes.
    void updateItemDisplayType();
    void updateItemImage();
    void updateItemRound();
    void updateItemFrameAutoFit();
    void updateAllEditToItem();

    // Properties.
    void setFrame(QRectF frame);
    // The frame in the platform's text form "{{x, y}, {w, h}}".
    QString itemFrame() const;
    void setItemFrame(QString text);
    QRectF lastTimeTitleFrame() const;
    void setLastTimeTitleFrame(QRectF frame);
    QString lastTitleFrame() const;
    void setLastTitleFrame(QString text);
    QRectF titleOldFrame() const;
    void setTitleOldFrame(QRectF frame);
    int64_t type() const;
    void setType(int64_t type);
    bool useTextSource() const;
    void setUseTextSource(bool value);
    std::shared_ptr<EffectTextImage> textSource() const;
    void setTextSource(std::shared_ptr<EffectTextImage> text);
    std::shared_ptr<DVDLibraryFrameResource> frameResource() const;
    void setFrameResource(std::shared_ptr<DVDLibraryFrameResource> resource);
    std::shared_ptr<DVDLibraryButtonResource> buttonResource() const;
    void setButtonResource(std::shared_ptr<DVDLibraryButtonResource> resource);
    // A DVDTitleData for a title item, a MediaData for a chapter item; weak.
    std::shared_ptr<pf::Object> media() const;
    void setMedia(const std::shared_ptr<pf::Object>& media);
    // Weak; set when the buttons are laid out.
    std::shared_ptr<DVDPage> jumpMenu() const;
    void setJumpMenu(const std::shared_ptr<DVDPage>& page);
    bool hasSubPage() const;
    void setHasSubPage(bool value);
    std::shared_ptr<DVDPage> subPage() const;
    void setSubPage(std::shared_ptr<DVDPage> page);
    bool useFrame() const;
    void setUseFrame(bool value);
    bool useStaticImage() const;
    void setUseStaticImage(bool value);
    QImage menuStaticImage() const;
    void setMenuStaticImage(QImage image);
    bool hasShadow() const;
    void setHasShadow(bool value);
    int64_t shadowAngleValue() const;
    void setShadowAngleValue(int64_t degrees);
    QColor shadowColor() const;
    void setShadowColor(QColor color);
    float shadowOffsetValue() const;
    void setShadowOffsetValue(float offset);
    // Kept within kMinShadowBlur ... kMaxShadowBlur.
    int32_t shadowBlursizeValue() const;
    void setShadowBlursizeValue(int32_t blur);
    static constexpr int32_t kMinShadowBlur = 0;
    static constexpr int32_t kMaxShadowBlur = 100;
    std::shared_ptr<SegmentsMovie> item_segment_movie() const;
    void setItem_segment_movie(std::shared_ptr<SegmentsMovie> movie);
    // 0 template picture, 1 text, 2 local picture.
    int64_t buttonUseType() const;
    void setButtonUseType(int64_t type);
    QImage buttonLocalImage() const;
    void setButtonLocalImage(QImage image);
    // 0 picture in a rounded rectangle, 1 picture in a frame, 2 text.
    int64_t titleUseType() const;
    void setTitleUseType(int64_t type);
    double titleRoundValue() const;
    void setTitleRoundValue(double value);
    // 0 live video, 1 a chosen video frame, 2 a local picture.
    int64_t titleUseImageFrom() const;
    void setTitleUseImageFrom(int64_t source);
    fftime titleVideoImageTime() const;
    void setTitleVideoImageTime(fftime time);
    QImage titleVideoImage() const;
    void setTitleVideoImage(QImage image);
    QImage titleLocalImage() const;
    void setTitleLocalImage(QImage image);

    QStringList allCoderKeys() const override;

private:
    // The title picture's content at a time (a picture or a decoded frame) drawn into the rect.
    QImage titleImageAtTime(fftime time);

    mutable std::recursive_mutex m_lock;
    // Held across a request to the joined movie and the drawing of its frame, which shares
    // the movie's decoded picture.
    std::mutex m_segmentLock;
    mutable DLShadowCache m_shadowCache;
    QRectF m_frame;
    QRectF m_lastTimeTitleFrame;
    QRectF m_oldFrame;
    int64_t m_type = Title;
    bool m_useTextSource = false;
    std::shared_ptr<EffectTextImage> m_textSource;
    std::shared_ptr<DVDLibraryFrameResource> m_frameResource;
    std::shared_ptr<DVDLibraryButtonResource> m_buttonResource;
    std::weak_ptr<pf::Object> m_media;
    std::weak_ptr<DVDPage> m_jumpMenu;
    bool m_hasSubPage = false;
    std::shared_ptr<DVDPage> m_subPage;
    bool m_useFrame = true;
    bool m_useStaticImage = false;
    QImage m_menuStaticImage;
    bool m_hasShadow = true;
    int64_t m_shadowAngleValue = 0;
    QColor m_shadowColor = QColor::fromRgbF(0, 0, 0, 0.5);
    float m_shadowOffsetValue = 3.0f;
    int32_t m_shadowBlursizeValue = 10;
    std::shared_ptr<SegmentsMovie> m_segmentMovie;
    int64_t m_buttonUseType = 0;
    QImage m_buttonLocalImage;
    int64_t m_titleUseType = 1;
    double m_itemRoundValue = 0.1;
    int64_t m_useImageFrom = 0;
    fftime m_videoImageTime = 5500000;
    QImage m_videoImage;
    QImage m_localImage;
};
