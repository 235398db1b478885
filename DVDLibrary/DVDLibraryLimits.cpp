// What a disc must keep to be authored as described: the DVD-Video limits and the places
// where dvdauthor would silently author something else (merged chapter marks, aliased
// buttons, a 100th title or chapter that no command names).
#include "DVDLibrary/DVDLibrary.h"

#include "DVDLibrary/DLInterfaceCast.h"
#include "DVDLibrary/DVDChapterVideo.h"
#include "DVDLibrary/DVDMenuElement.h"
#include "DVDLibrary/DVDMenuPage.h"
#include "DVDLibrary/DVDTitleVideo.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t kMaxTitles = 99;
constexpr int64_t kMaxChapters = 99;
constexpr int64_t kMaxMenuCommands = 128;
// The menu's pre commands (register bookkeeping and the clamp of the highlighted button)
// compile to ten instructions.
constexpr int64_t kPreInstructions = 10;
// dvdauthor's post-section dispatch: "g14=g15; g15=0;" once, then one test per button.
constexpr int64_t kDispatchHead = 2;

QString seconds(double s)
{
    return QString::asprintf("%.2f s", s);
}

// Hundredths of a second as the description writes a mark.
int64_t writtenHundredths(double s)
{
    return int64_t(DVDLibrary::cellTimeMilliseconds(s) / 10);
}

// Instructions dvdauthor writes for a command of ours: one per statement, except that a
// register set directly before a jump to a menu becomes one set-and-link instruction.
int64_t instructionCount(const QString& command)
{
    int64_t count = 0;
    bool pendingSet = false;
    for (const QString& raw : command.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString statement = raw.trimmed();
        if (statement.isEmpty())
            continue;
        const bool isLink = statement.startsWith(QLatin1String("jump menu "));
        if (!(isLink && pendingSet))
            ++count;
        pendingSet = statement.startsWith(QLatin1Char('g')) && statement.contains(QLatin1Char('=')) && !isLink;
    }
    return count;
}

} // namespace

int64_t DVDLibrary::buttonLimit() const
{
    // dvdauthor writes one button group of 36 for 4:3, three of 12 (wide, letterbox,
    // pan-scan) for 16:9 and two of 18 without pan-scan. Past the group size it authors
    // without complaint and the buttons alias.
    if (m_aspectType != 1)
        return 36;
    return m_useMoreTitles ? 18 : 12;
}

int64_t DVDLibrary::askedChapterCount(const pf::ObjectRef& title)
{
    auto* video = dl::as<DVDTitleVideo>(title);
    if (!video)
        return 1;
    return std::max<int64_t>(1, int64_t(video->chapters().size()));
}

int64_t DVDLibrary::menuCommandCount(size_t pageIndex) const
{
    if (pageIndex >= m_menus.size())
        return 0;
    auto* page = dl::as<DVDMenuPage>(m_menus[pageIndex]);
    const QString end = menuEndCommand(pageIndex, m_menus[pageIndex]);
    int64_t post = instructionCount(end);
    int64_t dispatched = 0;
    if (page) {
        for (const pf::ObjectRef& item : page->items()) {
            auto* e = dl::as<DVDMenuElement>(item);
            if (!e || !e->jump())
                continue;
            // A one-instruction command stays in the button; longer ones go to the post
            // section behind a test of the button's number.
            const int64_t n = instructionCount(QStringLiteral("g4=0;") + menuButtonCommand(pageIndex, item));
            if (n > 1) {
                post += 1 + n;
                ++dispatched;
            }
        }
    }
    if (dispatched == 0)
        return kPreInstructions + post;
    // With one button to dispatch and a page end that is a plain link, dvdauthor folds the
    // test and the end into one conditional link.
    if (dispatched == 1 && end.startsWith(QLatin1String("jump menu ")) && instructionCount(end) == 1)
        --post;
    return kPreInstructions + kDispatchHead + post;
}

