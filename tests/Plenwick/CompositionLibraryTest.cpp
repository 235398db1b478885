// The style and transition libraries the application ships: complete, loadable, honest about
// which photos each style shows, and exactly what the library tool writes from its table.
#include "Composition/Composition.h"
#include "Composition/Renderer.h"
#include "Composition/SlideshowSchedule.h"
#include "Core/Application.h"
#include "Core/PropertyList.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QTemporaryDir>

#include <map>
#include <set>

using namespace pf::composition;
using pf::Value;
using pf::ValueDictionary;

namespace {

const QString kSlideshows = QStringLiteral("Slideshows.plugin");
const QString kTransitions = QStringLiteral("TransQuartzs.bundle");
// Folder names under the transition library, listed here in no sorted order. The test that uses
// them sorts a copy before comparing, because libraryEntries gives folders in name order.
const QStringList kTransitionNames{QStringLiteral("Dissolve"),      QStringLiteral("Slide"),
                                   QStringLiteral("Swipe"),         QStringLiteral("Swipe2"),
                                   QStringLiteral("Zoom Dissolve"), QStringLiteral("Circle Close"),
                                   QStringLiteral("Circle Open")};
// Every style must carry all seven of these as real numbers, even the ones that are zero.
// Duration_T alone must also be greater than zero.
const QStringList kDurationKeys{QStringLiteral("Duration_T_S"), QStringLiteral("Duration_S"),
                                QStringLiteral("Duration_T"),   QStringLiteral("Duration_T_A"),
                                QStringLiteral("Duration_T_A_2"), QStringLiteral("Duration_T_B"),
                                QStringLiteral("Duration_T_B_2")};

// One property list of a library together with the folder it lies in. The folder is kept because
// the file names inside the list are relative to it.
struct Entry {
    QDir folder;
    ValueDictionary info;

    // Gives an empty string both for a missing key and for a value of another kind, so a number
    // stored where a file name belongs fails the caller's check instead of being converted to
    // text.
    QString string(const QString& key) const
    {
        const auto found = info.find(key);
        return found != info.end() && found->second.kind() == Value::Kind::String ? found->second.toString()
                                                                                 : QString();
    }
    // A missing key reads as 0, which callers that need a positive number then reject. The kind is
    // not looked at here; hasKind does that separately.
    double number(const QString& key) const
    {
        const auto found = info.find(key);
        return found != info.end() ? found->second.toDouble() : 0;
    }
    // With a missing key the file name is empty and the result is the folder's own path, so
    // loading it as a composition or picture gives nothing.
    QString path(const QString& key) const { return folder.filePath(string(key)); }
};

// Every property list directly inside a sub-folder of the library, in name order.
std::vector<Entry> libraryEntries(const QString& library)
{
    // A list that cannot be read is reported as a failure but still added, so the tests go on and
    // name the folder in their own messages. A folder holding two lists yields two entries, and a
    // folder holding none yields no entry at all.
    std::vector<Entry> entries;
    const QDir root(QDir(pf::Application::resourcesPath()).filePath(library));
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir folder(root.filePath(name));
        for (const QString& file : folder.entryList(QDir::Files, QDir::Name)) {
            if (!file.endsWith(QLatin1String(".plist")))
                continue;
            bool ok = false;
            const ValueDictionary info = pf::readPropertyListDictionary(folder.filePath(file), &ok);
            EXPECT_TRUE(ok) << folder.filePath(file).toStdString();
            entries.push_back(Entry{folder, info});
        }
    }
    return entries;
}

// Asks for the stored kind, not for a value that could be converted: an integer 3 under a key that
// must be real does not pass. A missing key gives false.
bool hasKind(const Entry& entry, const QString& key, std::initializer_list<Value::Kind> kinds)
{
    const auto found = entry.info.find(key);
    return found != entry.info.end() && std::find(kinds.begin(), kinds.end(), found->second.kind()) != kinds.end();
}

// Either width of real number will do. An initializer_list only refers to its array, but for a
// list defined at namespace scope that array lives as long as the list, so both constants can be
// passed around freely.
const std::initializer_list<Value::Kind> kReal{Value::Kind::Double, Value::Kind::Float};
const std::initializer_list<Value::Kind> kInteger{Value::Kind::Int, Value::Kind::UInt};

// Falls back to a default schedule after recording the failure, so a style with bad durations does
// not stop the loop over the remaining styles.
SlideshowSchedule scheduleOf(const Entry& entry)
{
    const std::optional<SlideshowSchedule> schedule = SlideshowSchedule::fromParameters(entry.info, nullptr);
    EXPECT_TRUE(schedule) << entry.folder.path().toStdString();
    return schedule.value_or(SlideshowSchedule());
}

