// A photo on a slideshow timeline: the records it starts with, its displayed size and length,
// the pictures it hands the renderers, copies, equality and archives; and the background record
// drawing a photo imported into a pool.
#include "ResourceFixtures.h"

#include "KZ/Model/Render/KZBackEditSlideshow.h"
#include "KZ/Model/Render/KZRenderEditCrop.h"
#include "KZ/Model/Render/KZRenderEditEffect.h"
#include "KZ/Model/Render/KZRenderEditRotate.h"
#include "KZ/Model/Render/KZRenderEditTrim.h"
#include "KZ/Model/Render/KZRenderItem.h"

#include "Core/ClassRegistry.h"
#include "Core/KeyedArchive.h"
#include "support/ArchiveSupport.h"
#include "support/PixelSupport.h"

#include <QPainter>

#include <cmath>

using resourcefixtures::quarterPicture;
using resourcefixtures::ResourceTest;

namespace {

using ForgedRenderItem = testsupport::Forged<KZRenderItem>;

// An item made without a file, for what the info alone answers.
std::shared_ptr<KZResourceItem> infoItem(int64_t type, const char* hash, const pf::ValueDictionary& info)
{
    // The ID is "T", a type letter and the hash, so an image with hash "1001" gets "TI1001". The
    // ID has to end in the same hash, because initWithType refuses a pair that disagrees. Every
    // type but an image gets the letter V, so this helper suits pictures and videos; the audio
    // item further down is built by hand.
    const QString letter = type == KZResourceImage ? QStringLiteral("I") : QStringLiteral("V");
    return KZResourceItem::initWithType(type, QStringLiteral("T") + letter + QLatin1String(hash), hash, info);
}

// Item equality goes by type and hash, so two calls with the default hash give separate items that
// compare equal. Pass another hash to get a different photo.
std::shared_ptr<KZResourceItem> photoOf(const QSizeF& resolution, const char* hash = "1001")
{
    return infoItem(KZResourceImage, hash, { { KZResourceItem::kInfoResolution, resolution } });
}

// The hash is fixed, so two clips made here count as the same resource even when their size or
// length differs.
std::shared_ptr<KZResourceItem> clipOf(const QSizeF& resolution, float duration)
{
    return infoItem(KZResourceVideo, "2002",
        { { KZResourceItem::kInfoResolution, resolution }, { KZResourceItem::kInfoDuration, duration } });
}

using testsupport::archived;

using testsupport::expectNear;
using testsupport::pixelFromBottom;

// For tests that need a stored file behind the item. Those that ask about sizes, trims, copies or
// equality use plain TEST with infoItem and touch no pool.
class RenderItem : public ResourceTest {
protected:
    std::shared_ptr<KZResourceItem> importPicture(const QString& name, const QImage& picture)
    {
        // The pool imports from a path, so the picture is first saved as a PNG in the user folder.
        // The name becomes the file name, so each picture within a test needs its own.
        auto item = importItem(userPicture(name + QStringLiteral(".png"), picture));
        // A fatal ASSERT is not possible in a function that returns a value, so a failed import is
        // reported here and may still return null. Callers check before they use the item.
        EXPECT_TRUE(item) << name.toStdString();
        return item;
    }
};

} // namespace

