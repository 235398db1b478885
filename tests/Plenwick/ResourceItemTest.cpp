/*
 * Runs real pictures, clips and tones through a resource pool and checks what is stored, what the
 * items report and what is refused. A file goes from the user folder through the pool and the
 * strategy for its type into a folder named by the item's hash, and later loads read from that
 * folder. The fixture sets up images alone, so tests of video or audio must register those
 * strategies and update their pools before they import. Loaded objects hang on two flags, preview
 * and source, and archives leave them out. Forged archives feed the decoder fields that a real
 * item would not write.
 */
#include "ResourceFixtures.h"

#include "Core/ClassRegistry.h"
#include "Core/KeyedArchive.h"
#include "KZ/Common/KZVideoDecoder.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "support/ArchiveSupport.h"
#include "support/PictureFixtures.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include <atomic>
#include <thread>

#include <signal.h>
#include <sys/resource.h>

using resourcefixtures::bytesOf;
using resourcefixtures::quarterPicture;
using resourcefixtures::ResourceTest;

namespace {

// Adds the path of an item's folder to the pool fixture, so that tests can look at the stored
// files directly and not through the item.
class ResourceItem : public ResourceTest {
protected:
    QString folderOf(const std::shared_ptr<KZResourceItem>& item) const
    {
        // The folder is named by the hash alone, without the letters of the resource ID. That is
        // why the hash of a decoded item must not be a path, which the last test checks.
        return poolDir() + QLatin1Char('/') + item->strHashID();
    }
};

// A generated test pattern in camera size, large in both directions, so that the import has to
// reduce it.
QString cameraPhoto()
{
    return testsupport::ffmpegFixture(QStringLiteral("resource-photo-4000x3000.jpg"),
        { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc2=s=4000x3000"),
            QStringLiteral("-frames:v"), QStringLiteral("1") });
}

// One second of 64 x 48 video, no sound.
QString silentClip()
{
    // Serves twice: as a clip to import, and as a file that the audio strategy must refuse because
    // it has no sound.
    return testsupport::ffmpegFixture(QStringLiteral("resource-clip.mkv"),
        { "-f", "lavfi", "-i", "testsrc2=s=64x48:r=10:d=1", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
            "yuv420p" });
}

// One second of a tone, no picture.
QString tone()
{
    // The counterpart of the silent clip: a sound to import, and a file that the video strategy
    // must refuse because it has no picture.
    return testsupport::ffmpegFixture(
        QStringLiteral("resource-tone.m4a"), { "-f", "lavfi", "-i", "sine=f=440:r=44100:d=1", "-c:a", "aac" });
}

using ForgedItem = testsupport::Forged<KZResourceItem>;

} // namespace

TEST(ResourceItemKinds, ImagesByTheirNameAlone)
{
    struct Case {
        const char* name;
        bool image;
        bool pdf;
    };
    // Upper and lower case count the same, but the ending must be one of the known ones: "TIFF"
    // passes while "tif" and "webp" do not. A bare "jpg" has no ending, and in "folder.jpg/photo"
    // the dot belongs to the folder. None of these files exists, so nothing can be judged by
    // content.
    const Case cases[] = {
        { "PHOTO.JPG", true, false },
        { "photo.Jpeg", true, false },
        { "a.png", true, false },
        { "b.TIFF", true, false },
        { "c.hdri", true, false },
        { "d.emf", true, false },
        { "photo", false, false },
        { "photo.webp", false, false },
        { "scan.tif", false, false },
        { "Scan.PDF", false, true },
        { "jpg", false, false },
        { "folder.jpg/photo", false, false },
    };
    for (const Case& c : cases) {
        // Both questions are put to every name, so a PDF must also fail as an image.
        EXPECT_EQ(KZResourceItem::isKindOfImage(QString::fromLatin1(c.name)), c.image) << c.name;
        EXPECT_EQ(KZResourceItem::isKindOfPDF(QString::fromLatin1(c.name)), c.pdf) << c.name;
    }
}

