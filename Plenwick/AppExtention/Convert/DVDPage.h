// One DVD menu page of a project. So far it holds what the source list, the disc settings and
// the project folder need of it: its kind, the list object it stands for, its duration, and
// its background music and video. Items, buttons and backgrounds join it with the menu editor.
#pragma once

#include "Korrafin/Base/CodingBase.h"

#include <QSizeF>

#include <memory>
#include <mutex>

class MenuBackVideoData;
class MusicData;

class DVDPage : public CodingBase {
    PF_OBJECT(DVDPage, CodingBase)

public:
    DVDPage();
    ~DVDPage() override;

    bool isSubPage() const;
    void setIsSubPage(bool value);
    std::shared_ptr<DVDPage> superPage() const;
    void setSuperPage(const std::shared_ptr<DVDPage>& page);
    // The list page of a top-level page, the list title of a sub-page; weak.
    std::shared_ptr<pf::Object> media() const;
    void setMedia(const std::shared_ptr<pf::Object>& media);
    std::shared_ptr<MusicData> music() const;
    void setMusic(std::shared_ptr<MusicData> music);
    double menuDuration() const;
    void setMenuDuration(double seconds);
    std::shared_ptr<MenuBackVideoData> videoBackData() const;
    void setVideoBackData(std::shared_ptr<MenuBackVideoData> video);
    bool use_back_video() const;
    void setUse_back_video(bool value);
    // The menu canvas of the disc's aspect (640 x 480 for 4:3, 854 x 480 otherwise).
    QSizeF menuSize() const;

    QStringList allCoderKeys() const override;

private:
    mutable std::mutex m_lock;
    bool m_isSubPage = false;
    std::weak_ptr<DVDPage> m_superPage;
    std::weak_ptr<pf::Object> m_media;
    std::shared_ptr<MusicData> m_music;
    double m_menuDuration = 15;
    std::shared_ptr<MenuBackVideoData> m_videoBackData;
    bool m_useBackVideo = false;
};