TEST(RenderItemMaking, APictureHasNoTrimAVideoATrimOfItsLengthAndNoResourceNoItem)
{
    // A missing resource gives a null item, not an item with an empty resource.
    EXPECT_FALSE(KZRenderItem::renderItemOf(nullptr));

    const auto photo = KZRenderItem::renderItemOf(photoOf(QSizeF(4000, 3000)));
    ASSERT_TRUE(photo);
    EXPECT_FALSE(photo->oTrim());
    EXPECT_FALSE(photo->bIsDirty());
    EXPECT_FALSE(photo->oCrop()->isEdited());
    EXPECT_FALSE(photo->oRotate()->isEdited());
    EXPECT_TRUE(photo->oEffect()->isEqual(KZRenderEditEffect::editEffect()));

    // 2.5 and 0.5 are exact in binary floating point, so the lengths below can be compared with
    // EXPECT_EQ.
    const auto clip = KZRenderItem::renderItemOf(clipOf(QSizeF(64, 48), 2.5f));
    ASSERT_TRUE(clip);
    ASSERT_TRUE(clip->oTrim());
    EXPECT_EQ(clip->oTrim()->dDuration(), 2.5f);
    EXPECT_EQ(clip->renderDisplayDuration(), 2.5f);
    // Moving the start of the trim to 0.5 leaves 2.5 - 0.5 = 2.0 seconds. The displayed length
    // follows the trim record, not the duration in the resource info.
    clip->oTrim()->setDTrimMin(0.5f);
    EXPECT_EQ(clip->renderDisplayDuration(), 2.0f) << "the kept stretch";
    // A photo has no trim to measure, so its length is zero.
    EXPECT_EQ(photo->renderDisplayDuration(), 0.0f);
}

TEST(RenderItemMaking, TheDisplaySizeTurnsWithQuarterTurns)
{
    struct Case {
        int turns; // counter-clockwise quarters
        QSizeF size;
        float ratio;
    };
    // An odd number of quarter turns swaps the sides, an even number restores them. The ratio
    // follows the swapped size: 3000 / 4000 = 0.75.
    const Case cases[] = {
        { 0, QSizeF(4000, 3000), 4000.0f / 3000.0f },
        { 1, QSizeF(3000, 4000), 0.75f },
        { 2, QSizeF(4000, 3000), 4000.0f / 3000.0f },
        { 3, QSizeF(3000, 4000), 0.75f },
    };
    for (const Case& c : cases) {
        // A new item for each case, because turns add up on the rotate record.
        const auto item = KZRenderItem::renderItemOf(photoOf(QSizeF(4000, 3000)));
        for (int i = 0; i < c.turns; ++i)
            item->oRotate()->rotateL();
        EXPECT_EQ(item->renderDisplaySize(), c.size) << c.turns;
        EXPECT_EQ(item->renderDisplayRatio(), c.ratio) << c.turns;
    }

    const auto clip = KZRenderItem::renderItemOf(clipOf(QSizeF(64, 48), 1));
    // One turn clockwise must swap the sides just as one counter-clockwise does: 64 x 48 becomes
    // 48 x 64.
    clip->oRotate()->rotateR();
    EXPECT_EQ(clip->renderDisplaySize(), QSizeF(48, 64)) << "a video by its resolution";

    // Neither picture nor video: nothing to show.
    const auto audio = KZRenderItem::renderItemOf(KZResourceItem::initWithType(KZResourceAudio,
        QStringLiteral("TA3003"), QStringLiteral("3003"), { { KZResourceItem::kInfoDuration, 1.0f } }));
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->renderDisplaySize(), QSizeF(0, 0));
    // NaN compares unequal even to itself, so the ratio of a 0 x 0 size needs isnan instead of
    // EXPECT_EQ.
    EXPECT_TRUE(std::isnan(audio->renderDisplayRatio()));
}

