/*
 * Checks what menu items, menu pages and the library answer about themselves, and what survives a
 * copy or a trip through an archive. The tests build small object graphs with the shared builders,
 * then read derived answers, call copy(), or send the graph through roundTrip(), which archives it
 * to bytes and reads back new objects. Links matter as much as values: a jump, a parent or the
 * owner of a text source has to point into the new graph, not at the old one. The last test covers
 * sizes too large to be accepted from an archive.
 */
#include "DiscBuilders.h"

#include "Core/KeyedArchive.h"
#include "DVDLibrary/DVDMenuBackgroundResource.h"

#include <gtest/gtest.h>

namespace {

QImage solid(const QColor& c, int w = 8, int h = 8)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(c);
    return image;
}

// Writes a DVDMenuItem archive as older versions did, with the "itemBehind" key.
class LegacyItem : public DVDMenuItem {
public:
    // Gives the base name so that the data reads as an ordinary DVDMenuItem and not as a class
    // known only to this test.
    QString className() const override { return QStringLiteral("DVDMenuItem"); }
    void encodeWithCoder(pf::KeyedArchiver& coder) const override
    {
        // The regular keys are written too, so the archive holds a level as well as the older key
        // and the reader has to settle between them.
        DVDMenuItem::encodeWithCoder(coder);
        coder.encodeBool(true, QStringLiteral("itemBehind"));
    }
};

// Failures are recorded with EXPECT because ASSERT cannot be used in a function that returns a
// value. The result can therefore be null, and a caller that goes on to use it should check it
// first.
template <class T>
std::shared_ptr<T> roundTrip(const std::shared_ptr<pf::Object>& object)
{
    QString error;
    const QByteArray data = pf::KeyedArchiver::archivedData(pf::Value(object), &error);
    EXPECT_FALSE(data.isEmpty()) << error.toStdString();
    auto back = pf::KeyedUnarchiver::unarchivedObject<T>(data, &error);
    EXPECT_NE(back, nullptr) << error.toStdString();
    return back;
}

} // namespace

TEST(DVDMenuItemModel, DerivedAnswers)
{
    // titleItem() comes with a jump to itself, which is what makes the slot valid here; the button
    // has none until a test sets one.
    auto slot = titleItem();
    auto play = button(QStringLiteral("x-play"));
    auto text = staticText();
    text->setTextSource(std::make_shared<TextSourceDouble>());

    EXPECT_TRUE(slot->isVideoItem());
    EXPECT_FALSE(slot->isStaticItem());
    EXPECT_TRUE(slot->isValid());
    EXPECT_TRUE(slot->highlightModeEmptyInDVD());
    EXPECT_TRUE(play->isButtonItem());
    EXPECT_FALSE(play->isValid()) << "a button without a jump";
    EXPECT_FALSE(play->highlightModeEmptyInDVD());
    EXPECT_TRUE(text->isStaticItem());
    EXPECT_TRUE(text->isValid()) << "static items are valid without a jump";
    EXPECT_FALSE(text->isTextItem()) << "needs is_text_item too";
    // The text source alone is not enough: this call sets the flag that is_text_item() reports,
    // and isTextItem() wants both.
    text->useTextSource(true);
    EXPECT_TRUE(text->isTextItem());
    EXPECT_FALSE(text->highlightModeEmptyInDVD());
    EXPECT_EQ(text->imageAtTime(0).size(), QSize(40, 20)) << "a text item shows its text source";

    slot->setDisabled(true);
    EXPECT_FALSE(slot->isValid()) << "disabled wins over a jump";
    EXPECT_TRUE(slot->imageAtTime(0).isNull());
    // The limit is inclusive: -99 is still in front and -100 is behind.
    slot->setLevel(-99);
    EXPECT_FALSE(slot->itemBehind());
    slot->setLevel(-100);
    EXPECT_TRUE(slot->itemBehind());

    // The still picture: the jump target's answer when it has one, else the item's own.
    auto other = titleItem();
    other->setUseStaticImage(true);
    other->setMenuStaticImage(solid(Qt::green));
    // Both items hold a picture of their own, so the colour tells whose answer was taken: red from
    // the item, green from the target of its jump.
    auto item = titleItem();
    item->setUseStaticImage(true);
    item->setMenuStaticImage(solid(Qt::red));
    EXPECT_EQ(item->validStaticImage().pixelColor(0, 0), QColor(Qt::red)) << "leading to itself";
    item->setJump(other);
    EXPECT_EQ(item->validStaticImage().pixelColor(0, 0), QColor(Qt::green));
    // The lookup has to end although each item names the other as its target. Only some picture is
    // required, not which of the two.
    other->setJump(item); // two items leading to each other
    EXPECT_FALSE(item->validStaticImage().isNull());
    item->setJump(std::make_shared<TitleResourceDouble>());
    // The red picture is still stored, but with the flag off it no longer serves as a fallback for
    // a target that offers none.
    item->setUseStaticImage(false);
    EXPECT_TRUE(item->validStaticImage().isNull());
}

