// The navigation rules of a disc and their dvdauthor description. The description holds only
// generated names ("menu%ld.dvd", "title%ld.dvd", "b%ld%ld") and fixed commands: nothing a
// user typed and no path ever goes into it.
#include "DVDLibrary/DVDLibrary.h"

#include "DVDLibrary/DLInterfaceCast.h"
#include "DVDLibrary/DVDChapterVideo.h"
#include "DVDLibrary/DVDMenuElement.h"
#include "DVDLibrary/DVDMenuPage.h"
#include "DVDLibrary/DVDTitleResource.h"
#include "DVDLibrary/DVDTitleVideo.h"

namespace {

bool isTitle(const pf::ObjectRef& object)
{
    return dl::adopts<DVDTitleResource>(object) || dl::adopts<DVDTitleVideo>(object);
}

// The auto-play count is compared as unsigned after sign extension: a negative count admits
// every position.
bool belowCount(uint64_t position, int32_t count)
{
    // With a count of 2, positions 0 and 1 pass; a count of 0 admits none.
    return position < uint64_t(int64_t(count));
}

QString number(int64_t n)
{
    return QString::number(n);
}

// The command for "no jump". stayOnPage() recognizes it by comparing the whole text, so an action
// without a target must return exactly this string.
const QString kNothing = QStringLiteral("g3=0;");

} // namespace

// A title video is entered through its first chapter, and one without chapters gives null. Other
// objects, null included, pass through unchanged.
pf::ObjectRef DVDLibrary::firstChapterIfTitleVideo(const pf::ObjectRef& title) const
{
    if (auto* video = dl::as<DVDTitleVideo>(title)) {
        const auto chapters = video->chapters();
        return chapters.empty() ? pf::ObjectRef() : chapters.front();
    }
    return title;
}

// Finds where playback goes after source, by the kind of object it is; a null source stands for
// the start of the disc. A null result means there is no target: actionForDVDElement() turns it
// into kNothing, actionForTitlePostJump() into its own fallback.
pf::ObjectRef DVDLibrary::jumpForActionItem(const pf::ObjectRef& source) const
{
    if (!source) {
        if (m_noMenu || m_playFirstTitle) {
            const auto normal = getAllNormalTitles();
            return normal.empty() ? pf::ObjectRef() : normal.front();
        }
        return getFirstMenu();
    }
    if (auto* page = dl::as<DVDMenuPage>(source)) {
        // The end of the page acts as if its first item had been pressed. This is tested before
        // m_menuLoop and so wins when both are set.
        if (m_menuAutoJumpVideo) {
            const auto items = page->items();
            return items.empty() ? pf::ObjectRef() : getJumpObjForMenuElement(items.front());
        }
        if (m_menuLoop)
            return source;
        // Otherwise the page end moves to the next sibling and from the last one back to the
        // first: of three pages, index 0 leads to 1 and index 2 to 0. A page not found among its
        // siblings has index -1 and also leads to the first.
        const auto siblings = submenusForMenuItem(page->parent());
        const int64_t i = dl::indexOf(siblings, source);
        if (i >= 0 && size_t(i + 1) < siblings.size())
            return siblings[size_t(i + 1)];
        return siblings.empty() ? pf::ObjectRef() : siblings.front();
    }
    if (dl::adopts<DVDMenuElement>(source))
        return getJumpObjForMenuElement(source);
    if (dl::adopts<DVDChapterVideo>(source))
        return {};
    if (isTitle(source)) {
        const auto normal = getAllNormalTitles();
        const int64_t i = dl::indexOf(normal, source);
        // Looping a single title comes first. Before the last normal title, the next one follows
        // if titles play in sequence or there is no menu. The last title goes back to the first if
        // sequence and m_loopVideo are both set, or if there is no menu. With a menu, sequence on
        // and looping off, three titles lead 1 to 2, 2 to 3, and 3 to null. A title outside the
        // normal list is handled like the last one.
        pf::ObjectRef chosen;
        if (m_loopSingleVideo)
            chosen = source;
        else if (i >= 0 && size_t(i + 1) < normal.size())
            chosen = (m_playTitleSequence || m_noMenu) ? normal[size_t(i + 1)] : pf::ObjectRef();
        else
            chosen = ((m_playTitleSequence && m_loopVideo) || m_noMenu) && !normal.empty() ? normal.front() : pf::ObjectRef();
        return firstChapterIfTitleVideo(chosen);
    }
    return {};
}