TEST_F(RenderItem, PicturesForRenderingAreReducedToTheirLimitUnedited)
{
    // Both pictures are 4:3, like the photo in the sums below. One is larger than the fitted
    // limit, the other smaller, so the second shows that nothing is enlarged.
    const auto large = KZRenderItem::renderItemOf(importPicture(QStringLiteral("large"), quarterPicture(900, 675)));
    const auto small = KZRenderItem::renderItemOf(importPicture(QStringLiteral("small"), quarterPicture(600, 450)));
    ASSERT_TRUE(large && small);
    // The edits are the renderer's to apply: a turned photo comes as stored.
    large->oRotate()->rotateL();

    struct Case {
        const char* what;
        std::shared_ptr<KZRenderItem> item;
        // Picks the quality: 1 allows a margin of one fifth over the fitted size, 0 keeps to the
        // fitted size.
        int64_t type;
        QSizeF size;
    };
    const Case cases[] = {
        // 720 x 480 fitted to 4:3 is 640 x 480, then 768 x 576 with the margin.
        { "full quality, reduced", large, 1, QSizeF(768, 576) },
        { "full quality, smaller than the limit", small, 1, QSizeF(600, 450) },
        { "preview, the limit as given", large, 0, QSizeF(640, 480) },
        { "preview, smaller than the limit", small, 0, QSizeF(600, 450) },
    };
    for (const Case& c : cases) {
        const pf::image::Image image = c.item->originalImage(c.type, 0, QSizeF(720, 480), false);
        ASSERT_FALSE(image.isNull()) << c.what;
        // Comparing the whole extent also checks that the picture starts at the origin. If the
        // quarter turn set above were applied, the large picture would come out taller than wide
        // and fail here.
        EXPECT_EQ(image.extent(), QRectF(QPointF(0, 0), c.size)) << c.what;
    }
    // A tall limit is fitted by its width: 720 x 540, then 864 x 648.
    EXPECT_EQ(large->originalImage(1, 0, QSizeF(720, 1000), false).extent().size(), QSizeF(864, 648));

    // A limit that is no size is refused without loading anything.
    EXPECT_TRUE(large->originalImage(1, 0, QSizeF(0, 480), true).isNull());
    // The refused call asked for a persistent picture, so a load would have left this flag set.
    // The earlier calls were not persistent and leave it clear.
    EXPECT_FALSE(large->oResource()->bLoadSource());
}

TEST_F(RenderItem, APersistentPictureStaysLoadedAndAnotherIsReleased)
{
    const auto item = KZRenderItem::renderItemOf(importPicture(QStringLiteral("p"), quarterPicture(120, 90)));
    ASSERT_TRUE(item);
    struct Case {
        int64_t type;
        bool persistent;
    };
    // Each quality is tried both ways, since type 0 loads through the preview flag and type 1
    // through the source flag.
    const Case cases[] = { { 0, false }, { 0, true }, { 1, false }, { 1, true } };
    for (const Case& c : cases) {
        const auto resource = item->oResource();
        // Both flags are cleared so that each case starts unloaded; otherwise the persistent case
        // before it would leave its flag set and hide a missing load.
        resource->setBLoadPreview(false);
        resource->setBLoadSource(false);
        const pf::image::Image image = item->originalImage(c.type, 0, QSizeF(720, 480), c.persistent);
        const std::string what = "type " + std::to_string(c.type) + (c.persistent ? " persistent" : " released");
        ASSERT_FALSE(image.isNull()) << what;
        const bool flag = c.type == 0 ? resource->bLoadPreview() : resource->bLoadSource();
        EXPECT_EQ(flag, c.persistent) << what;
        // A request for one quality must not load the other, whether it is persistent or not.
        EXPECT_FALSE(c.type == 0 ? resource->bLoadSource() : resource->bLoadPreview()) << what << ": the other flag";
        // The picture handed out outlives the release.
        EXPECT_EQ(image.render(image.extent()).size(), QSize(120, 90)) << what;
    }

    // A stored file gone: nothing to render.
    ASSERT_TRUE(QFile::remove(item->oResource()->sourcePath()));
    // The last case was persistent and left the source loaded. Without this reset the picture in
    // memory could be used and the missing file would go unnoticed.
    item->oResource()->setBLoadSource(false);
    EXPECT_TRUE(item->originalImage(1, 0, QSizeF(720, 480), false).isNull());
    // The preview is unloaded too, since the last case cleared its flag at the start, so it also
    // has to read the missing file.
    EXPECT_TRUE(item->editedPreviewImageAt(0).isNull());
}

