// The simulated DVD player walked beside libdvdnav on the authored disc. Each project shape is
// laid out into menus and titles, made into a disc object, authored (titles transcoded, each
// menu page written as one second of its pictures with its button subpictures, dvdauthor),
// and then played twice from the same seeded button script: by the player with the test's
// ticks (a press at the centre of button k, a title ended by a seek past its list) and by
// dvdnav_probe in a child process. The menu pages and the title and chapter each one starts
// must be the same, step by step, cut after a number of steps so that loops end.
#include "AppExtention/Convert/MediaSectionItem.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "AppExtention/Convert/TQVideoConverter.h"
#include "DVDProduction/DVDChapterVideo.h"
#include "DVDProduction/DVDPlayer.h"
#include "DVDProduction/DVDTitleVideo.h"

#include "DVDLibrary/DLInterfaceCast.h"
#include "DVDLibrary/DVDMenuElement.h"

#include "DvdnavProbe.h"
#include "MenuDiscSupport.h"
#include "ProjectModelFixtures.h"
#include "QuickAuthoring.h"

#include <QRegularExpression>
#include <QTimer>

#include <iostream>

namespace {

// 160 x 90 at 30 fps with a tone, 2 or 3 s: chapters of a title lie at least 2 s apart.
QString clip(int seconds)
{
    const QString d = QString::number(seconds);
    return testsupport::ffmpegFixture(QStringLiteral("cross_check_clip_%1s.mkv").arg(seconds),
        { "-f", "lavfi", "-i", QStringLiteral("testsrc2=s=160x90:r=30:d=%1").arg(d), "-f", "lavfi", "-i",
            QStringLiteral("sine=f=440:r=48000:d=%1").arg(d), "-ac", "2", "-c:v", "libx264", "-preset", "ultrafast",
            "-pix_fmt", "yuv420p", "-c:a", "aac" });
}

// 4 s of the same with chapters at 0 and 2 s.
QString chapteredClip()
{
    const QString meta = QDir(testsupport::fixtureDirectory()).filePath(QStringLiteral("cross_check_chapters.ffmeta"));
    QFile file(meta);
    const QByteArray text = ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=2000\n"
                            "[CHAPTER]\nTIMEBASE=1/1000\nSTART=2000\nEND=4000\n";
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    file.close();
    return testsupport::ffmpegFixture(QStringLiteral("cross_check_chaptered_4s.mkv"),
        { "-f", "lavfi", "-i", "testsrc2=s=160x90:r=30:d=4", "-f", "lavfi", "-i", "sine=f=440:r=48000:d=4", "-i", meta,
            "-map", "0:v", "-map", "1:a", "-map_chapters", "2", "-ac", "2", "-c:v", "libx264", "-preset", "ultrafast",
            "-pix_fmt", "yuv420p", "-c:a", "aac" });
}

// A small deterministic generator, so a shape's walk is the same on every machine.
struct Seeded {
    uint32_t state;
    uint32_t below(uint32_t n)
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    }
};

// A title of the list: one clip, two clips (a sub page of two chapter buttons), or one clip
// whose two chapters become the title's chapters.
enum Title { One = 1, Two = 2, Chaptered = 3 };

struct Shape {
    const char* name;
    uint32_t seed;
    // Per root page, its titles.
    std::vector<std::vector<Title>> pages;
    bool playButton;
    bool loop;
    bool sequence;
    bool noMenu;
    bool playFirstTitle;
    int steps;
};

void PrintTo(const Shape& shape, std::ostream* out)
{
    *out << shape.name;
}

const Shape kShapes[] = {
    { "OnePagePlayButtonSequence", 11, { { One, Chaptered } }, true, false, true, false, false, 10 },
    { "TwoPagesSubPageLoop", 23, { { One, Two }, { One } }, false, true, false, false, false, 12 },
    { "ThreePagesSequenceAndLoop", 37, { { One }, { Chaptered }, { One } }, true, true, true, false, false, 12 },
    { "TwoPagesNeither", 41, { { One, One }, { Two } }, true, false, false, false, false, 12 },
    { "NoMenu", 53, { { One, Chaptered }, { One } }, false, false, true, true, false, 6 },
    { "PlayFirstTitle", 67, { { One }, { Chaptered, One } }, false, false, true, false, true, 10 },
};

