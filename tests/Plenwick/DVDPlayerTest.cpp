// The simulated DVD player on a small disc of real pages and titles: where it starts, what
// buttons, chapter keys and the menu key play, what follows the end of each list, and the
// highlight drawn over a page. Ticks are the test's: the player's timer is stopped and the
// end of a list is reached by seeking past it.
#include "DVDProduction/DVDPlayer.h"
#include "DVDProduction/DVDMenuImageGeneratorCustomImage.h"

#include "DVDPlayerFixtures.h"

#include <QTimer>

using namespace dvdplayerfixtures;

namespace {

class DVDPlayerTest : public modelfixtures::ProjectModelTest {
protected:
    void SetUp() override
    {
        ProjectModelTest::SetUp();
        ASSERT_FALSE(minuteClip().isEmpty());
        disc = std::make_unique<SmallDisc>();
        player = std::make_shared<DVDPlayer>();
        player->timer()->stop();
        player->setIsPreview(true);
    }
    void TearDown() override
    {
        player->pause();
        player->clearPlayer();
        player.reset();
        disc.reset();
        ProjectModelTest::TearDown();
    }

    void open()
    {
        player->setDvd(disc->dvd);
        player->playDVDItem(nullptr);
    }
    // What the engine would do when playback passes the end of the list.
    void endList() { player->seek(player->duration() + 1); }
    // The position right after starting, with the clock stopped.
    double pausedSeconds()
    {
        player->pause();
        return double(player->currentTime()) / kSecond;
    }

    std::unique_ptr<SmallDisc> disc;
    std::shared_ptr<DVDPlayer> player;
};

} // namespace