TEST(DVDMenuModel, Answers)
{
    struct Aspect {
        QSizeF size;
        int64_t type;
    };
    // 720 / 540 and 640 / 480 are both 1.33 and give type 0, while 854 / 480 is about 1.78 and
    // gives type 1. An empty size must not fail and counts as type 1.
    for (const Aspect& a : {Aspect{{720, 540}, 0}, Aspect{{640, 480}, 0}, Aspect{{854, 480}, 1}, Aspect{{0, 0}, 1}}) {
        DVDMenu m;
        m.setMenuSize(a.size);
        EXPECT_EQ(m.aspectType(), a.type) << a.size.width() << "x" << a.size.height();
    }
    EXPECT_EQ(DVDMenu::menuSizeForAspectType(0), QSizeF(640, 480));
    // A type that is neither 0 nor 1 gets the wide size.
    EXPECT_EQ(DVDMenu::menuSizeForAspectType(3), QSizeF(854, 480));

    auto m = page({});
    m->setName(QStringLiteral("Classic"));
    // The identifier joins category, name and aspect type with dashes. An empty category is left
    // out along with its dash, and the last figure follows the menu size: 640 by 480 gives 0, 854
    // by 480 gives 1.
    EXPECT_EQ(m->identifier(), "Classic-0");
    m->setCategory(QStringLiteral("Travel"));
    m->setMenuSize(QSizeF(854, 480));
    EXPECT_EQ(m->identifier(), "Travel-Classic-1");

    auto first = button(QStringLiteral("round-next")), second = button(QStringLiteral("square-next"));
    auto pre = button(QStringLiteral("round-pre"));
    auto slot = titleItem();
    auto sub = page({});
    pre->setJump(sub);
    // The order of the list decides both answers. Two buttons end in "next" and the later one is
    // found; for the play jump, pre leads to a page and first leads nowhere, so the slot is the
    // first that fits.
    m->setItems({pre, first, slot, second});
    EXPECT_EQ(m->buttonForButtonType(QStringLiteral("next")), second) << "the later one";
    EXPECT_EQ(m->buttonForButtonType(QStringLiteral("play")), nullptr);
    EXPECT_EQ(m->menuPlayJump(), slot) << "the first jump that is not a page";

    // The factors are 640 / 1920 = 0.333 and 480 / 1080 = 0.444. Fitting takes the smaller, giving
    // 640 by 360 with (480 - 360) / 2 = 60 below; covering takes the larger, giving 853.33 by 480
    // with x at (640 - 853.33) / 2 = -106.67.
    EXPECT_EQ(DVDMenu::scaleRectIn(QRectF(0, 0, 1920, 1080), QRectF(0, 0, 640, 480)), QRectF(0, 60, 640, 360));
    EXPECT_EQ(DVDMenu::scaleRectFull(QRectF(0, 0, 1920, 1080), QRectF(0, 0, 640, 480)), QRectF(-106.66666666666669, 0, 853.3333333333334, 480));
    // The origin of the target is added to the centring: 20 + 60 = 80.
    EXPECT_EQ(DVDMenuItem::scaleRectIn(QRectF(0, 0, 1920, 1080), QRectF(10, 20, 640, 480)), QRectF(10, 80, 640, 360));
    // A tiny picture is enlarged at most a hundredfold.
    EXPECT_NEAR(DVDMenu::scaleRectIn(QRectF(0, 0, 1, 1), QRectF(0, 0, 640, 480)).width(), 100, 1e-4);
}

