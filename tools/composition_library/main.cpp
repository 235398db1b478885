// Writes the application's composition libraries, Slideshows.plugin and TransQuartzs.bundle,
// into a Resources folder. One table below holds every style and transition: each entry's
// property list, compositions and thumbnail are all written from it, so the durations a
// property list announces are the ones its compositions run by.
//
// Usage: composition_library <Resources folder>
// The two library folders are replaced whole; nothing else in the folder is touched.
#include "Composition/Composition.h"
#include "Composition/Renderer.h"
#include "Composition/SlideshowSchedule.h"
#include "Core/PropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSaveFile>
#include <QTemporaryDir>

#include <plist/plist.h>

#include <cstdio>

using namespace pf;
using namespace pf::composition;

namespace {

// Turns two static tables into a tree of folders, one per table row, holding property lists and a
// PNG thumbnail. For a style, the row's durations go into a SlideshowSchedule, which supplies the
// composition's parameters, the announced best duration and the moment the thumbnail shows.
// Dictionaries become XML through plistNode and writePropertyList, and the engine must accept a
// composition before a thumbnail is rendered from it with painted landscapes. A helper that fails
// hands back false or null, which ends the run with exit code 1. main builds both libraries in a
// temporary folder and swaps them in only once both are complete.
const QString kSlideshowsFolder = QStringLiteral("Slideshows.plugin");
const QString kTransitionsFolder = QStringLiteral("TransQuartzs.bundle");
// The same 4:3 shape as the 160 by 120 pictures that scene and backgroundPicture paint.
const QSize kThumbnailSize(120, 90);

// One row of styleTable. The name becomes the folder name and the stem of the files inside, so it
// must be usable as a file name and unique: a second row with the same name would write over the
// first one's files.
struct StyleEntry {
    QString name;
    // Merged over the schedule's parameters in writeStyle, so a key found in both takes the value
    // given here.
    ValueDictionary layout;
    SlideshowDurations durations;
    double secondOfTwoIn; // "Duration_T_A_2": kept with the style; no timing rule picks it
    // Announced as BestCount and also the number of photos the thumbnail is rendered with.
    // thumbnailPhoto counts from zero and must stay below it: Grid 3x3 pairs a count of 9 with
    // photo 8, its last.
    int bestCount;
    bool decorationBack;
    // Besides being announced, this puts a white frame on the sample photos in the thumbnail;
    // decorationBack goes into the property list alone.
    bool decorationBorder;
    // The moment the thumbnail shows: this photo half-way through bringing in, or standing.
    int thumbnailPhoto;
    bool thumbnailBringingIn;
};

// One row of transitionTable. The name is also sent to the engine as the Effect parameter, so
// changing it asks for another effect and does not merely rename files.
struct TransitionEntry {
    QString name;
    double bestDuration;
};

ValueDictionary single(const char* entry, const char* direction = nullptr)
{
    ValueDictionary layout{{QStringLiteral("Layout"), QStringLiteral("Single")},
                           {QStringLiteral("Entry"), QString::fromLatin1(entry)}};
    // Without a direction the key is left out rather than stored empty: single("Zoom") holds two
    // keys, single("Slide", "Left") three.
    if (direction)
        layout[QStringLiteral("Direction")] = QString::fromLatin1(direction);
    return layout;
}

// Lengths are quarters of a second, so sums are exact in every property list.
// Order of lengths: first in, still, middle in, second in, last in, last of two in.
const std::vector<StyleEntry>& styleTable()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // The rows are filled by position: reordering fields of the same type in StyleEntry or
    // SlideshowDurations would still compile but silently give these numbers new meanings.
    static const std::vector<StyleEntry> table{
        {QStringLiteral("Soft Dissolve"), single("Dissolve"), {2, 3, 1.5, 1.5, 2, 1.5}, 1.5, 4, true, false, 1, true},
        {QStringLiteral("Slide Left"), single("Slide", "Left"), {1, 2.5, 1, 1, 1, 1}, 1, 4, true, true, 1, true},
        {QStringLiteral("Slide Up"), single("Slide", "Up"), {1, 2.5, 1, 1, 1, 1}, 1, 4, true, true, 1, true},
        {QStringLiteral("Push Left"), single("Push", "Left"), {0, 2.5, 1, 1, 1, 1}, 1, 4, true, false, 1, true},
        {QStringLiteral("Push Down"), single("Push", "Down"), {0, 2.5, 1, 1, 1, 1}, 1, 4, true, false, 1, true},
        {QStringLiteral("Zoom In"), single("Zoom"), {1, 2.5, 1.25, 1.25, 1.25, 1.25}, 1.25, 4, true, true, 1, true},
        {QStringLiteral("Spin In"), single("Spin"), {1.5, 2.5, 1.5, 1.5, 1.5, 1.5}, 1.5, 4, false, true, 1, true},
        {QStringLiteral("Pan and Zoom In"),
         {{QStringLiteral("Layout"), QStringLiteral("PanZoom")},
          {QStringLiteral("ZoomFrom"), 1.0},
          {QStringLiteral("ZoomTo"), 1.25}},
         {1.5, 4, 1.5, 1.5, 2, 1.5},
         1.5,
         4,
         true,
         false,
         1,
         true},
        {QStringLiteral("Pan and Zoom Out"),
         {{QStringLiteral("Layout"), QStringLiteral("PanZoom")},
          {QStringLiteral("ZoomFrom"), 1.25},
          {QStringLiteral("ZoomTo"), 1.0}},
         {1.5, 4, 1.5, 1.5, 2, 1.5},
         1.5,
         4,
         true,
         false,
         1,
         true},
        {QStringLiteral("Grid 2x2"),
         {{QStringLiteral("Layout"), QStringLiteral("Grid")},
          {QStringLiteral("Columns"), 2},
          {QStringLiteral("Rows"), 2},
          {QStringLiteral("Entry"), QStringLiteral("Zoom")}},
         {0.75, 2, 0.75, 0.75, 0.75, 0.75},
         0.75,
         4,
         false,
         true,
         3,
         false},
        {QStringLiteral("Grid 3x3"),
         {{QStringLiteral("Layout"), QStringLiteral("Grid")},
          {QStringLiteral("Columns"), 3},
          {QStringLiteral("Rows"), 3},
          {QStringLiteral("Entry"), QStringLiteral("Dissolve")}},
         {0.5, 1.5, 0.5, 0.5, 0.75, 0.5},
         0.5,
         9,
         false,
         true,
         8,
         false},
        {QStringLiteral("Photo Stack"),
         {{QStringLiteral("Layout"), QStringLiteral("Stack")},
          {QStringLiteral("Depth"), 4},
          {QStringLiteral("Angle"), 12.0}},
         {1.25, 2.5, 1.25, 1.25, 1.25, 1.25},
         1.25,
         5,
         false,
         true,
         4,
         false},
        {QStringLiteral("Filmstrip"),
         {{QStringLiteral("Layout"), QStringLiteral("Filmstrip")},
          {QStringLiteral("Visible"), 3},
          {QStringLiteral("Direction"), QStringLiteral("Left")}},
         {1.25, 2.5, 1.25, 1.25, 1.25, 1.25},
         1.25,
         5,
         false,
         false,
         2,
         false},
        {QStringLiteral("Filmstrip Right"),
         {{QStringLiteral("Layout"), QStringLiteral("Filmstrip")},
          {QStringLiteral("Visible"), 3},
          {QStringLiteral("Direction"), QStringLiteral("Right")}},
         {1.25, 2.5, 1.25, 1.25, 1.25, 1.25},
         1.25,
         5,
         false,
         false,
         2,
         false},
    };
    return table;
}

