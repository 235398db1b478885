/*
 * Checks the disc as a graph of pages, items, titles and chapters: looking things up, filling
 * pages with titles, linking and deleting sub-pages, and archiving the whole. The order of the
 * menu and title lists carries meaning, since indexes, the spreading of titles and the previous
 * and next links all follow it. updateDVDMenu is the entry point that links the pages, and it runs
 * updateDVDMenus first only for automatic menus on a disc with menus. Comparisons are by object
 * identity, so the archive tests also show that shared references come back as one object.
 */
#include "DiscBuilders.h"

#include "Core/KeyedArchive.h"

#include <gtest/gtest.h>

TEST(DVDLibraryStructure, Queries)
{
    auto a = titleItem(), b = titleItem(), orphan = titleItem();
    // a and b are each listed by two chapters, and those of b lie in different titles, so the
    // chapter lookup has to search the whole disc.
    auto c1 = chapter(3, {a}), c2 = chapter(4, {a, b}), c3 = chapter(5, {b});
    // Warning titles stand before and between the normal ones, so a lookup that only skipped a
    // leading or trailing warning would fail.
    auto w1 = title({}, true), t1 = title({c1, c2}), w2 = title({}, true), t2 = title({c3});
    auto p1 = page({a, b}), sub = page({}, a);
    DVDLibrary dvd;
    // Asked on an empty disc first: both lookups give null when there is nothing to find.
    EXPECT_EQ(dvd.getFirstMenu(), nullptr);
    EXPECT_EQ(dvd.getWarningTitle(), nullptr);
    dvd.setMenus({p1, sub});
    dvd.setTitles({w1, t1, w2, t2});
    EXPECT_EQ(dvd.getFirstMenu(), p1);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(dvd.getAllNormalTitles(), (std::vector<pf::ObjectRef>{t1, t2}));
    EXPECT_EQ(dvd.getWarningTitle(), w2) << "the later of two warning titles";
    EXPECT_EQ(dvd.indexOfMenu(sub), 1);
    EXPECT_EQ(dvd.indexOfMenu(page({})), -1);
    EXPECT_EQ(dvd.menuForItem(b), p1);
    EXPECT_EQ(dvd.menuForItem(nullptr), nullptr);
    EXPECT_EQ(dvd.submenusForMenuItem(a), std::vector<pf::ObjectRef>{sub});
    // A null element stands for the top level, so the result is the pages that have no parent.
    EXPECT_EQ(dvd.submenusForMenuItem(nullptr), std::vector<pf::ObjectRef>{p1});
    EXPECT_EQ(dvd.getTitleForChapter(c3), t2);
    EXPECT_EQ(dvd.getTitleForChapter(chapter(1)), nullptr);
    EXPECT_EQ(dvd.getChaptersForItem(a), (std::vector<pf::ObjectRef>{c1, c2}));
    EXPECT_EQ(dvd.getChaptersForItem(b), (std::vector<pf::ObjectRef>{c2, c3}));
    EXPECT_TRUE(dvd.getChaptersForItem(orphan).empty());

    // Only format 1 gives 576 lines and 25 frames per second. The value 2 shows that other numbers
    // are treated like 0. The pair is a frame duration as a fraction: 1001/30000 is about 0.033 s,
    // 1/25 is 0.04 s.
    for (int64_t format : {0, 2, 1}) {
        dvd.setFormat(format);
        EXPECT_EQ(dvd.dvdVideoSize(), format == 1 ? QSizeF(720, 576) : QSizeF(720, 480));
        EXPECT_EQ(dvd.dvdVideoTimebase(), format == 1 ? std::pair(1.0, 25.0) : std::pair(1001.0, 30000.0));
    }
    auto wide = page({});
    // The page's own size is not returned as it is: 1024x480 becomes 854x480, about 16:9, while
    // the default page gives 640x480, which is 4:3.
    wide->setMenuSize(QSizeF(1024, 480));
    EXPECT_EQ(DVDLibrary::menuSizeForMenu(wide), QSizeF(854, 480));
    EXPECT_EQ(DVDLibrary::menuSizeForMenu(p1), QSizeF(640, 480));

    dvd.setObject(pf::Value(QStringLiteral("x")), QStringLiteral("a"));
    dvd.setObject(pf::Value(int64_t(5)), QStringLiteral("b"));
    // Storing a nil value makes the key read as nil again and leaves other keys alone.
    dvd.setObject(pf::Value(), QStringLiteral("a"));
    EXPECT_TRUE(dvd.objectForKey(QStringLiteral("a")).isNil());
    EXPECT_EQ(dvd.objectForKey(QStringLiteral("b")).toInt64(), 5);
}

