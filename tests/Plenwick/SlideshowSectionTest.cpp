// The slideshow section: pictures and the pages of PDF documents imported in order, imports on
// two threads at once, files that are no pictures and PDFs that cannot be used, adding to the
// first segment, archives (a reopened section still makes segments), the music under the whole
// show and the audio copies in a project folder.
#include "ResourceFixtures.h"

#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Convert/DataResource.h"
#include "AppExtention/Convert/ProjectFolder.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "AudioEdit/MediaItem.h"
#include "KZ/Model/Render/KZQuartzPool.h"
#include "KZ/Model/Render/KZSlideshowInfo.h"
#include "KZ/Model/Render/KZTransitionInfo.h"
#include "KZ/Model/Resource/KZResourceItem.h"
#include "KZ/Model/Resource/KZResourcePool.h"
#include "KZ/Model/Section/KZSectionRenderItem.h"
#include "KZ/Model/Timeline/KZSlideshowItem.h"
#include "KZ/Model/Timeline/KZTimelineItem.h"

#include "Korrafin/Base/LMFunctions.h"

#include "Core/Application.h"
#include "Core/KeyedArchive.h"
#include "support/ArchiveSupport.h"
#include "support/PictureFixtures.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using resourcefixtures::quarterPicture;
using resourcefixtures::ResourceTest;
using testsupport::MessageLog;

namespace {

// The colours stand in page order: threePagePdf() paints with them and expectMixedImport() looks
// them up by page index, so pages that come in swapped fail on their colour.
const QColor kPageColours[] = { QColor(220, 30, 30), QColor(30, 200, 40), QColor(40, 60, 210) };

struct PdfPage {
    // In PDF points, 72 to the inch.
    QSizeF points;
    QColor colour;
};

// A PDF of the pages, each filled with its colour.
QByteArray pdfOf(const std::vector<PdfPage>& pages)
{
    QByteArray bytes;
    {
        // The inner block ends the painter first, then the writer, then the buffer. The document
        // is complete only when the painter and writer are done, so bytes must not be read or
        // returned before the block closes.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one point is one painter unit, so a rectangle of 612 by 792 covers a
        // US-letter page exactly.
        writer.setResolution(72);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // The first page takes its size when the painter starts on the writer, so it has to be set
        // before that. The list must not be empty, as front() needs an element.
        writer.setPageSize(QPageSize(pages.front().points, QPageSize::Point));
        QPainter painter(&writer);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (i > 0) {
                // A new size applies from the next page on, so it is set before newPage(). In the
                // other order each page would get the size of the one before it.
                writer.setPageSize(QPageSize(pages[i].points, QPageSize::Point));
                writer.newPage();
            }
            painter.fillRect(QRectF(QPointF(0, 0), pages[i].points), pages[i].colour);
        }
    }
    return bytes;
}

// Three US-letter pages in three colours.
QByteArray threePagePdf()
{
    std::vector<PdfPage> pages;
    for (const QColor& colour : kPageColours)
        pages.push_back({ QSizeF(612, 792), colour });
    return pdfOf(pages);
}

// The same document, asking for a password nobody knows.
QByteArray lockedPdf()
{
    QByteArray bytes = threePagePdf();
    // Looks for the last "trailer" and the first "<<" after it, which opens the trailer
    // dictionary.
    const qsizetype trailer = bytes.indexOf("<<", bytes.lastIndexOf("trailer"));
    // Adding 2 steps past the "<<", so the new entries land inside the dictionary. The trailer
    // follows the objects and their offset table, so the insertion shifts none of the offsets
    // listed there.
    bytes.insert(trailer + 2,
        "/Encrypt << /Filter /Standard /V 1 /R 2 /O <" + QByteArray(64, 'a') + "> /U <" + QByteArray(64, 'b')
            + "> /P -4 >> /ID [<0123456789abcdef0123456789abcdef> <0123456789abcdef0123456789abcdef>] ");
    return bytes;
}

QByteArray noPagesPdf()
{
    // The catalog and the page tree are there, but the tree has no children, so this document
    // fails for want of pages and not for want of structure.
    return "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
           "2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
}

