/*
 * Checks the disc settings object together with the pages, titles and media reached from it:
 * defaults, page selection, button frames, archiving, movie size and ownership. PageSet builds
 * menu pages from title counts and turns a result back into indices, so selection tests compare
 * plain numbers. Project wires one list page, title, media entry and menu page into a graph with
 * back references, and archive() turns such a graph into bytes. Those bytes are then read either
 * by a Python script, which shows the stored layout, or by the unarchiver, which shows what comes
 * back. Settings are first moved off their defaults, so a lost key shows up as a default value.
 */
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Convert/CustomButtonImageResource.h"
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/TQMovie.h"
#include "View/ListEditView/ListRowViews.h"

#include "Core/KeyedArchive.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Order matters here: the archive test compares this list with the stored keys as a sequence. The
// round trip test walks the same list and reads each plain setting by name, so a key added here is
// compared there too, unless it ends in "Array" or "Color".
const QStringList kResourceKeys = { "pageArray", "customButtonImageResourceArray", "useBackMusicLengthAsPageDuration",
    "useNoMenu", "aspectType", "autoPlayFirstTitle", "playTitleSequence", "loopVideo", "dvdBitrate", "dvdFormat",
    "borderColor", "borderWidth", "fillColor", "showPlayButton" };

// A menu page standing for a list page with the given number of titles. The page refers to its
// list page weakly, so the caller keeps the list pages.
struct PageSet {
    std::vector<std::shared_ptr<DVDPageData>> lists;
    // Defines the numbering that indicesOf reports. It also holds sub-pages and null entries,
    // which have no partner in lists, so the two vectors do not share indices.
    DVDResource::PageList pages;

    // The titles are blank objects, because page selection is tested by how many a list page
    // holds. With 0 the page still gets a list page, which differs from a page that has none.
    void addTop(int titles)
    {
        auto list = std::make_shared<DVDPageData>();
        DVDPageData::TitleList t;
        for (int i = 0; i < titles; ++i)
            t.push_back(std::make_shared<DVDTitleData>());
        list->setTitleDataArray(t);
        auto page = std::make_shared<DVDPage>();
        page->setMedia(list);
        lists.push_back(list);
        pages.push_back(page);
    }
    // A sub-page gets no list page, so lists does not grow.
    void addSub()
    {
        auto page = std::make_shared<DVDPage>();
        page->setIsSubPage(true);
        pages.push_back(page);
    }
    // Matches pages by pointer, not by content. A page that is not in the set comes out as
    // pages.size(), which no expected list contains, so a foreign page fails the comparison
    // instead of going unnoticed. A null result would give the index of the first null entry.
    std::vector<size_t> indicesOf(const DVDResource::PageList& result) const
    {
        std::vector<size_t> out;
        for (const auto& page : result)
            out.push_back(size_t(std::find(pages.begin(), pages.end(), page) - pages.begin()));
        return out;
    }
};

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failure
// the caller therefore goes on with empty data, and the archiver's error text is in the test
// output.
QByteArray archive(const pf::Value& root, pf::KeyedArchiver::Format format = pf::KeyedArchiver::Format::Binary)
{
    QString error;
    const QByteArray data = pf::KeyedArchiver::archivedData(root, &error, format);
    EXPECT_FALSE(data.isEmpty()) << error.toStdString();
    return data;
}

// Each value set here differs from the default checked in StartsWithTheDefaults, for example
// bitrate 6500 against 4000 and aspect 0 against 1. Keep it so when changing a number, or a
// setting that is dropped by the archive would still compare equal. The two arrays stay empty.
std::shared_ptr<DVDResource> changedResource()
{
    auto dvd = std::make_shared<DVDResource>();
    dvd->setUseBackMusicLengthAsPageDuration(false);
    dvd->setUseNoMenu(true);
    dvd->setAspectType(0);
    dvd->setAutoPlayFirstTitle(true);
    dvd->setPlayTitleSequence(false);
    dvd->setLoopVideo(true);
    dvd->setDvdBitrate(6500);
    dvd->setDvdFormat(0);
    dvd->setBorderColor(QColor::fromRgbF(0, 1, 0));
    dvd->setBorderWidth(2.5);
    dvd->setFillColor(QColor::fromRgbF(0, 0, 1, 0.5f));
    dvd->setShowPlayButton(true);
    return dvd;
}