TEST(DVDLibraryStructure, UpdateDVDMenusSpreadsTitlesOverPages)
{
    // The template has five title slots; the static text and the button take no titles. Twelve
    // titles therefore need three pages, filled 5, 5 and 2.
    auto templatePage = page({staticText(), titleItem(), titleItem(), titleItem(), titleItem(), titleItem(), button(QStringLiteral("a-next"))});
    auto first = std::dynamic_pointer_cast<DVDMenu>(templatePage->copy());
    auto second = std::dynamic_pointer_cast<DVDMenu>(templatePage->copy());
    auto spare = std::dynamic_pointer_cast<DVDMenu>(templatePage->copy());
    std::vector<pf::ObjectRef> titles;
    for (int i = 0; i < 12; ++i)
        titles.push_back(title({chapter(1)}));

    DVDLibrary dvd;
    dvd.setCurrentMenu(templatePage);
    dvd.setMenus({first, second, spare});
    dvd.setTitles(titles);
    ASSERT_TRUE(dvd.updateDVDMenus());
    const auto menus = dvd.menus();
    ASSERT_EQ(menus.size(), 3u);
    EXPECT_EQ(menus[0], first);
    EXPECT_EQ(menus[1], second);
    EXPECT_EQ(menus[2], spare) << "existing pages are used in order";

    // With only two pages the last two titles find no room, so a third page has to be copied from
    // the template.
    dvd.setMenus({first, second});
    ASSERT_TRUE(dvd.updateDVDMenus());
    const auto grown = dvd.menus();
    ASSERT_EQ(grown.size(), 3u);
    auto third = std::dynamic_pointer_cast<DVDMenu>(grown[2]);
    ASSERT_NE(third, nullptr);
    // Using the template itself as a page would overwrite its slots with this disc's titles.
    EXPECT_NE(third, templatePage);
    // The copy has items of its own: the template's slots stay untouched.
    for (size_t i = 0; i < third->items().size(); ++i)
        EXPECT_NE(third->items()[i], templatePage->items()[i]);
    // Jumps are collected page by page in item order, which is the order in which titles are
    // handed out: 3 pages of 5 slots give 15 entries, 12 with a title and 3 empty.
    std::vector<pf::ObjectRef> slotJumps;
    for (const auto& m : grown)
        for (const auto& item : std::dynamic_pointer_cast<DVDMenu>(m)->items()) {
            auto e = std::dynamic_pointer_cast<DVDMenuItem>(item);
            if (!e->isStaticItem() && !e->isButtonItem())
                slotJumps.push_back(e->jump());
        }
    ASSERT_EQ(slotJumps.size(), 15u);
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(slotJumps[i], titles[i]) << i;
    for (size_t i = 12; i < 15; ++i)
        EXPECT_EQ(slotJumps[i], nullptr) << "surplus slots lead nowhere";
    // Title items start out jumping to themselves, so any other target here would mean that
    // filling the copies had changed the template.
    for (const auto& item : templatePage->items()) {
        auto e = std::dynamic_pointer_cast<DVDMenuItem>(item);
        if (!e->isStaticItem() && !e->isButtonItem()) {
            EXPECT_EQ(e->jump(), e) << "the template keeps its own jumps";
        }
    }

    // No titles: exactly one page.
    dvd.setTitles({});
    ASSERT_TRUE(dvd.updateDVDMenus());
    // The first page is kept even with nothing to show, and the surplus ones are dropped.
    EXPECT_EQ(dvd.menus(), std::vector<pf::ObjectRef>{first});
    // With no page to keep, one is made from the template.
    dvd.setMenus({});
    ASSERT_TRUE(dvd.updateDVDMenus());
    EXPECT_EQ(dvd.menus().size(), 1u);
}

