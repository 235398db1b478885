/*
 * Simulates a DVD player on top of MultiMoviePlayer: it decides what the disc plays next, turns
 * that into a list of movies and starts it. The menu and chapter keys, clicks on menu buttons and
 * the end of a list all lead to playDVDItem(). The end of a list arrives in
 * timeIsAfterAllMovieTime(), which asks the disc for the next target. Navigation rests on the
 * current item, the last menu and play_warn_video, which is false while the warning title is still
 * due. The highlight is kept as a mask drawn per menu page and a rectangle that follows the
 * pointer, joined when getDVDHighlightImage() is called.
 */
#include "DVDProduction/DVDPlayer.h"

#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AppExtention/Function/ArrayViewExtention.h"
#include "AppExtention/Function/ImageExtention.h"
#include "DVDProduction/DVDMenuVideo.h"
#include "DVDProduction/DVDTitleVideo.h"

#include "Korrafin/Base/LMFunctions.h"

#include "Core/LockedProperty.h"

#include "DVDLibrary/DLInterfaceCast.h"
#include "DVDLibrary/DVDChapterVideo.h"
#include "DVDLibrary/DVDLibrary.h"
#include "DVDLibrary/DVDMenuElement.h"
#include "DVDLibrary/DVDMenuImageGenerator.h"
#include "DVDLibrary/DVDMenuPage.h"
#include "DVDLibrary/DVDTitleVideo.h"

#include <algorithm>

namespace {

double timeBase()
{
    return double(lm_default_time_base());
}

fftime chapterSpan(const pf::ObjectRef& chapter)
{
    // An object that is not a chapter counts as length 0, so it takes no room on the title's
    // timeline.
    auto* c = dl::as<DVDChapterVideo>(chapter);
    return c ? fftime(c->duration() * timeBase()) : 0;
}

// One second with no picture: an engine movie without medias, cut to the time base.
std::shared_ptr<TQMovie> emptySecond()
{
    auto movie = TQMovie::movieWithEmptyFFMovie();
    if (movie) {
        movie->setTrimStart(0);
        movie->setTrimStop(lm_default_time_base());
    }
    return movie;
}

// The page's subpicture mask for the lit button, laid over menu coordinates.
pf::image::Image highlightMaskForMenu(const std::shared_ptr<DVDLibrary>& dvd, const pf::ObjectRef& menu)
{
    auto generator = DVDMenuImageGenerator::create();
    if (!generator)
        return {};
    generator->setDvd(dvd);
    generator->setMenu(menu);
    const QImage drawn = generator->generatorImageForName(QStringLiteral("menu_highlight"));
    if (drawn.isNull())
        return {};
    pf::image::Image mask = pf::image::Image::fromQImage(drawn);
    const QRectF extent = mask.extent();
    auto* page = dl::as<DVDMenuPage>(generator->menu());
    // Width and height get their own ratio: a mask 720 wide on a menu 640 wide is scaled by 640 /
    // 720, about 0.889. The test on the extent also keeps the divisions away from zero.
    if (page && extent.width() > 1 && extent.height() > 1) {
        const QSizeF menuSize = page->menuSize();
        mask = ImageExtention::scaleImageWithSize(
            mask, QSizeF(menuSize.width() / extent.width(), menuSize.height() / extent.height()));
    }
    return mask;
}

} // namespace

DVDPlayer::DVDPlayer() = default;

DVDPlayer::~DVDPlayer() = default;

// Properties.

PF_LOCKED_PROPERTY(DVDPlayer, std::shared_ptr<DVDLibrary>, dvd, setDvd, m_dvd)
PF_LOCKED_PROPERTY(DVDPlayer, pf::ObjectRef, current_play, setCurrent_play, m_currentPlay)
PF_LOCKED_PROPERTY(DVDPlayer, pf::ObjectRef, lastMenu, setLastMenu, m_lastMenu)
PF_LOCKED_PROPERTY(DVDPlayer, bool, play_warn_video, setPlay_warn_video, m_playWarnVideo)
PF_LOCKED_PROPERTY(DVDPlayer, pf::image::Image, dvd_highlight_image, setDvd_highlight_image, m_highlightImage)
PF_LOCKED_PROPERTY(DVDPlayer, QRectF, dvd_highlight_rect, setDvd_highlight_rect, m_highlightRect)

