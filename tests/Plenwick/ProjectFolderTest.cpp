/*
 * Saves a small disc project into a folder, loads it back into a separate delegate and compares
 * the result with what was built; further tests delete files, rename copies or damage the archive
 * between those steps. buildProject fills the roots of the installed delegate, roots() hands them
 * to ProjectFolder::save, and otherDelegate supplies a target whose own roots show whether a load
 * replaced them. Tests that inspect rebuilt movies or draw pages install the opened delegate as
 * the shared one before the load. The archive helpers run python3, whose plistlib reads and
 * rewrites the project file independently of the loader.
 */
#include "AppExtention/Convert/BackPictureItem.h"
#include "AppExtention/Convert/BackgroundRenderData.h"
#include "AppExtention/Convert/DVDFileSource.h"
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/MediaSectionItem.h"
#include "AppExtention/Convert/MenuBackVideoData.h"
#include "AppExtention/Convert/MovieTrimItem.h"
#include "AppExtention/Convert/MusicData.h"
#include "AppExtention/Convert/ProjectFolder.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "AppExtention/Convert/SubtitleFile.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AppExtention/Function/CommonFunction.h"
#include "AppExtention/Function/FileManagerExtention.h"

#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMFFMovieEffector.h"
#include "Korrafin/Movie/LMMovieImage.h"

#include "ProjectModelFixtures.h"

#include "View/MenuEditView/VideoEditTextView/EffectTextImage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

#include <thread>

using namespace modelfixtures;

namespace {

// File name -> inode of every file in the folder.
std::map<QString, ino_t> inodes(const QString& folder)
{
    std::map<QString, ino_t> result;
    // Without QDir::Hidden the listing would skip dot files, and a leftover under such a name
    // would go uncounted.
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        // The struct keyword is needed because the function of the same name hides the type.
        struct stat st {};
        // The inode changes when a file is replaced by a new one under the same name, which a
        // comparison of names alone would miss. A file that cannot be examined is left out, so the
        // map comes out smaller.
        if (::stat(QFile::encodeName(QDir(folder).filePath(name)).constData(), &st) == 0)
            result[name] = st.st_ino;
    }
    return result;
}

// 0.5 s of the movie's mixed sound from the given time.
std::vector<float> soundAt(LMFFMovie& movie, fftime time)
{
    movie.setExportMovie(true);
    movie.setCurrentTime(time);
    // 2205 frames of two interleaved channels are 0.05 s at 44100 Hz, so ten blocks give the 0.5
    // s, 44100 floats in all. tonePower expects exactly this layout and rate.
    std::vector<float> block(size_t(2) * 2205);
    std::vector<float> sound;
    for (int i = 0; i < 10; ++i) {
        movie.readSample(block.data(), 0, 2205);
        sound.insert(sound.end(), block.begin(), block.end());
    }
    return sound;
}

// Writes the archive's "$null" reference over an entry of the list that the first object holding
// the key keeps under it, as a damaged or crafted project file may hold.
testing::AssertionResult punchHole(const QString& archive, const QString& key, int index)
{
    // The archive keeps its objects in one flat list and refers to them by index, with "$null" at
    // index 0. The key's value is such a reference to an array object, whose NS.objects holds the
    // references of the entries; one of these is pointed at index 0, so the list keeps its length.
    // A key that no object holds makes next() raise, which ends the script with an error.
    const QString script = QStringLiteral(R"(
import plistlib, sys
path, key, index = sys.argv[1], sys.argv[2], int(sys.argv[3])
with open(path, 'rb') as f:
    p = plistlib.load(f)
objs = p['$objects']
owner = next(o for o in objs if isinstance(o, dict) and key in o)
objs[owner[key].data]['NS.objects'][index] = plistlib.UID(0)
with open(path, 'wb') as f:
    plistlib.dump(p, f, fmt=plistlib.FMT_BINARY)
)");
    QString out, err;
    // The script's exit status decides; its error output becomes the assertion message, so a
    // failure to damage the file is not mistaken for a failure of the load.
    if (testsupport::runTool(QStringLiteral("python3"),
            { QStringLiteral("-c"), script, archive, key, QString::number(index) }, &out, &err)
        != 0)
        return testing::AssertionFailure() << err.toStdString();
    return testing::AssertionSuccess();
}