TEST(DVDLibraryStructure, UpdateDVDMenusStopsWhenTheTemplateHasNoTitleSlot)
{
    // This page takes one of the three titles. The next page is a copy of a template without
    // slots, so the two titles left can never be placed, and adding more copies would go on for
    // ever.
    auto existing = page({titleItem()});
    DVDLibrary dvd;
    dvd.setCurrentMenu(page({staticText(), button(QStringLiteral("a-play"))}));
    dvd.setMenus({existing});
    dvd.setTitles({title({}), title({}), title({})});
    EXPECT_FALSE(dvd.updateDVDMenus());
    ASSERT_EQ(dvd.menus().size(), 2u) << "the first page took one title, one empty copy shows the fault";
    EXPECT_EQ(dvd.menus()[0], existing);

    dvd.setCurrentMenu(nullptr);
    dvd.setMenus({});
    // Titles are still waiting, but without a page or a template nothing can be added.
    EXPECT_FALSE(dvd.updateDVDMenus()) << "no template at all";
    EXPECT_TRUE(dvd.menus().empty());

    // updateDVDMenu runs it only for automatic menus on a disc with menus.
    dvd.setAutoMenus(true);
    // There is no template now, so running updateDVDMenus would return false. The true result
    // shows that it was skipped.
    dvd.setNoMenu(true);
    EXPECT_TRUE(dvd.updateDVDMenu());
}

TEST(DVDLibraryStructure, LinksSubPagesAndDeletesThem)
{
    auto x = titleItem(), a = titleItem(), qItem = titleItem();
    auto p1Next = button(QStringLiteral("s-next")), p1Pre = button(QStringLiteral("s-pre")), p1Play = button(QStringLiteral("s-play"));
    auto p2Pre = button(QStringLiteral("s-pre")), p2Next = button(QStringLiteral("s-next"));
    auto q1Pre = button(QStringLiteral("s-pre")), q1Next = button(QStringLiteral("s-next")), q1Play = button(QStringLiteral("s-play"));
    auto q2Pre = button(QStringLiteral("s-pre")), q2Next = button(QStringLiteral("s-next"));
    auto p1 = page({a, x, p1Pre, p1Next, p1Play});
    auto p2 = page({p2Pre, p2Next});
    auto q1 = page({qItem, q1Pre, q1Next, q1Play}, x);
    auto q2 = page({q2Pre, q2Next}, x);
    auto t = title({chapter(1, {a, qItem})});
    auto resource = std::make_shared<TitleResourceDouble>();
    DVDLibrary dvd;
    // Top-level pages and sub-pages alternate in the list. Previous and next have to follow pages
    // with the same parent: p1 leads to p2 although q1 stands between them.
    dvd.setMenus({p1, q1, p2, q2});
    dvd.setTitles({t, resource});
    dvd.updateDVDMenu();
    // Updating also hands the menu size to title resources, here that of a default 4:3 page.
    EXPECT_EQ(resource->videoSize, QSizeF(640, 480));

    // The ends of a row of top-level pages are not joined: the first has no previous page and the
    // last no next one.
    EXPECT_EQ(p1Pre->jump(), nullptr);
    EXPECT_EQ(p1Next->jump(), p2);
    EXPECT_EQ(p2Pre->jump(), p1);
    EXPECT_EQ(p2Next->jump(), nullptr);
    EXPECT_EQ(p1Play->jump(), a) << "the page's first jump that is not a page";
    // x started out jumping to itself; having sub-pages makes it lead to the first of them.
    EXPECT_EQ(x->jump(), q1);
    EXPECT_EQ(q1Pre->jump(), p1) << "the first sub-page goes back to the element's page";
    EXPECT_EQ(q1Next->jump(), q2);
    EXPECT_EQ(q2Pre->jump(), q1);
    EXPECT_EQ(q2Next->jump(), nullptr);
    EXPECT_EQ(q1Play->jump(), qItem);
    EXPECT_EQ(dvd.submenusForMenu(p1), (std::vector<pf::ObjectRef>{q1, q2}));

    // Deleting a page also removes the pages below its elements, here q1 and q2, and clears the
    // jumps of the items on them.
    dvd.deleteDVDMenu(p1);
    EXPECT_EQ(dvd.menus(), std::vector<pf::ObjectRef>{p2});
    EXPECT_EQ(x->jump(), nullptr);
    EXPECT_EQ(a->jump(), nullptr);
    EXPECT_EQ(q1Pre->jump(), nullptr);
    // The local variable p1 still holds the deleted page, so this link has an object to point to.
    EXPECT_EQ(p2Pre->jump(), p1) << "pages outside the removed tree keep their links";
}