QStringList DVDLibrary::limitProblems(double gopSeconds) const
{
    QStringList problems;

    // The first-play command goes to a normal title; it must exist.
    if (m_playFirstTitle) {
        if (m_titles.empty())
            problems << QStringLiteral("the disc starts with title 1, but it has no titles");
        else if (isWarning(m_titles.front()))
            problems << QStringLiteral("the disc starts with title 1, but title 1 is the warning title");
    }

    if (int64_t(m_titles.size()) > kMaxTitles)
        problems << QStringLiteral("the disc has %1 titles; DVD-Video allows at most %2")
                        .arg(m_titles.size())
                        .arg(kMaxTitles);

    for (size_t t = 0; t < m_titles.size(); ++t) {
        auto* video = dl::as<DVDTitleVideo>(m_titles[t]);
        if (!video)
            continue;
        const QString titleName = QStringLiteral("title %1").arg(t + 1);
        const auto chapters = video->chapters();
        if (int64_t(chapters.size()) > kMaxChapters)
            problems << QStringLiteral("%1 has %2 chapters; a title holds at most %3")
                            .arg(titleName)
                            .arg(chapters.size())
                            .arg(kMaxChapters);

        const double length = video->duration();
        double start = 0;
        int64_t previousHundredths = 0;
        for (size_t c = 0; c < chapters.size(); ++c) {
            const QString chapterName = QStringLiteral("chapter %1 of %2").arg(c + 1).arg(titleName);
            if (c > 0) {
                // Each mark after the first chapter's start at 0 is written as given.
                const int64_t hundredths = writtenHundredths(start);
                const QString at = dvdCellTimeString(start);
                if (hundredths == previousHundredths)
                    problems
                        << QStringLiteral("%1 starts at %2, the same time as chapter %3").arg(chapterName, at).arg(c);
                else if (double(hundredths - previousHundredths) / 100.0 < gopSeconds - 1e-9)
                    problems << QStringLiteral(
                        "%1 starts %2 after chapter %3; chapter marks must be at least %4 (one GOP) apart")
                                    .arg(chapterName, seconds(double(hundredths - previousHundredths) / 100.0))
                                    .arg(c)
                                    .arg(seconds(gopSeconds));
                if (std::isfinite(length) && length > 0) {
                    if (start >= length)
                        problems << QStringLiteral("%1 starts at %2, past the end of its %3 stream")
                                        .arg(chapterName, at, seconds(length));
                    else if (length - start < gopSeconds - 1e-9)
                        problems << QStringLiteral(
                            "%1 starts at %2, less than one GOP (%3) before the end of its %4 stream")
                                        .arg(chapterName, at, seconds(gopSeconds), seconds(length));
                }
                previousHundredths = hundredths;
            }
            auto* chapter = dl::as<DVDChapterVideo>(chapters[c]);
            const double d = chapter ? chapter->duration() : 0;
            if (!std::isfinite(d) || d < 0) {
                problems << QStringLiteral("%1 has no usable duration (%2)").arg(chapterName).arg(d);
                break; // the marks after it cannot be placed
            }
            start += d;
        }
    }

    if (!m_noMenu) {
        const int64_t limit = buttonLimit();
        for (size_t k = 0; k < m_menus.size(); ++k) {
            auto* page = dl::as<DVDMenuPage>(m_menus[k]);
            if (!page)
                continue;
            int64_t buttons = 0;
            for (const pf::ObjectRef& item : page->items())
                if (auto* e = dl::as<DVDMenuElement>(item); e && e->jump())
                    ++buttons;
            if (buttons > limit) {
                const QString kind = m_aspectType != 1 ? QStringLiteral("a 4:3 menu")
                    : m_useMoreTitles                  ? QStringLiteral("a 16:9 menu without pan-scan")
                                                       : QStringLiteral("a 16:9 menu");
                problems << QStringLiteral("page %1 has %2 buttons; %3 shows at most %4")
                                .arg(k + 1)
                                .arg(buttons)
                                .arg(kind)
                                .arg(limit);
            }
            const int64_t commands = menuCommandCount(k);
            if (commands > kMaxMenuCommands)
                problems << QStringLiteral("page %1 needs %2 navigation commands; a menu holds at most %3")
                                .arg(k + 1)
                                .arg(commands)
                                .arg(kMaxMenuCommands);
        }
    }
    return problems;
}
