/*
 * Checks how a clip or a photo set becomes a playable entry of the project, from the name of the
 * file's copy to the entry's preview, range and chapters. Control runs from a SectionDataResource
 * through createMediaSectionItem, which gives a range, to createMediaData, which gives the entry,
 * and either step can return null. The entry's segmentMovies then turn the range and any trims
 * into what is played. Tests on the disc aspect and the project's lists act through m_delegate, so
 * the aspect has to be set before a movie is made. Chapter entries need the whole clip imported
 * first, because their ranges are read from its movie and they point back to it.
 */
#include "AppExtention/Convert/DVDFileSource.h"
#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/MediaSectionItem.h"
#include "AppExtention/Convert/MovieTrimItem.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AppExtention/Function/CommonFunction.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMFFMovieEffector.h"

#include "ProjectModelFixtures.h"

#include <QCryptographicHash>
#include <QImageReader>

using namespace modelfixtures;

namespace {

// Takes bytes rather than a QString, so that each caller fixes the encoding being hashed. The
// result is 64 lowercase hex digits, which the name checks below depend on.
QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

using SourceList = ProjectModelTest;

} // namespace

TEST(DVDFileSource, NamesItsCopyByTheImportPath)
{
    // The hash covers the whole import path in UTF-8, not just the file name, so equal names from
    // different folders do not collide. Only the part after the last dot is kept as the extension:
    // "two.dots.mp4" ends in ".mp4". Without an extension the dot still stays at the end, and an
    // empty path is hashed as five spaces.
    const struct {
        QString path;
        QString name;
        QString saved;
    } cases[] = {
        {"/media/clips/Holiday.MOV", "Holiday.MOV", sha256("/media/clips/Holiday.MOV") + ".MOV"},
        {"/media/clips/two.dots.mp4", "two.dots.mp4", sha256("/media/clips/two.dots.mp4") + ".mp4"},
        {"/media/clips/noextension", "noextension", sha256("/media/clips/noextension") + "."},
        {"/media/clips/Grüße.mkv", "Grüße.mkv", sha256(QStringLiteral("/media/clips/Grüße.mkv").toUtf8()) + ".mkv"},
        {"", "", sha256("     ") + "."},
    };
    for (const auto& c : cases) {
        auto source = DVDFileSource::sourceWithPath(c.path);
        EXPECT_EQ(source->path(), c.path);
        EXPECT_EQ(source->originName(), c.name);
        EXPECT_EQ(source->savedFileName(), c.saved) << c.path.toStdString();
        // Each generated name has to pass the validity check as well, including those that end in
        // a bare dot.
        EXPECT_TRUE(DVDFileSource::isValidSavedFileName(source->savedFileName()));
    }
}

TEST(DVDFileSource, AcceptsOnlyCopyNamesItMakes)
{
    // A valid name is 64 lowercase hex digits, a dot and an extension that may be empty. The bad
    // names each break one part of that: 63 or 65 digits, capitals, no dot, or a slash. The name
    // is appended to the project's dvd-file folder, so a slash or a leading ".." would lead to a
    // place other than a file directly in it.
    const QString hex = sha256("x");
    const struct {
        QString name;
        bool valid;
    } cases[] = {
        {hex + ".mov", true},
        {hex + ".", true},
        {hex + "./../../escape", false},
        {hex + ".mov/inner", false},
        {"../" + hex + ".mov", false},
        {"../../etc/passwd", false},
        {hex.left(63) + ".mov", false},
        {hex + "0.mov", false},
        {hex.toUpper() + ".mov", false},
        {hex, false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DVDFileSource::isValidSavedFileName(c.name), c.valid) << c.name.toStdString();
}

TEST(DVDFileSource, LinksIntoTheProjectFolderOnceAndPointsThereOnLoad)
{
    QTemporaryDir dir;
    const QString original = testsupport::writeFile(dir, QStringLiteral("song.wav"), "not really audio");
    auto source = DVDFileSource::sourceWithPath(original);
    const QString project = dir.filePath(QStringLiteral("Project"));
    const QString copy = project + QStringLiteral("/dvd-file/") + source->savedFileName();

    QString problem;
    ASSERT_TRUE(source->saveSourceAtPath(project, &problem)) << problem.toStdString();
    EXPECT_TRUE(QFileInfo(copy).isFile());
    EXPECT_EQ(QFileInfo(copy).size(), QFileInfo(original).size());
    // A hard link shares the original's inode.
    EXPECT_EQ(QFileInfo(copy).fileTime(QFileDevice::FileModificationTime),
        QFileInfo(original).fileTime(QFileDevice::FileModificationTime));

    // The copy is never replaced: a changed original does not reach it.
    QFile::remove(copy);
    // The link is removed before this write because writing through a hard link would change the
    // original too. The planted file has other content than the original, so the read below shows
    // whether the second save left it alone.
    testsupport::writeFile(dir, QStringLiteral("Project/dvd-file/") + source->savedFileName(), "first");
    ASSERT_TRUE(source->saveSourceAtPath(project));
    QFile kept(copy);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("first"));

    source->loadSourceAtPath(project);
    EXPECT_EQ(source->path(), copy);
    // Two saves and a load leave a single file, since the copy's name depends only on the import
    // path.
    EXPECT_EQ(QDir(project + QStringLiteral("/dvd-file")).entryList(QDir::Files).size(), 1);

    // A missing file is reported by name.
    auto missing = DVDFileSource::sourceWithPath(dir.filePath(QStringLiteral("gone.mov")));
    // The project folder already exists and works here, so the missing original is the only reason
    // for the save to fail.
    EXPECT_FALSE(missing->saveSourceAtPath(project, &problem));
    EXPECT_TRUE(problem.contains(QStringLiteral("gone.mov"))) << problem.toStdString();
}