// Compares channel by channel and ignores alpha. The default of 12 leaves room for the loss in
// JPEG files: (220, 30, 30) is near (210, 35, 30) but not (205, 30, 30), which is 15 off in red.
bool near(const QColor& a, const QColor& b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The picture is asked for while the load flag is on, and the colour is copied out before the flag
// goes off again, so the resource is left with loading switched off. Without a picture the result
// is an invalid colour.
QColor centreOf(const std::shared_ptr<KZResourceItem>& resource)
{
    resource->setBLoadSource(true);
    const auto picture = resource->imageSource();
    const QColor colour = picture ? picture->pixelColor(picture->width() / 2, picture->height() / 2) : QColor();
    resource->setBLoadSource(false);
    return colour;
}

QString library(const QString& name)
{
    return QDir(pf::Application::resourcesPath()).filePath(name);
}

using testsupport::archived;

// 30 s of a tone.
QString longTone()
{
    // Thirty seconds is deliberately handy for the length test: a show of 333.3 s needs eleven
    // full plays and part of a twelfth.
    return testsupport::ffmpegFixture(
        QStringLiteral("section-tone-30.m4a"), { "-f", "lavfi", "-i", "sine=f=523:r=44100:d=30", "-c:a", "aac" });
}

} // namespace

// The temporary image pool in a fresh folder, the shipped style and transition libraries, and
// a work folder of the test's own, so that what an import leaves there can be seen.
class SlideshowSection : public ResourceTest {
protected:
    // The old identifier is kept before it is replaced, and the work folder is cleared only after
    // the change, so the deletion hits the test's own folder. The process ID in the name keeps
    // test programs running side by side apart.
    void SetUp() override
    {
        ResourceTest::SetUp();
        m_identifier = pf::Application::identifier();
        pf::Application::setIdentifier(
            QStringLiteral("org.plenwick.sectiontest-%1").arg(QCoreApplication::applicationPid()));
        QDir(workFolder()).removeRecursively();
        KZQuartzPool::setupOf(library(QStringLiteral("Slideshows.plugin")), KZQuartzPool::kTypeSlideshow);
        KZQuartzPool::setupOf(library(QStringLiteral("TransQuartzs.bundle")), KZQuartzPool::kTypeTransition);
    }
    // Undoes SetUp() in reverse. The folder has to go while the test's identifier is still set,
    // because workFolder() asks for the path anew on each call and would otherwise name the folder
    // of the restored identifier.
    void TearDown() override
    {
        QDir(workFolder()).removeRecursively();
        pf::Application::setIdentifier(m_identifier);
        ResourceTest::TearDown();
    }

    static QString workFolder() { return pf::Application::workFolderPath(); }
    static QString pdfFolder() { return workFolder() + QStringLiteral("/PDFs"); }

    // One flat colour, so the centre pixel read by centreOf() stands for the whole picture. The
    // extension in the name tells which kind of file is meant.
    QString picture(const QString& name, const QColor& colour)
    {
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(colour);
        return userPicture(name, image);
    }

    // a.jpg, the PDF under the name, c.png.
    QStringList mixedPaths(const QString& pdfName)
    {
        return { picture(QStringLiteral("a.jpg"), Qt::white), userFile(pdfName, threePagePdf()),
            picture(QStringLiteral("c.png"), Qt::black) };
    }

    // Expects five resources: "a" at 0, the three pages at 1 to 3 and "c" at 4. It returns void
    // because the ASSERT macros need that in a function.
    static void expectMixedImport(const std::shared_ptr<KZSectionRenderItem>& section, const QString& pdfBase)
    {
        ASSERT_TRUE(section);
        const auto resources = section->oTimeline()->resourceItems();
        ASSERT_EQ(resources.size(), 5u);
        EXPECT_EQ(resources[0]->imageName(), QStringLiteral("a"));
        EXPECT_EQ(resources[4]->imageName(), QStringLiteral("c"));
        EXPECT_TRUE(near(centreOf(resources[0]), Qt::white));
        EXPECT_TRUE(near(centreOf(resources[4]), Qt::black));
        for (int page = 0; page < 3; ++page) {
            SCOPED_TRACE(page + 1);
            // Slot 0 belongs to a.jpg, so page index 2, the blue one, is read from resources[3].
            const auto resource = resources[std::size_t(page) + 1];
            // Only the start of the name is fixed, the PDF's base name and an underscore. With two
            // imports running, this prefix tells whose pages they are.
            EXPECT_TRUE(resource->imageName().startsWith(pdfBase + QLatin1Char('_')))
                << resource->imageName().toStdString();
            EXPECT_EQ(resource->imageResolution(), QSizeF(612, 792));
            const QColor centre = centreOf(resource);
            EXPECT_TRUE(near(centre, kPageColours[page])) << centre.name().toStdString();
        }
    }