std::shared_ptr<BackPictureItem> solidPicture(const QColor& color)
{
    // The same plain picture serves as preview for both aspects, so a drawn pixel shows which
    // picture is on screen whatever the disc's shape. The path is made distinct by the colour, as
    // in /photos/#ff0000.png, and no file is written there.
    QImage image(160, 90, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    auto picture = std::make_shared<BackPictureItem>();
    picture->setPath(QStringLiteral("/photos/%1.png").arg(color.name()));
    picture->setPreviewImage16_9(image);
    picture->setPreviewImage4_3(image);
    return picture;
}

// Keeps the project folder's path and the two imported entries at hand, so that a test can change
// the movies or delete source files after the project has been built.
class ProjectFolderTest : public ProjectModelTest {
protected:
    void SetUp() override
    {
        // The base comes first because it checks the temporary directory and installs the delegate
        // that buildProject adds to. The project folder is just named here; the first save has to
        // create it.
        ProjectModelTest::SetUp();
        m_folder = m_dir.filePath(QStringLiteral("Holiday.dvdproj"));
    }

    // One page with one title of two clips: an edited one with two audio tracks, and one with
    // chapters; the page has music and a background video.
    void buildProject()
    {
        // ASSERT macros return from the function they stand in, which is why this builder returns
        // void.
        m_subtitle = subtitleFile(m_dir);
        // importEntry also registers the resource with the shared delegate. The two clips go
        // through it while the music and the background video below do not, so the reopened
        // project must list two section resources although it holds four media files.
        m_tones = importEntry(SectionDataResource::resourceWithPath(copyOf(twoToneClip(), QStringLiteral("Two Tones.mkv"))));
        m_chapters = importEntry(SectionDataResource::resourceWithPath(copyOf(chapterClip(), QStringLiteral("chapters.mkv"))));
        ASSERT_TRUE(m_tones && m_chapters);

        auto movie = m_tones->tqmovie();
        auto trim = std::make_shared<MovieTrimItem>();
        // Trim items count in seconds: this one keeps 0.5 s to 3.0 s of the 4 s clip.
        trim->setStart(0.5);
        trim->setDuration(2.5);
        movie->setTrimArray({trim});
        movie->setFadeIn(300000);
        auto effector = movie->movie_effector();
        effector->setHflip(true);
        effector->setBrightness(0.7f);
        // The crop is given as text and read back as a rectangle after loading. It fits in the
        // 320x240 picture, ending at 310 and 220.
        effector->setCropRectString(QStringLiteral("{{10, 20}, {300, 200}}"));
        movie->engineMovie()->setVolume(0.5);
        movie->setEnableWatermark(true);
        movie->setWatermarkType(1);
        movie->setWatermarkText(QStringLiteral("Plenwick"));
        movie->setWatermarkTextSize(QSizeF(0.3, 0.1));
        movie->setWatermarkTextColor(QColor(200, 10, 10));
        movie->setWatermarkOpacity(0.5f);
        // The second track, as the video sheet picks it.
        m_tones->setAudioTreamTag(1);
        // The index counts audio tracks from 0 and leaves out the video stream: 1 is the 1200 Hz
        // tone, and the 440 Hz one has to stay silent after reopening.
        movie->engineMovie()->setSelectAudioStreams(std::set<int64_t> {1});
        ASSERT_TRUE(SubtitleFile::choose(*movie, m_subtitle));

        auto pageData = std::make_shared<DVDPageData>();
        pageData->setName(QStringLiteral("Main"));
        auto title = std::make_shared<DVDTitleData>();
        title->setName(QStringLiteral("Holiday"));
        // Title and page refer to each other, as do the entries and their title. The reopened
        // project is checked in both directions, so leaving out one side here would make those
        // checks fail.
        title->setSuperPage(pageData);
        title->setMediaDataArray({m_tones, m_chapters});
        m_tones->flushSuperTitleData(title);
        m_chapters->flushSuperTitleData(title);
        pageData->setTitleDataArray({title});
        m_delegate->addDvdPageToArray(pageData);

        auto page = std::make_shared<DVDPage>();
        page->setMedia(pageData);
        // The list page and the menu page are linked both ways too, across the two roots: one
        // hangs from the data resource, the other from the disc.
        pageData->setMenuPage(page);
        page->setMusic(MusicData::musicDataWithPath(copyOf(toneOnly(), QStringLiteral("music.m4a"))));
        page->setVideoBackData(MenuBackVideoData::videoDataWithPath(copyOf(framesClip(30), QStringLiteral("back.mkv"))));
        ASSERT_TRUE(page->music() && page->videoBackData());
        // Unlike the trim items, the trim stop counts in microseconds. It cuts the 3 s tone to 2
        // s, the music duration expected after reopening.
        page->music()->tqmovie()->setTrimStop(2 * kSecond);
        m_delegate->dvd()->setPageArray({page});
    }

    // The pair shares the delegate's live roots, so a save started later takes in edits made since
    // the project was built.
    ProjectFolder::Roots roots() const { return {m_delegate->dateResource(), m_delegate->dvd()}; }

    // A delegate holding other roots, to see whether a load replaces them.
    std::shared_ptr<AppDelegate> otherDelegate()
    {
        // The new delegate is not installed as the shared one; tests that need that call setShared
        // themselves.
        auto other = std::make_shared<AppDelegate>();
        other->setDvd(std::make_shared<DVDResource>());
        other->setDateResource(std::make_shared<DataResource>());
        return other;
    }

    // Lies inside the fixture's temporary directory and goes away with it.
    QString m_folder;
    QString m_subtitle;
    // Both entries are null until buildProject has run.
    std::shared_ptr<MediaData> m_tones;
    std::shared_ptr<MediaData> m_chapters;
};

} // namespace

