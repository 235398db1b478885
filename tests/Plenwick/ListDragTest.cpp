// Dragging the list's rows inside the real main window, offscreen: the drop target and marker
// under the pointer, moves, merges and deletes when the drag ends, the pick-up from presses on
// the rows, and files dropped on the list arriving where the marker showed.
#include "Controller/ListEditViewController.h"

#include "AppExtention/Convert/DVDFileSource.h"
#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/DataResource.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/MediaSectionItem.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "Controller/MainWindowWidgetController.h"
#include "Core/MainThread.h"
#include "View/ListEditView/InsertLineView.h"
#include "View/ListEditView/ListHoverButtons.h"
#include "View/ListEditView/ListRowViews.h"
#include "View/ListEditView/ListTableView.h"

#include "ListFixtures.h"
#include "ProjectModelFixtures.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <map>
#include <set>

using namespace modelfixtures;

namespace {

using Kind = ListEditViewController::SelectedType;

class ListDrag : public listfixtures::ListWindowTest {
protected:
    void SetUp() override
    {
        ListWindowTest::SetUp();
        ListEditViewController::setChapterQuestion([](QWidget*) { return true; });
        // Tall enough for every sample row and the gap below the last, all inside the scroll view.
        showWindow(QSize(1100, 1000));
    }

    void TearDown() override
    {
        ListTableView::setDragRunner(nullptr);
        ListEditViewController::setChapterQuestion(nullptr);
        ListWindowTest::TearDown();
    }

    // A clip entry whose source is called `name`; the project holds the source.
    std::shared_ptr<MediaData> clip(const QString& name)
    {
        auto media = listfixtures::mediaNamed(name);
        label(media, name);
        return media;
    }
    std::shared_ptr<MediaData> clip(const char* name) { return clip(QString::fromLatin1(name)); }

    std::shared_ptr<MediaData> group(const std::vector<std::shared_ptr<MediaData>>& chapters, const char* name)
    {
        auto group = listfixtures::groupOf(chapters);
        label(group, QString::fromLatin1(name));
        return group;
    }

    std::shared_ptr<DVDTitleData> title(const std::vector<std::shared_ptr<MediaData>>& medias, const char* name)
    {
        auto title = listfixtures::titleOf(medias);
        label(title, QString::fromLatin1(name));
        return title;
    }

    std::shared_ptr<DVDPageData> page(const std::vector<std::shared_ptr<DVDTitleData>>& titles, const char* name)
    {
        auto page = listfixtures::pageOf(titles);
        label(page, QString::fromLatin1(name));
        return page;
    }

    void label(const std::shared_ptr<pf::Object>& object, const QString& name) { m_labels[object.get()] = name; }
    std::shared_ptr<pf::Object> labelled(const QString& name) const
    {
        for (const auto& [object, text] : m_labels) {
            auto kept = m_objects.find(object);
            if (text == name && kept != m_objects.end())
                return kept->second;
        }
        return nullptr;
    }

    // P1 [T1 (a b), T2 ({c1 c2} as g)], P2 [] — rows, in list coordinates:
    //   P1 10-50, T1 65-100, a 115-175, b 190-250, T2 265-300, g 315-375, c1 390-450,
    //   c2 465-525, P2 540-580; the last gap ends at 595.
    void showSample()
    {
        auto a = clip(QStringLiteral("a"));
        auto b = clip(QStringLiteral("b"));
        auto g = group({ clip(QStringLiteral("c1")), clip(QStringLiteral("c2")) }, "g");
        show({ page({ title({ a, b }, "T1"), title({ g }, "T2") }, "P1"), page({}, "P2") });
        keep();
    }

    // The labelled objects stay reachable by name.
    void keep()
    {
        m_objects.clear();
        for (const auto& p : m_delegate->dateResource()->dvdPageArray()) {
            m_objects[p.get()] = p;
            for (const auto& t : p->titleDataArray()) {
                m_objects[t.get()] = t;
                for (const auto& m : t->mediaDataArray()) {
                    m_objects[m.get()] = m;
                    for (const auto& c : m->subMediaArray())
                        m_objects[c.get()] = c;
                }
            }
        }
    }