const std::vector<TransitionEntry>& transitionTable()
{
    static const std::vector<TransitionEntry> table{
        {QStringLiteral("Dissolve"), 1},         {QStringLiteral("Slide"), 1},
        {QStringLiteral("Swipe"), 1},            {QStringLiteral("Swipe2"), 1},
        {QStringLiteral("Zoom Dissolve"), 1.5},  {QStringLiteral("Circle Close"), 1.25},
        {QStringLiteral("Circle Open"), 1.25},
    };
    return table;
}

void fail(const QString& why)
{
    std::fprintf(stderr, "composition_library: %s\n", qPrintable(why));
}

// A value as a libplist node; only the kinds a library file holds.
plist_t plistNode(const Value& value)
{
    switch (value.kind()) {
    case Value::Kind::Bool: return plist_new_bool(value.toBool() ? 1 : 0);
    case Value::Kind::Int:
    // Both integer kinds end up as one unsigned node, which suits the counts in the tables, such
    // as 2 columns or a depth of 4.
    case Value::Kind::UInt: return plist_new_uint(uint64_t(value.toInt64()));
    case Value::Kind::Float:
    // A double stays a real even when it is whole, so a ZoomFrom of 1.0 is not turned into an
    // integer.
    case Value::Kind::Double: return plist_new_real(value.toDouble());
    case Value::Kind::String: return plist_new_string(value.toString().toUtf8().constData());
    case Value::Kind::Dictionary: {
        plist_t dictionary = plist_new_dict();
        // The dictionary takes ownership of each node set into it, so freeing the root frees the
        // whole tree. The recursion is needed because a composition holds its parameters as a
        // nested dictionary.
        for (const auto& [key, item] : value.toDictionary())
            plist_dict_set_item(dictionary, key.toUtf8().constData(), plistNode(item));
        return dictionary;
    }
    default: return plist_new_string(value.debugString().toUtf8().constData());
    }
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and gives it the final name only in commit, so a short
    // write or a failed commit leaves no half-written file under the path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

bool writePropertyList(const QString& path, const ValueDictionary& dictionary)
{
    PlistTree root(plistNode(dictionary));
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &bytes, &length);
    // The XML buffer belongs to libplist, so it is copied before being freed on the next line. If
    // no XML was made, bytes stays null and the empty array makes the function return false before
    // a file is opened.
    const QByteArray xml = bytes ? QByteArray(bytes, qsizetype(length)) : QByteArray();
    plist_to_xml_free(bytes);
    return !xml.isEmpty() && writeFile(path, xml);
}