TEST_F(ResourceItem, PicturesAreStoredAsOneJpegReducedOnlyWhenLargeBothWays)
{
    const QString camera = cameraPhoto();
    ASSERT_FALSE(camera.isEmpty());
    // Taken before the first import and compared again after the loop, so a change to the shared
    // photo by any of the imports would show.
    const QByteArray cameraBytes = bytesOf(camera);
    struct Case {
        QString path;
        QSize resolution;
        QSize stored;
        QSize thumbnail;
    };
    // 4000 x 3000 is stored with its longer side at 900: 3000 * 900 / 4000 = 675. 2000 x 800 keeps
    // its size because only its width is large. Thumbnails bring the shorter side to 100, so 4000
    // x 3000 gives 133 x 100 and 2000 x 800 gives 250 x 100. A picture whose shorter side is
    // already below 100, such as 300 x 90, is not enlarged.
    const Case cases[] = {
        { camera, { 4000, 3000 }, { 900, 675 }, { 133, 100 } },
        { userPicture(QStringLiteral("wide.jpg"), quarterPicture(2000, 800)), { 2000, 800 }, { 2000, 800 },
            { 250, 100 } },
        { userPicture(QStringLiteral("small.png"), quarterPicture(600, 400)), { 600, 400 }, { 600, 400 },
            { 150, 100 } },
        { userPicture(QStringLiteral("tiny.BMP"), quarterPicture(80, 60), "BMP"), { 80, 60 }, { 80, 60 }, { 80, 60 } },
        { userPicture(QStringLiteral("strip.Jpeg"), quarterPicture(300, 90), "JPEG"), { 300, 90 }, { 300, 90 },
            { 300, 90 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QByteArray before = bytesOf(c.path);
        const auto item = importItem(c.path);
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->isImage());
        EXPECT_EQ(item->strResourceID(), QStringLiteral("TI") + item->strHashID());
        // Exactly one entry, hidden files included: no original, thumbnail or temporary file stays
        // beside it.
        EXPECT_EQ(filesIn(folderOf(item)), QStringList { QStringLiteral("Source") });
        // The stored file has no ending, so the reader finds the format from the content. PNG and
        // BMP imports must come out as JPEG too.
        QImageReader stored(folderOf(item) + QStringLiteral("/Source"));
        EXPECT_EQ(stored.format(), QByteArray("jpeg"));
        EXPECT_EQ(stored.size(), c.stored);
        // The item reports the size of the user's picture, not of the reduced one: 4000 x 3000
        // although 900 x 675 is stored.
        EXPECT_EQ(item->imageResolution(), QSizeF(c.resolution));
        EXPECT_EQ(item->imageThumbnail().size(), c.thumbnail);
        EXPECT_EQ(item->imageName(), QFileInfo(c.path).completeBaseName());
        // The ending is kept as the user wrote it, so "tiny.BMP" reports "BMP" and "strip.Jpeg"
        // reports "Jpeg".
        EXPECT_EQ(item->imageFormat(), QFileInfo(c.path).suffix());
        EXPECT_EQ(bytesOf(c.path), before) << "the user's file is untouched";
    }
    EXPECT_EQ(bytesOf(camera), cameraBytes);

    // The reduced picture keeps its content: red at the top left, blue at the bottom right.
    const auto wide = importItem(userPicture(QStringLiteral("big.png"), quarterPicture(1800, 1200)));
    ASSERT_TRUE(wide);
    const QImage stored(folderOf(wide) + QStringLiteral("/Source"));
    ASSERT_EQ(stored.size(), QSize(900, 600));
    // At 900 x 600 the red quarter covers 450 x 300, so (100, 100) lies in red and (800, 500) in
    // blue. The threshold of 200 leaves room for JPEG losses.
    EXPECT_GT(QColor(stored.pixel(100, 100)).red(), 200);
    EXPECT_GT(QColor(stored.pixel(800, 500)).blue(), 200);
}

TEST_F(ResourceItem, APortraitPhotoTurnedByItsOrientationTagIsStoredUpright)
{
    // Stored 1800 x 1200 with the tag "turn 90 degrees": a portrait photo of 1200 x 1800.
    QByteArray jpeg;
    {
        // Encoded into memory first, so that the orientation block can be inserted before the file
        // is written.
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(quarterPicture(1800, 1200).save(&buffer, "JPEG"));
    }
    // An EXIF block after the start marker with one entry: Orientation (0x0112) = 6.
    const QByteArray exif = QByteArray::fromHex("ffe10022"
                                                "457869660000"
                                                "4d4d002a00000008"
                                                "0001"
                                                "011200030000000100060000"
                                                "00000000");
    // The first two bytes are the JPEG start marker. The block goes directly after them and the
    // rest of the picture follows unchanged.
    const QString path = userFile(QStringLiteral("portrait.jpg"), jpeg.left(2) + exif + jpeg.mid(2));
    // The reader's size ignores the orientation, so this confirms that the file is still readable
    // and its pixels still lie 1800 x 1200.
    ASSERT_EQ(QImageReader(path).size(), QSize(1800, 1200));
    const auto item = importItem(path);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->imageResolution(), QSizeF(1200, 1800));
    const QImage stored(folderOf(item) + QStringLiteral("/Source"));
    // The turned size, 1200 x 1800, is what gets reduced: the longer side goes to 900 and the
    // shorter to 600.
    ASSERT_EQ(stored.size(), QSize(600, 900));
    // Turned clockwise, the red top-left quarter is now at the top right.
    EXPECT_GT(QColor(stored.pixel(500, 100)).red(), 200);
    // The top left, red before the turn, must now be blue. Together with the red at the top right
    // this rules out a picture that was only resized to portrait.
    EXPECT_GT(QColor(stored.pixel(100, 100)).blue(), 200);
    // The thumbnail is upright as well: 1200 x 1800 with its shorter side at 100 is 100 x 150.
    EXPECT_EQ(item->imageThumbnail().size(), QSize(100, 150));
}