TEST(DVDLibraryStructure, PagesThatLeadToThemselvesDoNotHang)
{
    auto x = titleItem();
    auto loop = page({x});
    // Going from the page to its element and on to the element's sub-pages arrives at the same
    // page again, so a walk has to notice pages it has already met.
    loop->setParent(x); // the page is below its own element
    DVDLibrary dvd;
    dvd.setMenus({loop});
    // The starting page is not reported as its own sub-page, even though its parent is one of its
    // items.
    EXPECT_TRUE(dvd.submenusForMenu(loop).empty());
    dvd.updateDVDMenuJump(x);
    EXPECT_EQ(x->jump(), loop);
    dvd.deleteDVDMenu(loop);
    EXPECT_TRUE(dvd.menus().empty());
}

namespace {

// Encodes the object's keys straight into the top level of the archive and not as a nested root
// object, so a reader can look them up by name and initWithCoder can read from it directly.
QByteArray archiveTopLevel(const pf::Object& object)
{
    pf::KeyedArchiver archiver;
    object.encodeWithCoder(archiver);
    return archiver.finishEncoding();
}

} // namespace

TEST(DVDLibraryArchive, NewInstanceWritesAllKeysAndAbsentKeysKeepDefaults)
{
    DVDLibrary fresh;
    const QByteArray data = archiveTopLevel(fresh);
    pf::KeyedUnarchiver reader(data);
    ASSERT_FALSE(reader.failed()) << reader.errorString().toStdString();
    // The loop below covers only the keys the class lists. The count makes the test fail when a
    // key is added or dropped, so the list cannot change unnoticed.
    ASSERT_EQ(fresh.allCoderKeys().size(), 17);
    for (const QString& key : fresh.allCoderKeys())
        EXPECT_TRUE(reader.containsValueForKey(key)) << key.toStdString();
    EXPECT_FALSE(reader.containsValueForKey(QStringLiteral("autoMenus")));

    pf::KeyedArchiver partial;
    partial.encodeInt64(1, QStringLiteral("format"));
    partial.encodeBool(true, QStringLiteral("menuLoop"));
    pf::KeyedUnarchiver partialReader(partial.finishEncoding());
    DVDLibrary restored;
    // Set before decoding: a key missing from the archive has to leave the present value as it is,
    // not reset it.
    restored.setDvdBitrate(6000);
    ASSERT_TRUE(restored.initWithCoder(partialReader));
    EXPECT_EQ(restored.format(), 1);
    EXPECT_TRUE(restored.menuLoop());
    EXPECT_EQ(restored.dvdBitrate(), 6000);
    EXPECT_FALSE(restored.playFirstTitle());
}