TEST_F(SourceList, ImportMakesAnEntryOverTheWholeClip)
{
    const QString clip = twoToneClip();
    ASSERT_FALSE(clip.isEmpty());
    auto resource = SectionDataResource::resourceWithPath(clip);
    auto media = importEntry(resource);
    ASSERT_TRUE(media);

    auto item = media->sectionItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->associatedMedia(), media);
    EXPECT_EQ(item->superResource(), resource);
    EXPECT_EQ(item->startTimeInMedia(), 0);
    // The end is compared loosely: anything from 3.85 to 4.15 seconds passes for this clip.
    EXPECT_NEAR(lm_ff_time_to_double(item->endTimeInMedia()), 4.0, 0.15);
    EXPECT_EQ(m_delegate->dateResource()->sectionDataResourceArray().size(), 1u);

    EXPECT_EQ(media->name(), QStringLiteral("model_two_tones"));
    EXPECT_EQ(media->path(), clip);
    EXPECT_FALSE(media->isImageData());
    EXPECT_EQ(media->audioTreamTag(), 99);
    EXPECT_EQ(media->tqmovie()->videoOutputSize(), QSizeF(854, 480));

    // Without trims the entry plays exactly its range.
    const auto segments = media->segmentMovies();
    // An entry without trims still yields one segment, not an empty list, so callers can play the
    // segments without a special case.
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0]->trimStart(), item->startTimeInMedia());
    EXPECT_EQ(segments[0]->trimStop(), item->endTimeInMedia());

    // The preview is the frame at half of a clip shorter than 11 s, at the clip's own size.
    auto engine = media->ffmovie();
    const QImage preview = media->previewImage();
    EXPECT_EQ(preview.width(), 320);
    const fftime half = item->endTimeInMedia() / 2;
    // Both pictures are brought to one format first, because QImage's comparison also fails when
    // only the formats differ.
    EXPECT_EQ(preview.convertToFormat(QImage::Format_RGB32),
        engine->thumbnailAtTime(half, QSizeF(320, 240)).convertToFormat(QImage::Format_RGB32));
    // Guards the check above: if the clip looked the same at the start and at its half, a preview
    // taken at the wrong time would pass unnoticed.
    EXPECT_NE(preview.convertToFormat(QImage::Format_RGB32),
        engine->thumbnailAtTime(0, QSizeF(320, 240)).convertToFormat(QImage::Format_RGB32));
    EXPECT_FALSE(media->tqmovie()->thumbnail().isNull());
}

TEST_F(SourceList, MoviesAreSizedForTheDiscAspect)
{
    const QString clip = framesClip(15);
    ASSERT_FALSE(clip.isEmpty());
    const struct {
        int64_t aspect;
        QSizeF size;
    } cases[] = {{0, {640, 480}}, {1, {854, 480}}, {2, {854, 480}}};
    for (const auto& c : cases) {
        // Set before the movie is created, since the new movie is expected to carry the matching
        // size already. Aspect 0 gives 640 x 480, while 1 and 2 both give 854 x 480.
        m_delegate->dvd()->setAspectType(c.aspect);
        auto movie = SectionDataResource::createTqmovieWithSectionDataSource(SectionDataResource::resourceWithPath(clip));
        ASSERT_TRUE(movie);
        EXPECT_EQ(movie->videoOutputSize(), c.size) << c.aspect;
        EXPECT_EQ(movie->movie_effector()->zoomType(), 2);
    }
}