TEST_F(ResourceItem, WhatCannotBeReadIsRefusedAndLeavesNothing)
{
    // The last two cases import as video and audio. Their strategies must be present, so that the
    // refusal comes from the file's content and not from a missing strategy.
    KZResourceItem::configureForVideo();
    KZResourceItem::configureForAudio();
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // The buffer holds PNG data. Its first half becomes the truncated case, with a valid start
        // and missing pixels.
        quarterPicture(400, 300).save(&buffer, "PNG");
    }
    struct Case {
        const char* what;
        QString path;
        int64_t type;
    };
    const Case cases[] = {
        { "unreadable", userFile(QStringLiteral("noise.jpg"), QByteArray(3000, '\x5a')), KZResourceImage },
        { "truncated", userFile(QStringLiteral("cut.png"), jpeg.left(jpeg.size() / 2)), KZResourceImage },
        { "mislabelled", userFile(QStringLiteral("notes.jpg"), "these are notes, not a picture\n"), KZResourceImage },
        { "a 40000 x 40000 header", userFile(QStringLiteral("huge.png"), testsupport::pngClaimingSize(40000, 40000)),
            KZResourceImage },
        { "empty", userFile(QStringLiteral("empty.jpg"), QByteArray()), KZResourceImage },
        { "video without video", tone(), KZResourceVideo },
        { "audio without audio", silentClip(), KZResourceAudio },
    };
    for (const Case& c : cases) {
        // Every type uses the same folder, so the check for leftovers sees whatever any of these
        // pools would leave behind.
        KZResourcePool::update(poolDir(), KZSourceTemp, c.type);
        const auto pool = KZResourcePool::resourcePoolOfSource(KZSourceTemp, c.type);
        const QByteArray before = bytesOf(c.path);
        EXPECT_FALSE(importItem(c.path, pool)) << c.what;
        // The pool folder must be empty, hidden entries included, so a refused import also removes
        // the folder it may have begun.
        EXPECT_EQ(poolFolders(), QStringList()) << c.what;
        EXPECT_EQ(bytesOf(c.path), before) << c.what;
    }
}

TEST_F(ResourceItem, AFailedJpegWriteRefusesTheFile)
{
    // Saved before the limit is set, because the limit applies to the whole process and would cut
    // this file short too.
    const QString photo = userPicture(QStringLiteral("photo.png"), quarterPicture(600, 400));
    const QByteArray before = bytesOf(photo);
    // Writes past 200 bytes fail (the link itself writes no data).
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // the write fails with an error that the import can handle.
    const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without special rights.
    small.rlim_cur = 200;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto item = importItem(photo);
    // The limit and the handler are put back before the checks, so that a failed check does not
    // leave them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(item);
    // The failed write may have left a partial file, so its folder must be gone as well.
    EXPECT_EQ(poolFolders(), QStringList());
    EXPECT_EQ(bytesOf(photo), before);
}