    QString labelOf(const ListInsertAnchor& anchor) const
    {
        return std::visit(
            [this](const auto& value) -> QString {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, std::monostate>)
                    return {};
                else if constexpr (std::is_same_v<T, QString>)
                    return value;
                else
                    return value && m_labels.count(value.get()) ? m_labels.at(value.get()) : QStringLiteral("?");
            },
            anchor);
    }

    // The source name of a clip's section: copies made by moves keep it.
    static QString sourceOf(const std::shared_ptr<MediaData>& media)
    {
        auto item = media->sectionItem();
        auto resource = item ? item->superResource() : nullptr;
        return resource && resource->fileSource() ? resource->fileSource()->name() : QStringLiteral("?");
    }

    // The list's structure: pages in [], titles in (), groups in {}, clips by source name.
    QString structure() const
    {
        QStringList pages;
        for (const auto& p : m_delegate->dateResource()->dvdPageArray()) {
            QStringList titles;
            for (const auto& t : p->titleDataArray()) {
                QStringList medias;
                for (const auto& m : t->mediaDataArray()) {
                    if (!m->hasSubMedia()) {
                        medias << sourceOf(m);
                        continue;
                    }
                    QStringList chapters;
                    for (const auto& c : m->subMediaArray())
                        chapters << sourceOf(c);
                    medias << QLatin1Char('{') + chapters.join(QLatin1Char(' ')) + QLatin1Char('}');
                }
                titles << QLatin1Char('(') + medias.join(QLatin1Char(' ')) + QLatin1Char(')');
            }
            pages << QLatin1Char('[') + titles.join(QLatin1Char(' ')) + QLatin1Char(']');
        }
        return pages.join(QLatin1Char(' '));
    }

    // Every clip and chapter in the list with its section, which must point back at it.
    std::map<QString, std::shared_ptr<MediaSectionItem>> sections() const
    {
        std::map<QString, std::shared_ptr<MediaSectionItem>> found;
        auto note = [&](const std::shared_ptr<MediaData>& m) {
            EXPECT_EQ(m->sectionItem()->associatedMedia(), m) << sourceOf(m).toStdString();
            found[sourceOf(m)] = m->sectionItem();
        };
        for (const auto& p : m_delegate->dateResource()->dvdPageArray()) {
            for (const auto& t : p->titleDataArray()) {
                for (const auto& m : t->mediaDataArray()) {
                    if (!m->hasSubMedia())
                        note(m);
                    for (const auto& c : m->subMediaArray())
                        note(c);
                }
            }
        }
        return found;
    }

    // A row drag as the session reports it: the pointer moves to the point, the drag ends there.
    void dragTo(const std::shared_ptr<pf::Object>& entry, const QPointF& at)
    {
        uint64_t kind = Kind::SelectedMedia;
        if (std::dynamic_pointer_cast<DVDTitleData>(entry))
            kind = Kind::SelectedTitle;
        else if (std::dynamic_pointer_cast<DVDPageData>(entry))
            kind = Kind::SelectedPage;
        m_list->setSelection(kind, entry);
        m_table->draggingMovedToPoint(at);
        m_table->doOwnDragEndedAt(at);
        pf::MainThread::processEvents();
    }

    std::map<const void*, QString> m_labels;
    std::map<const void*, std::shared_ptr<pf::Object>> m_objects;
};