    QString m_identifier;
    // As a member it is built before SetUp() runs, so it is already in place when the two
    // libraries are loaded there.
    KZQuartzPool::ScopedPoolsForTesting m_quartzPools;
};

TEST_F(SlideshowSection, PicturesAndPdfPagesComeInInOrderAndThePagesGo)
{
    // The second round has the extension in capitals, so a PDF must be recognised whatever the
    // case. The page names keep the case of the file: "b_" in the first round, "B_" in the second.
    for (const QString& pdfName : { QStringLiteral("b.pdf"), QStringLiteral("B.PDF") }) {
        SCOPED_TRACE(pdfName.toStdString());
        const auto section = KZSectionRenderItem::itemOf(mixedPaths(pdfName));
        expectMixedImport(section, QFileInfo(pdfName).completeBaseName());
        EXPECT_FALSE(QFileInfo::exists(pdfFolder())) << "the pages are in the pool, the PDF folder is gone";
        // One new segment, drawn from the library.
        ASSERT_EQ(section->oTimeline()->aryItems().size(), 1u);
        const auto segment = section->oTimeline()->aryItems()[0];
        EXPECT_TRUE(KZQuartzPool::quartzPoolOf(KZQuartzPool::kTypeSlideshow)
                        ->quartzNames()
                        .contains(segment->oSlideshowInfo()->strName()));
        EXPECT_TRUE(KZQuartzPool::quartzPoolOf(KZQuartzPool::kTypeTransition)
                        ->quartzNames()
                        .contains(segment->oTransitionInfo()->strName()));
        EXPECT_GT(section->duration(), 0.0f);
        // An exact comparison of floats is meant here: the section has to report the timeline's
        // own length, not one worked out in another way.
        EXPECT_EQ(section->duration(), section->oTimeline()->dDuration());
    }
}

TEST_F(SlideshowSection, TwoImportsAtOnceKeepTheirOwnPages)
{
    // Both lists are made before the threads start, since they write a.jpg and c.png under the
    // same names. Only the PDFs differ.
    const QStringList first = mixedPaths(QStringLiteral("first.pdf"));
    const QStringList second = mixedPaths(QStringLiteral("second.pdf"));
    std::shared_ptr<KZSectionRenderItem> sections[2];
    // A starting gate: each thread adds one and spins until the count is 2, so neither import
    // begins before both threads are running and the two are likely to overlap.
    std::atomic<int> ready { 0 };
    auto run = [&](int index, const QStringList& paths) {
        ++ready;
        while (ready.load() < 2) { }
        // Each thread writes only its own element, and the array is read after both joins, so it
        // needs no lock.
        sections[index] = KZSectionRenderItem::itemOf(paths);
    };
    std::thread one(run, 0, first);
    std::thread two(run, 1, second);
    one.join();
    two.join();
    expectMixedImport(sections[0], QStringLiteral("first"));
    expectMixedImport(sections[1], QStringLiteral("second"));
    // Checked after both imports have ended, as they share this folder and one of them may still
    // need it when the other is done.
    EXPECT_FALSE(QFileInfo::exists(pdfFolder()));
}

TEST_F(SlideshowSection, FilesThatAreNoPicturesImportNothing)
{
    // A playable video and not a broken file, so it has to be turned away for its kind.
    const QString clip = testsupport::ffmpegFixture(QStringLiteral("section-clip.mkv"),
        { "-f", "lavfi", "-i", "testsrc2=s=64x48:r=10:d=1", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
            "yuv420p" });
    const QString text = userFile(QStringLiteral("notes.txt"), "nothing to see\n");
    MessageLog log;
    EXPECT_FALSE(KZSectionRenderItem::itemOf({ text, clip }));
    EXPECT_FALSE(KZSectionRenderItem::itemOf({}));
    EXPECT_TRUE(log.text().contains(QStringLiteral("notes.txt"))) << log.text().toStdString();
    // A refused import must not leave an empty folder behind in the pool either.
    EXPECT_TRUE(poolFolders().isEmpty());

    // Among pictures they are passed over.
    const auto section = KZSectionRenderItem::itemOf({ text, picture(QStringLiteral("p.png"), Qt::red), clip });
    ASSERT_TRUE(section);
    EXPECT_EQ(section->oTimeline()->resourceItems().size(), 1u);
}