// A small, bright landscape of its own for each photo number.
QImage scene(int number, bool border)
{
    QImage picture(160, 120, QImage::Format_RGBA8888_Premultiplied);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Steps of 67 degrees keep neighbouring photos apart in colour: photos 0, 1, 2 and 3 get hues
    // 200, 267, 334 and 41, the last being 401 wrapped round.
    const int hue = (number * 67 + 200) % 360;
    QLinearGradient sky(0, 0, 0, 120);
    sky.setColorAt(0, QColor::fromHsv(hue, 170, 255));
    sky.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 90, 255));
    // A new QImage starts with undefined pixels, so this opaque fill has to cover the whole
    // picture before anything is blended onto it.
    painter.fillRect(picture.rect(), sky);
    // The sun's centre lies between 40 and 119 across, so with its radius of 22 it is never cut
    // off by the sides. Photo 3 gives 111 % 80 = 31 and a centre at 71.
    QRadialGradient sun(QPointF(40 + (number * 37) % 80, 34), 22);
    sun.setColorAt(0, QColor(255, 250, 210));
    sun.setColorAt(0.6, QColor(255, 214, 90));
    // The last stop is the same yellow with no opacity, and the gradient continues it beyond the
    // radius, so filling the full rectangle leaves the rest of the sky unchanged.
    sun.setColorAt(1, QColor(255, 214, 90, 0));
    painter.fillRect(picture.rect(), sun);
    painter.setPen(Qt::NoPen);
    // The farther hill is painted first, with its edge starting at 78; the nearer one starts at
    // 92, is darker and overlaps it.
    for (int hill = 0; hill < 2; ++hill) {
        QPainterPath path;
        const double base = 78 + hill * 14;
        path.moveTo(0, 120);
        path.lineTo(0, base);
        // The remainder applies to number * 5 before the sum, so the second control point moves
        // between 90 and 115 and varies the slope from photo to photo.
        path.cubicTo(50, base - 30 + hill * 12, 90 + number * 5 % 30, base + 18, 160, base - 10);
        path.lineTo(160, 120);
        painter.setBrush(QColor::fromHsv((hue + 150 + hill * 30) % 360, 200, 170 - hill * 50));
        painter.drawPath(path);
    }
    if (border) {
        painter.setPen(QPen(Qt::white, 8));
        painter.setBrush(Qt::NoBrush);
        // The pen is centred on the rectangle's edge, so an 8-unit line inset by 4 covers exactly
        // the outer 8 pixels: from 0 to 8 on the left and 152 to 160 on the right.
        painter.drawRect(QRectF(4, 4, 152, 112));
    }
    painter.end();
    return picture;
}

