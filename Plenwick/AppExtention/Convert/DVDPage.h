// One DVD menu page of a project: its items, its play, previous and next buttons, its
// background (a still picture seen through a crop rectangle, a photo slideshow or a video),
// its music and its duration. The authoring library reads it as a menu page; production and
// the canvas ask it for its picture at any menu time.
//
// A top-level page stands for a list page (its media is a DVDPageData); a sub-page shows the
// chapters of a title (its media is that DVDTitleData).
#pragma once

#include "Korrafin/Base/CodingBase.h"
#include "Korrafin/Base/LMFormats.h"

#include "DVDLibrary/DVDMenuPage.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <memory>
#include <mutex>
#include <vector>

class BackgroundRenderData;
class DVDMenuBackgroundResource;
class DVDPageItem;
class MenuBackVideoData;
class MusicData;
class TQMovie;

class DVDPage : public CodingBase, public DVDMenuPage {
    PF_OBJECT(DVDPage, CodingBase)

public:
    using ItemList = std::vector<std::shared_ptr<DVDPageItem>>;
    static constexpr fftime kStillTime = INT64_MAX;

    DVDPage();
    ~DVDPage() override;

    // The first resource with the name, else the first resource; nil for none.
    template <class Resource>
    static std::shared_ptr<Resource> findDVDResources(
        const std::vector<std::shared_ptr<Resource>>& resources, const QString& name)
    {
        for (const auto& resource : resources) {
            if (resource && resource->name() == name)
                return resource;
        }
        return resources.empty() ? nullptr : resources.front();
    }

    // The menu page.
    pf::ObjectRef parent() const override;
    double duration() const override { return menuDuration(); }
    // The open disc's aspect: 0 4:3, else 16:9.
    int64_t aspectType() const override;
    QSizeF menuSize() const override;
    QImage imageAtTime(int64_t time) override;
    std::vector<pf::ObjectRef> items() const override;

    QRectF menuRect() const;
    // The page as a movie for the transcoder and the DVD preview: one new menu video over a new
    // silent clock (an engine movie without medias) on each call.
    std::vector<std::shared_ptr<TQMovie>> tqmovies() const;
    // Draws the still background (unless a slideshow or video is the background) and the
    // items into the current context, static texts on top.
    void drawDVDPageInDVDRectWithImage(fftime time);
    // Re-shapes the crop rectangle about its centre for the disc's new aspect.
    void changedBackgroundImageCropRectIfAspectChanged();

    // Properties.
    // The authoring library's disc object while a preview or production uses the page; weak.
    std::shared_ptr<pf::Object> dvd() const;
    void setDvd(const std::shared_ptr<pf::Object>& dvd);
    void setParent(const std::shared_ptr<pf::Object>& parent);
    bool isSubPage() const;
    void setIsSubPage(bool value);
    std::shared_ptr<DVDPage> superPage() const;
    void setSuperPage(const std::shared_ptr<DVDPage>& page);
    // The list page of a top-level page, the list title of a sub-page; weak.
    std::shared_ptr<pf::Object> media() const;
    void setMedia(const std::shared_ptr<pf::Object>& media);
    ItemList itemArray() const;
    void setItemArray(ItemList items);
    std::shared_ptr<DVDPageItem> playButtonItem() const;
    void setPlayButtonItem(std::shared_ptr<DVDPageItem> item);
    std::shared_ptr<DVDPageItem> preButtonItem() const;
    void setPreButtonItem(std::shared_ptr<DVDPageItem> item);
    std::shared_ptr<DVDPageItem> nextButtonItem() const;
    void setNextButtonItem(std::shared_ptr<DVDPageItem> item);
    std::shared_ptr<MusicData> music() const;
    void setMusic(std::shared_ptr<MusicData> music);
    std::shared_ptr<DVDMenuBackgroundResource> backgourndPictureResource() const;
    void setBackgourndPictureResource(std::shared_ptr<DVDMenuBackgroundResource> resource);
    // Picture points, from the picture's lower left.
    QRectF imageCanvasRect() const;
    void setImageCanvasRect(QRectF rect);
    QRectF imageCropRect() const;
    void setImageCropRect(QRectF rect);
    double menuDuration() const;
    void setMenuDuration(double seconds);
    std::shared_ptr<BackgroundRenderData> menu_drawer() const;
    void setMenu_drawer(std::shared_ptr<BackgroundRenderData> drawer);
    bool use_menu_drawer() const;
    void setUse_menu_drawer(bool value);
    std::shared_ptr<MenuBackVideoData> videoBackData() const;
    void setVideoBackData(std::shared_ptr<MenuBackVideoData> video);
    bool use_back_video() const;
    void setUse_back_video(bool value);

    QStringList allCoderKeys() const override;

private:
    // Pictures of the titles in motion, being made on threads of their own.
    struct LivePictures;
    static std::unique_ptr<LivePictures> startLivePictures(const ItemList& ordered, fftime time);
    ItemList orderedItems() const;
    void drawDVDPageInDVDRectWithImage(fftime time, LivePictures* live);

    mutable std::mutex m_lock;
    std::weak_ptr<pf::Object> m_dvd;
    std::weak_ptr<pf::Object> m_parent;
    bool m_isSubPage = false;
    std::weak_ptr<DVDPage> m_superPage;
    std::weak_ptr<pf::Object> m_media;
    ItemList m_itemArray;
    std::shared_ptr<DVDPageItem> m_playButtonItem;
    std::shared_ptr<DVDPageItem> m_preButtonItem;
    std::shared_ptr<DVDPageItem> m_nextButtonItem;
    std::shared_ptr<MusicData> m_music;
    std::shared_ptr<DVDMenuBackgroundResource> m_backgroundResource;
    QRectF m_imageCanvasRect;
    QRectF m_imageCropRect;
    double m_menuDuration = 15;
    std::shared_ptr<BackgroundRenderData> m_menuDrawer;
    bool m_useMenuDrawer = false;
    std::shared_ptr<MenuBackVideoData> m_videoBackData;
    bool m_useBackVideo = false;
};
