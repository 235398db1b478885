// Plays a disc structure the way a set-top DVD player would, before anything is encoded: it
// starts where the disc starts, plays menu pages and titles from the project's own movies,
// follows the disc's navigation at the end of each, lets the pointer light and press menu
// buttons, and offers previous and next chapter and a menu key. What anything leads to is
// asked of DVDLibrary::jumpForActionItem, the rule the burned disc's commands come from, so
// the preview follows the disc.
//
// A menu page plays its own movie; a chapter plays its whole title, starting at the chapter.
// Menu coordinates are the page's menuSize with the origin at the lower left, like the items'
// frames. Main thread only.
#pragma once

#include "AppExtention/Convert/MultiMoviePlayer.h"

#include "ImageFilter/Image.h"

#include <QPointF>
#include <QRectF>

#include <memory>
#include <mutex>
#include <vector>

class DVDLibrary;

class DVDPlayer : public MultiMoviePlayer {
    PF_OBJECT_NO_KEYS(DVDPlayer, MultiMoviePlayer)

public:
    DVDPlayer();
    ~DVDPlayer() override;

    // Properties.
    std::shared_ptr<DVDLibrary> dvd() const;
    void setDvd(std::shared_ptr<DVDLibrary> dvd);
    // What plays now: a menu page or a chapter; nil for the empty second.
    pf::ObjectRef current_play() const;
    void setCurrent_play(pf::ObjectRef play);
    // The menu page to come back to while titles play.
    pf::ObjectRef lastMenu() const;
    void setLastMenu(pf::ObjectRef menu);
    // The warning title has been played, or there is none.
    bool play_warn_video() const;
    void setPlay_warn_video(bool played);
    // The current page's highlight mask in menu coordinates.
    pf::image::Image dvd_highlight_image() const;
    void setDvd_highlight_image(pf::image::Image image);
    // The frame of the button under the pointer in menu coordinates; empty: no highlight.
    QRectF dvd_highlight_rect() const;
    void setDvd_highlight_rect(QRectF rect);

    // Plays what the item leads to; nil is the disc start.
    void playDVDItem(const pf::ObjectRef& item);
    void playMenu();
    bool canPlayMenu() const;
    void playPrevious();
    void playNext();
    bool canPlayPrevious() const;
    bool canPlayNext() const;

    // Nil without menus; else the first page at the top level.
    pf::ObjectRef firstMenu() const;
    pf::ObjectRef currentPlayMenu() const;
    // The title of the chapter playing; nil while a menu page plays.
    pf::ObjectRef currentPlayTitle() const;
    // The chapter that many places from the one at the current time; nil without a title or
    // past either end.
    pf::ObjectRef currentPlayItemRelative(int offset) const;
    // The chapter whose span holds the time; the last one when none does.
    static pf::ObjectRef findChapterIn(const std::vector<pf::ObjectRef>& chapters, fftime time);
    // Where a chapter starts on its title's timeline: the earlier chapters' lengths summed,
    // truncated after each addition; a chapter not in the list starts at the end.
    static fftime startTimeForChapter(const std::vector<pf::ObjectRef>& chapters, const pf::ObjectRef& chapter);
    pf::ObjectRef getWarnDVDTitle() const;

    // Points are normalised over the picture, 0..1 from the lower left.
    pf::ObjectRef findItemAtPoint(QPointF point) const;
    void clickPoint(QPointF point);
    void moveAtPoint(QPointF point);
    // The whole menu clear except the lit button; nil without one.
    pf::image::Image getDVDHighlightImage() const;

    void clearPlayer() override;
    void resetDVDPlayer();

    void updatePlayerPlaySegment() override;
    void playerIsAfterPreviewTime() override;
    void timeIsAfterAllMovieTime() override;

private:
    mutable std::mutex m_lock;
    std::shared_ptr<DVDLibrary> m_dvd;
    pf::ObjectRef m_currentPlay;
    pf::ObjectRef m_lastMenu;
    bool m_playWarnVideo = false;
    pf::image::Image m_highlightImage;
    QRectF m_highlightRect;
};