TEST(RenderItemCopy, SharesTheResourceAndOwnsItsRecords)
{
    const auto item = KZRenderItem::renderItemOf(clipOf(QSizeF(64, 48), 3));
    item->oCrop()->setDRatioW(0.5f);
    item->oTrim()->setDTrimMax(2);
    item->setBIsDirty(true);

    const auto copy = item->copy();
    // These compare pointers: one shared resource, but separate record objects. The isEqual call
    // below compares contents instead.
    EXPECT_EQ(copy->oResource(), item->oResource());
    EXPECT_NE(copy->oCrop(), item->oCrop());
    EXPECT_NE(copy->oRotate(), item->oRotate());
    EXPECT_NE(copy->oEffect(), item->oEffect());
    EXPECT_NE(copy->oTrim(), item->oTrim());
    EXPECT_TRUE(copy->isEqual(item));
    // The dirty mark belongs to the item it was set on. A copy starts clean although its records
    // hold edits.
    EXPECT_FALSE(copy->bIsDirty());

    // Editing the copy's crop must not reach the original, which keeps 0.5. That single difference
    // is enough to make the two unequal.
    copy->oCrop()->setDRatioW(0.25f);
    EXPECT_EQ(item->oCrop()->dRatioW(), 0.5f);
    EXPECT_FALSE(copy->isEqual(item));

    const auto photo = KZRenderItem::renderItemOf(photoOf(QSizeF(40, 30)));
    EXPECT_FALSE(photo->copy()->oTrim()) << "an absent trim stays absent";
}

TEST(RenderItemEquality, ComparesTheResourceThenEachRecord)
{
    const auto base = KZRenderItem::renderItemOf(photoOf(QSizeF(40, 30)));
    struct Case {
        const char* what;
        // Applied to a fresh copy of the base, so each case differs from it in one respect and the
        // base stays untouched.
        std::function<void(KZRenderItem&)> change;
        bool equal;
    };
    const Case cases[] = {
        { "a copy, both without trim", [](KZRenderItem&) {}, true },
        { "the same photo as another item", [](KZRenderItem& i) { i.setOResource(photoOf(QSizeF(40, 30))); }, true },
        { "another photo", [](KZRenderItem& i) { i.setOResource(photoOf(QSizeF(40, 30), "1002")); }, false },
        { "cropped", [](KZRenderItem& i) { i.oCrop()->setDRatioH(0.5f); }, false },
        { "turned", [](KZRenderItem& i) { i.oRotate()->flipH(); }, false },
        { "coloured", [](KZRenderItem& i) { i.oEffect()->setDHue(1.5f); }, false },
        { "with a trim", [](KZRenderItem& i) { i.setOTrim(KZRenderEditTrim::editTrimOf(1)); }, false },
        { "dirty", [](KZRenderItem& i) { i.setBIsDirty(true); }, true },
    };
    for (const Case& c : cases) {
        const auto other = base->copy();
        c.change(*other);
        // Asked from both sides, because the answer must not depend on which item is asked. This
        // matters most for the trim case, where one side has a trim and the other has none.
        EXPECT_EQ(other->isEqual(base), c.equal) << c.what;
        EXPECT_EQ(base->isEqual(other), c.equal) << c.what;
    }
    EXPECT_TRUE(base->isEqual(base));
    // An object of another class is unequal, even one of the item's own records.
    EXPECT_FALSE(base->isEqual(base->oCrop()));
}