void send(QWidget* widget, QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

TEST_F(ListDrag, TheTargetAndMarkerFollowThePointerForEachKindOfRow)
{
    showSample();
    ASSERT_EQ(m_table->maxHeightOfFrame(), 595);
    ASSERT_TRUE(m_table->isPointInsideScrollView({ 300, 610 }));
    const double w = m_table->width();
    struct Case {
        const char* dragged;
        double x, y;
        uint64_t zone;
        int insertOrMerge;
        int insertedType; // with an insert
        const char* target; // the anchor, or the merge target
        double lineX, lineY, lineHeight; // lineHeight 0: no marker
    };
    const Case cases[] = {
        // A clip.
        { "a", 300, 5, 1, 0, 0, "", 0, 0, 0 },
        { "a", -1, 140, 0, 0, 0, "", 0, 0, 0 },
        { "a", w, 140, 0, 0, 0, "", 0, 0, 0 },
        { "a", 300, 30, 5, 1, 2, "P1", 70, 57.5, 1 },
        { "a", 300, 80, 4, 1, 3, "T1", 120, 107.5, 1 },
        { "a", 300, 140, 3, 2, 0, "a", 0, 0, 0 }, // over its own card: no box
        { "a", 300, 175, 3, 2, 0, "a", 0, 0, 0 },
        { "a", 300, 210, 3, 2, 0, "b", 120, 190, 60 },
        { "a", 100, 180, 3, 1, 3, "a", 120, 182.5, 1 }, // below a clip that is not its title's last
        { "a", 100, 255, 3, 1, 2, "b", 70, 257.5, 1 }, // below its title's last clip, x <= 120
        { "a", 120, 255, 3, 1, 2, "b", 70, 257.5, 1 },
        { "a", 121, 255, 3, 1, 3, "b", 120, 257.5, 1 },
        { "a", 300, 380, 3, 1, 4, "g", 170, 382.5, 1 }, // below a group: its first chapter
        { "a", 300, 330, 3, 2, 0, "g", 120, 315, 60 },
        { "a", 300, 400, 2, 1, 4, "g", 170, 382.5, 1 }, // upper half of the first chapter
        { "a", 100, 430, 2, 1, 4, "c1", 170, 457.5, 1 }, // lower half of a chapter not last
        { "a", 300, 470, 2, 1, 4, "c1", 170, 457.5, 1 },
        { "a", 300, 500, 2, 1, 4, "c2", 170, 532.5, 1 }, // lower half of the last chapter
        { "a", 170, 500, 2, 1, 4, "c2", 170, 532.5, 1 },
        { "a", 150, 500, 2, 1, 3, "c2", 120, 532.5, 1 },
        { "a", 120, 500, 2, 1, 4, "c2", 170, 532.5, 1 },
        { "a", 100, 500, 2, 1, 2, "c2", 70, 532.5, 1 },
        { "a", 300, 560, 5, 1, 2, "P2", 70, 587.5, 1 },
        { "a", 300, 600, 8, 1, 2, "P2", 70, 587.5, 1 }, // below all: the last page has no titles
        // A title: blocks T1 65-265, T2 265-540.
        { "T1", 300, 5, 1, 0, 0, "", 0, 0, 0 },
        { "T1", 300, 30, 5, 1, 2, "P1", 70, 57.5, 1 },
        { "T1", 300, 164, 6, 1, 2, "P1", 70, 57.5, 1 },
        { "T1", 300, 165, 6, 1, 2, "T1", 70, 257.5, 1 },
        { "T1", 300, 400, 6, 1, 2, "T1", 70, 257.5, 1 },
        { "T1", 300, 410, 6, 1, 2, "T2", 70, 532.5, 1 },
        { "T1", 300, 560, 5, 1, 2, "P2", 70, 587.5, 1 },
        { "T1", 300, 600, 8, 1, 2, "P2", 70, 587.5, 1 },
        // A page: blocks P1 10-540 (upper half above 267.5), P2 540-595.
        { "P2", 300, 5, 1, 1, 1, "FirstPage", 0, 5, 1 },
        { "P2", 300, 267, 7, 1, 1, "FirstPage", 0, 5, 1 },
        { "P2", 300, 268, 7, 1, 1, "P1", 0, 532.5, 1 },
        { "P2", 300, 559, 7, 1, 1, "P1", 0, 532.5, 1 },
        { "P2", 300, 560, 7, 1, 1, "P2", 0, 587.5, 1 },
        { "P2", 300, 600, 8, 1, 1, "P2", 0, 587.5, 1 },
        { "P2", -1, 100, 0, 0, 0, "", 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dragged << " at " << c.x << ", " << c.y);
        auto entry = labelled(QString::fromLatin1(c.dragged));
        ASSERT_TRUE(entry);
        const uint64_t kind = std::dynamic_pointer_cast<MediaData>(entry) ? Kind::SelectedMedia
            : std::dynamic_pointer_cast<DVDTitleData>(entry)              ? Kind::SelectedTitle
                                                                          : Kind::SelectedPage;
        m_list->setSelection(kind, entry);
        m_table->draggingMovedToPoint(QPointF(c.x, c.y));
        EXPECT_EQ(m_table->dragToType(), c.zone);
        EXPECT_EQ(m_table->insertOrMerge(), c.insertOrMerge);
        if (c.insertOrMerge == 1) {
            EXPECT_EQ(m_table->insertedType(), c.insertedType);
            EXPECT_EQ(labelOf(m_table->insertUnderData()), QString::fromLatin1(c.target));
        } else if (c.insertOrMerge == 2) {
            EXPECT_EQ(labelOf(m_table->mergeMedia()), QString::fromLatin1(c.target));
        }
        const QRectF line = c.lineHeight > 0 ? QRectF(c.lineX, c.lineY, w - c.lineX, c.lineHeight) : QRectF();
        EXPECT_EQ(m_table->insertLineFrame(), line);
        EXPECT_EQ(m_table->lineView()->geometry(), line.toRect());
    }

    // The merge box is drawn over the target's card, in green.
    m_list->setSelection(Kind::SelectedMedia, labelled(QStringLiteral("a")));
    m_table->draggingMovedToPoint(QPointF(300, 210));
    const QImage shot = m_table->grab().toImage();
    EXPECT_EQ(shot.pixelColor(120, 220), QColor(0, 255, 0));
    EXPECT_EQ(shot.pixelColor(300, 190), QColor(0, 255, 0));
    EXPECT_NE(shot.pixelColor(300, 220), QColor(0, 255, 0));

    // Beyond the scroll view the cursor announces a delete.
    EXPECT_EQ(m_table->dragCursorShape(), Qt::ArrowCursor);
    m_table->draggingMovedToPoint(QPointF(300, -5000));
    EXPECT_EQ(m_table->dragCursorShape(), Qt::ForbiddenCursor);
    EXPECT_TRUE(m_table->insertLineFrame().isEmpty());
}

TEST_F(ListDrag, DroppedClipsAndChaptersMoveOrMergeAndKeepTheirSections)
{
    struct Case {
        const char* dragged;
        double x, y;
        const char* after;
    };
    const Case cases[] = {
        { "a", 300, 140, "[(a b) ({c1 c2})] []" }, // onto its own card
        { "a", 300, 5, "[(a b) ({c1 c2})] []" }, // above the first row
        { "g", 300, 380, "[(a b) ({c1 c2})] []" }, // just below its own row
        { "g", 300, 430, "[(a b) ({c1 c2})] []" }, // among its own chapters
        { "a", 300, 210, "[({b a}) ({c1 c2})] []" },
        { "a", 300, 330, "[(b) ({c1 c2 a})] []" },
        { "c1", 300, 330, "[(a b) ({c2 c1})] []" },
        { "g", 300, 210, "[(a {b c1 c2})] []" },
        { "a", 300, 255, "[(b a) ({c1 c2})] []" },
        { "b", 100, 255, "[(a) (b) ({c1 c2})] []" },
        { "c1", 300, 80, "[(c1 a b) (c2)] []" },
        { "a", 300, 430, "[(b) ({c1 a c2})] []" },
        { "c1", 150, 500, "[(a b) (c2 c1)] []" },
        { "b", 300, 560, "[(a) ({c1 c2})] [(b)]" },
        { "a", 300, 600, "[(b) ({c1 c2})] [(a)]" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dragged << " to " << c.x << ", " << c.y);
        m_labels.clear();
        showSample();
        const auto before = sections();
        const auto sources = m_delegate->dateResource()->sectionDataResourceArray().size();
        dragTo(labelled(QString::fromLatin1(c.dragged)), QPointF(c.x, c.y));
        EXPECT_EQ(structure(), QString::fromLatin1(c.after));
        // Only moved: every section is still there, held by the clip that shows it.
        EXPECT_EQ(sections(), before);
        EXPECT_EQ(m_delegate->dateResource()->sectionDataResourceArray().size(), sources);
        EXPECT_EQ(m_table->insertOrMerge(), 0);
        EXPECT_FALSE(m_table->isOnlyMove());
    }

    // A merged clip is named as a group, its chapters after their sources; every entry has its
    // row in the list.
    m_labels.clear();
    showSample();
    dragTo(labelled(QStringLiteral("a")), QPointF(300, 210));
    const auto merged = m_delegate->dateResource()->dvdPageArray()[0]->titleDataArray()[0]->mediaDataArray();
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0]->name(), "Merge_Videos");
    ASSERT_EQ(merged[0]->subMediaArray().size(), 2u);
    EXPECT_EQ(merged[0]->subMediaArray()[1]->name(), "a_chapter_2");
    EXPECT_EQ(merged[0]->subMediaArray()[1]->superMediaData(), merged[0]);
    EXPECT_FALSE(merged[0]->sectionItem());
    for (const auto& chapter : merged[0]->subMediaArray()) {
        ASSERT_TRUE(chapter->mediaDataView());
        EXPECT_TRUE(chapter->mediaDataView()->widget()->isVisible());
    }
}