// The clips, the subtitle and its temporary files are deleted between the save and the load, so a
// movie that still plays afterwards must have been read from the project folder.
TEST_F(ProjectFolderTest, ReopensWithEveryEditAfterTheOriginalsAreGone)
{
    buildProject();
    const auto saved = ProjectFolder::save(m_folder, roots());
    ASSERT_TRUE(saved.written) << saved.error.toStdString();
    EXPECT_TRUE(saved.problems.isEmpty()) << saved.problems.join('\n').toStdString();
    const QString dvdFiles = m_folder + QStringLiteral("/dvd-file");
    // The four media and the subtitle's UTF-8 copy.
    EXPECT_EQ(inodes(dvdFiles).size(), 5u);
    EXPECT_TRUE(QFileInfo(m_folder + QStringLiteral("/slideshow-photo")).isDir());
    // The removals have to follow the save, which still needs the sources, and come before the
    // load, which must do without them.
    ASSERT_TRUE(QDir(m_dir.filePath(QStringLiteral("sources"))).removeRecursively());
    ASSERT_TRUE(QFile::remove(m_subtitle));
    FileManagerExtention::removeTempFile(QStringLiteral("open-Subtitle-Path"));

    // Open into a fresh delegate on a background thread, as the application does.
    auto opened = otherDelegate();
    AppDelegate::setShared(opened);
    ProjectFolder::LoadResult loaded;
    // The lambda writes its result through a reference, so the thread is joined before anything
    // reads it.
    std::thread([&] { loaded = ProjectFolder::load(m_folder, *opened); }).join();
    ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
    EXPECT_TRUE(loaded.problems.isEmpty()) << loaded.problems.join('\n').toStdString();
    // Guards the checks that follow: were the roots the same objects, they would compare the built
    // project with itself.
    ASSERT_NE(opened->dvd(), m_delegate->dvd());

    const auto pages = opened->dateResource()->dvdPageArray();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0]->name(), QStringLiteral("Main"));
    const auto titles = pages[0]->titleDataArray();
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0]->superPage(), pages[0]);
    const auto entries = titles[0]->mediaDataArray();
    ASSERT_EQ(entries.size(), 2u);
    auto tones = entries[0];
    // The entry takes its name from the file name without the extension: "Two Tones.mkv" becomes
    // "Two Tones".
    EXPECT_EQ(tones->name(), QStringLiteral("Two Tones"));
    EXPECT_EQ(tones->superTitleData(), titles[0]);
    EXPECT_EQ(tones->audioTreamTag(), 1);
    EXPECT_EQ(tones->sectionItem()->associatedMedia(), tones);
    EXPECT_EQ(opened->dateResource()->sectionDataResourceArray().size(), 2u);

    // The movie is rebuilt from the project's own copy with the edits.
    auto movie = tones->tqmovie();
    ASSERT_TRUE(movie && movie->engineMovie());
    EXPECT_TRUE(tones->sectionItem()->superResource()->fileSource()->path().startsWith(dvdFiles));
    ASSERT_EQ(movie->trimArray().size(), 1u);
    EXPECT_DOUBLE_EQ(movie->trimArray()[0]->start(), 0.5);
    EXPECT_DOUBLE_EQ(movie->trimArray()[0]->duration(), 2.5);
    EXPECT_EQ(movie->fadeIn(), 300000);
    auto effector = movie->movie_effector();
    EXPECT_TRUE(effector->hflip());
    EXPECT_FLOAT_EQ(effector->brightness(), 0.7f);
    EXPECT_EQ(effector->cropRect(), QRectF(10, 20, 300, 200));
    // buildProject sets no zoom type directly, so this value has to come back along with the other
    // edits of the effector.
    EXPECT_EQ(effector->zoomType(), 2);
    EXPECT_DOUBLE_EQ(movie->engineMovie()->volume(), 0.5);
    EXPECT_TRUE(movie->enableWatermark());
    EXPECT_EQ(movie->watermarkText(), QStringLiteral("Plenwick"));
    EXPECT_EQ(movie->watermarkTextColor(), QColor(200, 10, 10));
    // No font was chosen for the watermark, so the family must be that of the system font.
    EXPECT_EQ(movie->watermarkTextFont().family(), CommonFunction::systemFont(80).family());
    EXPECT_FLOAT_EQ(movie->watermarkOpacity(), 0.5f);
    EXPECT_FALSE(effector->watermark().isNull());

    // Only the chosen track sounds.
    const auto sound = soundAt(*movie->engineMovie(), kSecond);
    // Both tones are in the file. Comparing their powers as a ratio keeps the check independent of
    // the volume of 0.5, which scales the two alike.
    const double chosen = tonePower(sound, 1200), other = tonePower(sound, 440);
    EXPECT_GT(chosen, 100 * other) << chosen << " vs " << other;

    // The subtitle is back.
    EXPECT_EQ(movie->subtitlePath(), m_subtitle);
    QString text;
    // soundAt left the movie in export mode; it is switched off before a picture is decoded.
    movie->engineMovie()->setExportMovie(false);
    // The cue is on screen from 1 s to 2.5 s. 1.5 s falls within it, and so does 2 s, the same
    // moment counted from the trim's start at 0.5 s.
    movie->engineMovie()->seek(1500000);
    // The text is compared right after this call, so the callback must have run before it returns.
    movie->engineMovie()->decodeImageAtTime(kLMCurrentTimeMarker,
        [&](const auto& image) { text = std::dynamic_pointer_cast<LMMovieImage>(image)->subtitleCurrentString(); }, true);
    EXPECT_EQ(text, QStringLiteral("Hello from the subtitle"));

    // The chapter clip keeps its chapters from the copy.
    EXPECT_EQ(entries[1]->tqmovie()->getChapterMovies().size(), 3u);

    // Music and background video come back from the folder too.
    const auto page = opened->dvd()->pageArray().at(0);
    EXPECT_EQ(page->media(), pages[0]);
    EXPECT_EQ(pages[0]->menuPage(), page);
    ASSERT_TRUE(page->music() && page->music()->tqmovie());
    EXPECT_TRUE(page->music()->fileSource()->path().startsWith(dvdFiles));
    EXPECT_DOUBLE_EQ(page->music()->musicDuration(), 2.0);
    ASSERT_TRUE(page->videoBackData() && page->videoBackData()->tqmovie());
    EXPECT_TRUE(page->videoBackData()->tqmovie()->hasVideo());

    // Saving the reopened project again links and copies nothing.
    const auto before = inodes(dvdFiles);
    // The reopened project's sources are the files in dvd-file themselves. A save that wrote them
    // anew would show up as changed inodes even with the same names and contents.
    const auto again = ProjectFolder::save(m_folder, {opened->dateResource(), opened->dvd()});
    ASSERT_TRUE(again.written);
    EXPECT_TRUE(again.problems.isEmpty());
    EXPECT_EQ(inodes(dvdFiles), before);
}