// Kinds and values alike, all the way down (numbers of different kinds are not the same).
bool sameValue(const Value& a, const Value& b)
{
    // Compared before the contents, so an integer 1 and a real 1.0 differ even if Value's own
    // equality would call them equal.
    if (a.kind() != b.kind())
        return false;
    if (a.kind() == Value::Kind::Dictionary) {
        const ValueDictionary& x = a.toDictionary();
        const ValueDictionary& y = b.toDictionary();
        if (x.size() != y.size())
            return false;
        // Both dictionaries are walked in step, which relies on equal key sets being iterated in
        // the same order. The sizes were found equal above, so j cannot run past its end.
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j) {
            if (i->first != j->first || !sameValue(i->second, j->second))
                return false;
        }
        return true;
    }
    // Anything that is not a dictionary, arrays included, is left to Value's own equality.
    return a == b;
}

// Flat colours far apart; one per photo.
const QColor kPalette[] = {
    {230, 25, 75},   {60, 180, 75},  {255, 225, 25}, {0, 130, 200},  {245, 130, 48},  {145, 30, 180},
    {70, 240, 240},  {240, 50, 230}, {210, 245, 60}, {250, 190, 212}, {0, 128, 128}, {170, 110, 40},
};

// Wraps the picture in a map under "Image", the form in which the style renderer takes each
// element of its "Images" list.
QVariant flatPhoto(const QColor& color)
{
    QImage picture(80, 60, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(color);
    return QVariantMap{{QStringLiteral("Image"), QVariant::fromValue(pf::image::Image::fromQImage(picture))}};
}

// The photos whose colour covers a fair share of the frame (edges blend colours; a few
// blended pixels may happen to look like another photo).
std::set<int> photosSeen(const QImage& frame, int count)
{
    std::map<int, int> pixels;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QColor seen = frame.pixelColor(x, y);
            for (int k = 0; k < count; ++k) {
                const QColor& c = kPalette[k];
                // Two levels of slack per channel absorb rounding in the drawing. The palette
                // colours differ by far more than that in some channel, so a pixel can match one
                // photo at most and stopping at the first match loses nothing.
                if (std::abs(seen.red() - c.red()) <= 2 && std::abs(seen.green() - c.green()) <= 2
                    && std::abs(seen.blue() - c.blue()) <= 2) {
                    ++pixels[k];
                    break;
                }
            }
        }
    }
    std::set<int> photos;
    // For the 240 x 160 frames used below this is 38400 / 300 = 128 pixels. A photo covering fewer
    // counts as not seen.
    const int share = frame.width() * frame.height() / 300;
    for (const auto& [photo, n] : pixels) {
        if (n >= share)
            photos.insert(photo);
    }
    return photos;
}

// Paths are relative to the folder so that two trees in different places can be compared, and
// sorted because QDirIterator promises no order. Hidden files are included, so a stray one in
// either tree shows up as a difference.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

} // namespace