TEST_F(ListDrag, TitlesAndPagesMoveAsTheSameObjects)
{
    // Titles tA, tB, tC of one page; blocks 65-190, 190-315, 315-440; an empty page P2 at 440.
    struct Case {
        const char* dragged;
        double y;
        const char* after;
    };
    const Case titleCases[] = {
        { "tA", 283, "[(B) (A) (C)] []" }, // into the lower half of B
        { "tC", 30, "[(C) (A) (B)] []" },
        { "tB", 160, "[(A) (B) (C)] []" },
        { "tA", 460, "[(B) (C)] [(A)]" },
    };
    for (const Case& c : titleCases) {
        SCOPED_TRACE(c.dragged);
        m_labels.clear();
        show({ page({ title({ clip("A") }, "tA"), title({ clip("B") }, "tB"), title({ clip("C") }, "tC") }, "P1"),
            page({}, "P2") });
        keep();
        auto dragged = labelled(QString::fromLatin1(c.dragged));
        dragTo(dragged, QPointF(300, c.y));
        EXPECT_EQ(structure(), QString::fromLatin1(c.after));
        // The same title, with its row, wherever it went.
        bool present = false;
        for (const auto& p : m_delegate->dateResource()->dvdPageArray()) {
            for (const auto& t : p->titleDataArray()) {
                if (t == dragged) {
                    present = true;
                    EXPECT_EQ(t->superPage(), p);
                    EXPECT_TRUE(t->titleDataView()->widget()->isVisible());
                }
            }
        }
        EXPECT_TRUE(present);
    }

    // Pages P1, P2, P3 with a title each; blocks 10-190, 190-370, 370-550. P3 is current.
    const Case pageCases[] = {
        { "1", 313, "[(2x)] [(1x)] [(3x)]" },
        { "3", 5, "[(3x)] [(1x)] [(2x)]" },
        { "2", 200, "[(1x)] [(2x)] [(3x)]" },
    };
    for (const Case& c : pageCases) {
        SCOPED_TRACE(c.dragged);
        m_labels.clear();
        show({ page({ title({ clip("1x") }, "t1") }, "1"), page({ title({ clip("2x") }, "t2") }, "2"),
            page({ title({ clip("3x") }, "t3") }, "3") });
        keep();
        const auto pages = m_delegate->dateResource()->dvdPageArray();
        m_list->setCurrentDVDPage(pages[2]);
        dragTo(labelled(QString::fromLatin1(c.dragged)), QPointF(300, c.y));
        EXPECT_EQ(structure(), QString::fromLatin1(c.after));
        if (QByteArray(c.dragged) == "3") {
            // The page last in the list once the moved one was out becomes current.
            EXPECT_EQ(m_list->currentDVDPage(), pages[1]);
            EXPECT_TRUE(pages[2]->dvdPageView()->widget()->isVisible());
        }
    }
}