// A project's disc half: one menu page for one list page holding one title with one entry.
struct Project {
    std::shared_ptr<DVDResource> dvd = changedResource();
    std::shared_ptr<DVDPageData> list = std::make_shared<DVDPageData>();
    std::shared_ptr<DVDTitleData> title = std::make_shared<DVDTitleData>();
    std::shared_ptr<MediaData> media = std::make_shared<MediaData>();
    std::shared_ptr<DVDPage> page = std::make_shared<DVDPage>();

    Project()
    {
        media->setName(QStringLiteral("clip one"));
        // The graph has loops: media points back to its title, the title to its list page, and the
        // list page and menu page point at each other. Archiving must cope with these, and the
        // round trip test checks the links among list page, title and menu page.
        media->setSuperTitleData(title);
        title->setName(QStringLiteral("Title 1"));
        title->setMediaDataArray({ media });
        title->setSuperPage(list);
        // The title and the list page are each given a row view, yet the round trip test expects
        // none on the objects it reads back: views are not part of the archive.
        title->setTitleDataView(std::make_shared<TitleDataView>());
        list->setName(QStringLiteral("Main"));
        list->setTitleDataArray({ title });
        list->setMenuPage(page);
        list->setDvdPageView(std::make_shared<DVDPageDataView>());
        page->setMedia(list);
        dvd->setPageArray({ page });
        dvd->setCustomButtonImageResourceArray({ std::make_shared<CustomButtonImageResource>() });
    }
    // Like project.data: the list pages are held by the source list, the pages by the disc.
    pf::Value root() const
    {
        // The tests rely on this order: part 0 is the array of list pages, part 1 the disc. Since
        // a menu page holds its list page weakly, the first part is what keeps the list page alive
        // after reading.
        return pf::Value(pf::ValueArray { pf::Value(pf::ValueArray { pf::Value(list) }), pf::Value(dvd) });
    }
};

} // namespace

TEST(DVDResource, StartsWithTheDefaults)
{
    DVDResource dvd;
    EXPECT_TRUE(dvd.pageArray().empty());
    EXPECT_TRUE(dvd.customButtonImageResourceArray().empty());
    EXPECT_TRUE(dvd.useBackMusicLengthAsPageDuration());
    EXPECT_FALSE(dvd.useNoMenu());
    EXPECT_EQ(dvd.aspectType(), 1);
    EXPECT_FALSE(dvd.autoPlayFirstTitle());
    EXPECT_TRUE(dvd.playTitleSequence());
    EXPECT_FALSE(dvd.loopVideo());
    EXPECT_EQ(dvd.dvdBitrate(), 4000);
    EXPECT_EQ(dvd.dvdFormat(), 1);
    EXPECT_EQ(dvd.borderColor().rgba(), QColor(0, 0, 255).rgba());
    EXPECT_EQ(dvd.borderWidth(), 0.0);
    EXPECT_EQ(dvd.fillColor().rgb(), QColor(255, 0, 0).rgb());
    // QColor stores its channels as 16-bit integers, so 0.25 comes back as roughly 0.250004 and
    // needs a tolerance.
    EXPECT_NEAR(dvd.fillColor().alphaF(), 0.25, 1e-3);
    EXPECT_FALSE(dvd.showPlayButton());
    // Four corner places, one in the middle and 17 steps from there make the 22 frames;
    // BuildsBothTitleButtonFrameTables works them out.
    EXPECT_EQ(dvd.itemInitialFrame16_9Array().size(), 22u);
    EXPECT_EQ(dvd.itemInitialFrame4_3Array().size(), 22u);
    EXPECT_EQ(dvd.dvdVideoSize(), QSizeF(854, 480));
    EXPECT_EQ(dvd.menuCanvasRect(), QRectF(0, 0, 854, 480));
    // The canvas follows the aspect at the time of the call: 0 gives a width of 640, 1 gives 854,
    // and the height stays 480.
    dvd.setAspectType(0);
    EXPECT_EQ(dvd.menuCanvasRect(), QRectF(0, 0, 640, 480));

    DVDPageData list;
    EXPECT_TRUE(list.titleDataArray().empty());
    // isNull is stricter than isEmpty: it tells a name that was never set from one set to an empty
    // string.
    EXPECT_TRUE(list.name().isNull());
    EXPECT_FALSE(list.menuPage());
    DVDTitleData title;
    EXPECT_TRUE(title.mediaDataArray().empty());
    EXPECT_TRUE(title.name().isNull());
    EXPECT_FALSE(title.superPage());
    EXPECT_FALSE(title.menuItem());
}