QImage backgroundPicture()
{
    QImage picture(160, 120, QImage::Format_RGBA8888_Premultiplied);
    QPainter painter(&picture);
    QLinearGradient shade(0, 0, 0, 120);
    shade.setColorAt(0, QColor(46, 56, 74));
    shade.setColorAt(1, QColor(14, 16, 24));
    painter.fillRect(picture.rect(), shade);
    return picture;
}

QVariant imageValue(const QImage& picture)
{
    return QVariant::fromValue(pf::image::Image::fromQImage(picture));
}

bool writeThumbnail(const QString& path, Renderer& renderer, double time)
{
    // The moment to show travels as the composition's Time input, while the renderer's own clock
    // stays at 0. The inputs for the pictures must already be set by the caller.
    renderer.setValue(QStringLiteral("Time"), time);
    if (!renderer.renderAtTime(0)) {
        fail(QStringLiteral("the thumbnail %1 could not be drawn").arg(path));
        return false;
    }
    // RGB888 has no alpha channel, so the saved PNG is opaque.
    const QImage thumbnail = renderer.snapshotQImage().convertToFormat(QImage::Format_RGB888);
    if (!thumbnail.save(path, "PNG")) {
        fail(QStringLiteral("cannot write %1").arg(path));
        return false;
    }
    return true;
}

// The composition of a dictionary as the engine loads it, refused with the engine's reason.
std::shared_ptr<const Composition> checkedComposition(const ValueDictionary& dictionary, const QString& what)
{
    // A refusal is reported here together with the engine's reason, so callers need only test for
    // null.
    QString error;
    auto composition = Composition::compositionWithDictionary(dictionary, &error);
    if (!composition)
        fail(QStringLiteral("the engine refuses %1: %2").arg(what, error));
    return composition;
}