// Navigation.

void DVDPlayer::playDVDItem(const pf::ObjectRef& item)
{
    pause();
    const auto disc = dvd();
    if (!item) {
        // A disc without a warning title counts as already warned; otherwise the replacement
        // further down would leave the start without a target.
        if (!play_warn_video() && !getWarnDVDTitle())
            setPlay_warn_video(true);
        // The disc start forgets the menu to return to, though a menu that is on screen at this
        // moment is still remembered below.
        setLastMenu(nullptr);
    }

    // Pages, titles and chapters are played as themselves: the rule says what they are
    // followed by, which timeIsAfterAllMovieTime has already asked. Only the disc start and
    // menu buttons are turned into their targets here.
    pf::ObjectRef target = item;
    if (!item || dl::adopts<DVDMenuElement>(item))
        target = disc ? disc->jumpForActionItem(item) : pf::ObjectRef();
    // While the warning is due, its title takes the place of the target found so far.
    if (!play_warn_video())
        target = getWarnDVDTitle();
    // A title is entered through its first chapter, because the list below is built from a
    // chapter. A title without chapters leaves no target.
    if (auto* title = dl::as<DVDTitleVideo>(target)) {
        const auto chapters = title->chapters();
        target = chapters.empty() ? pf::ObjectRef() : chapters.front();
    }
    // A chapter asked for is played even while the warning is due, so the chapter keys also work
    // inside the warning title.
    if (dl::adopts<DVDChapterVideo>(item))
        target = item;

    // Read before the reset, which clears both values. Going from a menu to a chapter remembers
    // that menu; going from chapter to chapter carries the older one along.
    const pf::ObjectRef remembered = currentPlayMenu() ? currentPlayMenu() : lastMenu();
    resetDVDPlayer();
    setLastMenu(remembered);
    setCurrent_play(target);
    setDvd_highlight_image({});
    setDvd_highlight_rect(QRectF());

    if (dl::adopts<DVDMenuPage>(target))
        setDvd_highlight_image(highlightMaskForMenu(disc, target));

    MovieList list;
    fftime start = 0;
    if (dl::adopts<DVDChapterVideo>(target)) {
        // The list holds the whole title, not just the chapter: playback starts at the chapter's
        // place and runs on into the ones after it.
        const pf::ObjectRef title = disc ? disc->getTitleForChapter(target) : pf::ObjectRef();
        auto* video = dl::as<DVDTitleVideo>(title);
        const auto chapters = video ? video->chapters() : std::vector<pf::ObjectRef>();
        list = production::DVDTitleVideo::tqmoviesForChapters(chapters);
        start = startTimeForChapter(chapters, target);
    } else if (auto page = std::dynamic_pointer_cast<DVDPage>(target)) {
        list = page->tqmovies();
    }
    // A target without movies gets one second without a picture, so that the player still reaches
    // an end and timeIsAfterAllMovieTime() can move on.
    if (list.empty()) {
        if (auto empty = emptySecond())
            list = { empty };
    }
    playMovies(list);
    // Without even the empty second a seek would end the list at once, for ever.
    if (list.empty())
        return;
    // A start past the list (chapter lengths that its movies do not fill, or no movies at all)
    // would end the list inside this call and could start the next target the same way for
    // ever on a looping disc; it begins at the list's end instead and moves on while playing.
    start = std::clamp<fftime>(start, 0, std::max<fftime>(duration(), 0));
    seek(start);
    play();
}

void DVDPlayer::playMenu()
{
    // Without a menu this passes nil, which playDVDItem() takes as the disc start.
    playDVDItem(firstMenu());
}

bool DVDPlayer::canPlayMenu() const
{
    return firstMenu() != nullptr;
}

void DVDPlayer::playPrevious()
{
    if (const auto chapter = currentPlayItemRelative(-1))
        playDVDItem(chapter);
}