TEST_F(DVDPlayerTest, StartsWhereTheDiscStarts)
{
    struct Case {
        const char* name;
        bool noMenu;
        bool playFirstTitle;
        bool menuStart;
    };
    const Case cases[] = {
        { "menus", false, false, true },
        { "play first title", false, true, false },
        { "no menus", true, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        disc->dvd->setNoMenu(c.noMenu);
        disc->dvd->setPlayFirstTitle(c.playFirstTitle);
        open();
        if (c.menuStart) {
            EXPECT_EQ(player->current_play(), pf::ObjectRef(disc->pageA));
            EXPECT_EQ(player->currentPlayMenu(), pf::ObjectRef(disc->pageA));
            EXPECT_FALSE(player->currentPlayTitle());
        } else {
            EXPECT_EQ(player->current_play(), pf::ObjectRef(disc->c1));
            EXPECT_EQ(player->currentPlayTitle(), pf::ObjectRef(disc->t1));
            EXPECT_NEAR(double(player->duration()) / kSecond, 60, 1e-6);
        }
        EXPECT_TRUE(player->play_warn_video());
        EXPECT_EQ(player->canPlayMenu(), !c.noMenu);
    }
}

// Chapters of 10, 20 and 30 s: the button to chapter 3 loads the whole title at 30 s; there is
// no next chapter; the previous one starts at 10 s; the title's end returns to the menu.
TEST_F(DVDPlayerTest, ChapterKeysWalkTheTitleOfTheChapterPlaying)
{
    open();
    EXPECT_FALSE(player->canPlayPrevious());
    EXPECT_FALSE(player->canPlayNext());

    player->clickPoint(normalisedCentre(disc->toChapter3->frame()));
    ASSERT_EQ(player->current_play(), pf::ObjectRef(disc->c3));
    EXPECT_EQ(player->lastMenu(), pf::ObjectRef(disc->pageA));
    EXPECT_NEAR(double(player->duration()) / kSecond, 60, 1e-6);
    EXPECT_NEAR(pausedSeconds(), 30, 0.5);

    EXPECT_FALSE(player->canPlayNext());
    player->playNext();
    EXPECT_EQ(player->current_play(), pf::ObjectRef(disc->c3));
    EXPECT_NEAR(pausedSeconds(), 30, 0.5);

    ASSERT_TRUE(player->canPlayPrevious());
    player->playPrevious();
    EXPECT_EQ(player->current_play(), pf::ObjectRef(disc->c2));
    EXPECT_NEAR(pausedSeconds(), 10, 0.5);
    EXPECT_EQ(player->currentPlayItemRelative(1), pf::ObjectRef(disc->c3));
    EXPECT_EQ(player->currentPlayItemRelative(-1), pf::ObjectRef(disc->c1));
    EXPECT_FALSE(player->currentPlayItemRelative(-2));

    // The pointer does nothing in a title.
    player->moveAtPoint(normalisedCentre(disc->toTitle1->frame()));
    player->clickPoint(normalisedCentre(disc->toTitle1->frame()));
    EXPECT_EQ(player->current_play(), pf::ObjectRef(disc->c2));
    EXPECT_TRUE(player->dvd_highlight_rect().isEmpty());

    endList();
    EXPECT_EQ(player->current_play(), pf::ObjectRef(disc->pageA));
}

TEST_F(DVDPlayerTest, ChapterStartsAndTheChapterAtATime)
{
    const std::vector<pf::ObjectRef> chapters { disc->c1, disc->c2, disc->c3 };
    const auto stranger = chapter(0, 4, {});
    struct Start {
        pf::ObjectRef chapter;
        double seconds;
    };
    for (const auto& s :
        { Start { disc->c1, 0 }, Start { disc->c2, 10 }, Start { disc->c3, 30 }, Start { stranger, 60 } })
        EXPECT_EQ(DVDPlayer::startTimeForChapter(chapters, s.chapter), fftime(s.seconds * kSecond)) << s.seconds;

    struct At {
        double seconds;
        pf::ObjectRef chapter;
    };
    for (const auto& a : { At { 0, disc->c1 }, At { 9.999999, disc->c1 }, At { 10, disc->c2 },
             At { 29.999999, disc->c2 }, At { 30, disc->c3 }, At { 60, disc->c3 }, At { 600, disc->c3 } })
        EXPECT_EQ(DVDPlayer::findChapterIn(chapters, fftime(a.seconds * kSecond)), a.chapter) << a.seconds;
    EXPECT_FALSE(DVDPlayer::findChapterIn({}, 0));
}

TEST_F(DVDPlayerTest, ButtonsStaticTextsAndTheMenuKey)
{
    open();
    ASSERT_EQ(player->current_play(), pf::ObjectRef(disc->pageA));

    // A static text is no button; the pointer's last button stays lit off any button.
    EXPECT_FALSE(player->findItemAtPoint(normalisedCentre(disc->caption->frame())));
    player->clickPoint(normalisedCentre(disc->caption->frame()));
    EXPECT_EQ(player->current_play(), pf::ObjectRef(disc->pageA));
    player->moveAtPoint(normalisedCentre(disc->toTitle1->frame()));
    EXPECT_EQ(player->dvd_highlight_rect(), disc->toTitle1->frame());
    player->moveAtPoint(QPointF(0.99, 0.99));
    EXPECT_EQ(player->dvd_highlight_rect(), disc->toTitle1->frame());

    // Edges: the minimum ones belong to the button, the maximum ones do not.
    const QRectF f = disc->toTitle1->frame();
    EXPECT_EQ(player->findItemAtPoint(QPointF(f.left() / 640, f.top() / 480)), pf::ObjectRef(disc->toTitle1));
    EXPECT_FALSE(player->findItemAtPoint(QPointF(f.right() / 640, f.center().y() / 480)));
    EXPECT_FALSE(player->findItemAtPoint(QPointF(f.center().x() / 640, f.bottom() / 480)));

    // The next button leads to page B; its title button to title 2.
    player->clickPoint(normalisedCentre(disc->pageA->nextButtonItem()->frame()));
    EXPECT_EQ(player->current_play(), pf::ObjectRef(disc->pageB));
    EXPECT_TRUE(player->dvd_highlight_rect().isEmpty());
    player->clickPoint(normalisedCentre(disc->toTitle2->frame()));
    EXPECT_EQ(player->current_play(), pf::ObjectRef(disc->d1));
    EXPECT_EQ(player->lastMenu(), pf::ObjectRef(disc->pageB));

    // The menu key: the first top-level page.
    player->playMenu();
    EXPECT_EQ(player->current_play(), pf::ObjectRef(disc->pageA));

    // A button without a target plays one empty second, then the disc start.
    player->clickPoint(normalisedCentre(disc->pageA->preButtonItem()->frame()));
    EXPECT_FALSE(player->current_play());
    EXPECT_EQ(player->duration(), kSecond);
    ASSERT_EQ(player->movies().size(), 1u);
    EXPECT_FALSE(player->movies().front()->hasVideo());
    endList();
    EXPECT_EQ(player->current_play(), pf::ObjectRef(disc->pageA));
}

TEST_F(DVDPlayerTest, MenuKeyWithoutMenusPlaysTheDiscStart)
{
    disc->dvd->setNoMenu(true);
    open();
    ASSERT_EQ(player->current_play(), pf::ObjectRef(disc->c1));
    player->playNext();
    ASSERT_EQ(player->current_play(), pf::ObjectRef(disc->c2));
    EXPECT_FALSE(player->canPlayMenu());
    player->playMenu();
    EXPECT_EQ(player->current_play(), pf::ObjectRef(disc->c1));
    EXPECT_NEAR(pausedSeconds(), 0, 0.5);

    // Without menus a title goes on to the next, and the last to the first.
    endList();
    EXPECT_EQ(player->current_play(), pf::ObjectRef(disc->d1));
    endList();
    EXPECT_EQ(player->current_play(), pf::ObjectRef(disc->c1));
}

// What follows a page or a title is asked of the rule once: the page, title or chapter the
// rule names is what plays next, not what that one would lead to in turn.
TEST_F(DVDPlayerTest, TheRuleIsAskedOnceForWhatFollows)
{
    disc->dvd->setMenuLoop(false);
    open();
    ASSERT_EQ(player->current_play(), pf::ObjectRef(disc->pageA));
    ASSERT_EQ(disc->dvd->jumpForActionItem(disc->pageA), pf::ObjectRef(disc->pageB));
    endList();
    EXPECT_EQ(player->current_play(), pf::ObjectRef(disc->pageB));

    player->clickPoint(normalisedCentre(disc->toTitle2->frame()));
    ASSERT_EQ(player->current_play(), pf::ObjectRef(disc->d1));
    endList();
    EXPECT_EQ(player->current_play(), pf::ObjectRef(disc->pageB));

    player->playMenu();
    EXPECT_EQ(player->current_play(), pf::ObjectRef(disc->pageA));

    // In sequence, title 1 is followed by title 2 from its first chapter.
    disc->dvd->setPlayTitleSequence(true);
    player->clickPoint(normalisedCentre(disc->toChapter3->frame()));
    ASSERT_EQ(player->current_play(), pf::ObjectRef(disc->c3));
    endList();
    EXPECT_EQ(player->current_play(), pf::ObjectRef(disc->d1));
}

TEST_F(DVDPlayerTest, WarningTitleThenTheDiscStart)
{
    auto warning = title({ chapter(0, 2, {}) });
    warning->setIsWarningVideo(true);
    const auto warningChapter = warning->chapters().front();
    disc->dvd->setTitles({ warning, disc->t1, disc->t2 });
    for (const bool noMenu : { false, true }) {
        SCOPED_TRACE(noMenu ? "no menus" : "menus");
        disc->dvd->setNoMenu(noMenu);
        player->clearPlayer();
        open();
        EXPECT_EQ(player->current_play(), warningChapter);
        EXPECT_FALSE(player->play_warn_video());
        // Neither key leaves it early.
        player->playMenu();
        EXPECT_EQ(player->current_play(), warningChapter);
        endList();
        EXPECT_TRUE(player->play_warn_video());
        EXPECT_EQ(player->current_play(), noMenu ? pf::ObjectRef(disc->c1) : pf::ObjectRef(disc->pageA));
    }
}

TEST_F(DVDPlayerTest, NothingToPlayPausesOnTheLastFrame)
{
    disc->dvd->setNoMenu(true);
    disc->dvd->setTitles({});
    open();
    EXPECT_FALSE(player->current_play());
    EXPECT_EQ(player->duration(), kSecond);
    endList();
    EXPECT_FALSE(player->current_play());
    EXPECT_FALSE(player->isPlay());
}

// The mask is drawn at 720 x 480 and laid over the 640 x 480 page; the highlight keeps only the
// lit button. The mask is drawn once per page start, however often the highlight is asked for.
TEST_F(DVDPlayerTest, HighlightIsTheLitButtonOfTheMaskInMenuPoints)
{
    int draws = 0;
    DVDMenuImageGenerator::setFactory([&draws] {
        ++draws;
        return std::make_shared<DVDMenuImageGeneratorCustomImage>();
    });
    open();
    EXPECT_EQ(draws, 1);
    const pf::image::Image mask = player->dvd_highlight_image();
    ASSERT_FALSE(mask.isNull());
    EXPECT_EQ(mask.extent(), QRectF(0, 0, 640, 480));
    EXPECT_TRUE(player->getDVDHighlightImage().isNull());

    // The whole mask has both title buttons; the highlight only the one under the pointer.
    const QImage whole = mask.render(QRectF(0, 0, 640, 480), QImage::Format_ARGB32_Premultiplied);
    const QRectF lit = disc->toTitle1->frame();
    const QRectF other = disc->toChapter3->frame();
    EXPECT_GT(qAlpha(pixelAtMenuPoint(whole, lit.topLeft() + QPointF(2, 2))), 0);
    EXPECT_GT(qAlpha(pixelAtMenuPoint(whole, other.topLeft() + QPointF(2, 2))), 0);

    for (int i = 0; i < 5; ++i) {
        player->moveAtPoint(normalisedCentre(lit));
        const pf::image::Image highlight = player->getDVDHighlightImage();
        ASSERT_FALSE(highlight.isNull());
        EXPECT_EQ(highlight.extent(), QRectF(0, 0, 640, 480));
    }
    EXPECT_EQ(draws, 1);
    const QImage shown
        = player->getDVDHighlightImage().render(QRectF(0, 0, 640, 480), QImage::Format_ARGB32_Premultiplied);
    EXPECT_GT(qAlpha(pixelAtMenuPoint(shown, lit.topLeft() + QPointF(2, 2))), 0);
    EXPECT_EQ(qAlpha(pixelAtMenuPoint(shown, other.topLeft() + QPointF(2, 2))), 0);
    EXPECT_EQ(qAlpha(pixelAtMenuPoint(shown, QPointF(600, 450))), 0);
    int litPixels = 0, outside = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (qAlpha(shown.pixel(x, y)) > 0) {
                ++litPixels;
                if (!lit.adjusted(-1, -1, 1, 1).contains(QPointF(x + 0.5, 479.5 - y)))
                    ++outside;
            }
    EXPECT_GT(litPixels, 0);
    EXPECT_EQ(outside, 0);

    // A new page draws its own mask once.
    player->clickPoint(normalisedCentre(disc->pageA->nextButtonItem()->frame()));
    EXPECT_EQ(draws, 2);
    DVDMenuImageGenerator::setFactory([] { return std::make_shared<DVDMenuImageGeneratorCustomImage>(); });
}