TEST_F(SlideshowSection, PdfsThatCannotBeUsedAreLoggedAndSkipped)
{
    const QByteArray good = threePagePdf();
    // The number in each case is how many pages should survive. Half of the good file lacks the
    // end, where a PDF keeps its offset table and trailer. The poster file has a second page of
    // normal size, so one page remains of it.
    const struct {
        const char* what;
        QString name;
        QByteArray bytes;
        int pages;
    } cases[] = {
        { "truncated", QStringLiteral("truncated.pdf"), good.left(good.size() / 2), 0 },
        { "encrypted", QStringLiteral("locked.pdf"), lockedPdf(), 0 },
        { "empty", QStringLiteral("empty.pdf"), QByteArray(), 0 },
        { "no pages", QStringLiteral("nopages.pdf"), noPagesPdf(), 0 },
        { "mislabelled text", QStringLiteral("letter.pdf"), QByteArray("Dear reader,\n"), 0 },
        // 14400 points square would be 207 megapixels: that page is never drawn.
        { "a page above the picture limit", QStringLiteral("poster.pdf"),
            pdfOf({ { QSizeF(14400, 14400), Qt::red }, { QSizeF(612, 792), Qt::blue } }), 1 },
    };
    // A good picture after the PDF shows that the import goes on. With the bad PDF alone there
    // would be nothing to import and no section to look at.
    const QString last = picture(QStringLiteral("last.png"), Qt::green);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = userFile(c.name, c.bytes);
        // A new log for each case, so a message from an earlier file cannot satisfy the check
        // below.
        MessageLog log;
        const auto section = KZSectionRenderItem::itemOf({ path, last });
        ASSERT_TRUE(section);
        const auto resources = section->oTimeline()->resourceItems();
        // One more than the surviving pages, for last.png: two resources for the poster file, one
        // for each of the others.
        ASSERT_EQ(resources.size(), std::size_t(c.pages) + 1);
        EXPECT_EQ(resources.back()->imageName(), QStringLiteral("last"));
        if (c.pages == 1) {
            // The page left over is the second of its document yet comes first here, so a skipped
            // page leaves no gap in the list.
            EXPECT_EQ(resources[0]->imageResolution(), QSizeF(612, 792));
        }
        EXPECT_TRUE(log.text().contains(path)) << log.text().toStdString();
        EXPECT_FALSE(QFileInfo::exists(pdfFolder()));
    }
}

TEST_F(SlideshowSection, AddAppendsToTheFirstSegment)
{
    const auto section = KZSectionRenderItem::itemOf({ picture(QStringLiteral("a.png"), Qt::red) });
    ASSERT_TRUE(section);
    const auto timeline = section->oTimeline();
    // A second segment is needed to tell the first from the last: with one segment, adding to
    // either would look the same.
    timeline->addOutTo({ importItem(picture(QStringLiteral("other.png"), Qt::gray)) });
    ASSERT_EQ(timeline->aryItems().size(), 2u);
    // Kept to show later that the photo already there stays in front and is not imported anew.
    const QString firstHash = timeline->aryItems()[0]->resourceHashIDs().at(0);

    section->add({ picture(QStringLiteral("b.png"), Qt::green), userFile(QStringLiteral("d.pdf"), threePagePdf()) });
    const QStringList names = [&] {
        QStringList list;
        // Two characters are enough to tell the files apart: "a" and "b" stay whole, and the page
        // names are cut to "d_", which leaves out whatever follows the underscore.
        for (const auto& resource : timeline->aryItems()[0]->resourceItems())
            list.append(resource->imageName().left(2));
        return list;
    }();
    EXPECT_EQ(names, (QStringList { "a", "b", "d_", "d_", "d_" }));
    EXPECT_EQ(timeline->aryItems()[0]->resourceHashIDs().at(0), firstHash);
    EXPECT_EQ(timeline->aryItems()[1]->logicItemsCount(), 1u);

    // Nothing to add, and no segment to add to: nothing changes.
    section->add({ userFile(QStringLiteral("x.txt"), "x") });
    // Still five: a.png, b.png and the three pages of d.pdf.
    EXPECT_EQ(timeline->aryItems()[0]->logicItemsCount(), 5u);
    // A new section has a timeline but no segments, and add() does not make one, unlike itemOf().
    KZSectionRenderItem empty;
    empty.add({ picture(QStringLiteral("e.png"), Qt::blue) });
    EXPECT_TRUE(empty.oTimeline()->aryItems().empty());
}

