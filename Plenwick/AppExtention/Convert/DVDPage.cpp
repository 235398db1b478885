#include "AppExtention/Convert/DVDPage.h"

#include "AppDelegate.h"
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Convert/MenuBackVideoData.h"
#include "AppExtention/Convert/MusicData.h"
#include "ControllerFunction.h"

#include "DVDLibrary/DVDMenu.h"

PF_REGISTER_CLASS(DVDPage)

const pf::KeyTable& DVDPage::staticKeyTable()
{
    static const pf::KeyTable table = pf::KeyTableBuilder<DVDPage>(Super::staticKeyTable())
                                          .property("isSubPage", &DVDPage::isSubPage, &DVDPage::setIsSubPage)
                                          .property("superPage", &DVDPage::superPage, &DVDPage::setSuperPage)
                                          .property("media", &DVDPage::media, &DVDPage::setMedia)
                                          .property("music", &DVDPage::music, &DVDPage::setMusic)
                                          .property("menuDuration", &DVDPage::menuDuration, &DVDPage::setMenuDuration)
                                          .property("videoBackData", &DVDPage::videoBackData, &DVDPage::setVideoBackData)
                                          .property("use_back_video", &DVDPage::use_back_video, &DVDPage::setUse_back_video)
                                          .build();
    return table;
}

DVDPage::DVDPage() = default;
DVDPage::~DVDPage() = default;

#define LOCKED_GET(type, name, member)                                                                                 \
    type DVDPage::name() const                                                                                         \
    {                                                                                                                  \
        std::lock_guard lock(m_lock);                                                                                  \
        return member;                                                                                                 \
    }
#define LOCKED_SET(type, name, member)                                                                                 \
    void DVDPage::name(type value)                                                                                     \
    {                                                                                                                  \
        std::lock_guard lock(m_lock);                                                                                  \
        member = std::move(value);                                                                                     \
    }

LOCKED_GET(bool, isSubPage, m_isSubPage)
LOCKED_SET(bool, setIsSubPage, m_isSubPage)
LOCKED_GET(std::shared_ptr<MusicData>, music, m_music)
LOCKED_SET(std::shared_ptr<MusicData>, setMusic, m_music)
LOCKED_GET(double, menuDuration, m_menuDuration)
LOCKED_SET(double, setMenuDuration, m_menuDuration)
LOCKED_GET(std::shared_ptr<MenuBackVideoData>, videoBackData, m_videoBackData)
LOCKED_SET(std::shared_ptr<MenuBackVideoData>, setVideoBackData, m_videoBackData)
LOCKED_GET(bool, use_back_video, m_useBackVideo)
LOCKED_SET(bool, setUse_back_video, m_useBackVideo)

std::shared_ptr<DVDPage> DVDPage::superPage() const
{
    std::lock_guard lock(m_lock);
    return m_superPage.lock();
}

void DVDPage::setSuperPage(const std::shared_ptr<DVDPage>& page)
{
    std::lock_guard lock(m_lock);
    m_superPage = page;
}

std::shared_ptr<pf::Object> DVDPage::media() const
{
    std::lock_guard lock(m_lock);
    return m_media.lock();
}

void DVDPage::setMedia(const std::shared_ptr<pf::Object>& media)
{
    std::lock_guard lock(m_lock);
    m_media = media;
}

QStringList DVDPage::allCoderKeys() const
{
    return {QStringLiteral("isSubPage"), QStringLiteral("superPage"), QStringLiteral("media"), QStringLiteral("music"),
        QStringLiteral("menuDuration"), QStringLiteral("videoBackData"), QStringLiteral("use_back_video")};
}

QSizeF DVDPage::menuSize() const
{
    auto delegate = ControllerFunction::appDelegate();
    auto dvd = delegate ? delegate->dvd() : nullptr;
    return DVDMenu::menuSizeForAspectType(dvd ? dvd->aspectType() : 0);
}