TEST_F(RenderItem, ArchivesItsResourceAndRecordsAndReadsBackClean)
{
    const auto item = KZRenderItem::renderItemOf(importPicture(QStringLiteral("p"), quarterPicture(120, 90)));
    ASSERT_TRUE(item);
    // Crop, rotate and effect each get a value that differs from a new record, so a record lost in
    // the archive would break the equality below.
    item->oCrop()->setDRatioW(0.5f);
    item->oRotate()->rotateR();
    item->oEffect()->setDSaturation(0.25f);
    item->setBIsDirty(true);

    QString error;
    const auto back = pf::KeyedUnarchiver::unarchivedObject<KZRenderItem>(archived(item), &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_TRUE(back->isEqual(item));
    // Equality ignores the dirty mark, so the mark is checked separately.
    EXPECT_FALSE(back->bIsDirty());
    EXPECT_FALSE(back->oTrim());
    EXPECT_EQ(back->oResource()->strResourceID(), item->oResource()->strResourceID());
    // 120 x 90 is below the limit, so the stored size comes back unchanged, read from the pool by
    // the decoded resource.
    EXPECT_EQ(back->originalImage(1, 0, QSizeF(720, 480), false).extent().size(), QSizeF(120, 90))
        << "the decoded resource finds its folder";

    const auto clip = KZRenderItem::renderItemOf(clipOf(QSizeF(64, 48), 3));
    clip->oTrim()->setDTrimMin(1);
    const auto clipBack = pf::KeyedUnarchiver::unarchivedObject<KZRenderItem>(archived(clip));
    ASSERT_TRUE(clipBack);
    EXPECT_TRUE(clipBack->isEqual(clip));
    // Checked by value as well as by isEqual, so that a trim comparison that overlooked the start
    // would not pass.
    EXPECT_EQ(clipBack->oTrim()->dTrimMin(), 1.0f);

    // Old or damaged archives: absent records read as untouched ones, other values refuse.
    const auto resource = item->oResource();
    struct Case {
        const char* what;
        // Written to the archive in place of a real item's fields, which allows absent keys and
        // values of the wrong class.
        pf::ValueDictionary fields;
        bool decodes;
    };
    const Case cases[] = {
        { "only the resource", { { KZRenderItem::kNSCodingResource, pf::Value(resource) } }, true },
        { "a crop that is a number",
            { { KZRenderItem::kNSCodingResource, pf::Value(resource) }, { KZRenderItem::kNSCodingCrop, 0.5 } }, false },
        { "a rotate record under the effect key",
            { { KZRenderItem::kNSCodingResource, pf::Value(resource) },
                { KZRenderItem::kNSCodingEffect, pf::Value(KZRenderEditRotate::editRotate()) } },
            false },
        { "a resource that is a crop record",
            { { KZRenderItem::kNSCodingResource, pf::Value(KZRenderEditCrop::editCrop()) } }, false },
    };
    for (const Case& c : cases) {
        auto forged = std::make_shared<ForgedRenderItem>();
        forged->fields = c.fields;
        QString reason;
        const auto decoded = pf::KeyedUnarchiver::unarchivedObject<KZRenderItem>(archived(forged), &reason);
        EXPECT_EQ(bool(decoded), c.decodes) << c.what;
        if (!decoded) {
            EXPECT_FALSE(reason.isEmpty()) << c.what;
            continue;
        }
        // Reached only by archives that decode. With only the resource stored, the result must
        // equal a new item made from that resource.
        EXPECT_TRUE(decoded->isEqual(KZRenderItem::renderItemOf(resource))) << c.what;
    }
}

TEST_F(RenderItem, TheEditedPreviewTakesTheEffectThenTheTurn)
{
    // 120 x 90: the top-left quarter red, the rest blue.
    QImage picture(120, 90, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 255));
    // The painter is a temporary and ends with this statement, so the picture is no longer being
    // painted when it is saved for the import.
    QPainter(&picture).fillRect(0, 0, 60, 45, QColor(255, 0, 0));
    const auto item = KZRenderItem::renderItemOf(importPicture(QStringLiteral("quarter"), picture));
    ASSERT_TRUE(item);

    const QImage plain = item->editedPreviewImageAt(0).convertToFormat(QImage::Format_RGBA8888);
    ASSERT_EQ(plain.size(), QSize(120, 90));
    // The helper counts y from the bottom: 70 in a picture 90 high is about 20 rows below the top,
    // inside the red quarter. The tolerance allows for the JPEG the pool stores.
    expectNear(pixelFromBottom(plain, 20, 70), QColor(255, 0, 0), 30, "unedited: red at the top left");
    expectNear(pixelFromBottom(plain, 100, 20), QColor(0, 0, 255), 30, "unedited: blue at the bottom right");

    // Without colour, then a quarter turn counter-clockwise: the red corner goes to the bottom left.
    item->oEffect()->setDSaturation(0);
    item->oRotate()->rotateL();
    item->oCrop()->setDRatioW(0.5f); // not the preview's to apply
    const QImage edited = item->editedPreviewImageAt(0).convertToFormat(QImage::Format_RGBA8888);
    // 120 x 90 turned once is 90 x 120. Had the crop been applied, one side would be halved.
    ASSERT_EQ(edited.size(), QSize(90, 120));
    // After the turn the red quarter covers the left 45 columns and the bottom 60 rows, so (20,
    // 20) lies inside it and (70, 100), at the top right, lies in former blue.
    const QColor red = pixelFromBottom(edited, 20, 20);
    const QColor blue = pixelFromBottom(edited, 70, 100);
    // With no saturation the three channels agree, apart from small conversion differences. Opaque
    // alpha shows that the turned picture fills its frame at all four corners.
    for (const QColor& grey : { red, blue, pixelFromBottom(edited, 70, 20), pixelFromBottom(edited, 20, 100) }) {
        EXPECT_NEAR(grey.red(), grey.green(), 6);
        EXPECT_NEAR(grey.green(), grey.blue(), 6);
        EXPECT_EQ(grey.alpha(), 255);
    }
    // Brightness weighs red more than blue, which tells the corners apart without colour. A
    // clockwise turn would put red at the top right, where blue is sampled, and fail here.
    EXPECT_GT(red.green(), blue.green() + 20) << "red is the lighter grey";
    expectNear(pixelFromBottom(edited, 70, 20), blue, 10, "bottom right is blue's grey");
    expectNear(pixelFromBottom(edited, 20, 100), blue, 10, "top left is blue's grey");
    EXPECT_TRUE(item->oResource()->bLoadPreview()) << "the preview stays loaded";
}