TEST_F(SlideshowSection, ANewSectionHasNoMusic)
{
    KZSectionRenderItem section;
    ASSERT_TRUE(section.oTimeline());
    EXPECT_EQ(section.oTimeline()->iMode(), 0u);
    // No list at all, which is not the same as an empty list. Both states are saved below, and
    // neither may write a file.
    EXPECT_FALSE(section.aryAudios());
    EXPECT_TRUE(section.tqMovies().empty());
    EXPECT_EQ(section.duration(), 0.0f);

    // Saving without audio touches nothing.
    const QString project = m_dir.filePath(QStringLiteral("Trip.dvdproj"));
    // The project folder is made first, so the later look into it finds only what the two saves
    // have left there.
    ASSERT_TRUE(QDir().mkpath(project));
    EXPECT_TRUE(section.saveSourceAtPath(project));
    section.setAryAudios(KZSectionRenderItem::AudioItems {});
    EXPECT_TRUE(section.saveSourceAtPath(project));
    EXPECT_TRUE(filesIn(project).isEmpty());
    EXPECT_TRUE(section.tqMovies().empty());
}

TEST_F(SlideshowSection, AReopenedSectionKeepsItsPhotosAndMusicAndStillMakesSegments)
{
    const auto section = KZSectionRenderItem::itemOf({ picture(QStringLiteral("a.png"), Qt::red),
        picture(QStringLiteral("b.png"), Qt::green), picture(QStringLiteral("c.png"), Qt::blue) });
    ASSERT_TRUE(section);
    const auto tone = MediaItem::itemWithPath(longTone());
    ASSERT_TRUE(tone);
    section->setAryAudios(KZSectionRenderItem::AudioItems { tone });

    QString error;
    // Writes the section out and reads it back as a separate object, so everything compared below
    // has passed through the archive.
    const auto back = pf::KeyedUnarchiver::unarchivedObject<KZSectionRenderItem>(archived(section), &error);
    ASSERT_TRUE(back) << error.toStdString();
    ASSERT_TRUE(back->aryAudios());
    ASSERT_EQ(back->aryAudios()->size(), 1u);
    EXPECT_EQ(back->aryAudios()->at(0)->itemPathName(), tone->itemPathName());
    const auto timeline = back->oTimeline();
    ASSERT_EQ(timeline->aryItems().size(), 1u);
    EXPECT_EQ(timeline->resourceHashIDs(), section->oTimeline()->resourceHashIDs());
    EXPECT_EQ(back->duration(), section->duration());

    // Moving a photo out needs a new segment, drawn as a new section draws it.
    const QString ssid = timeline->aryItems()[0]->strSSID();
    // The middle photo, b.png. It is moved out of the segment named by ssid, the only one there
    // is.
    const QString moved = timeline->resourceHashIDs().at(1);
    timeline->moveFromOutTo({ moved }, ssid);
    ASSERT_EQ(timeline->aryItems().size(), 2u);
    // The new segment must hold the moved photo and nothing else.
    EXPECT_EQ(timeline->aryItems()[1]->resourceHashIDs(), QStringList { moved });
    EXPECT_TRUE(KZQuartzPool::quartzPoolOf(KZQuartzPool::kTypeSlideshow)
                    ->quartzNames()
                    .contains(timeline->aryItems()[1]->oSlideshowInfo()->strName()));

    // A section without audio keeps none.
    const auto plain = pf::KeyedUnarchiver::unarchivedObject<KZSectionRenderItem>(
        archived(pf::ObjectRef(std::make_shared<KZSectionRenderItem>())), &error);
    ASSERT_TRUE(plain) << error.toStdString();
    // The missing list has to come back as missing and not as an empty one.
    EXPECT_FALSE(plain->aryAudios());
}