bool writeStyle(const QDir& library, const StyleEntry& style)
{
    const QString folder = library.filePath(style.name);
    if (!QDir().mkpath(folder)) {
        fail(QStringLiteral("cannot make %1").arg(folder));
        return false;
    }
    const QDir dir(folder);
    // This one schedule feeds the parameters, BestDuration and the thumbnail time below; working
    // any of them out separately could let them drift apart.
    const SlideshowSchedule schedule(style.durations);
    ValueDictionary parameters = schedule.parameters();
    for (const auto& [key, value] : style.layout)
        parameters[key] = value;
    // The content and index compositions share the same parameters and differ only in the renderer
    // they name, so both follow the same timing and layout.
    const ValueDictionary content{{kCompositionRendererKey, QStringLiteral("Slideshow")},
                                  {kCompositionParametersKey, parameters}};
    const ValueDictionary indexes{{kCompositionRendererKey, QStringLiteral("SlideshowIndexes")},
                                  {kCompositionParametersKey, parameters}};
    // Both dictionaries are checked before any file of this style is written. Only the content
    // composition is kept, since the thumbnail is rendered from it; the index is loaded merely to
    // see that it is accepted.
    auto composition = checkedComposition(content, style.name);
    if (!composition || !checkedComposition(indexes, style.name + QStringLiteral(" Index")))
        return false;

    const QString contentName = style.name + QStringLiteral(".qtz");
    const QString indexName = style.name + QStringLiteral(" Index.qtz");
    const QString thumbnailName = style.name + QStringLiteral(".png");
    const SlideshowDurations& d = style.durations;
    // The entries that name files hold bare names such as "Soft Dissolve.qtz", without a path, so
    // the style's folder can be moved as a whole. That matters because main builds it in a
    // temporary place.
    const ValueDictionary info{
        {QStringLiteral("QuartzType"), QStringLiteral("QuartzTypeSlideshow")},
        {QStringLiteral("QuartzName"), contentName},
        {QStringLiteral("QuartzIndex"), indexName},
        {QStringLiteral("ThumbnailName"), thumbnailName},
        {QStringLiteral("BestCount"), style.bestCount},
        {QStringLiteral("BestDuration"), schedule.total(style.bestCount)},
        {QStringLiteral("DecorationBack"), style.decorationBack},
        {QStringLiteral("DecorationBorder"), style.decorationBorder},
        {QStringLiteral("Duration_T_S"), d.firstIn},
        {QStringLiteral("Duration_S"), d.still},
        {QStringLiteral("Duration_T"), d.middleIn},
        {QStringLiteral("Duration_T_A"), d.secondIn},
        {QStringLiteral("Duration_T_A_2"), style.secondOfTwoIn},
        {QStringLiteral("Duration_T_B"), d.lastIn},
        {QStringLiteral("Duration_T_B_2"), d.lastOfTwoIn},
    };
    if (!writePropertyList(dir.filePath(contentName), content) || !writePropertyList(dir.filePath(indexName), indexes)
        || !writePropertyList(dir.filePath(style.name + QStringLiteral(".plist")), info))
        return false;

    auto renderer = Renderer::create(kThumbnailSize, composition);
    if (!renderer)
        return false;
    // Each photo is a map with its picture under Image, and the list holds exactly bestCount of
    // them to match the count given to the schedule below.
    QVariantList photos;
    for (int k = 0; k < style.bestCount; ++k)
        photos.append(QVariantMap{{QStringLiteral("Image"), imageValue(scene(k, style.decorationBorder))}});
    renderer->setValue(QStringLiteral("Images"), photos);
    renderer->setValue(QStringLiteral("BackgroundImage"), imageValue(backgroundPicture()));
    const int photo = style.thumbnailPhoto;
    const double in = schedule.bringIn(photo, style.bestCount);
    // Counts from the start of the photo's slot. With a bring-in of 0.75 and a still time of 2, a
    // standing photo is shown 0.75 + 1 = 1.75 seconds in, and an entering one 0.375 seconds in.
    const double time = schedule.slotStart(photo, style.bestCount)
                        + (style.thumbnailBringingIn ? in * 0.5 : in + schedule.still() * 0.5);
    return writeThumbnail(dir.filePath(thumbnailName), *renderer, time);
}