using modelfixtures::importClip;

// A clip with chapters as the list imports it: the whole clip with one entry per chapter.
std::shared_ptr<MediaData> importChapteredClip(const QString& path)
{
    auto whole = importClip(path);
    if (!whole)
        return nullptr;
    DVDTitleData::MediaList chapters;
    for (const auto& movie : whole->tqmovie()->getChapterMovies()) {
        auto item = std::make_shared<MediaSectionItem>();
        item->setSuperResource(whole->sectionItem()->superResource());
        item->setStartTimeInMedia(movie->trimStart());
        item->setEndTimeInMedia(movie->trimStop());
        whole->sectionItem()->superResource()->appendMediaSectionItem(item);
        if (auto media = item->createMediaData()) {
            media->flushSuperMediaData(whole);
            chapters.push_back(media);
        }
    }
    if (chapters.size() != 2)
        return nullptr;
    whole->setSubMediaArray(chapters);
    whole->setHasSubMedia(true);
    return whole;
}

// The buttons of a page as the disc numbers them: its items with a target, in order.
std::vector<pf::ObjectRef> discButtons(const pf::ObjectRef& page)
{
    std::vector<pf::ObjectRef> buttons;
    if (auto* p = dl::as<DVDMenuPage>(page))
        for (const auto& item : p->items())
            if (auto* e = dl::as<DVDMenuElement>(item); e && e->jump())
                buttons.push_back(item);
    return buttons;
}

QString describe(const std::shared_ptr<DVDLibrary>& dvd, const pf::ObjectRef& play)
{
    if (dl::adopts<DVDMenuPage>(play))
        return QStringLiteral("menu %1").arg(dvd->indexOfMenu(play) + 1);
    if (dl::adopts<DVDChapterVideo>(play)) {
        const auto title = dvd->getTitleForChapter(play);
        auto* video = dl::as<DVDTitleVideo>(title);
        const int64_t chapter = video ? dl::indexOf(video->chapters(), play) : -1;
        return QStringLiteral("title %1 chapter %2").arg(dl::indexOf(dvd->titles(), title) + 1).arg(chapter + 1);
    }
    return QStringLiteral("empty second");
}

// The player's walk; it also writes the button script, one entry per menu page it reached
// (0: let the page play to its end).
QStringList playerWalk(const std::shared_ptr<DVDLibrary>& dvd, uint32_t seed, int steps, QStringList* script)
{
    auto player = std::make_shared<DVDPlayer>();
    player->timer()->stop();
    player->setIsPreview(true);
    player->setDvd(dvd);
    player->playDVDItem(nullptr);
    Seeded random { seed };
    QStringList trace;
    while (true) {
        const pf::ObjectRef play = player->current_play();
        trace << describe(dvd, play);
        if (trace.size() >= steps)
            break;
        auto* page = dl::as<DVDMenuPage>(play);
        const auto buttons = discButtons(play);
        const uint32_t k = page ? random.below(uint32_t(buttons.size()) + 1) : 0;
        if (page)
            *script << QString::number(k);
        if (k > 0) {
            const QRectF frame = dl::as<DVDMenuElement>(buttons[k - 1])->frame();
            const QSizeF size = page->menuSize();
            player->clickPoint(QPointF(frame.center().x() / size.width(), frame.center().y() / size.height()));
        } else {
            const auto movies = player->movies();
            player->seek(player->duration() + 1);
            if (!player->isPlay() && player->movies() == movies) {
                trace << QStringLiteral("stopped");
                break;
            }
        }
    }
    player->pause();
    player->clearPlayer();
    return trace;
}

QStringList discWalk(const QString& disc, const QStringList& script, int steps, QString* raw)
{
    const QStringList lines = dvdnavprobe::run({ disc, script.join(QLatin1Char(',')), QString::number(steps) }, raw);
    if (lines.size() == 1 && lines[0].startsWith(QLatin1String("probe ")))
        return lines;
    static const QRegularExpression menu(QStringLiteral("^PLAY menu=(\\d+)$"));
    static const QRegularExpression title(QStringLiteral("^PLAY title=(\\d+) chapter=(\\d+)$"));
    QStringList trace;
    for (const QString& line : lines) {
        if (const auto m = menu.match(line); m.hasMatch())
            trace << QStringLiteral("menu ") + m.captured(1);
        else if (const auto t = title.match(line); t.hasMatch())
            trace << QStringLiteral("title %1 chapter %2").arg(t.captured(1), t.captured(2));
        else if (line == QLatin1String("STOP") || line == QLatin1String("DONE"))
            trace << line.toLower();
    }
    return trace;
}