TEST_F(ListDrag, AnEntryDroppedOutsideTheListIsDeleted)
{
    const QPointF outside(300, -5000);
    showSample();
    auto a = std::dynamic_pointer_cast<MediaData>(labelled(QStringLiteral("a")));
    const auto source = a->sectionItem()->superResource();
    dragTo(a, outside);
    EXPECT_EQ(structure(), "[(b) ({c1 c2})] []");
    // Deleted, not moved: its source leaves the project.
    const auto resources = m_delegate->dateResource()->sectionDataResourceArray();
    EXPECT_EQ(std::count(resources.begin(), resources.end(), source), 0);
    EXPECT_EQ(resources.size(), 3u);

    dragTo(labelled(QStringLiteral("T2")), outside);
    EXPECT_EQ(structure(), "[(b)] []");
    dragTo(labelled(QStringLiteral("P1")), outside);
    EXPECT_EQ(structure(), "[]");
    // The last page dropped out: a new empty one takes its place.
    auto last = m_delegate->dateResource()->dvdPageArray().front();
    dragTo(last, outside);
    ASSERT_EQ(m_delegate->dateResource()->dvdPageArray().size(), 1u);
    EXPECT_NE(m_delegate->dateResource()->dvdPageArray().front(), last);
}

TEST_F(ListDrag, OnlyAPressOnACardThatThenMovesStartsADrag)
{
    showSample();
    int sessions = 0;
    QStringList formats;
    QByteArray payload = "unset";
    QSize picture;
    // The session ends on T2's row: the clip becomes that title's first one.
    ListTableView::setDragRunner([&](QDrag* drag) {
        ++sessions;
        formats = drag->mimeData()->formats();
        payload = drag->mimeData()->data(QStringLiteral("private.ListDragNoneItemType"));
        picture = drag->pixmap().size();
        m_table->draggingMovedToPoint(QPointF(300, 280));
        return m_table->mapToGlobal(QPointF(300, 280));
    });
    auto a = std::dynamic_pointer_cast<MediaData>(labelled(QStringLiteral("a")));
    auto b = std::dynamic_pointer_cast<MediaData>(labelled(QStringLiteral("b")));
    auto t1 = std::dynamic_pointer_cast<DVDTitleData>(labelled(QStringLiteral("T1")));
    QWidget* aRow = a->mediaDataView()->widget();
    QWidget* titleRow = t1->titleDataView()->widget();

    // Press and release: selected, nothing dragged.
    send(aRow, QEvent::MouseButtonPress, { 300, 25 }, Qt::LeftButton);
    send(aRow, QEvent::MouseButtonRelease, { 300, 25 }, Qt::NoButton);
    send(aRow, QEvent::MouseMove, { 310, 25 }, Qt::LeftButton);
    EXPECT_EQ(m_list->selectedData(), a);
    // A title pressed left of its card, then moved.
    send(titleRow, QEvent::MouseButtonPress, { 50, 15 }, Qt::LeftButton);
    send(titleRow, QEvent::MouseMove, { 60, 20 }, Qt::LeftButton);
    send(titleRow, QEvent::MouseButtonRelease, { 60, 20 }, Qt::NoButton);
    EXPECT_EQ(m_list->selectedData(), t1);
    // A hover button pressed, then moved; released off the button so that no sheet opens.
    QWidget* button = a->mediaDataView()->clipMarkEditView();
    ASSERT_TRUE(button);
    send(button, QEvent::MouseButtonPress, { 3, 3 }, Qt::LeftButton);
    send(button, QEvent::MouseMove, { 8, 8 }, Qt::LeftButton);
    send(button, QEvent::MouseButtonRelease, { -50, -50 }, Qt::NoButton);
    EXPECT_FALSE(m_table->isClickWndBtn());
    EXPECT_EQ(sessions, 0);
    EXPECT_EQ(structure(), "[(a b) ({c1 c2})] []");

    // The card pressed and moved: one session carrying only the private type and the
    // snapshot, and the drop moves the clip.
    QWidget* bRow = b->mediaDataView()->widget();
    send(bRow, QEvent::MouseButtonPress, { 300, 25 }, Qt::LeftButton);
    send(bRow, QEvent::MouseMove, { 302, 27 }, Qt::LeftButton);
    send(bRow, QEvent::MouseButtonRelease, { 302, 27 }, Qt::NoButton);
    EXPECT_EQ(sessions, 1);
    EXPECT_EQ(formats, QStringList { QStringLiteral("private.ListDragNoneItemType") });
    EXPECT_TRUE(payload.isEmpty());
    EXPECT_EQ(picture, bRow->size());
    EXPECT_EQ(structure(), "[(a) (b {c1 c2})] []");
}