// Reads the file with an independent parser, because a save and a load that share the same mistake
// would still agree with each other in a round trip.
TEST_F(ProjectFolderTest, ArchiveLayoutReadsInPython)
{
    buildProject();
    ASSERT_TRUE(ProjectFolder::save(m_folder, roots()).written);
    // deref follows a reference into the object list. For each class the keys of its first object
    // are taken, without "$class", in the order they stand in the archive; as a JSON array they
    // keep that order on the way back into the test.
    const QString script = QStringLiteral(R"(
import json, plistlib, sys
archive = plistlib.load(open(sys.argv[1], 'rb'))
objects = archive['$objects']
def deref(value):
    return objects[value.data] if isinstance(value, plistlib.UID) else value
def classname(entry):
    return deref(entry['$class'])['$classname']
root = deref(archive['$top']['root'])
top = {deref(k): classname(deref(v)) for k, v in zip(root['NS.keys'], root['NS.objects'])}
keys = {}
for entry in objects:
    if isinstance(entry, dict) and '$class' in entry:
        keys.setdefault(classname(entry), [k for k in entry if k != '$class'])
print(json.dumps({'archiver': archive['$archiver'], 'top': top, 'keys': keys}))
)");
    QString out, err;
    ASSERT_EQ(testsupport::runTool(QStringLiteral("python3"),
                  {QStringLiteral("-c"), script, m_folder + QStringLiteral("/project.data")}, &out, &err),
        0)
        << err.toStdString();
    const QJsonObject layout = QJsonDocument::fromJson(out.toUtf8()).object();
    EXPECT_EQ(layout["archiver"].toString(), QStringLiteral("NSKeyedArchiver"));
    EXPECT_EQ(layout["top"].toObject()["DataResourceData"].toString(), QStringLiteral("DataResource"));
    EXPECT_EQ(layout["top"].toObject()["DVDData"].toString(), QStringLiteral("DVDResource"));
    const QJsonObject keys = layout["keys"].toObject();
    // A class that does not occur in the archive yields an empty list, so the comparison fails
    // instead of being skipped.
    const auto keysOf = [&](const char* name) {
        QStringList list;
        for (const auto& key : keys[QLatin1String(name)].toArray())
            list.append(key.toString());
        return list;
    };
    // The lists are compared in order as well as in content, against the keys that a default
    // object reports.
    EXPECT_EQ(keysOf("MediaData"), MediaData().allCoderKeys());
    EXPECT_EQ(keysOf("DataResource"), DataResource().allCoderKeys());
    // Just the first two keys are fixed here; others may follow them.
    EXPECT_EQ(keysOf("SectionDataResource").mid(0, 2),
        (QStringList {QStringLiteral("mediaSectionArray"), QStringLiteral("fileSource")}));
    EXPECT_EQ(keysOf("MediaSectionItem"), MediaSectionItem().allCoderKeys());
    EXPECT_EQ(keysOf("DVDFileSource"), DVDFileSource().allCoderKeys());
}