// Checks the property list first, then the schedule it implies, then the two compositions and the
// thumbnail it points to. The ASSERT lines end the whole test at the first composition that does
// not load, since what follows dereferences it.
TEST(CompositionLibrary, HoldsAtLeastTwelveStylesThatLoadWithTheirIndexesAndThumbnails)
{
    const std::vector<Entry> styles = libraryEntries(kSlideshows);
    EXPECT_GE(styles.size(), 12u);
    for (const Entry& style : styles) {
        const std::string where = style.folder.path().toStdString();
        EXPECT_EQ(style.string(QStringLiteral("QuartzType")), QStringLiteral("QuartzTypeSlideshow")) << where;
        for (const QString& key : {QStringLiteral("QuartzName"), QStringLiteral("QuartzIndex"),
                                   QStringLiteral("ThumbnailName")})
            EXPECT_FALSE(style.string(key).isEmpty()) << where << " " << key.toStdString();
        EXPECT_TRUE(hasKind(style, QStringLiteral("BestCount"), kInteger)) << where;
        EXPECT_GE(style.number(QStringLiteral("BestCount")), 1) << where;
        EXPECT_TRUE(hasKind(style, QStringLiteral("BestDuration"), kReal)) << where;
        for (const QString& key : {QStringLiteral("DecorationBack"), QStringLiteral("DecorationBorder")})
            EXPECT_TRUE(hasKind(style, key, {Value::Kind::Bool})) << where << " " << key.toStdString();
        for (const QString& key : kDurationKeys)
            EXPECT_TRUE(hasKind(style, key, kReal)) << where << " " << key.toStdString();
        EXPECT_GT(style.number(QStringLiteral("Duration_T")), 0) << where;

        // The property list announces the lengths its compositions run by.
        const SlideshowSchedule schedule = scheduleOf(style);
        // BestDuration is derived data: it must equal the length the schedule computes for
        // BestCount photos. Changing any duration or BestCount in a style therefore means updating
        // BestDuration as well.
        EXPECT_DOUBLE_EQ(style.number(QStringLiteral("BestDuration")),
                         schedule.total(int(style.number(QStringLiteral("BestCount")))))
            << where;
        const auto content = Composition::compositionWithFile(style.path(QStringLiteral("QuartzName")));
        const auto indexes = Composition::compositionWithFile(style.path(QStringLiteral("QuartzIndex")));
        ASSERT_TRUE(content) << where;
        ASSERT_TRUE(indexes) << where;
        EXPECT_EQ(content->rendererName(), QStringLiteral("Slideshow")) << where;
        EXPECT_EQ(indexes->rendererName(), QStringLiteral("SlideshowIndexes")) << where;
        // The pass over the first composition proves that both hold the same parameters, kinds
        // included. Each pass then compares the schedule's values with the style's list, so the
        // list and both compositions cannot drift apart.
        for (const auto& composition : {content, indexes}) {
            EXPECT_TRUE(sameValue(composition->parameters(), indexes->parameters())) << where;
            for (const QString& key : SlideshowSchedule::parameterKeys())
                EXPECT_EQ(composition->parameters().at(key).toDouble(), style.number(key))
                    << where << " " << key.toStdString();
        }

        // A picture that fails to load has size 0 x 0, so the size check also proves that the file
        // exists and can be read.
        const QImage thumbnail(style.path(QStringLiteral("ThumbnailName")));
        EXPECT_EQ(thumbnail.size(), QSize(120, 90)) << where;
    }
}

TEST(CompositionLibrary, HoldsTheSevenTransitionsWithTheirThumbnails)
{
    const std::vector<Entry> transitions = libraryEntries(kTransitions);
    QStringList names;
    for (const Entry& transition : transitions) {
        // The folder name is the key to everything else about a transition: its composition file
        // is that name plus ".qtz", and the effect inside must carry the same name.
        const QString name = transition.folder.dirName();
        const std::string where = name.toStdString();
        names.append(name);
        EXPECT_EQ(transition.string(QStringLiteral("QuartzType")), QStringLiteral("QuartzTypeTransition")) << where;
        EXPECT_EQ(transition.string(QStringLiteral("QuartzName")), name + QStringLiteral(".qtz")) << where;
        EXPECT_TRUE(hasKind(transition, QStringLiteral("BestDuration"), kReal)) << where;
        EXPECT_GT(transition.number(QStringLiteral("BestDuration")), 0) << where;
        const QImage thumbnail(transition.path(QStringLiteral("ThumbnailName")));
        EXPECT_EQ(thumbnail.size(), QSize(120, 90)) << where;

        // The composition file must hold exactly these two keys and the single parameter. An extra
        // key fails as surely as a missing one, because sameValue compares the dictionary sizes.
        const ValueDictionary expected{
            {kCompositionRendererKey, QStringLiteral("Transition")},
            {kCompositionParametersKey, ValueDictionary{{QStringLiteral("Effect"), name}}}};
        EXPECT_TRUE(sameValue(pf::readPropertyList(transition.path(QStringLiteral("QuartzName"))), expected)) << where;
        EXPECT_TRUE(Composition::compositionWithFile(transition.path(QStringLiteral("QuartzName")))) << where;
    }
    // Sorted to match the order of libraryEntries. Comparing whole lists catches a missing
    // transition, an additional one and a folder with two property lists, whose name would appear
    // twice.
    QStringList wanted = kTransitionNames;
    wanted.sort();
    EXPECT_EQ(names, wanted);
}