TEST(DVDMenuModel, CopyIsDeepForItemsAndTextSources)
{
    auto text = staticText();
    auto source = std::make_shared<TextSourceDouble>();
    source->text = QStringLiteral("Holiday");
    text->setTextSource(source);
    text->useTextSource(true);
    auto slot = titleItem();
    auto m = page({text, slot});
    m->setName(QStringLiteral("n"));
    // Set to a value other than 0 so that the copy's 0 shows the number was not carried over.
    m->setMenuID(42);

    auto copy = std::dynamic_pointer_cast<DVDMenu>(m->copy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "n");
    EXPECT_EQ(copy->menuID(), 0) << "not a key";
    ASSERT_EQ(copy->items().size(), 2u);
    auto textCopy = std::dynamic_pointer_cast<DVDMenuItem>(copy->items()[0]);
    auto slotCopy = std::dynamic_pointer_cast<DVDMenuItem>(copy->items()[1]);
    EXPECT_NE(textCopy, text);
    EXPECT_NE(slotCopy, slot);
    EXPECT_EQ(slotCopy->frame(), slot->frame());
    EXPECT_EQ(slotCopy->frameResource(), slot->frameResource()) << "resources are shared";
    auto sourceCopy = std::dynamic_pointer_cast<TextSourceDouble>(textCopy->textSource());
    ASSERT_NE(sourceCopy, nullptr);
    EXPECT_NE(sourceCopy, source);
    EXPECT_EQ(sourceCopy->text, "Holiday");
    // The text source refers to its item weakly, and the copy has to be tied to the copied item;
    // otherwise it would still name an item on the original page.
    EXPECT_EQ(sourceCopy->owner.lock(), textCopy);
}