TEST_F(SlideshowSection, ArchivesWithoutATimelineOrWithOtherAudioAreRefused)
{
    using Forged = testsupport::Forged<KZSectionRenderItem>;
    // An empty timeline is enough to be accepted, so in the cases that use it the refusal can only
    // come from the audio.
    const pf::ObjectRef timeline = KZTimelineItem::timelineOf(0);
    // The first two cases spoil the timeline, the last two keep a good one and spoil the audio:
    // first the list itself, then an entry in it that is an object of the wrong class.
    const struct {
        const char* what;
        pf::ValueDictionary fields;
    } cases[] = {
        { "no timeline", {} },
        { "a timeline that is text", { { QStringLiteral("TimelineItem"), QStringLiteral("timeline") } } },
        { "audio that is not a list",
            { { QStringLiteral("TimelineItem"), timeline }, { QStringLiteral("Audios"), QStringLiteral("x") } } },
        { "a timeline among the audio",
            { { QStringLiteral("TimelineItem"), timeline },
                { QStringLiteral("Audios"), pf::ValueArray { pf::Value(timeline) } } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_FALSE(pf::KeyedUnarchiver::unarchivedObject<KZSectionRenderItem>(
            archived(std::make_shared<Forged>(c.fields)), &error));
        // A refusal must also give a reason. The string is new in each round, so it cannot be left
        // over from the case before.
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST_F(SlideshowSection, TheMusicFillsTheTruncatedSinglePrecisionLength)
{
    const auto tone = MediaItem::itemWithPath(longTone());
    ASSERT_TRUE(tone);
    KZSectionRenderItem section;
    section.setAryAudios(KZSectionRenderItem::AudioItems { tone });
    // 333.3 s: the single-precision product is 333300000 µs, the double one 333299987.
    const float seconds = 333.3f;
    section.oTimeline()->setDDuration(seconds);
    // Near 333 million a float moves in steps of 32, so the product of about 333299987.8 is
    // rounded to 333300000, the nearest multiple of 32. The multiplication has to stay in float to
    // get this value.
    const fftime single = fftime(float(lm_default_time_base()) * seconds);
    // Makes sure the chosen length really tells the two calculations apart. With a value such as
    // 2.0 both would agree and the test would prove nothing.
    ASSERT_NE(single, fftime(double(lm_default_time_base()) * double(seconds)));

    const auto movies = section.tqMovies();
    ASSERT_FALSE(movies.empty());
    fftime whole = 0;
    for (const auto& movie : movies)
        whole += movie->trimDuration();
    // Allows one microsecond of rounding for each movie. With twelve movies that is 12, just under
    // the 13 that separate the single-precision length from the double one.
    EXPECT_NEAR(double(whole), double(single), double(movies.size())) << "whole " << whole;
    // The last movie is cut to what the earlier ones leave over. If eleven movies of 30000000 come
    // before it, they fill 330000000 and it has to stop at 3300000.
    EXPECT_EQ(movies.back()->trimStop(), single - (whole - movies.back()->trimDuration()));
}

TEST_F(SlideshowSection, TheAudioCopiesGoIntoAndComeFromTheProjectFolder)
{
    const QString source = QDir(userDir()).filePath(QStringLiteral("song.m4a"));
    // Works on a copy, so the shared tone file stays out of the save and load below.
    ASSERT_TRUE(QFile::copy(longTone(), source));
    const auto tone = MediaItem::itemWithPath(source);
    ASSERT_TRUE(tone);
    KZSectionRenderItem section;
    section.setAryAudios(KZSectionRenderItem::AudioItems { tone });

    const QString project = m_dir.filePath(QStringLiteral("Trip.dvdproj"));
    QString problem;
    ASSERT_TRUE(section.saveSourceAtPath(project, &problem)) << problem.toStdString();
    const QString copy = project + QStringLiteral("/slideshow-audio/") + tone->itemPathName();
    EXPECT_TRUE(QFileInfo(copy).isFile());
    section.loadSourceAtPath(project);
    // The section holds the same item as tone, so loading points this very item at the copy in the
    // project, away from song.m4a.
    EXPECT_EQ(tone->path(), copy);

    // A file that cannot be kept is named.
    const QString lost = QDir(userDir()).filePath(QStringLiteral("lost.m4a"));
    ASSERT_TRUE(QFile::copy(longTone(), lost));
    const auto gone = MediaItem::itemWithPath(lost);
    ASSERT_TRUE(gone);
    // Deleted only after the item was made, so the item is sound but has no file left to copy.
    ASSERT_TRUE(QFile::remove(lost));
    // By now tone already points into the project folder, so this save also meets a file that is
    // its own destination.
    section.setAryAudios(KZSectionRenderItem::AudioItems { tone, gone });
    // One lost file is enough to make the save report failure, even though the other can be kept.
    EXPECT_FALSE(section.saveSourceAtPath(project, &problem));
    EXPECT_TRUE(problem.contains(QStringLiteral("lost"))) << problem.toStdString();
}

// The project save copies a slideshow's photos into the project and names them by project
// IDs; the reopened project finds them there once the temporary pool is gone. A photo whose
// temporary folder is already gone is reported and keeps its ID.
TEST_F(SlideshowSection, AProjectSaveKeepsTheSlideshowPhotosAndReportsTheOnesItCannot)
{
    const auto photos = SectionDataResource::resourceWithImagePaths(
        { picture(QStringLiteral("red.png"), Qt::red), picture(QStringLiteral("green.jpg"), Qt::green),
            picture(QStringLiteral("lost.png"), Qt::blue) });
    ASSERT_TRUE(photos && photos->imageSource());
    auto dateResource = std::make_shared<DataResource>();
    // Hooks the section into the roots, through which the save reaches its photos.
    dateResource->addSectionDataResourceToArray(photos);
    const ProjectFolder::Roots roots { dateResource, std::make_shared<DVDResource>() };
    const auto resources = photos->imageSource()->oTimeline()->resourceItems();
    ASSERT_EQ(resources.size(), 3u);
    // Noted before the save, because a photo that is kept gets a new ID and this one must not.
    const QString lostID = resources[2]->strResourceID();
    // Takes away the third photo's folder only, so a single save meets both photos it can copy and
    // one it cannot.
    ASSERT_TRUE(QDir(KZResourcePool::resourceDirOf(lostID)).removeRecursively());

    const QString folder = m_dir.filePath(QStringLiteral("Trip.dvdproj"));
    const ProjectFolder::SaveResult saved = ProjectFolder::save(folder, roots);
    // The project counts as written despite the lost photo, which turns up in the list of problems
    // and not as an error.
    ASSERT_TRUE(saved.written) << saved.error.toStdString();
    ASSERT_EQ(saved.problems.size(), 1) << saved.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(saved.problems[0].contains(QStringLiteral("could not be kept"))) << saved.problems[0].toStdString();
    EXPECT_EQ(resources[2]->strResourceID(), lostID);
    // Two files for three photos: the lost one leaves nothing behind.
    EXPECT_EQ(filesIn(folder + QStringLiteral("/slideshow-photo")).size(), 2);

    // The next launch: the temporary pool is wiped, the project is read and re-linked.
    ASSERT_TRUE(QDir(poolDir()).removeRecursively());
    const ProjectFolder::ReadResult read = ProjectFolder::read(folder);
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    // A step of its own after read(): the roots are read first, then their files are looked up in
    // the project folder.
    ProjectFolder::loadFileSources(folder, read.roots);
    const auto reopened = read.roots.dateResource->sectionDataResourceArray().at(0)->imageSource();
    ASSERT_TRUE(reopened);
    const auto kept = reopened->oTimeline()->resourceItems();
    // The lost photo still has its place in the timeline, so the order and number of photos
    // survive.
    ASSERT_EQ(kept.size(), 3u);
    const QColor colours[] = { Qt::red, Qt::green };
    // Stops after two, since the third photo has no picture left to compare.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The leading "P" marks an ID given by the project, so these photos no longer refer to the
        // temporary pool.
        EXPECT_TRUE(kept[size_t(i)]->strResourceID().startsWith(QLatin1Char('P')));
        EXPECT_TRUE(near(centreOf(kept[size_t(i)]), colours[i]));
    }
}