TEST_F(ResourceItem, AClipAndAToneThroughTheirStrategies)
{
    // The strategies come before the imports, since the fixture registered the one for images
    // only.
    KZResourceItem::configureForVideo();
    KZResourceItem::configureForAudio();
    KZResourcePool::update(poolDir(), KZSourceTemp, KZResourceVideo);
    KZResourcePool::update(poolDir(), KZSourceTemp, KZResourceAudio);

    const auto clip = importItem(silentClip(), KZResourcePool::resourcePoolOfSource(KZSourceTemp, KZResourceVideo));
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->isVideo());
    EXPECT_EQ(clip->strResourceID(), QStringLiteral("TV") + clip->strHashID());
    EXPECT_EQ(filesIn(folderOf(clip)), QStringList { QStringLiteral("Video") });
    EXPECT_EQ(clip->videoName(), QStringLiteral("resource-clip"));
    EXPECT_EQ(clip->videoFormat(), QStringLiteral("mkv"));
    EXPECT_EQ(clip->videoResolution(), QSizeF(64, 48));
    // The duration is read from the file and may differ slightly from the requested second, hence
    // the tolerance.
    EXPECT_NEAR(clip->videoDuration(), 1.0, 0.05);
    EXPECT_EQ(clip->videoThumbnail().size(), QSize(64, 48)) << "small frames are kept as read";
    // The clip has a name, but the image and audio getters answer empty or zero for an item of
    // another type.
    EXPECT_EQ(clip->imageName(), QString()) << "another type's values";
    EXPECT_EQ(clip->audioDuration(), 0.0f);
    // Importing reads the clip for its info but leaves nothing loaded. The movie exists only while
    // a load flag is set.
    EXPECT_FALSE(clip->video());
    clip->setBLoadSource(true);
    ASSERT_TRUE(clip->video());
    EXPECT_TRUE(clip->video()->hasVideo());
    EXPECT_EQ(clip->videoFrameAt(0.5f).size(), QSize(64, 48));
    clip->setBLoadSource(false);
    EXPECT_FALSE(clip->video());

    const auto sound = importItem(tone(), KZResourcePool::resourcePoolOfSource(KZSourceTemp, KZResourceAudio));
    ASSERT_TRUE(sound);
    EXPECT_TRUE(sound->isAudio());
    EXPECT_EQ(filesIn(folderOf(sound)), QStringList { QStringLiteral("Audio") });
    EXPECT_EQ(sound->audioName(), QStringLiteral("resource-tone"));
    EXPECT_EQ(sound->audioFormat(), QStringLiteral("m4a"));
    EXPECT_NEAR(sound->audioDuration(), 1.0, 0.05);
    // A sound has no picture, so the key is absent from the info and not present with an empty
    // image.
    EXPECT_EQ(sound->dicInfo().count(KZResourceItem::kInfoThumbnail), 0u);
    // The clip above was loaded through the source flag. The sound is loaded through the preview
    // flag, which must also provide the decoder.
    sound->setBLoadPreview(true);
    ASSERT_TRUE(sound->audio());
    EXPECT_TRUE(sound->audio()->hasAudio());
    EXPECT_FALSE(sound->video());
}