// No folder is involved: newMediaEditDic reads the movie's edits into the attribute map, and
// updateMovieAttributesToMovie carries the map back to the movie.
TEST_F(ProjectFolderTest, FlattensOnlyTheEditsThatAreSet)
{
    buildProject();
    auto movie = m_tones->tqmovie();
    movie->setWatermarkText(QString());
    m_tones->newMediaEditDic();
    auto attributes = m_tones->movieAttributes();
    // An empty text leaves its key out of the map altogether instead of storing an empty value.
    EXPECT_EQ(attributes.count(QStringLiteral("watermarkText")), 0u);
    EXPECT_EQ(attributes.at(QStringLiteral("volume")), pf::Value(0.5));
    // The integer width is part of what is stored: a time takes 64 bits and the zoom type 32.
    EXPECT_EQ(attributes.at(QStringLiteral("trimStart")).integerBits(), 64);
    EXPECT_EQ(attributes.at(QStringLiteral("zoomType")).integerBits(), 32);
    EXPECT_EQ(attributes.at(QStringLiteral("subtitlePath")).toString(), m_subtitle);

    // Applying sets every record key: the text that is not stored is cleared.
    movie->setWatermarkText(QStringLiteral("left over"));
    // The movie gets values that the map is about to lose. Applying the map must then reset them,
    // the trim stop to 0 and the font to its default of 80 pixels, instead of leaving 123 and 20
    // in place.
    movie->setTrimStop(123);
    movie->setWatermarkTextFont(CommonFunction::systemFont(20));
    attributes.erase(QStringLiteral("trimStop"));
    attributes.erase(QStringLiteral("watermarkTextFont"));
    // attributes is a local copy, so the erased keys take effect on the entry through this call,
    // which must precede the update.
    m_tones->setMovieAttributes(attributes);
    m_tones->updateMovieAttributesToMovie();
    EXPECT_TRUE(movie->watermarkText().isEmpty());
    EXPECT_EQ(movie->trimStop(), 0);
    EXPECT_EQ(movie->watermarkTextFont().pixelSize(), 80);

    // Without a movie the stored edits stay as they are.
    m_tones->setTqmovie(nullptr);
    // With no movie to read from, the map must not be emptied: it still has the size of the copy
    // with the two keys erased.
    m_tones->newMediaEditDic();
    EXPECT_EQ(m_tones->movieAttributes().size(), attributes.size());
}