// Runs the style and its index composition side by side at the same times. The photos recognised
// in the picture must be a subset of those the index names; naming a photo that is not yet visible
// is allowed.
TEST(CompositionLibrary, EveryStyleShowsOnlyThePhotosItsIndexCompositionNames)
{
    for (const Entry& style : libraryEntries(kSlideshows)) {
        const std::string where = style.folder.path().toStdString();
        const auto content = Composition::compositionWithFile(style.path(QStringLiteral("QuartzName")));
        const auto indexes = Composition::compositionWithFile(style.path(QStringLiteral("QuartzIndex")));
        auto renderer = Renderer::create(QSize(240, 160), content);
        auto indexRenderer = Renderer::create(QSize(120, 90), indexes);
        ASSERT_TRUE(renderer && indexRenderer) << where;

        // Past the best count, so grids turn a page and stacks let photos go.
        const int count = std::min<int>(int(style.number(QStringLiteral("BestCount"))) + 2, std::size(kPalette));
        // A style with a best count of 6 is shown with 8 photos. The palette's 12 colours are the
        // ceiling, as each photo needs a colour of its own to be recognised.
        QVariantList photos;
        for (int k = 0; k < count; ++k)
            photos.append(flatPhoto(kPalette[k]));
        renderer->setValue(QStringLiteral("Images"), photos);
        indexRenderer->setValue(QStringLiteral("Count"), count);

        const SlideshowSchedule schedule = scheduleOf(style);
        for (int standing = 0; standing < count; ++standing) {
            // The middle of the photo's still phase, when it should be clearly visible. With a
            // slot starting at 6, a bring-in of 1 and a still phase of 2, the frame is taken at 8.
            const double time = schedule.slotStart(standing, count) + schedule.bringIn(standing, count)
                                + schedule.still() / 2;
            indexRenderer->setValue(QStringLiteral("Time"), time);
            renderer->setValue(QStringLiteral("Time"), time);
            // The moment to show travels through the "Time" input set above, so the engine's own
            // time stays 0. Both renders must come before the output and the snapshot are read.
            ASSERT_TRUE(indexRenderer->renderAtTime(0));
            ASSERT_TRUE(renderer->renderAtTime(0));
            std::set<int> named;
            for (const QVariant& index : indexRenderer->valueForOutputKey(QStringLiteral("Indexs")).toList())
                named.insert(index.toInt());
            const std::set<int> seen = photosSeen(renderer->snapshotQImage(), count);
            for (int photo : seen)
                EXPECT_TRUE(named.count(photo)) << where << ": photo " << photo << " shows while " << standing
                                                << " stands but is not named";
            EXPECT_TRUE(named.count(standing)) << where << ": standing photo " << standing << " is not named";
            EXPECT_TRUE(seen.count(standing)) << where << ": standing photo " << standing << " is not seen";
        }
    }
}

// Runs the tool into a temporary folder and compares the result with the library in the source
// tree, not with the resources the other tests load. It fails when the tool's table was changed
// without regenerating the files, or when a generated file was edited by hand.
TEST(CompositionLibrary, IsWhatTheLibraryToolWritesNow)
{
    QTemporaryDir written;
    ASSERT_TRUE(written.isValid());
    QString output;
    QString errors;
    ASSERT_EQ(testsupport::runTool(QStringLiteral(COMPOSITION_LIBRARY_TOOL), {written.path()}, &output, &errors), 0)
        << errors.toStdString();

    const QDir committed(QStringLiteral(PLENWICK_SOURCE_DIR "/Resources"));
    for (const QString& library : {kSlideshows, kTransitions}) {
        const QString ours = committed.filePath(library);
        const QString fresh = QDir(written.path()).filePath(library);
        const QStringList files = filesUnder(ours);
        // Fatal, because the loop below opens each of these names in both trees and relies on the
        // lists being identical.
        ASSERT_EQ(files, filesUnder(fresh)) << library.toStdString()
                                            << ": run the composition_library_update target and commit";
        for (const QString& file : files) {
            const std::string where = (library + QLatin1Char('/') + file).toStdString();
            const QString a = QDir(ours).filePath(file);
            const QString b = QDir(fresh).filePath(file);
            // Thumbnails are compared by decoded pixels instead of bytes, so a different PNG
            // encoding of the same picture passes.
            if (file.endsWith(QLatin1String(".png"))) {
                const QImage x = QImage(a).convertToFormat(QImage::Format_RGBA8888);
                const QImage y = QImage(b).convertToFormat(QImage::Format_RGBA8888);
                ASSERT_EQ(x.size(), y.size()) << where;
                int worst = 0;
                for (int row = 0; row < x.height(); ++row) {
                    const uchar* p = x.constScanLine(row);
                    const uchar* q = y.constScanLine(row);
                    // RGBA8888 takes four bytes per pixel, so width * 4 covers each row
                    // completely. The equal sizes asserted above keep q within its row.
                    for (int i = 0; i < x.width() * 4; ++i)
                        worst = std::max(worst, std::abs(int(p[i]) - int(q[i])));
                }
                // Up to 3 levels of difference per channel are accepted, which leaves room for
                // small rounding differences in drawing. One channel of one pixel beyond that
                // fails the file.
                EXPECT_LE(worst, 3) << where;
            } else {
                // Everything that is not a PNG is read as a property list and compared by content,
                // so layout and key order in the file do not matter but number kinds do.
                EXPECT_TRUE(sameValue(pf::readPropertyList(a), pf::readPropertyList(b))) << where;
            }
        }
    }
}