TEST(DVDMenuModel, ArchiveRoundTrip)
{
    auto background = std::make_shared<DVDMenuBackgroundResource>();
    background->setName(QStringLiteral("AColor_01"));
    background->setPath(QStringLiteral("backgrounds/AColor_01.png"));
    background->setIsResource(true);
    // The fractions used here are exact in binary, so the values can be compared for equality
    // after the trip.
    auto slot = titleItem(QRectF(12.5, 30, 200, 150.25));
    slot->setRotation(-7.5);
    slot->setLevel(3);
    slot->setUseFrame(true);
    auto play = button(QStringLiteral("round-play"));
    play->setDisabled(true);
    play->setUseStaticImage(true);
    play->setMenuStaticImage(solid(Qt::red));
    auto parent = titleItem();
    // The parent is an item on another page, so that page goes into the same library, ahead of
    // this one, and the link can be checked against it.
    auto holder = page({parent});
    auto m = page({slot, play}, parent);
    m->setMenuSize(QSizeF(854, 480));
    m->setDuration(12.5);
    m->setBackgroundResource(background);
    m->setBackgroundImageRect(QRectF(1, 2, 300, 200));
    m->setBackgroundImageDrawMode(1);
    m->setThumbnailPath(QStringLiteral("thumb.png"));
    m->setCategory(QStringLiteral("c"));
    m->setName(QStringLiteral("n"));
    m->setUse_menu_drawer(true);
    auto dvd = std::make_shared<DVDLibrary>();
    dvd->setMenus({holder, m});

    auto back = roundTrip<DVDLibrary>(dvd);
    ASSERT_NE(back, nullptr);
    auto backMenu = std::dynamic_pointer_cast<DVDMenu>(back->menus()[1]);
    ASSERT_NE(backMenu, nullptr);
    EXPECT_EQ(backMenu->menuSize(), QSizeF(854, 480));
    EXPECT_EQ(backMenu->duration(), 12.5);
    EXPECT_EQ(backMenu->backgroundImageRect(), QRectF(1, 2, 300, 200));
    EXPECT_EQ(backMenu->backgroundImageDrawMode(), 1);
    EXPECT_EQ(backMenu->thumbnailPath(), "thumb.png");
    // Puts three restored values together: the category, the name and the wide menu size.
    EXPECT_EQ(backMenu->identifier(), "c-n-1");
    EXPECT_TRUE(backMenu->use_menu_drawer());
    ASSERT_NE(backMenu->backgroundResource(), nullptr);
    EXPECT_EQ(backMenu->backgroundResource()->path(), "backgrounds/AColor_01.png");
    EXPECT_TRUE(backMenu->backgroundResource()->isResource());
    // Compares identity, not content: the parent must be the very item on the restored first page,
    // not a second object with equal values.
    EXPECT_EQ(backMenu->parent(), std::dynamic_pointer_cast<DVDMenu>(back->menus()[0])->items()[0]);

    auto backSlot = std::dynamic_pointer_cast<DVDMenuItem>(backMenu->items()[0]);
    auto backPlay = std::dynamic_pointer_cast<DVDMenuItem>(backMenu->items()[1]);
    EXPECT_EQ(backSlot->frame(), QRectF(12.5, 30, 200, 150.25));
    EXPECT_EQ(backSlot->rotation(), -7.5);
    EXPECT_EQ(backSlot->level(), 3);
    EXPECT_TRUE(backSlot->useFrame());
    // A jump to itself must come back as a jump to the new item.
    EXPECT_EQ(backSlot->jump(), backSlot);
    EXPECT_EQ(backSlot->frameResource()->name(), "01");
    EXPECT_EQ(backSlot->frameResource()->mask(), "frames/01-mask.png");
    EXPECT_TRUE(backPlay->disabled());
    EXPECT_TRUE(backPlay->useStaticImage());
    EXPECT_EQ(backPlay->menuStaticImage().pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(backPlay->buttonResource()->name(), "round-play");
}

TEST(DVDMenuItemModel, ArchiveWithTheLegacyKeyAndTextSource)
{
    auto legacy = std::make_shared<LegacyItem>();
    // A level that differs from -100, so the result shows which of the two keys won.
    legacy->setLevel(5);
    auto source = std::make_shared<TextSourceDouble>();
    source->text = QStringLiteral("Title");
    legacy->setTextSource(source);
    legacy->useTextSource(true);
    auto back = roundTrip<DVDMenuItem>(legacy);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->className(), "DVDMenuItem");
    EXPECT_EQ(back->level(), -100) << "the older key is applied after the key list";
    EXPECT_TRUE(back->is_text_item());
    auto backSource = std::dynamic_pointer_cast<TextSourceDouble>(back->textSource());
    ASSERT_NE(backSource, nullptr);
    EXPECT_EQ(backSource->text, "Title");
    EXPECT_EQ(backSource->owner.lock(), back) << "the unarchived item owns its text source";

    // The counter-case: without the older key the stored level comes back unchanged.
    auto plain = titleItem();
    plain->setLevel(5);
    EXPECT_EQ(roundTrip<DVDMenuItem>(plain)->level(), 5);
}

TEST(DVDMenuModel, AnArchiveAskingForAHugeCanvasIsRefused)
{
    // A damaged or crafted archive: sizes that would need gigabytes of bitmap.
    auto huge = titleItem(QRectF(10, 10, 65536, 65536));
    auto sane = titleItem(QRectF(10, 10, 200, 150));
    auto m = page({huge, sane});
    m->setMenuSize(QSizeF(65536, 65536));
    // The archive as a whole still loads. Only the oversized values are dropped: the page gets the
    // default size and the huge item an empty frame, while its neighbour keeps its own.
    auto back = roundTrip<DVDMenu>(m);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->menuSize(), DVDMenu().menuSize()) << "the size is refused, the default kept";
    EXPECT_TRUE(back->imageAtTime(0).isNull());
    const auto items = back->items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(std::dynamic_pointer_cast<DVDMenuItem>(items[0])->frame(), QRectF());
    EXPECT_EQ(std::dynamic_pointer_cast<DVDMenuItem>(items[1])->frame(), QRectF(10, 10, 200, 150));
    // The largest canvas still loads.
    m->setMenuSize(QSizeF(4096, 4096));
    // The bound is inclusive, and 4096 by 4096 at four bytes a pixel is 64 MiB. The huge item is
    // still on this page and does not affect the page size.
    EXPECT_EQ(roundTrip<DVDMenu>(m)->menuSize(), QSizeF(4096, 4096));
}