TEST_F(SourceList, PreviewsFitInsideFourEightyByThreeTwenty)
{
    const QString large = largeClip();
    ASSERT_FALSE(large.isEmpty());
    auto movie = TQMovie::movieWithPath<TQMovie>(large);
    ASSERT_TRUE(movie);
    const QImage preview = MediaData::thumbnailForMovie(movie->movie());
    // The width is the tighter limit: 480 / 1920 is 0.25 and 320 / 1080 is about 0.296, so the
    // picture becomes 480 x 270.
    const QRectF fitted = CommonFunction::scaleRectIn(QRectF(0, 0, 1920, 1080), QRectF(0, 0, 480, 320));
    EXPECT_EQ(preview.size(), fitted.size().toSize());
    // A fixed number beside the computed one, so that an error in scaleRectIn cannot hide by
    // affecting both sides of the comparison above.
    EXPECT_EQ(preview.width(), 480);
}

TEST_F(SourceList, ImportLimits)
{
    const struct {
        int frames;
        bool section;
        bool entry;
    } cases[] = {
        {1, false, false}, // 0.1 s: no movie
        {2, true, false},  // 0.2 s: a range, but an entry needs 1 s
        {10, true, true},  // 1.0 s exactly
    };
    for (const auto& c : cases) {
        const QString clip = framesClip(c.frames);
        ASSERT_FALSE(clip.isEmpty());
        auto resource = SectionDataResource::resourceWithPath(clip);
        auto item = resource->createMediaSectionItem();
        EXPECT_EQ(bool(item), c.section) << c.frames << " frames";
        // The entry can only be asked for when there is a range; for one frame
        // createMediaSectionItem returns null.
        if (item) {
            // The length is compared exactly, at 0.1 seconds a frame, even for the range that is
            // too short to become an entry.
            EXPECT_EQ(lm_ff_time_to_double(item->endTimeInMedia()), c.frames * 0.1) << c.frames << " frames";
            EXPECT_EQ(bool(item->createMediaData()), c.entry) << c.frames << " frames";
        }
    }
    // Sound alone is no source.
    EXPECT_FALSE(SectionDataResource::resourceWithPath(toneOnly())->createMediaSectionItem());
    // A path with no file behind it still gives a resource object; the failure only shows as a
    // null range.
    EXPECT_FALSE(SectionDataResource::resourceWithPath(m_dir.filePath(QStringLiteral("none.mov")))->createMediaSectionItem());
}

TEST_F(SourceList, ChapterEntriesPlayTheirOwnRange)
{
    const QString clip = chapterClip();
    ASSERT_FALSE(clip.isEmpty());
    auto resource = SectionDataResource::resourceWithPath(clip);
    auto whole = importEntry(resource);
    ASSERT_TRUE(whole);

    // One range per chapter, as the list's chapter import makes them.
    std::vector<std::shared_ptr<MediaData>> chapters;
    // Each chapter gets a range of its own on the same resource, so the chapters share one source
    // file and differ only in start and stop.
    for (const auto& chapter : whole->tqmovie()->getChapterMovies()) {
        auto item = std::make_shared<MediaSectionItem>();
        item->setSuperResource(resource);
        item->setStartTimeInMedia(chapter->trimStart());
        item->setEndTimeInMedia(chapter->trimStop());
        resource->appendMediaSectionItem(item);
        // A chapter for which no entry can be made is left out of the list; the count of three
        // below shows that none was.
        if (auto media = item->createMediaData()) {
            media->flushSuperMediaData(whole);
            chapters.push_back(media);
        }
    }
    ASSERT_EQ(chapters.size(), 3u);
    whole->setSubMediaArray(chapters);
    whole->setHasSubMedia(true);

    auto second = chapters[1];
    auto segments = second->segmentMovies();
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0]->trimStart(), 2 * kSecond);
    EXPECT_EQ(segments[0]->trimStop(), 4 * kSecond);

    // Trims are relative to the chapter's start.
    auto trim = std::make_shared<MovieTrimItem>();
    trim->setStart(0.5);
    trim->setDuration(1.0);
    // The trim starts 0.5 seconds into a chapter that begins at 2, so it plays from 2.5 and,
    // lasting 1 second, stops at 3.5.
    second->tqmovie()->setTrimArray({trim});
    segments = second->segmentMovies();
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0]->trimStart(), 2 * kSecond + kSecond / 2);
    EXPECT_EQ(segments[0]->trimStop(), 3 * kSecond + kSecond / 2);
    EXPECT_TRUE(second->isSubMedia());
    EXPECT_EQ(second->superMediaData(), whole);

    // A copy of a clip with chapters drops the range and shares the chapters.
    auto copy = MediaData::copyMediaFromMedia(whole);
    EXPECT_EQ(copy->sectionItem(), nullptr);
    EXPECT_EQ(copy->subMediaArray(), whole->subMediaArray());
    EXPECT_EQ(copy->tqmovie(), whole->tqmovie());
    // Copying the whole clip leaves its range tied to the original entry, unlike the copy of a
    // single chapter below.
    EXPECT_EQ(whole->sectionItem()->associatedMedia(), whole);
    // Ending the edit hands the shared chapters over: the second one pointed back to the whole
    // clip and now points to the copy.
    MediaData::copyMediaEditEndWithMedia(copy);
    EXPECT_EQ(second->superMediaData(), copy);

    // A copy of a single chapter takes its range over.
    auto chapterCopy = MediaData::copyMediaFromMedia(second);
    // The range object itself is shared, not duplicated, and its link back moves to the copy.
    // After this the range no longer names the chapter it was made for.
    EXPECT_EQ(chapterCopy->sectionItem(), second->sectionItem());
    EXPECT_EQ(second->sectionItem()->associatedMedia(), chapterCopy);
    EXPECT_EQ(chapterCopy->audioTreamTag(), 99);
}