// Saving still writes the archive and reports one problem for the clip, while loading refuses the
// whole project because of the name.
TEST_F(ProjectFolderTest, RefusesCopyNamesThatLeaveTheFolder)
{
    const QString hex = DVDFileSource::shaString(QStringLiteral("x"));
    // The names climb out with "..", start like a proper hash and climb afterwards, give an
    // absolute path, or carry just 60 characters of the hash.
    for (const QString& name : {QStringLiteral("../../escape.mkv"), hex + QStringLiteral("./../escape"),
             QStringLiteral("/etc/passwd"), hex.left(60) + QStringLiteral(".mkv")}) {
        auto resource = SectionDataResource::resourceWithPath(copyOf(framesClip(15), QStringLiteral("clip.mkv")));
        resource->fileSource()->setSavedFileName(name);
        auto data = std::make_shared<DataResource>();
        data->addSectionDataResourceToArray(resource);
        const auto saved = ProjectFolder::save(m_folder, {data, std::make_shared<DVDResource>()});
        ASSERT_TRUE(saved.written);
        EXPECT_EQ(saved.problems.size(), 1);

        auto opened = otherDelegate();
        const auto dvd = opened->dvd();
        const auto loaded = ProjectFolder::load(m_folder, *opened);
        EXPECT_FALSE(loaded.loaded) << name.toStdString();
        EXPECT_TRUE(loaded.error.contains(QStringLiteral("invalid copy name"))) << loaded.error.toStdString();
        EXPECT_EQ(opened->dvd(), dvd);
        // copyOf fails when its target exists, so the clip must go before the next round copies it
        // again.
        QFile::remove(m_dir.filePath(QStringLiteral("sources/clip.mkv")));
    }
    // From dvd-file inside Holiday.dvdproj, "../../escape.mkv" leads to the temporary directory
    // itself, so that is where a stray copy would land.
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("escape.mkv"))));
}