TEST_F(ResourceItem, LoadFlagsLoadOnceReleaseAndRetryOnlyAfterNo)
{
    const auto item = importItem(userPicture(QStringLiteral("p.png"), quarterPicture(120, 90)));
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->imagePreview());

    item->setBLoadPreview(true);
    const auto preview = item->imagePreview();
    ASSERT_TRUE(preview);
    item->setBLoadPreview(true);
    // Compares pointers, so a second load of the same file would fail even with equal pixels.
    EXPECT_EQ(item->imagePreview(), preview) << "YES twice loads once";

    item->setBLoadSource(true);
    const auto source = item->imageSource();
    ASSERT_TRUE(source);
    // The pointers differ while the pixels agree: preview and source are loaded separately, and
    // releasing one leaves the other alone.
    EXPECT_NE(source, preview) << "two loads of one file";
    EXPECT_EQ(*source, *preview);

    item->setBLoadPreview(false);
    EXPECT_FALSE(item->imagePreview());
    // The stored object itself must be gone, not just hidden by the image getter.
    EXPECT_FALSE(item->oResourcePreview().has_value());
    // The caller's shared pointer keeps the picture alive; the item drops its own reference only.
    EXPECT_EQ(preview->size(), QSize(120, 90)) << "a picture handed out outlives the unload";
    item->setBLoadSource(false);

    // A load that finds nothing stays nil until the flag goes NO and YES again.
    const QString stored = folderOf(item) + QStringLiteral("/Source");
    const QString aside = stored + QStringLiteral(".aside");
    // Moves the stored file out of reach, so the next load finds nothing while the flag still goes
    // up.
    ASSERT_TRUE(QFile::rename(stored, aside));
    item->setBLoadPreview(true);
    EXPECT_FALSE(item->imagePreview());
    ASSERT_TRUE(QFile::rename(aside, stored));
    // The file is back, but the flag is already set, so setting it again changes nothing and no
    // load is tried.
    item->setBLoadPreview(true);
    EXPECT_FALSE(item->imagePreview());
    // Dropping the flag forgets the failed attempt, and raising it again reads the restored file.
    item->setBLoadPreview(false);
    item->setBLoadPreview(true);
    EXPECT_TRUE(item->imagePreview());
}

TEST_F(ResourceItem, FlagsAndObjectsStayTogetherAcrossThreads)
{
    const auto item = importItem(userPicture(QStringLiteral("p.png"), quarterPicture(64, 48)));
    ASSERT_TRUE(item);
    // Two threads switch the flag while a third reads the picture, so loads and releases overlap
    // with reads.
    std::atomic<bool> stop { false };
    std::thread reader([&] {
        while (!stop) {
            // The picture is fetched once and held for the whole block. Asking the item a second
            // time could return null, because another thread may have released it in between.
            if (const auto picture = item->imagePreview()) {
                EXPECT_EQ(picture->width(), 64);
            }
        }
    });
    std::thread render([&] {
        for (int i = 0; i < 200; ++i)
            item->setBLoadPreview(i % 2 == 0);
    });
    // Raises the flag in two steps out of three while the other thread alternates, so the two
    // writers drift between agreeing and disagreeing.
    for (int i = 0; i < 200; ++i)
        item->setBLoadPreview(i % 3 != 0);
    render.join();
    // Set after both writers have finished, so the reader stays active through every change.
    stop = true;
    reader.join();
    // The writers end on opposite values: step 199 gives true here and false in the other thread.
    // Either may come last, so the test asks only that flag and picture agree.
    EXPECT_EQ(item->bLoadPreview(), bool(item->imagePreview()));
    // The flag is switched once more, so that both states are checked whichever one the threads
    // left.
    item->setBLoadPreview(!item->bLoadPreview());
    EXPECT_EQ(item->bLoadPreview(), bool(item->imagePreview()));
}

