// The description of one DVD-Video disc: its menu pages, its titles with their chapters and
// the play options, with the navigation rules and their dvdauthor description. Pages,
// elements, titles and chapters are met only through their interfaces.
#pragma once

#include "DVDLibrary/DLCodingObject.h"

#include <QSizeF>
#include <QString>

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class QProcess;

class __attribute__((visibility("default"))) DVDLibrary : public DLCodingObject {
    PF_OBJECT(DVDLibrary, DLCodingObject)

public:
    DVDLibrary();
    ~DVDLibrary() override;

    QStringList allCoderKeys() const override;

    // Properties.
    pf::ValueDictionary customDataStorage() const { return m_customDataStorage; }
    void setCustomDataStorage(const pf::ValueDictionary& storage) { m_customDataStorage = storage; }
    pf::ObjectRef currentMenu() const { return m_currentMenu; }
    void setCurrentMenu(const pf::ObjectRef& menu) { m_currentMenu = menu; }
    bool noMenu() const { return m_noMenu; }
    void setNoMenu(bool noMenu) { m_noMenu = noMenu; }
    std::vector<pf::ObjectRef> menus() const { return m_menus; }
    void setMenus(const std::vector<pf::ObjectRef>& menus) { m_menus = menus; }
    std::vector<pf::ObjectRef> titles() const { return m_titles; }
    void setTitles(const std::vector<pf::ObjectRef>& titles) { m_titles = titles; }
    bool autoMenus() const { return m_autoMenus; }
    void setAutoMenus(bool autoMenus) { m_autoMenus = autoMenus; }
    int64_t aspectType() const { return m_aspectType; }
    void setAspectType(int64_t aspectType) { m_aspectType = aspectType; }
    int64_t format() const { return m_format; }
    void setFormat(int64_t format) { m_format = format; }
    int64_t dvdBitrate() const { return m_dvdBitrate; }
    void setDvdBitrate(int64_t bitrate) { m_dvdBitrate = bitrate; }
    bool playFirstTitle() const { return m_playFirstTitle; }
    void setPlayFirstTitle(bool value) { m_playFirstTitle = value; }
    bool playTitleSequence() const { return m_playTitleSequence; }
    void setPlayTitleSequence(bool value) { m_playTitleSequence = value; }
    bool menuLoop() const { return m_menuLoop; }
    void setMenuLoop(bool value) { m_menuLoop = value; }
    bool loopVideo() const { return m_loopVideo; }
    void setLoopVideo(bool value) { m_loopVideo = value; }
    int32_t autoPlayVideos() const { return m_autoPlayVideos; }
    void setAutoPlayVideos(int32_t count) { m_autoPlayVideos = count; }
    bool loopAutoPlayVideos() const { return m_loopAutoPlayVideos; }
    void setLoopAutoPlayVideos(bool value) { m_loopAutoPlayVideos = value; }
    bool menuAutoJumpVideo() const { return m_menuAutoJumpVideo; }
    void setMenuAutoJumpVideo(bool value) { m_menuAutoJumpVideo = value; }
    bool loopSingleVideo() const { return m_loopSingleVideo; }
    void setLoopSingleVideo(bool value) { m_loopSingleVideo = value; }
    bool use_more_titles() const { return m_useMoreTitles; }
    void setUse_more_titles(bool value) { m_useMoreTitles = value; }

    // Structure queries.
    pf::ObjectRef getFirstMenu() const;
    std::vector<pf::ObjectRef> getAllNormalTitles() const;
    pf::ObjectRef getWarningTitle() const;
    // -1 when absent.
    int64_t indexOfMenu(const pf::ObjectRef& menu) const;
    pf::ObjectRef menuForItem(const pf::ObjectRef& item) const;
    std::vector<pf::ObjectRef> submenusForMenuItem(const pf::ObjectRef& item) const;
    std::vector<pf::ObjectRef> submenusForMenu(const pf::ObjectRef& menu) const;
    pf::ObjectRef getTitleForChapter(const pf::ObjectRef& chapter) const;
    std::vector<pf::ObjectRef> getChaptersForItem(const pf::ObjectRef& item) const;
    QSizeF dvdVideoSize() const;
    // The frame duration as {numerator, denominator}.
    std::pair<double, double> dvdVideoTimebase() const;
    static QSizeF menuSizeForMenu(const pf::ObjectRef& menu);
    pf::Value objectForKey(const QString& key) const;