void DVDPlayer::playNext()
{
    if (const auto chapter = currentPlayItemRelative(1))
        playDVDItem(chapter);
}

bool DVDPlayer::canPlayPrevious() const
{
    return currentPlayItemRelative(-1) != nullptr;
}

bool DVDPlayer::canPlayNext() const
{
    return currentPlayItemRelative(1) != nullptr;
}

pf::ObjectRef DVDPlayer::firstMenu() const
{
    const auto disc = dvd();
    if (!disc || disc->noMenu())
        return {};
    // Pages that have a parent are passed over, so the result is the first top-level page in the
    // disc's order.
    for (const auto& menu : disc->menus())
        if (auto* page = dl::as<DVDMenuPage>(menu); page && !page->parent())
            return menu;
    return {};
}

pf::ObjectRef DVDPlayer::currentPlayMenu() const
{
    auto play = current_play();
    return dl::adopts<DVDMenuPage>(play) ? play : pf::ObjectRef();
}

pf::ObjectRef DVDPlayer::currentPlayTitle() const
{
    const auto play = current_play();
    if (dl::adopts<DVDTitleVideo>(play))
        return play;
    // A chapter is answered by the title it belongs to, since chapters are what current_play holds
    // while a title plays.
    if (dl::adopts<DVDChapterVideo>(play)) {
        const auto disc = dvd();
        return disc ? disc->getTitleForChapter(play) : pf::ObjectRef();
    }
    return {};
}

pf::ObjectRef DVDPlayer::currentPlayItemRelative(int offset) const
{
    auto* title = dl::as<DVDTitleVideo>(currentPlayTitle());
    if (!title)
        return {};
    const auto chapters = title->chapters();
    // The clock decides which chapter is current. current_play stays at the chapter the list was
    // started from, even after playback has run on into later ones.
    const auto current = findChapterIn(chapters, currentTime());
    if (!current)
        return {};
    return ArrayViewExtention::object(chapters, current, offset).value_or(pf::ObjectRef());
}

pf::ObjectRef DVDPlayer::findChapterIn(const std::vector<pf::ObjectRef>& chapters, fftime time)
{
    fftime start = 0;
    for (const auto& chapter : chapters) {
        const fftime span = chapterSpan(chapter);
        // A chapter's end belongs to the next one: with chapters of 60 s and 90 s, the time 60 s
        // falls in the second. A time past the last end gives the last chapter.
        if (start + span > time)
            return chapter;
        start += span;
    }
    return chapters.empty() ? pf::ObjectRef() : chapters.back();
}

fftime DVDPlayer::startTimeForChapter(const std::vector<pf::ObjectRef>& chapters, const pf::ObjectRef& chapter)
{
    fftime start = 0;
    for (const auto& each : chapters) {
        // With chapters of 60 s, 90 s and 30 s the third starts at 150 s. A chapter that is not in
        // the list runs the loop out and gets the full length, 180 s.
        if (each == chapter)
            break;
        auto* c = dl::as<DVDChapterVideo>(each);
        // Cut to whole ticks after each chapter, as in chapterSpan(), so that findChapterIn()
        // counts the same starts.
        start = fftime(double(start) + (c ? c->duration() : 0.0) * timeBase());
    }
    return start;
}

pf::ObjectRef DVDPlayer::getWarnDVDTitle() const
{
    const auto disc = dvd();
    if (!disc)
        return {};
    for (const auto& title : disc->titles())
        if (auto* video = dl::as<DVDTitleVideo>(title); video && video->isWarningVideo())
            return title;
    return {};
}

// Buttons.

pf::ObjectRef DVDPlayer::findItemAtPoint(QPointF point) const
{
    auto* page = dl::as<DVDMenuPage>(currentPlayMenu());
    if (!page)
        return {};
    const QSizeF size = page->menuSize();
    // The point comes as fractions of the page: (0.5, 0.25) on a page of 720 by 480 is (360, 120).
    const QPointF p(point.x() * size.width(), point.y() * size.height());
    for (const auto& item : page->items()) {
        auto* element = dl::as<DVDMenuElement>(item);
        // Invalid and static items are passed over, so they can be neither lit nor pressed. Among
        // overlapping buttons the first in the page's order wins.
        if (!element || !element->isValid() || element->isStaticItem())
            continue;
        const QRectF frame = element->frame();
        // The right and bottom edges are left out, unlike in QRectF::contains(), so a point on the
        // border between two touching buttons belongs to just one.
        if (p.x() >= frame.left() && p.x() < frame.right() && p.y() >= frame.top() && p.y() < frame.bottom())
            return item;
    }
    return {};
}