TEST(DVDResource, PicksTopPagesAndThePagesOfTheDisc)
{
    // A page is a top page with that many titles, a sub-page (-1) or an empty entry (-2).
    struct Case {
        // The three expected lists hold indices into pages, in the order the disc returns them.
        const char* name;
        std::vector<int> pages;
        std::vector<size_t> top;
        std::vector<size_t> preview;
        std::vector<size_t> sub;
    };
    // Take { 1, -1, 0, -1, 3 }. The top pages are 0, 2 and 4; page 2 has no titles and is dropped,
    // leaving { 0, 4 }. Preview adds the sub-pages 1 and 3 in disc order, giving { 0, 1, 3, 4 }.
    // With { 0, -1 } the two lists part: the lone top page is still returned as top page 0, but
    // preview leaves it out and keeps just the sub-page.
    const std::vector<Case> cases = {
        { "no pages", {}, {}, {}, {} },
        { "one top page without titles is still a top page", { 0 }, { 0 }, { 0 }, {} },
        { "two top pages, one without titles, give the other", { 0, 2 }, { 1 }, { 1 }, {} },
        { "two top pages without titles give the first page", { 0, 0 }, { 0 }, { 0 }, {} },
        { "only sub-pages give the first page", { -1, -1 }, { 0 }, { 0, 1 }, { 0, 1 } },
        { "preview keeps sub-pages", { 1, -1, 0, -1, 3 }, { 0, 4 }, { 0, 1, 3, 4 }, { 1, 3 } },
        { "a lone top page without titles is dropped from a disc with sub-pages", { 0, -1 }, { 0 }, { 1 }, { 1 } },
        { "an empty entry is never handed out", { -2, -1 }, { 1 }, { 1 }, { 1 } },
        { "a list of empty entries gives no page", { -2, -2 }, {}, {}, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PageSet set;
        for (int titles : c.pages) {
            if (titles == -2)
                set.pages.push_back(nullptr);
            else if (titles < 0)
                set.addSub();
            else
                set.addTop(titles);
        }
        DVDResource dvd;
        dvd.setPageArray(set.pages);
        EXPECT_EQ(set.indicesOf(dvd.noSubMenuArray()), c.top);
        EXPECT_EQ(set.indicesOf(dvd.pageArrayForPreview()), c.preview);
        EXPECT_EQ(set.indicesOf(dvd.subMenuArray()), c.sub);
    }
}

TEST(DVDResource, PageWithoutListPageCountsAsOneWithoutTitles)
{
    // The bare page has no media at all. Next to a page with one title it must be dropped just
    // like a titleless one, so index 1 is left in both lists, and the missing list page must not
    // be dereferenced.
    PageSet set;
    set.pages.push_back(std::make_shared<DVDPage>());
    set.addTop(1);
    DVDResource dvd;
    dvd.setPageArray(set.pages);
    EXPECT_EQ(set.indicesOf(dvd.noSubMenuArray()), std::vector<size_t> { 1 });
    EXPECT_EQ(set.indicesOf(dvd.pageArrayForPreview()), std::vector<size_t> { 1 });
}

TEST(DVDResource, BuildsBothTitleButtonFrameTables)
{
    struct Aspect {
        int64_t type;
        double left, right, middleX;
    };
    // The aspects differ in their x positions alone; the y values 285, 45 and 165 and the size of
    // 200 by 150 are shared.
    for (const Aspect& a : { Aspect { 1, 113.5, 540.5, 327 }, Aspect { 0, 60, 380, 220 } }) {
        SCOPED_TRACE(a.type);
        std::vector<QRectF> expected = { QRectF(a.left, 285, 200, 150), QRectF(a.right, 285, 200, 150),
            QRectF(a.left, 45, 200, 150), QRectF(a.right, 45, 200, 150), QRectF(a.middleX, 165, 200, 150) };
        // Each further frame moves 10 right and 10 up from the middle one. For k = 17 on the 16:9
        // table that is 327 + 170 = 497 and 165 - 170 = -5, the last of the 22.
        for (int k = 1; k <= 17; ++k)
            expected.emplace_back(a.middleX + 10 * k, 165 - 10 * k, 200, 150);
        EXPECT_EQ(DVDResource::initialItemFrameArrayWithAspect(a.type), expected);

        DVDResource dvd;
        dvd.setAspectType(a.type);
        EXPECT_EQ(a.type == 0 ? dvd.itemInitialFrame4_3Array() : dvd.itemInitialFrame16_9Array(), expected);
        EXPECT_EQ(dvd.initialPageItemFrameAtIndex(0), expected[0]);
        EXPECT_EQ(dvd.initialPageItemFrameAtIndex(7), expected[7]);
        // Index 21 is the last frame. Anything beyond it, and a negative index as well, must give
        // that same frame instead of reading outside the table.
        for (int64_t past : { int64_t(21), int64_t(22), int64_t(100), int64_t(-1) })
            EXPECT_EQ(dvd.initialPageItemFrameAtIndex(past), expected[21]) << past;
    }
    // Written out as plain numbers, so a slip in the loop that builds the expected table cannot
    // hide an error at the far end.
    EXPECT_EQ(DVDResource::initialItemFrameArrayWithAspect(0).back(), QRectF(390, -5, 200, 150));
    EXPECT_EQ(DVDResource::initialItemFrameArrayWithAspect(1).back(), QRectF(497, -5, 200, 150));

    // Any non-zero aspect places on the 16:9 table.
    DVDResource dvd;
    dvd.setAspectType(2);
    EXPECT_EQ(dvd.initialPageItemFrameAtIndex(0), QRectF(113.5, 285, 200, 150));
    EXPECT_EQ(dvd.dvdVideoSize(), QSizeF(854, 480));
}

TEST(DVDResource, ArchiveKeepsTheKeysInOrderAtTheirOwnWidth)
{
    const Project project;
    QTemporaryDir dir;
    const QString path = testsupport::writeFile(dir, QStringLiteral("disc.plist"), archive(project.root()));
    // Reads the file with Python's own plist parser, so the check does not depend on the
    // unarchiver under test. References are followed through '$objects' by their index. kind()
    // asks for bool before int because a Python bool is also an int. The keys travel as a JSON
    // array, since QJsonObject sorts its members and would lose the stored order.
    const QString script = QStringLiteral(R"(
import json, plistlib, sys
with open(sys.argv[1], 'rb') as f:
    p = plistlib.load(f)
objs = p['$objects']
def cls(o):
    return objs[o['$class'].data]['$classname'] if isinstance(o, dict) and '$class' in o else None
def kind(v):
    if v == '$null': return 'nil'
    if isinstance(v, bool): return 'bool'
    if isinstance(v, int): return 'int'
    if isinstance(v, float): return 'real'
    if isinstance(v, str): return 'string'
    return cls(v) or 'other'
out = {}
for o in objs:
    c = cls(o)
    if c in ('DVDResource', 'DVDPageData', 'DVDTitleData'):
        keys = [k for k in o if k != '$class']
        out[c] = {'keys': keys, 'kinds': {k: kind(objs[o[k].data]) for k in keys}}
        if c == 'DVDResource':
            out[c]['border'] = objs[o['borderColor'].data]['NSRGB'].decode()
print(json.dumps(out))
)");
    QString out, err;
    ASSERT_EQ(testsupport::runTool(QStringLiteral("python3"), { QStringLiteral("-c"), script, path }, &out, &err), 0)
        << err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(out.toUtf8()).object();

    const QJsonObject dvd = o[QStringLiteral("DVDResource")].toObject();
    EXPECT_EQ(dvd[QStringLiteral("keys")].toVariant().toStringList(), kResourceKeys);
    const QJsonObject kinds = dvd[QStringLiteral("kinds")].toObject();
    // The width of each value counts as well as its content: aspectType is 0 here and must still
    // be stored as an integer, not as a boolean.
    const std::vector<std::pair<const char*, const char*>> expectedKinds
        = { { "pageArray", "NSArray" }, { "customButtonImageResourceArray", "NSArray" },
              { "useBackMusicLengthAsPageDuration", "bool" }, { "useNoMenu", "bool" }, { "aspectType", "int" },
              { "autoPlayFirstTitle", "bool" }, { "playTitleSequence", "bool" }, { "loopVideo", "bool" },
              { "dvdBitrate", "int" }, { "dvdFormat", "int" }, { "borderColor", "NSColor" }, { "borderWidth", "real" },
              { "fillColor", "NSColor" }, { "showPlayButton", "bool" } };
    for (const auto& [key, kind] : expectedKinds)
        EXPECT_EQ(kinds[QLatin1String(key)].toString(), QLatin1String(kind)) << key;
    EXPECT_EQ(dvd[QStringLiteral("border")].toString(), QStringLiteral("0 1 0 1"));

    const QJsonObject list = o[QStringLiteral("DVDPageData")].toObject();
    EXPECT_EQ(list[QStringLiteral("keys")].toVariant().toStringList(),
        (QStringList { "titleDataArray", "name", "menuPage" }));
    EXPECT_EQ(
        list[QStringLiteral("kinds")].toObject()[QStringLiteral("menuPage")].toString(), QStringLiteral("DVDPage"));

    const QJsonObject title = o[QStringLiteral("DVDTitleData")].toObject();
    EXPECT_EQ(title[QStringLiteral("keys")].toVariant().toStringList(),
        (QStringList { "mediaDataArray", "name", "superPage", "menuItem" }));
    EXPECT_EQ(title[QStringLiteral("kinds")].toObject()[QStringLiteral("superPage")].toString(),
        QStringLiteral("DVDPageData"));
    // A title without a menu item still writes the key, as a reference to '$null', instead of
    // leaving it out.
    EXPECT_EQ(title[QStringLiteral("kinds")].toObject()[QStringLiteral("menuItem")].toString(), QStringLiteral("nil"));
}

TEST(DVDResource, ArchiveRoundTripRestoresSettingsPagesAndBackReferences)
{
    const Project project;
    QString error;
    const pf::Value root = pf::KeyedUnarchiver::unarchivedValue(archive(project.root()), &error);
    ASSERT_FALSE(root.isNil()) << error.toStdString();
    const pf::ValueArray parts = root.toArray();
    ASSERT_EQ(parts.size(), 2u);
    auto dvd = parts[1].toObject<DVDResource>();
    ASSERT_TRUE(dvd);
    const pf::ValueArray lists = parts[0].toArray();
    ASSERT_EQ(lists.size(), 1u);
    auto list = lists[0].toObject<DVDPageData>();
    ASSERT_TRUE(list);

    // Arrays and colours are skipped here and checked further down: the arrays by size and
    // content, the colours by their channels.
    for (const QString& key : kResourceKeys) {
        if (key.endsWith(QLatin1String("Array")) || key.endsWith(QLatin1String("Color")))
            continue;
        EXPECT_EQ(dvd->valueForKey(key), project.dvd->valueForKey(key)) << key.toStdString();
    }
    EXPECT_EQ(dvd->borderColor().rgba(), QColor(0, 255, 0).rgba());
    EXPECT_EQ(dvd->fillColor().rgb(), QColor(0, 0, 255).rgb());
    EXPECT_NEAR(dvd->fillColor().alphaF(), 0.5, 1e-3);
    EXPECT_EQ(dvd->customButtonImageResourceArray().size(), 1u);
    // Rebuilt, not read: the tables are not in the archive.
    EXPECT_EQ(dvd->itemInitialFrame4_3Array(), DVDResource::initialItemFrameArrayWithAspect(0));
    EXPECT_EQ(dvd->itemInitialFrame16_9Array(), DVDResource::initialItemFrameArrayWithAspect(1));
    EXPECT_EQ(dvd->initialPageItemFrameAtIndex(0), QRectF(60, 285, 200, 150));

    ASSERT_EQ(dvd->pageArray().size(), 1u);
    auto page = dvd->pageArray().front();
    // These compare pointers. The list page reached through the disc's page must be the very
    // object in the source list, not a second copy, and the same holds for the way back through
    // menuPage.
    EXPECT_EQ(page->media(), list);
    EXPECT_EQ(list->menuPage(), page);
    EXPECT_EQ(list->name(), QStringLiteral("Main"));
    EXPECT_FALSE(list->dvdPageView());
    ASSERT_EQ(list->titleDataArray().size(), 1u);
    auto title = list->titleDataArray().front();
    EXPECT_EQ(title->name(), QStringLiteral("Title 1"));
    EXPECT_EQ(title->superPage(), list);
    EXPECT_FALSE(title->titleDataView());
    ASSERT_EQ(title->mediaDataArray().size(), 1u);
    EXPECT_EQ(title->mediaDataArray().front()->name(), QStringLiteral("clip one"));
    EXPECT_EQ(dvd->noSubMenuArray(), DVDResource::PageList { page });
}

TEST(DVDResource, KeyMissingFromTheArchiveKeepsItsDefault)
{
    // The XML form is plain text, so a key can be altered with a simple replace. The counts below
    // make sure that each key occurs exactly once, so the replace touches one setting.
    const QByteArray xml = archive(pf::Value(changedResource()), pf::KeyedArchiver::Format::Xml);
    ASSERT_EQ(xml.count("<key>dvdBitrate</key>"), 1) << xml.toStdString();
    ASSERT_EQ(xml.count("<key>playTitleSequence</key>"), 1);
    EXPECT_FALSE(xml.contains("itemInitialFrame"));
    struct Case {
        const char* dropped;
        int64_t bitrate;
        bool sequence;
    };
    // The first case drops nothing and shows that the changed values do come through. In the
    // others just the dropped key falls back: without dvdBitrate the rate is 4000, while
    // playTitleSequence stays false.
    for (const Case& c : { Case { nullptr, 6500, false }, Case { "dvdBitrate", 4000, false },
             Case { "playTitleSequence", 6500, true } }) {
        SCOPED_TRACE(c.dropped ? c.dropped : "none");
        QByteArray data = xml;
        if (c.dropped) {
            const QByteArray key = QByteArray("<key>") + c.dropped + "</key>";
            // Renames the key instead of cutting it out, so its value still has a key and the
            // plist stays well formed. "dvdBitrate" becomes "dvdBitrateGone", a name the resource
            // does not ask for.
            data.replace(key, QByteArray("<key>") + c.dropped + "Gone</key>");
        }
        QString error;
        auto dvd = pf::KeyedUnarchiver::unarchivedObject<DVDResource>(data, &error);
        ASSERT_TRUE(dvd) << error.toStdString();
        EXPECT_EQ(dvd->dvdBitrate(), c.bitrate);
        EXPECT_EQ(dvd->playTitleSequence(), c.sequence);
        EXPECT_EQ(dvd->aspectType(), 0);
    }
}

TEST(DVDResource, GivesMoviesTheMenuSizeOfItsAspect)
{
    const QString clip = testsupport::ffmpegFixture(QStringLiteral("dvdresource_clip.mkv"),
        { "-f", "lavfi", "-i", "testsrc2=s=64x48:r=10:d=1", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
            "yuv420p" });
    ASSERT_FALSE(clip.isEmpty());
    for (const auto& [aspect, size] :
        { std::pair { int64_t(0), QSizeF(640, 480) }, std::pair { int64_t(1), QSizeF(854, 480) } }) {
        SCOPED_TRACE(aspect);
        auto movie = LMSegmentMovie::movieWithPath<TQMovie>(clip);
        ASSERT_TRUE(movie);
        // The clip is 64 by 48. Checking that its output size differs beforehand proves that the
        // later match comes from the call.
        ASSERT_NE(movie->videoOutputSize(), size);
        DVDResource dvd;
        dvd.setAspectType(aspect);
        dvd.changeVideoOutputSizeWithTQMovie(movie);
        EXPECT_EQ(movie->videoOutputSize(), size);
    }
    // A null movie must be accepted; the test passes here if the call simply returns.
    DVDResource().changeVideoOutputSizeWithTQMovie(nullptr);
}

TEST(DVDResource, ListPageAndItsRowViewDoNotKeepEachOtherAlive)
{
    auto view = std::make_shared<DVDPageDataView>();
    // Watches the list page without owning it. The inner block holds the sole strong reference the
    // test itself keeps, so once it ends the page must be gone, although page and view refer to
    // each other.
    std::weak_ptr<DVDPageData> gone;
    {
        auto list = std::make_shared<DVDPageData>();
        view->setPage(list);
        list->setDvdPageView(view);
        EXPECT_EQ(view->page(), list);
        gone = list;
    }
    EXPECT_TRUE(gone.expired());
    EXPECT_FALSE(view->page());
    // Back to the test's own reference: whatever hold the list page had on the view ended with it.
    EXPECT_EQ(view.use_count(), 1);
}