TEST_F(RenderItem, ABackgroundRecordDrawsTheMiddleOfAnImportedPhoto)
{
    // 320 x 180: red outer 40 columns on each side; the middle yellow above, green below.
    QImage source(320, 180, QImage::Format_RGB32);
    source.fill(QColor(255, 0, 0));
    {
        // The inner block ends the painter before the picture is saved and imported.
        QPainter painter(&source);
        painter.fillRect(QRect(40, 0, 240, 90), QColor(255, 255, 0));
        painter.fillRect(QRect(40, 90, 240, 90), QColor(0, 255, 0));
    }
    const auto photo = importPicture(QStringLiteral("back"), source);
    ASSERT_TRUE(photo);
    auto record = KZBackEditSlideshow::backEdit();
    record->setBBackground(true);
    record->setEnBackType(1);
    record->setOBack(photo);
    ASSERT_EQ(record->oBack(), photo) << "the item is taken as a background picture";

    const QImage image = record->backgroundOf(QSizeF(64, 48)).convertToFormat(QImage::Format_RGBA8888);
    ASSERT_EQ(image.size(), QSize(64, 48));
    // Filling 64 x 48 from 320 x 180 scales by 48 / 180, so 64 columns show 240 source columns, 40
    // to 280: the band without red. If the photo were squeezed to fit, x = 6 would show source
    // column 30 and x = 57 column 285, both red.
    for (int x : { 6, 32, 57 }) {
        expectNear(pixelFromBottom(image, x, 38), QColor(255, 255, 0), 40, "upper half at " + std::to_string(x));
        expectNear(pixelFromBottom(image, x, 10), QColor(0, 255, 0), 40, "lower half at " + std::to_string(x));
    }
    EXPECT_FALSE(photo->bLoadSource()) << "released after the call";
    // The preview is the whole photo, neither cut nor scaled to a slide, and its flag is released
    // as well.
    EXPECT_EQ(record->previewImage().size(), QSize(320, 180));
    EXPECT_FALSE(photo->bLoadPreview());

    // The item's own equality: the same photo read back from an archive, not another photo.
    const auto same = pf::KeyedUnarchiver::unarchivedObject<KZResourceItem>(archived(photo));
    ASSERT_TRUE(same);
    // A copy of the record, so the two differ only in the picture set below.
    auto other = record->copy();
    other->setOBack(same);
    EXPECT_TRUE(other->isEqual(record.get()));
    // The same pixels imported under another name make another resource, so the records differ
    // although they would draw the same background.
    other->setOBack(importPicture(QStringLiteral("another"), source));
    EXPECT_FALSE(other->isEqual(record.get()));
}