pf::ObjectRef DVDLibrary::getJumpObjForMenuElement(const pf::ObjectRef& element) const
{
    auto* e = dl::as<DVDMenuElement>(element);
    const pf::ObjectRef jump = e ? e->jump() : pf::ObjectRef();
    if (!jump)
        return {};
    // A title resource or a menu page is itself the target. For any other jump object the target
    // is the first chapter that getChaptersForItem() gives for the element.
    if (dl::adopts<DVDTitleResource>(jump) || dl::adopts<DVDMenuPage>(jump))
        return jump;
    const auto chapters = getChaptersForItem(element);
    return chapters.empty() ? pf::ObjectRef() : chapters.front();
}

// Finds the next title of the auto-play chain, which must both exist and lie below
// m_autoPlayVideos. With a count of 2, position 0 leads to position 1; position 1 ends the chain,
// giving the first title again if m_loopAutoPlayVideos is set and null if not.
pf::ObjectRef DVDLibrary::jumpForAutoPlayVideoPostItem(const pf::ObjectRef& title) const
{
    const auto normal = getAllNormalTitles();
    const int64_t i = dl::indexOf(normal, title);
    pf::ObjectRef chosen;
    if (i >= 0 && size_t(i + 1) < normal.size() && belowCount(uint64_t(i + 1), m_autoPlayVideos))
        chosen = normal[size_t(i + 1)];
    else if (m_loopAutoPlayVideos && !normal.empty())
        chosen = normal.front();
    return firstChapterIfTitleVideo(chosen);
}

// Commands count from 1 while the lists count from 0. Title numbers are positions in m_titles, the
// warning title included, because authorContent() writes the titles in that order. A page, title
// or chapter that cannot be found gives kNothing, never a jump to number 0.
QString DVDLibrary::actionForDVDElement(const pf::ObjectRef& target) const
{
    const QString& nothing = kNothing;
    if (!target)
        return nothing;
    if (dl::adopts<DVDMenuPage>(target)) {
        const int64_t i = indexOfMenu(target);
        return i < 0 ? nothing : QStringLiteral("jump menu %1;").arg(number(i + 1));
    }
    if (dl::adopts<DVDChapterVideo>(target)) {
        const pf::ObjectRef title = getTitleForChapter(target);
        const int64_t t = dl::indexOf(m_titles, title);
        auto* video = dl::as<DVDTitleVideo>(title);
        const int64_t c = video ? dl::indexOf(video->chapters(), target) : -1;
        if (t < 0 || c < 0)
            return nothing;
        return QStringLiteral("jump title %1 chapter %2;").arg(number(t + 1), number(c + 1));
    }
    if (isTitle(target)) {
        const int64_t t = dl::indexOf(m_titles, target);
        return t < 0 ? nothing : QStringLiteral("jump title %1;").arg(number(t + 1));
    }
    return nothing;
}

QString DVDLibrary::actionForJumpButton(const pf::ObjectRef& element) const
{
    return actionForDVDElement(jumpForActionItem(element));
}

QString DVDLibrary::actionForMenuPostItem(const pf::ObjectRef& menu) const
{
    return actionForDVDElement(jumpForActionItem(menu));
}

// With menus, a missing target returns the viewer to the page last shown. That page stored its
// number in g1, and g2=1 stops the root menu from clearing it: after a title started from page 2,
// g1 is still 2 and the root menu jumps to menu 2.
QString DVDLibrary::actionForTitlePostJump(const pf::ObjectRef& target) const
{
    if (!target)
        return m_noMenu ? QStringLiteral("g1=1;g2=1;") : QStringLiteral("g2=1;call menu entry root;");
    return actionForDVDElement(target);
}

QString DVDLibrary::actionForChapterVideo(const pf::ObjectRef&) const
{
    return QStringLiteral("g3=0;");
}

int32_t DVDLibrary::cellTimeMilliseconds(double seconds)
{
    // A NaN or out-of-range double converted to an integer is undefined: NaN and negative
    // times count as 0, times past the largest writable one as that one.
    if (!(seconds > 0))
        return 0;
    if (seconds >= kMaxCellSeconds)
        return int32_t(kMaxCellSeconds * 1000);
    // The fraction is cut off, not rounded: 12.5678 s becomes 12567 ms, written as .56.
    // limitProblems() compares chapter marks through this same conversion, so it judges the times
    // that are really written.
    return int32_t(seconds * 1000);
}

QString DVDLibrary::dvdCellTimeString(double seconds)
{
    const int32_t m = cellTimeMilliseconds(seconds);
    const int32_t s = m / 1000;
    // 3725.5 s is 3725500 ms and gives 01:02:05.50.
    return QString::asprintf("%02d:%02d:%02d.%02d", s / 3600, (s / 60) % 60, s % 60, (m % 1000) / 10);
}