    // Edits.
    void setObject(const pf::Value& value, const QString& key);
    void updateMenuElement(const pf::ObjectRef& element, const pf::ObjectRef& jump);
    void deleteDVDMenu(const pf::ObjectRef& menu);
    bool updateDVDMenu();
    void updateDVDMenuTitleSize();
    // Answers false, leaving the pages placed so far, when titles remain but the template
    // page has no title slot (or there is no template) and no more pages can take them.
    bool updateDVDMenus();
    void updateDVDMenuJump(const pf::ObjectRef& element);

    // Navigation rules and the dvdauthor description.
    pf::ObjectRef jumpForActionItem(const pf::ObjectRef& source) const;
    pf::ObjectRef getJumpObjForMenuElement(const pf::ObjectRef& element) const;
    pf::ObjectRef jumpForAutoPlayVideoPostItem(const pf::ObjectRef& title) const;
    QString actionForDVDElement(const pf::ObjectRef& target) const;
    QString actionForJumpButton(const pf::ObjectRef& element) const;
    QString actionForMenuPostItem(const pf::ObjectRef& menu) const;
    QString actionForTitlePostJump(const pf::ObjectRef& target) const;
    QString actionForChapterVideo(const pf::ObjectRef& chapter) const;
    static QString dvdCellTimeString(double seconds);
    // The largest time a chapter time string can hold (milliseconds in 32 bits).
    static constexpr double kMaxCellSeconds = 2147483.0;
    // The milliseconds a chapter time string is written from.
    static int32_t cellTimeMilliseconds(double seconds);
    QString customDVDMenuVideoOptions() const;
    QString authorContent() const;

    // DVD limits. The shortest distance between chapter marks: one GOP of the title
    // streams (18 frames of NTSC, 15 of PAL).
    static constexpr double kDefaultGopSeconds = 0.6;
    // Every reason the disc cannot be authored as described, each naming its title, page or
    // chapter: the first title of a disc that starts with it, at most 99 titles and 99
    // chapters per title, buttons per page for the menus' aspect, chapter marks inside their
    // stream and at least one GOP apart, at most 128 navigation commands per menu. Empty
    // when there is none. Asked before anything is encoded.
    QStringList limitProblems(double gopSeconds = kDefaultGopSeconds) const;
    // Buttons a menu page may hold: 36 at 4:3; 12 at 16:9, 18 with use_more_titles.
    int64_t buttonLimit() const;
    // The navigation commands dvdauthor writes for a page's chain (pre and post).
    int64_t menuCommandCount(size_t pageIndex) const;
    // The chapters a title has on the disc when authored as described.
    static int64_t askedChapterCount(const pf::ObjectRef& title);

    // A configured, not yet started child process for one authoring tool: found beside the
    // executable or on PATH, the arguments as given, the working folder, an environment
    // holding only "VIDEO_FORMAT", standard input and output on the null device unless the
    // caller sets them. Use it on the thread that made it.
    std::unique_ptr<QProcess> task(const QString& tool, const QString& current, const QStringList& arguments) const;

private:
    bool isWarning(const pf::ObjectRef& title) const;
    pf::ObjectRef firstChapterIfTitleVideo(const pf::ObjectRef& title) const;
    // The commands of a page's button and of its end as the description writes them: a
    // command that goes nowhere shows the page again.
    static QString stayOnPage(const QString& command, size_t pageIndex);
    QString menuButtonCommand(size_t pageIndex, const pf::ObjectRef& item) const;
    QString menuEndCommand(size_t pageIndex, const pf::ObjectRef& page) const;
    void updateDVDMenuJump(const pf::ObjectRef& element, std::set<const pf::Object*>& visited);
    void collectSubmenus(const pf::ObjectRef& menu, std::vector<pf::ObjectRef>& out, std::set<const pf::Object*>& seen) const;

    pf::ValueDictionary m_customDataStorage;
    pf::ObjectRef m_currentMenu;
    bool m_noMenu = false;
    std::vector<pf::ObjectRef> m_menus;
    std::vector<pf::ObjectRef> m_titles;
    bool m_autoMenus = false;
    int64_t m_aspectType = 0;
    int64_t m_format = 0;
    int64_t m_dvdBitrate = 0;
    bool m_playFirstTitle = false;
    bool m_playTitleSequence = false;
    bool m_menuLoop = false;
    bool m_loopVideo = false;
    int32_t m_autoPlayVideos = 0;
    bool m_loopAutoPlayVideos = false;
    bool m_menuAutoJumpVideo = false;
    bool m_loopSingleVideo = false;
    bool m_useMoreTitles = false;
};