TEST_F(ProjectFolderTest, DamagedArchivesLeaveTheOpenProject)
{
    buildProject();
    ASSERT_TRUE(ProjectFolder::save(m_folder, roots()).written);
    const QString file = m_folder + QStringLiteral("/project.data");
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    const QByteArray whole = read.readAll();
    read.close();

    QByteArray foreign = whole;
    // Both names have eleven letters. The offsets within the binary plist therefore stay valid and
    // the file still parses, so the load has to fail on the unknown class and name it.
    foreign.replace("DVDResource", "DVDRezource");
    const struct {
        const char* what;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"truncated", whole.left(whole.size() / 2), "damaged"},
        {"empty", QByteArray(), "damaged"},
        {"foreign class", foreign, "DVDRezource"},
    };
    for (const auto& c : cases) {
        QFile write(file);
        // Truncating matters for the shorter contents, which would otherwise keep the tail of the
        // previous file.
        ASSERT_TRUE(write.open(QIODevice::WriteOnly | QIODevice::Truncate));
        write.write(c.bytes);
        write.close();
        auto opened = otherDelegate();
        // The roots are remembered before the load; the same pointers afterwards mean that the
        // failed load replaced neither of them.
        const auto dvd = opened->dvd();
        const auto data = opened->dateResource();
        const auto loaded = ProjectFolder::load(m_folder, *opened);
        EXPECT_FALSE(loaded.loaded) << c.what;
        EXPECT_TRUE(loaded.error.contains(QLatin1String(c.reason))) << c.what << ": " << loaded.error.toStdString();
        EXPECT_EQ(opened->dvd(), dvd) << c.what;
        EXPECT_EQ(opened->dateResource(), data) << c.what;
    }
    // A project file that is missing altogether must fail to load as well.
    QFile::remove(file);
    EXPECT_FALSE(ProjectFolder::load(m_folder, *otherDelegate()).loaded);
}

TEST_F(ProjectFolderTest, ReportsWhatCannotBeRestored)
{
    buildProject();
    // Sources deleted before the first save cannot be kept.
    QFile::remove(m_dir.filePath(QStringLiteral("sources/chapters.mkv")));
    QFile::remove(m_dir.filePath(QStringLiteral("sources/music.m4a")));
    // A source that is gone does not stop the save: the archive is written, and the chapter clip
    // and the music are reported as one problem each.
    const auto saved = ProjectFolder::save(m_folder, roots());
    ASSERT_TRUE(saved.written);
    const QString savedProblems = saved.problems.join('\n');
    EXPECT_EQ(saved.problems.size(), 2) << savedProblems.toStdString();
    EXPECT_TRUE(savedProblems.contains(QStringLiteral("chapters.mkv"))) << savedProblems.toStdString();
    EXPECT_TRUE(savedProblems.contains(QStringLiteral("music.m4a"))) << savedProblems.toStdString();

    // Reopened without them and without the subtitle (the file and the project's copy), each is
    // reported; the rest opens.
    QFile::remove(m_subtitle);
    // The reopening test shows that the project's copy alone is enough to bring the subtitle back,
    // so it has to be deleted along with the file.
    ASSERT_TRUE(QFile::remove(m_tones->tqmovie()->subtitleCopy()->savedFilePathInFolder(m_folder)));
    auto opened = otherDelegate();
    AppDelegate::setShared(opened);
    const auto loaded = ProjectFolder::load(m_folder, *opened);
    ASSERT_TRUE(loaded.loaded);
    const QString problems = loaded.problems.join('\n');
    // One problem each for the chapter clip, the subtitle and the music. The first entry still
    // gets its movie, just without the subtitle.
    EXPECT_EQ(loaded.problems.size(), 3) << problems.toStdString();
    EXPECT_TRUE(problems.contains(QStringLiteral("chapters"))) << problems.toStdString();
    EXPECT_TRUE(problems.contains(QStringLiteral("words.srt"))) << problems.toStdString();
    EXPECT_TRUE(problems.contains(QStringLiteral("music.m4a"))) << problems.toStdString();
    const auto entries = opened->dateResource()->dvdPageArray()[0]->titleDataArray()[0]->mediaDataArray();
    EXPECT_TRUE(entries[0]->tqmovie());
    EXPECT_FALSE(entries[1]->tqmovie());
    // The entry without a movie keeps its stored edits for the next save.
    EXPECT_FALSE(entries[1]->movieAttributes().empty());
}