QString DVDLibrary::stayOnPage(const QString& command, size_t pageIndex)
{
    // dvdauthor compiles every button's commands into the menu's post section one after
    // another, with the page's own end after the dispatch: a command that does not jump runs
    // on into the next button's. Doing nothing on a page means showing it again; its pre
    // commands keep the highlighted button.
    if (command != kNothing)
        return command;
    // On the first page, index 0, the result is "g3=0;jump menu 1;".
    return command + QStringLiteral("jump menu %1;").arg(number(int64_t(pageIndex) + 1));
}

QString DVDLibrary::menuButtonCommand(size_t pageIndex, const pf::ObjectRef& item) const
{
    return stayOnPage(actionForJumpButton(item), pageIndex);
}

QString DVDLibrary::menuEndCommand(size_t pageIndex, const pf::ObjectRef& page) const
{
    return stayOnPage(actionForMenuPostItem(page), pageIndex);
}

QString DVDLibrary::customDVDMenuVideoOptions() const
{
    // buttonLimit() tests the same two members to choose 18 buttons instead of 12, so the two
    // conditions must stay in step.
    return (m_useMoreTitles && m_aspectType == 1) ? QStringLiteral(" widescreen=\"nopanscan\" ") : QStringLiteral(" ");
}

// Builds the titles, then the menus, then joins them. The commands share five registers: g1 is the
// page last shown, g2 tells the root menu to keep g1, g3 is scratch space for the highlighted
// button, g4 is 1 while the disc's own start is auto-playing titles, and g5 is 93 once the warning
// title has ended.
QString DVDLibrary::authorContent() const
{
    const QString aspect = m_aspectType == 1 ? QStringLiteral("16:9") : QStringLiteral("4:3");
    const QString height = QString::asprintf("%.0f", dvdVideoSize().height());
    const pf::ObjectRef warning = getWarningTitle();
    const auto normal = getAllNormalTitles();

    // The disc's own start goes to the first normal title. It is title 1 unless a warning
    // title stands first, which would otherwise play itself for ever.
    int64_t firstTitleNumber = 1;
    if (!normal.empty())
        firstTitleNumber = dl::indexOf(m_titles, normal.front()) + 1;
    const QString jumpFirstTitle = QStringLiteral("jump title %1;").arg(number(firstTitleNumber));

    QString titlesText;
    titlesText += QStringLiteral("<video aspect=\"%1\" resolution=\"720x%2\" />").arg(aspect, height);
    titlesText += QStringLiteral("<audio lang=\"en\" />");
    // Put before each normal title and in the root menu, this detours to the warning title until
    // g5 is 93. Without a warning title the action is kNothing, so the guard merely clears g3.
    const QString guard = QStringLiteral("if (g5 != 93) %1").arg(actionForDVDElement(warning));
    // g5 must be set before the jump, or the guard at the destination would lead straight back to
    // the warning title.
    const QString warningEnd =
        QStringLiteral("g5=93; %1").arg(m_playFirstTitle ? jumpFirstTitle : QStringLiteral("call menu entry root;"));

    for (size_t k = 0; k < m_titles.size(); ++k) {
        const pf::ObjectRef& title = m_titles[k];
        const bool isWarningTitle = warning && title == warning;
        titlesText += QStringLiteral("<pgc>");
        if (!isWarningTitle)
            titlesText += QStringLiteral("<pre> %1 </pre>").arg(guard);
        if (auto* video = dl::as<DVDTitleVideo>(title)) {
            QStringList starts;
            double sum = 0;
            for (const pf::ObjectRef& chapter : video->chapters()) {
                // The mark is written before the chapter's own duration is added, so it is the
                // chapter's start. Chapters of 10, 20 and 30 s give "00:00:10.00,00:00:30.00"; the
                // one starting at 0 gets no mark.
                if (sum > 0)
                    starts.append(dvdCellTimeString(sum));
                if (auto* c = dl::as<DVDChapterVideo>(chapter))
                    sum += c->duration();
            }
            const QString attribute =
                starts.isEmpty() ? QString() : QStringLiteral("chapters=\"%1\"").arg(starts.join(QLatin1Char(',')));
            // File names count from 0 and jump commands from 1, so title1.dvd is the file of title
            // 2.
            titlesText += QStringLiteral("<vob file=\"title%1.dvd\" %2 />").arg(number(int64_t(k)), attribute);
        } else {
            titlesText += QStringLiteral("<vob file=\"title%1.dvd\" />").arg(number(int64_t(k)));
        }
        if (isWarningTitle) {
            titlesText += QStringLiteral("<post>%1</post>").arg(warningEnd);
        } else {
            const pf::ObjectRef target = jumpForActionItem(title);
            // Without menus, or past the auto-play count, the title's end clears g4 and takes the
            // ordinary target. Otherwise both ways are written and g4 picks one during playback:
            // the chain while auto-play runs, the ordinary target once a menu page or button has
            // cleared g4.
            if (m_noMenu || !belowCount(k, m_autoPlayVideos)) {
                titlesText += QStringLiteral("<post>g4=0;%1</post>").arg(actionForTitlePostJump(target));
            } else {
                const QString chain = actionForTitlePostJump(jumpForAutoPlayVideoPostItem(title));
                titlesText += QStringLiteral("<post>%1</post>")
                                  .arg(QStringLiteral("if ( g4 gt 0 ){%1}else{%2}").arg(chain, actionForTitlePostJump(target)));
            }
        }
        titlesText += QStringLiteral("</pgc>\n");
    }

    const std::vector<pf::ObjectRef> pages = m_noMenu ? std::vector<pf::ObjectRef>() : m_menus;
    QString menusText;
    menusText += QStringLiteral("<video aspect=\"%1\" resolution=\"720x%2\" %3 />").arg(aspect, height, customDVDMenuVideoOptions());
    menusText += QStringLiteral("<audio lang=\"en\" />");
    for (size_t k = 0; k < pages.size(); ++k) {
        auto* page = dl::as<DVDMenuPage>(pages[k]);
        const auto items = page ? page->items() : std::vector<pf::ObjectRef>();
        // Counts just the items that get a <button> below, as the pre commands use the number as
        // their upper bound.
        int64_t buttons = 0;
        for (const pf::ObjectRef& item : items)
            if (auto* e = dl::as<DVDMenuElement>(item); e && e->jump())
                ++buttons;
        menusText += QStringLiteral("<pgc>");
        // The player keeps the highlighted button as its number times 1024. A value of 3072 means
        // button 3; on a page with two buttons that is out of range, becomes 1 and is written back
        // as 1024.
        menusText += QStringLiteral("<pre>g1=%1;g3=0;g4=0;g3=button;g3=g3/1024; if ( g3 lt 1 || g3 gt %2 ) "
                                    "g3=1;g3=g3*1024;button=g3; </pre>")
                         .arg(number(int64_t(k) + 1), number(buttons));
        menusText += QStringLiteral("<vob file=\"menu%1.dvd\" />").arg(number(int64_t(k)));
        for (size_t j = 0; j < items.size(); ++j) {
            auto* e = dl::as<DVDMenuElement>(items[j]);
            if (!e || !e->jump())
                continue;
            menusText += QStringLiteral("<button name=\"b%1%2\"> g4=0;%3 </button>")
                             .arg(number(int64_t(k)), number(int64_t(j)), menuButtonCommand(k, items[j]));
        }
        menusText += QStringLiteral("<post>%1</post>").arg(menuEndCommand(k, pages[k]));
        menusText += QStringLiteral("</pgc>\n");
    }
    // The root menu is written after the pages, so that page k keeps menu number k + 1. g2 must be
    // tested before it is cleared, since it decides whether g1 survives.
    menusText += QStringLiteral("<pgc entry=\"root\"><pre> if (g2 == 0) g1=0; g2=0; %1").arg(guard);
    if (!pages.empty()) {
        for (size_t m = 1; m <= pages.size(); ++m)
            menusText += QStringLiteral("if (g1 == %1) jump menu %1;").arg(number(int64_t(m)));
        // Catches a g1 that names no page, including the 0 set just above when g2 was 0.
        menusText += QStringLiteral("if (g1 == 0 || g1 > %1) jump menu 1;").arg(number(int64_t(pages.size())));
    } else {
        menusText += jumpFirstTitle;
    }
    menusText += QStringLiteral("</pre></pgc>\n");

    const QString titleset =
        QStringLiteral("<titleset><menus>\n%1\n</menus><titles>\n%2\n</titles></titleset>").arg(menusText, titlesText);
    // g4=1 is set only here, so the auto-play chain runs only on a disc that starts with its first
    // title.
    const QString vmgm = QStringLiteral("<vmgm><fpc>g1=0;g2=0;g3=0;g4=0;g5=0; %1</fpc></vmgm>")
                             .arg(m_playFirstTitle ? QStringLiteral("g4=1;") + jumpFirstTitle
                                                   : QStringLiteral("jump titleset 1 menu entry root;"));
    return QStringLiteral("<dvdauthor>\n%1\n%2\n</dvdauthor>").arg(vmgm, titleset);
}