class DVDPlayerCrossCheck : public modelfixtures::ProjectModelTest, public ::testing::WithParamInterface<Shape> { };

} // namespace

TEST_P(DVDPlayerCrossCheck, PlayerAndDiscWalkAlike)
{
    const Shape& shape = GetParam();
    auto project = m_delegate->dvd();
    project->setAspectType(1);
    project->setDvdFormat(0);
    project->setShowPlayButton(shape.playButton);
    project->setLoopVideo(shape.loop);
    project->setPlayTitleSequence(shape.sequence);
    project->setUseNoMenu(shape.noMenu);
    project->setAutoPlayFirstTitle(shape.playFirstTitle);

    int clips = 0;
    for (const auto& titles : shape.pages) {
        auto list = std::make_shared<DVDPageData>();
        DVDPageData::TitleList listTitles;
        for (const Title kind : titles) {
            DVDTitleData::MediaList media;
            if (kind == Chaptered) {
                const QString path = chapteredClip();
                ASSERT_FALSE(path.isEmpty());
                media.push_back(importChapteredClip(path));
                ASSERT_TRUE(media.back());
            }
            for (int i = 0; kind != Chaptered && i < int(kind); ++i, ++clips) {
                const QString path = clip(2 + clips % 2);
                ASSERT_FALSE(path.isEmpty());
                media.push_back(importClip(path));
                ASSERT_TRUE(media.back());
            }
            listTitles.push_back(menudisc::titleOn(list, media));
        }
        list->setTitleDataArray(listTitles);
        m_delegate->dateResource()->addDvdPageToArray(list);
    }
    menudisc::flushDVDResourceBeforeEdit();
    for (const auto& page : project->pageArray())
        menudisc::flushMenuItemsFrameInPage(page);
    auto dvd = menudisc::getDVDObj();
    ASSERT_FALSE(dvd->titles().empty());
    // A chaptered clip makes a title of several chapters (and so does a disc without menus).
    const bool chaptered = std::any_of(shape.pages.begin(), shape.pages.end(),
        [](const auto& titles) { return std::find(titles.begin(), titles.end(), Chaptered) != titles.end(); });
    const auto titleList = dvd->titles();
    EXPECT_EQ(chaptered || shape.noMenu, std::any_of(titleList.begin(), titleList.end(), [](const pf::ObjectRef& t) {
        return dl::as<DVDTitleVideo>(t)->chapters().size() >= 2;
    }));
    ASSERT_TRUE(dvd->limitProblems().isEmpty()) << dvd->limitProblems().join(QLatin1Char('\n')).toStdString();

    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString w = work.path();

    // The player walks while the titles encode.
    QStringList script;
    QStringList played;
    const QString problem
        = quickauthoring::author(dvd, w, [&] { played = playerWalk(dvd, shape.seed, shape.steps, &script); });
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();

    QString raw;
    const QStringList walked = discWalk(w + QStringLiteral("/dvd.dvdmedia"), script, shape.steps, &raw);
    if (qEnvironmentVariableIsSet("PLENWICK_SHOW_PROBE"))
        std::cout << "script " << script.join(QLatin1Char(',')).toStdString() << "\nplayer:\n"
                  << played.join(QLatin1Char('\n')).toStdString() << "\ndisc:\n"
                  << raw.toStdString() << std::endl;
    EXPECT_EQ(played.join(QLatin1Char('\n')).toStdString(), walked.join(QLatin1Char('\n')).toStdString())
        << "script " << script.join(QLatin1Char(',')).toStdString() << "\n"
        << raw.toStdString();
    // Every walk goes beyond its start.
    EXPECT_GE(played.size(), 4);
}

INSTANTIATE_TEST_SUITE_P(Shapes, DVDPlayerCrossCheck, ::testing::ValuesIn(kShapes),
    [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });
