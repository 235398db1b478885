// Writes the fuzz targets' seed corpora, all small and made here, into the folder given:
//   corpus/media/     short clips, sounds and pictures made by ffmpeg from its own sources
//   corpus/library/   the shipped property lists, compositions and menu templates, each behind
//                     the two bytes that say which file of the library it is
//   corpus/project/   project.data of a small project, binary and XML
//   project-folder/   that project's folder (its clip, music, background video and photos),
//                     the rest of every input of the project target
//   fuzz_seeds OUTPUT-FOLDER
#include "LaunchSetup.h"
#include "LibraryInput.h"

#include "AppDelegate.h"
#include "AppExtention/Convert/BackPictureItem.h"
#include "AppExtention/Convert/BackgroundRenderData.h"
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/DataResource.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/MediaSectionItem.h"
#include "AppExtention/Convert/MenuBackVideoData.h"
#include "AppExtention/Convert/MusicData.h"
#include "AppExtention/Convert/ProjectFolder.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "Controller/MainWindowDisc.h"
#include "View/MenuEditView/VideoEditTextView/EffectTextImage.h"

#include "Core/Application.h"
#include "Core/KeyedArchive.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Generates every seed in one run: main sets up the application, then calls writeMedia,
// writeLibrary and writeProject in turn. The media seeds come from ffmpeg processes, the library
// seeds are resource files with a prefix, and the project is built as live objects under a shared
// AppDelegate, saved, read back and archived again. Failures do not throw: fail() prints the
// reason and sets this flag, the writers carry on where they can, and main turns the flag into the
// exit code.
bool g_failed = false;

// Only records the failure; a caller that cannot go on has to return by itself.
void fail(const QString& why)
{
    std::fprintf(stderr, "fuzz_seeds: %s\n", qPrintable(why));
    g_failed = true;
}

bool write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // The written count must match exactly, so a short write or the -1 of an error counts as a
    // failure, while an empty array succeeds with 0 == 0.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size())
        return true;
    fail(QStringLiteral("cannot write %1").arg(path));
    return false;
}

// An unreadable file and an empty one both give an empty array; only g_failed tells them apart. A
// library seed whose source cannot be read is therefore still written, holding just its two prefix
// bytes.
QByteArray read(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        return file.readAll();
    fail(QStringLiteral("cannot read %1").arg(path));
    return {};
}

// ffmpeg writing `output` from the arguments; its own error text on failure.
bool ffmpeg(const QStringList& args, const QString& output)
{
    QProcess process;
    // -y overwrites without asking and -nostdin keeps ffmpeg off the terminal, so it cannot stall
    // on a prompt. The error log level keeps stderr down to the text quoted on failure. The output
    // goes last because ffmpeg applies options to the file named after them.
    process.start(QStringLiteral("ffmpeg"),
        QStringList { QStringLiteral("-y"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error") }
            + args + QStringList { output });
    // The wait is false if ffmpeg never started or still runs after 120000 ms (two minutes); in
    // the latter case the QProcess destructor kills it. The exit code means something only after a
    // normal exit, so the status is tested first.
    if (process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    fail(QStringLiteral("ffmpeg could not make %1: %2").arg(output, QString::fromLocal8Bit(process.readAllStandardError())));
    return false;
}

// Each list ends with its -i value, so lists can be chained as several inputs and whatever follows
// applies to the output. At 10 frames a second for 0.5 s this gives 5 frames.
const QStringList kVideo { "-f", "lavfi", "-i", "testsrc2=s=64x48:r=10:d=0.5" };
const QStringList kSound { "-f", "lavfi", "-i", "sine=f=440:r=22050:d=0.5" };

void writeMedia(const QString& folder)
{
    // ffmpeg does not create missing folders for its output.
    QDir().mkpath(folder);
    const QString subtitles = QDir(folder).filePath(QStringLiteral(".cues.srt"));
    // One cue from 0 to 400 ms, inside the half-second clip. The bytes c3 a9 are a UTF-8 é, so the
    // text is not plain ASCII.
    write(subtitles, "1\n00:00:00,000 --> 00:00:00,400\nCaf\xc3\xa9\n\n");
    // ffmpeg picks the container from the name's extension, except where -f vob overrides it for
    // the .mpg. The subtitle file is a second input of subtitled.mkv, so it must exist before the
    // loop runs.
    const struct {
        const char* name;
        QStringList args;
    } seeds[] = {
        { "h264-aac.mkv", kVideo + kSound + QStringList { "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac" } },
        { "subtitled.mkv", kVideo + QStringList { "-i", subtitles, "-c:v", "mjpeg", "-c:s", "srt" } },
        { "mpeg2-mp2.mpg", kVideo + kSound + QStringList { "-c:v", "mpeg2video", "-c:a", "mp2", "-f", "vob" } },
        { "h264.mp4", kVideo + QStringList { "-c:v", "libx264", "-preset", "ultrafast", "-movflags", "+faststart" } },
        { "mjpeg-pcm.avi", kVideo + kSound + QStringList { "-c:v", "mjpeg", "-c:a", "pcm_s16le" } },
        { "h264.ts", kVideo + QStringList { "-c:v", "libx264", "-preset", "ultrafast" } },
        { "vp8.webm", kVideo + QStringList { "-c:v", "libvpx", "-b:v", "50k" } },
        { "sound.wav", kSound + QStringList { "-c:a", "pcm_s16le" } },
        { "sound.mp3", kSound + QStringList { "-c:a", "libmp3lame" } },
        { "sound.flac", kSound + QStringList { "-c:a", "flac" } },
        { "picture.png", kVideo + QStringList { "-frames:v", "1" } },
        { "animation.gif", kVideo + QStringList { "-frames:v", "3" } },
    };
    // The result is ignored on purpose of the loop: one encoder missing from the local ffmpeg
    // costs its own seed, not those after it, and fail() has already noted it.
    for (const auto& seed : seeds)
        ffmpeg(seed.args, QDir(folder).filePath(QLatin1String(seed.name)));
    // Removed because it was only an ingredient; the leading dot would not keep it out of a
    // replay, which lists hidden files too.
    QFile::remove(subtitles);
}

void writeLibrary(const QString& folder, const QString& resources)
{
    using namespace libraryinput;
    QDir().mkpath(folder);
    // Layout of a seed: byte 0 is the kind, byte 1 the entry's index, the file's bytes follow from
    // offset 2. The index has a single byte, so it can express 0 to 255.
    const auto seed = [&](Kind kind, int which, const QString& path, const QString& name) {
        QByteArray bytes;
        bytes.append(char(kind)).append(char(which)).append(read(path));
        write(QDir(folder).filePath(name), bytes);
    };
    for (const QString& name : QDir(resources).entryList({ QStringLiteral("*.plist") }, QDir::Files, QDir::Name))
        seed(PropertyList, 0, QDir(resources).filePath(name), QStringLiteral("list-") + name);
    // Each row is one file looked for in every entry of a library. The library member is a
    // reference, so it must name a string that outlives the table, as the constants here do.
    const struct {
        const QString& library;
        Kind kind;
        const char* suffix;
    } files[] = {
        { kSlideshowLibrary, StyleList, ".plist" },
        { kSlideshowLibrary, StyleComposition, ".qtz" },
        { kSlideshowLibrary, StyleIndexes, " Index.qtz" },
        { kTransitionLibrary, TransitionList, ".plist" },
        { kTransitionLibrary, TransitionComposition, ".qtz" },
    };
    for (const auto& file : files) {
        const QString library = QDir(resources).filePath(file.library);
        const QStringList names = entries(library);
        // The index is the position in the full entries() list, not a count of files found. With
        // three entries of which the second lacks the file, the seeds carry 0 and 2.
        for (int i = 0; i < names.size(); ++i) {
            // An entry named Foo with the suffix " Index.qtz" gives Foo/Foo Index.qtz under the
            // library folder.
            const QString path = QStringLiteral("%1/%2/%2%3").arg(library, names[i], QLatin1String(file.suffix));
            // The kind's number leads the file name so that a style and a transition of the same
            // name, both with a .plist, do not overwrite each other.
            if (QFileInfo::exists(path))
                seed(file.kind, i, path, QStringLiteral("%1-%2%3").arg(int(file.kind)).arg(names[i], QLatin1String(file.suffix)));
        }
    }
    const QString menus = QDir(resources).filePath(kMenuTemplates + QStringLiteral("/menus"));
    for (const QString& name : QDir(menus).entryList(QDir::Files, QDir::Name))
        seed(MenuTemplate, 0, QDir(menus).filePath(name), QStringLiteral("menu-") + name);
}

// The path is only a label, such as /photos/#ff0000.png for red; no such file is written here, and
// the picture lives in the preview images. One 64x36 image, which is 16:9, serves both aspect
// ratios.
std::shared_ptr<BackPictureItem> picture(const QColor& color)
{
    QImage image(64, 36, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    auto item = std::make_shared<BackPictureItem>();
    item->setPath(QStringLiteral("/photos/%1.png").arg(color.name()));
    item->setPreviewImage16_9(image);
    item->setPreviewImage4_3(image);
    return item;
}

// Needs AppDelegate::shared() to be set already, which writeProject does before calling. The item
// joins its resource and the resource joins the delegate before the media data is made; null means
// the clip did not open.
std::shared_ptr<MediaData> importClip(const QString& path)
{
    auto resource = SectionDataResource::resourceWithPath(path);
    auto item = resource->createMediaSectionItem();
    if (!item) {
        fail(QStringLiteral("the clip %1 does not open").arg(path));
        return nullptr;
    }
    resource->appendMediaSectionItem(item);
    AppDelegate::shared()->addSectionDataResourceToArray(resource);
    return item->createMediaData();
}

QString photoOf(const QString& folder, const QString& name, const QColor& color)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(color);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // image is saved.
    QPainter(&image).fillRect(QRect(8, 8, 24, 16), Qt::white);
    const QString path = QDir(folder).filePath(name);
    if (!image.save(path))
        fail(QStringLiteral("cannot write %1").arg(path));
    return path;
}

// A page with a title of one clip and one photo slideshow, music, a background video, a
// background slideshow of three pictures and a caption; saved, then its archive in XML too.
void writeProject(const QString& corpus, const QString& projectFolder)
{
    // Deleted with everything in it when the function returns, so the project has to be saved
    // while this object is alive.
    QTemporaryDir sources;
    const QString clip = sources.filePath(QStringLiteral("clip.mkv"));
    const QString music = sources.filePath(QStringLiteral("music.m4a"));
    const QString back = sources.filePath(QStringLiteral("back.mkv"));
    // The || chain stops at the first clip that fails, and ffmpeg() has already reported it, so
    // there is nothing to add before returning.
    if (!ffmpeg(QStringList { "-f", "lavfi", "-i", "testsrc2=s=64x48:r=10:d=1", "-f", "lavfi", "-i",
                    "sine=f=440:r=44100:d=1", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac" },
            clip)
        || !ffmpeg(QStringList { "-f", "lavfi", "-i", "sine=f=660:r=44100:d=1", "-c:a", "aac" }, music)
        || !ffmpeg(QStringList { "-f", "lavfi", "-i", "testsrc2=s=64x48:r=10:d=0.5", "-c:v", "libx264", "-preset",
                       "ultrafast", "-pix_fmt", "yuv420p" },
            back))
        return;

    auto delegate = std::make_shared<AppDelegate>();
    delegate->setDvd(std::make_shared<DVDResource>());
    delegate->setDateResource(std::make_shared<DataResource>());
    AppDelegate::setShared(delegate);

    auto clipEntry = importClip(clip);
    auto photos = SectionDataResource::resourceWithImagePaths(
        { photoOf(sources.path(), QStringLiteral("red.png"), Qt::red), photoOf(sources.path(), QStringLiteral("blue.png"), Qt::blue) });
    auto photoItem = photos->createMediaSectionItem();
    std::shared_ptr<MediaData> photoEntry;
    if (photoItem) {
        photos->appendMediaSectionItem(photoItem);
        delegate->addSectionDataResourceToArray(photos);
        photoEntry = photoItem->createMediaData();
    }
    // photoEntry also stays null when the slideshow gave no section item, so this one test covers
    // both imports.
    if (!clipEntry || !photoEntry) {
        fail(QStringLiteral("the project's entries could not be made"));
        return;
    }
    auto pageData = std::make_shared<DVDPageData>();
    pageData->setName(QStringLiteral("Main"));
    DVDPageData::TitleList titles;
    // Makes two titles, one per entry, rather than one title holding both. Links are set in both
    // directions: title to page and entry to title here, then title to entry, and page to titles
    // after the loop.
    for (const auto& entry : { clipEntry, photoEntry }) {
        auto title = std::make_shared<DVDTitleData>();
        title->setName(entry == clipEntry ? QStringLiteral("Clip") : QStringLiteral("Photos"));
        title->setSuperPage(pageData);
        entry->flushSuperTitleData(title);
        title->setMediaDataArray({ entry });
        titles.push_back(title);
    }
    pageData->setTitleDataArray(titles);
    delegate->dateResource()->addDvdPageToArray(pageData);
    // Comes after the page data is added and before pageArray() is read: the menu page decorated
    // below is taken from the DVD resource, not from pageData.
    MainWindowDisc().flushDVDResourceBeforeEdit();

    const auto pages = delegate->dvd()->pageArray();
    if (pages.empty() || !pages[0]) {
        fail(QStringLiteral("the project has no menu page"));
        return;
    }
    const auto page = pages[0];
    auto slideshow = BackgroundRenderData::defaultMenuDrawer();
    slideshow->setImageItemArray({ picture(Qt::red), picture(Qt::green), picture(Qt::blue) });
    page->setMenu_drawer(slideshow);
    page->setUse_menu_drawer(true);
    page->setMusic(MusicData::musicDataWithPath(music));
    page->setVideoBackData(MenuBackVideoData::videoDataWithPath(back));
    auto caption = std::make_shared<DVDPageItem>();
    caption->setType(DVDPageItem::StaticText);
    caption->setTextSource(std::make_shared<EffectTextImage>());
    caption->setFrame(QRectF(10, 400, 100, 40));
    // This is a copy, so the caption reaches the page only through setItemArray, and the items
    // already there are kept.
    auto items = page->itemArray();
    items.push_back(caption);
    page->setItemArray(items);

    // Cleared only now, so a failure further up leaves the project folder of an earlier run in
    // place.
    QDir(projectFolder).removeRecursively();
    const auto saved = ProjectFolder::save(projectFolder, { delegate->dateResource(), delegate->dvd() });
    if (!saved.written || !saved.problems.isEmpty()) {
        fail(QStringLiteral("the project could not be saved: %1 %2").arg(saved.error, saved.problems.join(QLatin1Char(' '))));
        return;
    }
    const QString archive = QDir(projectFolder).filePath(ProjectFolder::kProjectFileName);
    write(QDir(corpus).filePath(QStringLiteral("binary.data")), read(archive));

    // The XML seed is made from the objects read back from disk, not from those built above, so it
    // also checks that the saved project loads.
    const auto reread = ProjectFolder::read(projectFolder);
    if (!reread.error.isEmpty()) {
        fail(QStringLiteral("the saved project does not read back: %1").arg(reread.error));
        return;
    }
    pf::ValueDictionary top;
    top[ProjectFolder::kDataResourceKey] = pf::Value(reread.roots.dateResource);
    top[ProjectFolder::kDVDKey] = pf::Value(reread.roots.dvd);
    QString error;
    const QByteArray xml = pf::KeyedArchiver::archivedData(pf::Value(top), &error, pf::KeyedArchiver::Format::Xml);
    if (xml.isEmpty())
        fail(QStringLiteral("no XML archive: %1").arg(error));
    else
        write(QDir(corpus).filePath(QStringLiteral("xml.data")), xml);
    // Drops the shared reference, so the delegate is not kept past this function by the global.
    AppDelegate::setShared(nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    // The platform is chosen while QApplication is constructed, so this must come first. A value
    // set by the caller wins; unset and empty both get the default, which needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    // Checked after QApplication, which takes its own options out of argc and argv: "-platform
    // offscreen OUT" still leaves a count of 2. Wrong usage exits with 2, a failed seed with 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUTPUT-FOLDER\n");
        return 2;
    }
    // The process id gives runs at the same time different identifiers. It is set before the
    // launch setup and before any path is asked of pf::Application.
    pf::Application::setIdentifier(QStringLiteral("org.plenwick.fuzz-seeds-%1").arg(QCoreApplication::applicationPid()));
    fuzzsupport::setUpLikeLaunch();
    const QString resources = pf::Application::resourcesPath();

    const QString out = QFile::decodeName(argv[1]);
    // Starts from an empty corpus, so seeds that are no longer made do not linger. The project
    // folder is left to writeProject.
    QDir(out + QStringLiteral("/corpus")).removeRecursively();
    writeMedia(out + QStringLiteral("/corpus/media"));
    writeLibrary(out + QStringLiteral("/corpus/library"), resources);
    writeProject(out + QStringLiteral("/corpus/project"), out + QStringLiteral("/project-folder"));
    QDir(pf::Application::workFolderPath()).removeRecursively();
    return g_failed ? 1 : 0;
}