bool writeTransition(const QDir& library, const TransitionEntry& transition)
{
    const QString folder = library.filePath(transition.name);
    if (!QDir().mkpath(folder)) {
        fail(QStringLiteral("cannot make %1").arg(folder));
        return false;
    }
    const QDir dir(folder);
    const QString contentName = transition.name + QStringLiteral(".qtz");
    const QString thumbnailName = transition.name + QStringLiteral(".png");
    const ValueDictionary parameters{{QStringLiteral("Effect"), transition.name}};
    const ValueDictionary content{{kCompositionRendererKey, QStringLiteral("Transition")},
                                  {kCompositionParametersKey, parameters}};
    const ValueDictionary info{
        {QStringLiteral("QuartzType"), QStringLiteral("QuartzTypeTransition")},
        {QStringLiteral("QuartzName"), contentName},
        {QStringLiteral("ThumbnailName"), thumbnailName},
        {QStringLiteral("BestDuration"), transition.bestDuration},
    };
    if (!writePropertyList(dir.filePath(contentName), content)
        || !writePropertyList(dir.filePath(transition.name + QStringLiteral(".plist")), info))
        return false;

    auto composition = checkedComposition(content, transition.name);
    if (!composition)
        return false;
    auto renderer = Renderer::create(kThumbnailSize, composition);
    if (!renderer) {
        fail(QStringLiteral("no renderer for %1").arg(transition.name));
        return false;
    }
    // Scenes 0 and 3 have hues 200 and 41, blue against orange, so the two sides of the transition
    // are easy to tell apart in a small thumbnail.
    renderer->setValue(QStringLiteral("ImageA"), imageValue(scene(0, false)));
    renderer->setValue(QStringLiteral("ImageB"), imageValue(scene(3, false)));
    // The Time input is 0.5 for each transition, whatever its bestDuration, which goes into the
    // property list alone.
    return writeThumbnail(dir.filePath(thumbnailName), *renderer, 0.5);
}

// Puts a finished library in place of the old one.
bool replaceFolder(const QString& finished, const QString& target)
{
    // QDir::exists is true only for a folder, so a plain file or a dangling name under the target
    // path is left to the next check.
    QDir old(target);
    if (old.exists() && !old.removeRecursively()) {
        fail(QStringLiteral("cannot remove %1").arg(target));
        return false;
    }
    if (QFileInfo(target).exists() && !QFile::remove(target)) {
        fail(QStringLiteral("cannot remove %1").arg(target));
        return false;
    }
    // QDir::rename does not replace an existing target, which is why the old one is removed first.
    // The finished folder lies inside the Resources folder, so the move normally stays on one file
    // system and copies nothing.
    if (!QDir().rename(finished, target)) {
        fail(QStringLiteral("cannot move %1 to %2").arg(finished, target));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: composition_library <Resources folder>\n");
        return 2;
    }
    const QString resources = arguments.at(1);
    if (!QFileInfo(resources).isDir()) {
        fail(QStringLiteral("%1 is no folder").arg(resources));
        return 2;
    }

    // Everything is written beside the old libraries first, so a failure leaves them as they were.
    QTemporaryDir work(QDir(resources).filePath(QStringLiteral(".composition_library-XXXXXX")));
    // The work folder is deleted when this object goes out of scope, on the early returns as well,
    // so partial output is cleared away. The object must therefore live until both libraries have
    // been moved out.
    if (!work.isValid()) {
        fail(QStringLiteral("cannot make a work folder in %1").arg(resources));
        return 1;
    }
    const QDir styles(work.filePath(kSlideshowsFolder));
    const QDir transitions(work.filePath(kTransitionsFolder));
    bool written = QDir().mkpath(styles.path()) && QDir().mkpath(transitions.path());
    // Once written is false, the && skips the remaining styles and transitions, so nothing more is
    // attempted after the first failure.
    for (const StyleEntry& style : styleTable())
        written = written && writeStyle(styles, style);
    for (const TransitionEntry& transition : transitionTable())
        written = written && writeTransition(transitions, transition);
    if (!written)
        return 1;
    const QDir target(resources);
    if (!replaceFolder(styles.path(), target.filePath(kSlideshowsFolder))
        || !replaceFolder(transitions.path(), target.filePath(kTransitionsFolder)))
        return 1;
    std::printf("wrote %d styles and %d transitions into %s\n", int(styleTable().size()),
                int(transitionTable().size()), qPrintable(QDir(resources).absolutePath()));
    return 0;
}