TEST_F(ListDrag, DroppedFilesArriveWhereTheMarkerShowed)
{
    showSample();
    auto dropFiles = [&](const QStringList& paths, const QPointF& at) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        mime.setUrls(urls);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_table, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_table, &move);
        EXPECT_TRUE(move.isAccepted());
        EXPECT_FALSE(m_table->insertLineFrame().isEmpty());
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_table, &drop);
        bool sheetSeen = false;
        EXPECT_TRUE(testsupport::processEventsUntil(
            [&] {
                if (m_list->importWindow() && m_list->importWindow()->isVisible())
                    sheetSeen = true;
                return sheetSeen && !m_list->importWindow()->isVisible();
            },
            std::chrono::seconds(30)))
            << "the import sheet came and went";
        pf::MainThread::processEvents();
    };
    auto p1 = std::dynamic_pointer_cast<DVDPageData>(labelled(QStringLiteral("P1")));
    auto b = std::dynamic_pointer_cast<MediaData>(labelled(QStringLiteral("b")));

    // Two clips over the page row: two new titles at the top of the page, in order.
    dropFiles({ copyOf(framesClip(15), QStringLiteral("one.mkv")), copyOf(framesClip(20), QStringLiteral("two.mkv")) },
        { 300, 30 });
    EXPECT_EQ(structure(), "[(one.mkv) (two.mkv) (a b) ({c1 c2})] []");
    EXPECT_EQ(p1->titleDataArray()[0]->superPage(), p1);
    EXPECT_EQ(p1->titleDataArray()[1]->name(), "Title_2");

    // A clip over b's card: b turns into a group of itself and the clip.
    const QPointF onB = b->mediaDataView()->contentFrame().center();
    dropFiles({ copyOf(framesClip(15), QStringLiteral("three.mkv")) }, onB);
    EXPECT_EQ(structure(), "[(one.mkv) (two.mkv) (a {b three.mkv}) ({c1 c2})] []");
    EXPECT_EQ(b->subMediaArray()[1]->superMediaData(), b);

    // A file with chapters (taken) over the lower half of c1: its chapters join the group
    // right after c1, its own group does not.
    auto c1 = std::dynamic_pointer_cast<MediaData>(labelled(QStringLiteral("c1")));
    const QRectF c1Card = c1->mediaDataView()->contentFrame();
    dropFiles({ copyOf(chapterClip(), QStringLiteral("ch.mkv")) }, { 300, c1Card.bottom() - 5 });
    EXPECT_EQ(structure(), "[(one.mkv) (two.mkv) (a {b three.mkv}) ({c1 ch.mkv ch.mkv ch.mkv c2})] []");
    EXPECT_EQ(m_table->insertOrMerge(), 0);
    EXPECT_TRUE(m_table->insertLineFrame().isEmpty());

    // With a sheet on the window, files are refused.
    QDialog sheet(m_controller->window());
    sheet.setWindowModality(Qt::WindowModal);
    sheet.show();
    QMimeData mime;
    mime.setUrls({ QUrl::fromLocalFile(copyOf(framesClip(15), QStringLiteral("four.mkv"))) });
    QDragMoveEvent refused(QPoint(300, 30), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_table, &refused);
    EXPECT_FALSE(refused.isAccepted());
    sheet.hide();
}

TEST_F(ListDrag, ADropImportOutlivesTheMainWindowGoingAwayWithoutTouchingTheList)
{
    showSample();
    const auto sources = m_delegate->dateResource()->sectionDataResourceArray().size();
    QMimeData mime;
    mime.setUrls({ QUrl::fromLocalFile(copyOf(framesClip(15), QStringLiteral("late.mkv"))) });
    const QPoint at(300, 30);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_table, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_table, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_table, &drop);
    ASSERT_TRUE(drop.isAccepted());

    // The window and its list go before the import's thread first reaches them.
    std::weak_ptr<ListEditViewController> list = m_list;
    m_delegate->setMainController(nullptr);
    m_table = nullptr;
    m_list.reset();
    m_controller.reset();
    EXPECT_TRUE(testsupport::processEventsUntil([&] { return list.expired(); }, std::chrono::seconds(30)))
        << "the import still holds the list pane";
    // Nothing was imported for a list that is gone.
    EXPECT_EQ(m_delegate->dateResource()->sectionDataResourceArray().size(), sources);
}