TEST_F(ProjectFolderTest, EmptyEntriesInArchivedListsAreLeftOutOrRefused)
{
    // One page with a static text over a slideshow of red, green and blue pictures.
    auto slideshow = BackgroundRenderData::defaultMenuDrawer();
    // With 3 s for a picture and 0.8 s for a transition, the first change is over by 3.8 s at the
    // latest. The pixel read at 4 s therefore shows the second picture alone.
    slideshow->setEveryImageDuration(3.0);
    slideshow->setEveryRenderDuration(0.8);
    slideshow->setImageItemArray({ solidPicture(Qt::red), solidPicture(Qt::green), solidPicture(Qt::blue) });
    auto page = std::make_shared<DVDPage>();
    page->setMenu_drawer(slideshow);
    page->setUse_menu_drawer(true);
    auto caption = std::make_shared<DVDPageItem>();
    caption->setType(DVDPageItem::StaticText);
    caption->setTextSource(std::make_shared<EffectTextImage>());
    // The caption gives itemArray an entry to lose. Its frame ends at x 110, well away from the
    // pixel at 427 that is read from the drawn page.
    caption->setFrame(QRectF(10, 400, 100, 40));
    page->setItemArray({ caption });
    m_delegate->dvd()->setPageArray({ page });
    const QString archive = m_folder + QStringLiteral("/project.data");

    const struct {
        const char* what;
        const char* key;
        bool loads;
    } cases[] = {
        // Nothing refers to a picture: the slideshow goes on with the others.
        { "a slideshow picture", "imageItemArray", true },
        // Pages and items are referred to from elsewhere: the archive lost part of the project.
        { "a menu page", "pageArray", false },
        { "an item of a page", "itemArray", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round saves the built project again, since the round before left a hole in the
        // archive.
        ASSERT_TRUE(ProjectFolder::save(m_folder, roots()).written);
        // The slideshow loses its middle picture, green, at index 1; the page and item lists hold
        // a single entry, at index 0.
        ASSERT_TRUE(punchHole(archive, QString::fromLatin1(c.key), c.loads ? 1 : 0));
        auto opened = otherDelegate();
        AppDelegate::setShared(opened);
        const auto loaded = ProjectFolder::load(m_folder, *opened);
        // The built project's delegate is put back before the branch, so that a refused case,
        // which leaves by continue, does not start the next round with the wrong one.
        AppDelegate::setShared(m_delegate);
        if (!c.loads) {
            EXPECT_FALSE(loaded.loaded);
            // The message must name the list that has the hole, with its key in quotes.
            EXPECT_TRUE(loaded.error.contains(QStringLiteral("\"%1\"").arg(QLatin1String(c.key))))
                << loaded.error.toStdString();
            EXPECT_TRUE(loaded.error.contains(QStringLiteral("empty"))) << loaded.error.toStdString();
            continue;
        }
        ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
        AppDelegate::setShared(opened);
        const auto dvd = opened->dvd();
        // The page must be there once, and not null, in all three lists the disc offers.
        for (const auto& pages : { dvd->pageArray(), dvd->noSubMenuArray(), dvd->pageArrayForPreview() }) {
            ASSERT_EQ(pages.size(), 1u);
            ASSERT_TRUE(pages[0]);
        }
        const auto back = dvd->pageArray()[0];
        const auto pictures = back->menu_drawer()->imageItemArray();
        // The hole is closed up instead of being kept as a null picture: three pictures become
        // two.
        ASSERT_EQ(pictures.size(), 2u);
        EXPECT_TRUE(pictures[0] && pictures[1]);
        // The page draws, the first picture and then the one after the hole.
        const auto centre = [&](int64_t time) { return back->imageAtTime(time).pixelColor(427, 240); };
        EXPECT_EQ(centre(0), QColor(Qt::red));
        EXPECT_EQ(centre(4 * kSecond), QColor(Qt::blue));
        AppDelegate::setShared(m_delegate);
    }
}