TEST_F(ResourceItem, EqualityAndIDUpdatesGoByTypeAndHash)
{
    const auto image = KZResourceItem::initWithType(KZResourceImage, QStringLiteral("TI77"), QStringLiteral("77"), {});
    // Has the same type and hash as the item above but another resource ID, which equality must
    // ignore.
    const auto persistent
        = KZResourceItem::initWithType(KZResourceImage, QStringLiteral("PI77"), QStringLiteral("77"), {});
    // Has the same hash under another type, which must count as a different resource.
    const auto video = KZResourceItem::initWithType(KZResourceVideo, QStringLiteral("TV77"), QStringLiteral("77"), {});
    const auto other = KZResourceItem::initWithType(KZResourceImage, QStringLiteral("TI78"), QStringLiteral("78"), {});
    ASSERT_TRUE(image && persistent && video && other);
    EXPECT_TRUE(image->isEqual(image));
    EXPECT_TRUE(image->isEqual(persistent));
    EXPECT_FALSE(image->isEqual(video));
    EXPECT_FALSE(image->isEqual(other));
    EXPECT_FALSE(image->isEqual(nullptr));

    struct Case {
        QString id;
        QString after;
    };
    // The cases run in order on one item. The first two are accepted and change the ID; the rest
    // are refused, so each must leave "MI77" from the second. An accepted ID has the item's own
    // type letter and exactly its hash.
    const Case cases[] = {
        { QStringLiteral("PI77"), QStringLiteral("PI77") },
        { QStringLiteral("MI77"), QStringLiteral("MI77") },
        { QStringLiteral("PI1778"), QStringLiteral("MI77") }, // holds "77", names another resource
        { QStringLiteral("PI999"), QStringLiteral("MI77") },
        { QStringLiteral("PV77"), QStringLiteral("MI77") },
        { QStringLiteral("PI../77"), QStringLiteral("MI77") },
        { QString(), QStringLiteral("MI77") },
    };
    for (const Case& c : cases) {
        testsupport::MessageLog log;
        image->updateResourceID(c.id);
        EXPECT_EQ(image->strResourceID(), c.after) << c.id.toStdString();
    }
}

TEST_F(ResourceItem, CallerErrorsAreLoggedAndRefused)
{
    struct Case {
        const char* text;
        // Returns true when the call gave nothing back.
        std::function<bool()> refused;
    };
    const Case cases[] = {
        { "Use Class Method", [] { return !KZResourceItem::init(); } },
        { "wrong paras",
            [] { return !KZResourceItem::initWithType(KZResourceImage, QString(), QStringLiteral("1"), {}); } },
        { "wrong paras",
            [] { return !KZResourceItem::initWithType(KZResourceImage, QStringLiteral("TI1"), QString(), {}); } },
        { "wrong paras",
            [] {
                return !KZResourceItem::initWithType(KZResourceImage, QStringLiteral("TI1"), QStringLiteral("2"), {});
            } },
        { "wrong type", [] { return !KZResourceItem::preprocessFor(3); } },
        { "wrong type", [] { return !KZResourceItem::initiationFor(-1); } },
        { "wrong type",
            [] {
                return !KZResourceItem::itemOf(7, QStringLiteral("TI1"), QStringLiteral("1"), QStringLiteral("/x"));
            } },
        { "wrong type",
            [] {
                // The setter returns nothing, so this case has no result to test. It returns true
                // and relies on the logged message alone.
                KZResourceItem::setUpPreprocess([](const QString&) { return pf::ValueDictionary(); }, 3);
                return true;
            } },
    };
    for (const Case& c : cases) {
        // A new log for each case, so that a message from an earlier one cannot satisfy the check.
        testsupport::MessageLog log;
        EXPECT_TRUE(c.refused()) << c.text;
        EXPECT_TRUE(log.text().contains(QLatin1String(c.text))) << c.text << ": " << log.text().toStdString();
    }
    // With no strategy for a type, every file is refused.
    KZResourceItem::setUpPreprocess(
        [](const QString&) { return std::optional<pf::ValueDictionary>(); }, KZResourceAudio);
    // The strategy gives no info, so the import stops there and the path need not exist. The
    // strategy is set for the whole process; tests that import audio register theirs again first.
    EXPECT_FALSE(
        KZResourceItem::itemOf(KZResourceAudio, QStringLiteral("TA1"), QStringLiteral("1"), QStringLiteral("/x")));
}