TEST(DVDLibraryArchive, RoundTripKeepsTheGraph)
{
    auto a = titleItem(), x = titleItem();
    auto next = button(QStringLiteral("s-next"));
    auto p1 = page({a, x, next});
    auto sub = page({}, x);
    // Points a button at a page stored elsewhere in the menu list, so the archive has to keep a
    // link across the graph.
    next->setJump(sub);
    auto t1 = title({chapter(4, {a}), chapter(2)});
    auto dvd = std::make_shared<DVDLibrary>();
    dvd->setMenus({p1, sub});
    dvd->setTitles({t1, title({chapter(1)}, true)});
    // The same object as the first menu, to show that two references are restored as one page and
    // not as two copies.
    dvd->setCurrentMenu(p1);
    // An option left at its default would pass even if its key were lost, so the options are
    // switched on here.
    dvd->setAspectType(1);
    dvd->setFormat(1);
    dvd->setDvdBitrate(7000);
    dvd->setPlayFirstTitle(true);
    dvd->setPlayTitleSequence(true);
    dvd->setMenuLoop(true);
    dvd->setLoopVideo(true);
    // A negative number checks that the sign is kept.
    dvd->setAutoPlayVideos(-3);
    dvd->setLoopAutoPlayVideos(true);
    dvd->setMenuAutoJumpVideo(true);
    dvd->setLoopSingleVideo(true);
    dvd->setUse_more_titles(true);
    dvd->setAutoMenus(true);
    dvd->setObject(pf::Value(QStringLiteral("v")), QStringLiteral("k"));

    QString error;
    // Here the disc is the root object of the archive, unlike in archiveTopLevel, so objects it
    // refers to are stored and linked along with it.
    const QByteArray data = pf::KeyedArchiver::archivedData(pf::Value(dvd), &error);
    ASSERT_FALSE(data.isEmpty()) << error.toStdString();
    auto back = pf::KeyedUnarchiver::unarchivedObject<DVDLibrary>(data, &error);
    ASSERT_NE(back, nullptr) << error.toStdString();

    EXPECT_EQ(back->aspectType(), 1);
    EXPECT_EQ(back->format(), 1);
    EXPECT_EQ(back->dvdBitrate(), 7000);
    EXPECT_TRUE(back->playFirstTitle() && back->playTitleSequence() && back->menuLoop() && back->loopVideo());
    EXPECT_EQ(back->autoPlayVideos(), -3);
    EXPECT_TRUE(back->loopAutoPlayVideos() && back->menuAutoJumpVideo() && back->loopSingleVideo() && back->use_more_titles());
    EXPECT_FALSE(back->autoMenus()) << "not archived";
    EXPECT_EQ(back->objectForKey(QStringLiteral("k")).toString(), "v");

    ASSERT_EQ(back->menus().size(), 2u);
    auto backP1 = std::dynamic_pointer_cast<DVDMenu>(back->menus()[0]);
    auto backSub = std::dynamic_pointer_cast<DVDMenu>(back->menus()[1]);
    // The casts give null for an object of another class, so this has to hold before the pages are
    // used.
    ASSERT_TRUE(backP1 && backSub);
    EXPECT_EQ(back->currentMenu(), backP1) << "one object, referenced twice";
    auto backA = std::dynamic_pointer_cast<DVDMenuItem>(backP1->items()[0]);
    auto backX = backP1->items()[1];
    auto backNext = std::dynamic_pointer_cast<DVDMenuItem>(backP1->items()[2]);
    EXPECT_EQ(backA->jump(), backA) << "weak self-jump survives";
    EXPECT_EQ(backSub->parent(), backX) << "weak parent survives";
    EXPECT_EQ(backNext->jump(), backSub);
    // The lookup compares identities, so it succeeds only if the chapter and the page share one
    // restored item.
    EXPECT_EQ(back->getChaptersForItem(backA).size(), 1u) << "chapters lead to the restored items";
    EXPECT_NE(back->getWarningTitle(), nullptr);
    // The restored disc describes itself as the original does.
    EXPECT_EQ(back->authorContent(), dvd->authorContent());
}