TEST_F(SourceList, PhotoSetEntry)
{
    auto resource = std::make_shared<SectionDataResource>();
    resource->setImageSource(std::make_shared<StandInSection>(12.5f));
    auto media = importEntry(resource);
    ASSERT_TRUE(media);
    EXPECT_EQ(media->name(), QStringLiteral("PhotoSlideshow"));
    EXPECT_TRUE(media->path().isNull());
    EXPECT_TRUE(media->isImageData());
    EXPECT_DOUBLE_EQ(media->imageDataDuration(), 12.5);
    // Engine times count microseconds, so 12.5 seconds is 12500000.
    EXPECT_EQ(media->ffmovie()->duration(), 12500000);
    EXPECT_EQ(media->tqmovie()->trimStop(), 12500000);
    EXPECT_FALSE(media->previewImage().isNull());

    // The slideshow keeps only its rotation, always 0, of the effector's settings.
    media->newMediaEditDic();
    const auto attributes = media->movieAttributes();
    EXPECT_EQ(attributes.count(QStringLiteral("rotate")), 1u);
    EXPECT_EQ(attributes.count(QStringLiteral("hflip")), 0u);
    EXPECT_EQ(attributes.count(QStringLiteral("volume")), 0u);
    // Applies the reduced set, so this call has to cope with the absent hflip and volume keys.
    media->updateMovieAttributesToMovie();

    // A slideshow shorter than a second makes no entry; photos that cannot be read no source.
    auto brief = std::make_shared<SectionDataResource>();
    brief->setImageSource(std::make_shared<StandInSection>(0.5f));
    // The range is still made for half a second; it is the entry that is refused.
    EXPECT_FALSE(brief->createMediaSectionItem()->createMediaData());
    auto unreadable = SectionDataResource::resourceWithImagePaths({m_dir.filePath(QStringLiteral("nothing.png"))});
    EXPECT_FALSE(unreadable->imageSource());
    EXPECT_FALSE(unreadable->fileSource());
    EXPECT_FALSE(unreadable->createMediaSectionItem());
}

TEST_F(SourceList, ListChangesReplaceTheArrayOnce)
{
    auto data = m_delegate->dateResource();
    int changes = 0;
    // Only the DidChange phase is counted, so a replacement of the array adds one however many
    // phases are reported.
    auto observation = data->observe(QStringLiteral("sectionDataResourceArray"),
        [&](pf::Object&, const QString&, pf::ChangePhase phase) { changes += phase == pf::ChangePhase::DidChange; });
    auto first = std::make_shared<SectionDataResource>();
    auto second = std::make_shared<SectionDataResource>();
    m_delegate->addSectionDataResourceToArray(first);
    m_delegate->addSectionDataResourceToArray(second);
    const auto before = data->sectionDataResourceArray();
    m_delegate->removeSectionDataResourceFromArray(first);
    EXPECT_EQ(before.size(), 2u);
    EXPECT_EQ(data->sectionDataResourceArray(), DataResource::SectionList {second});
    m_delegate->removeSectionDataResourceFromArray(first);
    // Two additions and two removals make four: removing an entry that is no longer in the list
    // still counts as a change.
    EXPECT_EQ(changes, 4);

    int pageChanges = 0;
    // The page list is observed under its own key, and one addition and one removal give two
    // changes.
    auto pageObservation = data->observe(QStringLiteral("dvdPageArray"),
        [&](pf::Object&, const QString&, pf::ChangePhase phase) { pageChanges += phase == pf::ChangePhase::DidChange; });
    auto page = std::make_shared<DVDPageData>();
    m_delegate->addDvdPageToArray(page);
    m_delegate->removeDvdPageFromArray(page);
    EXPECT_TRUE(data->dvdPageArray().empty());
    EXPECT_EQ(pageChanges, 2);
}