TEST_F(ResourceItem, ArchivesKeepTheThumbnailAndNotTheLoadedObjects)
{
    const auto item = importItem(userPicture(QStringLiteral("p.png"), quarterPicture(300, 200)));
    ASSERT_TRUE(item);
    // Loaded before archiving, so that the checks below show that the flag and the picture were
    // left out and not merely unset from the start.
    item->setBLoadPreview(true);
    QString error;
    const QByteArray data = pf::KeyedArchiver::archivedData(pf::Value(item), &error);
    ASSERT_FALSE(data.isEmpty()) << error.toStdString();
    const auto back = pf::KeyedUnarchiver::unarchivedObject<KZResourceItem>(data, &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->enType(), KZResourceImage);
    EXPECT_EQ(back->strResourceID(), item->strResourceID());
    EXPECT_EQ(back->strHashID(), item->strHashID());
    EXPECT_EQ(back->imageName(), QStringLiteral("p"));
    EXPECT_EQ(back->imageResolution(), QSizeF(300, 200));
    const QImage thumbnail = back->imageThumbnail();
    // 300 x 200 with its shorter side at 100. The thumbnail travels inside the archive, while the
    // picture itself stays in the pool.
    ASSERT_EQ(thumbnail.size(), QSize(150, 100));
    // QImage equality also depends on the pixel format, which archiving may change, so both sides
    // are converted to the same one.
    EXPECT_EQ(thumbnail.convertToFormat(QImage::Format_ARGB32),
        item->imageThumbnail().convertToFormat(QImage::Format_ARGB32));
    EXPECT_FALSE(back->bLoadPreview());
    EXPECT_FALSE(back->imagePreview());
    // The archive holds only the IDs and info, so this load has to find the pool folder again from
    // them.
    back->setBLoadPreview(true);
    EXPECT_TRUE(back->imagePreview()) << "the decoded item finds its folder";
}

TEST_F(ResourceItem, ArchivedIDsThatCouldLeaveThePoolsAreRefused)
{
    const pf::ValueDictionary info { { KZResourceItem::kInfoName, QStringLiteral("p") } };
    // Builds the archived fields. A nil argument leaves its key out, so that an absent value can
    // be told apart from a wrong one.
    const auto fields = [&info](pf::Value type, pf::Value id, pf::Value hash) {
        pf::ValueDictionary f { { QStringLiteral("kNSCodingInfo"), pf::Value(info) } };
        if (!type.isNil())
            f[QStringLiteral("kNSCodingType")] = type;
        if (!id.isNil())
            f[QStringLiteral("kNSCodingResourceID")] = id;
        if (!hash.isNil())
            f[QStringLiteral("kNSCodingHashID")] = hash;
        return f;
    };
    struct Case {
        const char* what;
        pf::ValueDictionary fields;
        bool decodes;
    };
    // Only the first case is sound: the ID is one source letter, the letter for the type, then the
    // same digits as the hash. The others break one or more of these rules, or leave out or change
    // the class of a required value.
    const Case cases[] = {
        { "a sound ID", fields(int64_t(2), "PI12", "12"), true },
        { "TI12a", fields(int64_t(2), "TI12a", "12a"), false },
        { "TI../x", fields(int64_t(2), "TI../x", "../x"), false },
        { "T", fields(int64_t(2), "T", ""), false },
        { "a foreign hash", fields(int64_t(2), "PI12", "13"), false },
        { "a hash of a path", fields(int64_t(2), "PI12", "../../etc"), false },
        { "another type's ID", fields(int64_t(2), "PV12", "12"), false },
        { "no type", fields({}, "PI12", "12"), false },
        { "type 3", fields(int64_t(3), "PI12", "12"), false },
        { "no ID", fields(int64_t(2), {}, "12"), false },
        { "a number as ID", fields(int64_t(2), int64_t(12), "12"), false },
        { "no info",
            [&] {
                // Starts from the sound fields and removes the info, so that its absence is the
                // only possible reason for the refusal.
                auto f = fields(int64_t(2), "PI12", "12");
                f.erase(QStringLiteral("kNSCodingInfo"));
                return f;
            }(),
            false },
    };
    for (const Case& c : cases) {
        auto forged = std::make_shared<ForgedItem>();
        forged->fields = c.fields;
        QString error;
        // Writing forged fields must succeed. It is the reading that has to refuse them.
        const QByteArray data = pf::KeyedArchiver::archivedData(pf::Value(forged), &error);
        ASSERT_FALSE(data.isEmpty()) << c.what << error.toStdString();
        // Cleared so that a reason found below comes from decoding and not from archiving.
        error.clear();
        const auto item = pf::KeyedUnarchiver::unarchivedObject<KZResourceItem>(data, &error);
        EXPECT_EQ(bool(item), c.decodes) << c.what;
        if (!c.decodes) {
            // A refusal must say why, so that the caller can tell a damaged archive from an empty
            // result.
            EXPECT_FALSE(error.isEmpty()) << c.what << ": a reason";
        }
    }
}