void DVDPlayer::clickPoint(QPointF point)
{
    if (const auto item = findItemAtPoint(point))
        playDVDItem(item);
}

void DVDPlayer::moveAtPoint(QPointF point)
{
    // Off the buttons the rectangle stays as it is, so the last button pointed at remains lit.
    if (auto* element = dl::as<DVDMenuElement>(findItemAtPoint(point)))
        setDvd_highlight_rect(element->frame());
}

pf::image::Image DVDPlayer::getDVDHighlightImage() const
{
    const QRectF rect = dvd_highlight_rect();
    const pf::image::Image mask = dvd_highlight_image();
    if (rect.isEmpty() || mask.isNull())
        return {};
    // The cut is half a unit wider on each side, which leaves room for edge pixels that the
    // scaling has put at fractions: a frame from 100 to 200 is cut from 99.5 to 200.5.
    const pf::image::Image lit = mask.cropped(rect.adjusted(-0.5, -0.5, 0.5, 0.5));
    if (lit.extent().isEmpty())
        return {};
    // Laid over an empty picture as large as the mask, so the result spans the whole mask and not
    // just the button.
    return lit.over(pf::image::Image::emptyInfinite().cropped(mask.extent()));
}

// Player.

void DVDPlayer::clearPlayer()
{
    // Makes the warning due again for the next disc start.
    setPlay_warn_video(false);
    resetDVDPlayer();
    setDvd_highlight_image({});
    setDvd_highlight_rect(QRectF());
    setDvd(nullptr);
    MultiMoviePlayer::clearPlayer();
}

void DVDPlayer::resetDVDPlayer()
{
    setCurrent_play(nullptr);
    setLastMenu(nullptr);
}

void DVDPlayer::updatePlayerPlaySegment()
{
    MultiMoviePlayer::updatePlayerPlaySegment();
    const auto record = tqMovie();
    auto menuVideo = std::dynamic_pointer_cast<DVDMenuVideo>(record);
    // The menu page can be the record itself or the engine movie inside another record, as
    // DVDMenuVideo is both; the second form is tried when the first fails.
    if (!menuVideo && record)
        menuVideo = std::dynamic_pointer_cast<DVDMenuVideo>(record->ff_movie());
    if (menuVideo)
        menuVideo->updatePlayerPlaySegment();
}

void DVDPlayer::playerIsAfterPreviewTime()
{
    MultiMoviePlayer::playerIsAfterPreviewTime();
}

void DVDPlayer::timeIsAfterAllMovieTime()
{
    const auto disc = dvd();
    if (!disc)
        return;
    // The rule asked for is that of the menu or of the whole title, not of the chapter it was
    // entered by, because the list has run to the title's end.
    pf::ObjectRef from = currentPlayMenu();
    if (!from)
        from = currentPlayTitle();
    pf::ObjectRef next = disc->jumpForActionItem(from);
    // Where the disc names no target, playback goes back to the menu it came from, then to the
    // first menu. If there is neither, nil stays and means the disc start.
    if (!next)
        next = lastMenu();
    if (!next)
        next = firstMenu();
    bool warningEnded = false;
    if (!play_warn_video()) {
        // The warning has now had its turn. With the flag set and no target, playDVDItem() goes to
        // the disc start and does not put the warning in its place again.
        setPlay_warn_video(true);
        next = nullptr;
        warningEnded = true;
    }
    // A warning title leads to the disc start on every disc, as the authored disc's does.
    if (!next && disc->noMenu() && !warningEnded) {
        // On a disc without menus nothing follows the last title, so playback rests here instead
        // of starting the disc over.
        pause();
        return;
    }
    playDVDItem(next);
}
