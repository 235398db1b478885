/*
 * Builds audio items from files or archives, keeps their copies in a project folder and lays out
 * the audio run for a show. An import opens the file at once. An archived item starts with a movie
 * that holds only trims and fades; loadSourceAtPath then gives it a path, and getTqMovie opens the
 * engine movie on first use. Both ways take stored values through applyAttributes, which checks
 * them all before it changes the item. m_lock is not recursive, so code holding it must not call
 * the locked accessors, path() or linkProblem().
 */
#include "AudioEdit/MediaItem.h"

#include "AppExtention/Function/CommonFunction.h"
#include "AppExtention/Function/FileManagerExtention.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Movie/LMFFMovieInterface.h"

#include "Core/Application.h"
#include "Core/ClassRegistry.h"
#include "Core/KeyedArchive.h"
#include "Core/LockedProperty.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcMediaItem, "plenwick.mediaitem")

PF_REGISTER_CLASS(MediaItem)

namespace {

// These keys are the archive format. After a rename, saved times would read as absent and become
// 0, and a saved copy name would read as absent and the item be refused.
const QString kAttrs = QStringLiteral("attrs");
const QString kName = QStringLiteral("name");
const QString kItemPathName = QStringLiteral("itemPathName");
const QString kFadeIn = QStringLiteral("fadeIn");
const QString kFadeOut = QStringLiteral("fadeOut");
const QString kTrimStart = QStringLiteral("trimStart");
const QString kTrimStop = QStringLiteral("trimStop");

// Rounds to the nearest engine tick instead of cutting off the fraction.
fftime seconds(double value)
{
    return fftime(std::llround(value * lm_default_time_base()));
}

// Times far beyond any real file (about 285 years); keeping stored times below this keeps every
// sum and difference the item and its records make within range.
constexpr fftime kTimeLimit = fftime(1) << 53;

// A stored time: absent reads as 0; anything but a number in range is refused.
bool readTime(const pf::ValueDictionary& attributes, const QString& key, fftime* out, QString* reason)
{
    *out = 0;
    const auto it = attributes.find(key);
    if (it == attributes.end() || it->second.isNil())
        return true;
    const pf::Value& value = it->second;
    bool ok = value.isNumber() && value.kind() != pf::Value::Kind::Bool;
    // Floating values are checked before the integer conversion, which has no defined result for
    // NaN, infinity or numbers too large for the type.
    if (ok && (value.kind() == pf::Value::Kind::Float || value.kind() == pf::Value::Kind::Double)) {
        const double d = value.toDouble();
        ok = std::isfinite(d) && std::fabs(d) < double(kTimeLimit);
    }
    // A huge unsigned value could turn into a small negative one as a signed integer, 2^64 - 5
    // into -5 for instance, and then pass the range check below.
    if (ok && value.kind() == pf::Value::Kind::UInt)
        ok = value.toUInt64() < uint64_t(kTimeLimit);
    const fftime time = ok ? value.toInt64() : 0;
    if (!ok || time <= -kTimeLimit || time >= kTimeLimit) {
        *reason = QStringLiteral("its \"%1\" is not a time (%2)").arg(key, value.debugString());
        return false;
    }
    *out = time;
    return true;
}

// A stored text: absent reads as empty; anything but a string is refused.
bool readText(const pf::ValueDictionary& attributes, const QString& key, QString* out, QString* reason)
{
    // An absent text comes back as a null string, matching itemAttributes, which leaves out null
    // texts.
    out->clear();
    const auto it = attributes.find(key);
    if (it == attributes.end() || it->second.isNil())
        return true;
    bool ok = false;
    *out = it->second.toString(&ok);
    if (!ok) {
        *reason = QStringLiteral("its \"%1\" is not a text (%2)").arg(key, it->second.debugString());
        return false;
    }
    return true;
}

// The name without its last extension; a name whose only dot leads keeps it.
QString nameWithoutExtension(const QString& fileName)
{
    // "song.live.mp3" gives "song.live"; ".mp3" has its dot at 0 and stays whole, as does a name
    // without a dot.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.left(dot) : fileName;
}

} // namespace

const pf::KeyTable& MediaItem::staticKeyTable()
{
    static const pf::KeyTable table
        = pf::KeyTableBuilder<MediaItem>(Super::staticKeyTable())
              .property("path", &MediaItem::path, &MediaItem::setPath)
              .property("name", &MediaItem::name, &MediaItem::setName)
              .property("image", &MediaItem::image, &MediaItem::setImage)
              .property("itemPathName", &MediaItem::itemPathName, &MediaItem::setItemPathName)
              .property("tqmovie", &MediaItem::tqmovie, &MediaItem::setTqmovie)
              .readOnly("itemName", &MediaItem::itemName)
              .readOnly("length", &MediaItem::length)
              .build();
    return table;
}

MediaItem::MediaItem() = default;
MediaItem::~MediaItem() = default;

// Only the setter of the path comes from a macro, because its getter has to look for symbolic
// links first.
PF_LOCKED_SETTER(MediaItem, QString, setPath, m_path)
PF_LOCKED_PROPERTY(MediaItem, QString, name, setName, m_name)
PF_LOCKED_PROPERTY(MediaItem, QImage, image, setImage, m_image)
PF_LOCKED_PROPERTY(MediaItem, QString, itemPathName, setItemPathName, m_itemPathName)
PF_LOCKED_PROPERTY(MediaItem, std::shared_ptr<TQMovie>, tqmovie, setTqmovie, m_tqmovie)

QString MediaItem::path() const
{
    // This runs before the lock is taken, since linkProblem locks the same mutex and would
    // otherwise deadlock.
    if (!linkProblem().isNull())
        return {};
    std::lock_guard guard(m_lock);
    return m_path;
}

QString MediaItem::linkProblem() const
{
    // Folder and path are copied under one lock so that they belong together. The lock is released
    // before the check, which reads the locked name and may touch the disk.
    QString folder, file;
    {
        std::lock_guard guard(m_lock);
        folder = m_projectFolder;
        file = m_path;
    }
    return FileManagerExtention::symbolicLinkProblem(itemName(), folder, file);
}

// Import.

std::shared_ptr<MediaItem> MediaItem::itemWithPath(const QString& path)
{
    const auto movie = TQMovie::movieWithPath<TQMovie>(path);
    const double length = movie ? lm_ff_time_to_double(movie->trimDuration()) : 0;
    // Written as a negated comparison so that a length that is not a number is refused too, along
    // with the 0 of a file that did not open.
    if (!(length > 0.2))
        return nullptr;
    auto item = std::make_shared<MediaItem>();
    const QString fileName = QFileInfo(path).fileName();
    item->setPath(path);
    item->setName(nameWithoutExtension(fileName));
    item->setTqmovie(movie);
    // The hash covers the whole path, so two files called "a.mp3" from different folders get
    // different copy names.
    item->setItemPathName(QStringLiteral("item-%1.%2").arg(shaString(path), fileName));
    QImage image = item->thumbnailForMovie(movie->movie());
    item->setImage(image.isNull() ? defaultAudioIcon() : std::move(image));
    return item;
}

std::shared_ptr<MediaItem> MediaItem::itemWithPathItemAttributes(
    const QString& path, const pf::ValueDictionary& attributes)
{
    // The file is imported first, so the path and picture come from it; the stored values then
    // replace the name, copy name, fades and trim.
    auto item = itemWithPath(path);
    if (!item)
        return nullptr;
    QString reason;
    if (!item->applyAttributes(attributes, &reason)) {
        qCWarning(lcMediaItem) << "audio item" << path << "refused:" << reason;
        return nullptr;
    }
    return item;
}

// The digest becomes part of each copy name, and isValidItemPathName expects exactly this form.
// Another digest length or upper-case digits would make new items fail that check.
QString MediaItem::shaString(const QString& string)
{
    return CommonFunction::shaString(string.isEmpty() ? QStringLiteral("     ") : string);
}

bool MediaItem::isValidItemPathName(const QString& name)
{
    // \A and \z tie the pattern to the whole text; a closing $ would also accept a trailing line
    // break.
    static const QRegularExpression pattern(QStringLiteral("\\Aitem-[0-9a-f]{64}\\.([^/\\x{0}]+)\\z"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return false;
    const QString fileName = match.captured(1);
    return fileName != QLatin1String(".") && fileName != QLatin1String("..");
}

QImage MediaItem::defaultAudioIcon()
{
    // Read once per process. A failed read is kept as well, so the warning appears once and later
    // calls answer the same null image.
    static const QImage icon = [] {
        const QString file = pf::Application::resourcesPath() + QStringLiteral("/Images/default-audio-icon.png");
        QImageReader reader(file);
        QImage image = reader.read();
        if (image.isNull())
            qCWarning(lcMediaItem) << "no audio icon at" << file << reader.errorString();
        return image;
    }();
    return icon;
}

QImage MediaItem::thumbnailForMovie(const std::shared_ptr<LMFFMovieInterface>& movie) const
{
    if (!movie)
        return {};
    // A 4 s movie is pictured at 2 s, a 20 s movie at 5.5 s. Larger pictures shrink by the greater
    // ratio: 1920 x 1080 has ratios 4 and 3.375, so it becomes 480 x 270. Smaller ones keep their
    // size.
    const fftime time = std::min(seconds(5.5), movie->duration() / 2);
    QSizeF size = movie->videoSize();
    if (size.width() > 480 || size.height() > 320) {
        const float divisor = std::max({ float(size.width()) / 480.0f, float(size.height()) / 320.0f, 0.01f });
        size = QSizeF(size.width() / divisor, size.height() / divisor);
    }
    return movie->thumbnailAtTime(time, size);
}

// The movie.

std::shared_ptr<TQMovie> MediaItem::getTqMovie()
{
    const auto movie = tqmovie();
    if (!movie || movie->movie())
        return movie;
    // path() takes the lock itself, so it is read before the guard below.
    const QString file = path();
    // Opened outside the lock: a slow disk must not hold up readers of the other properties.
    const auto opened = TQMovie::movieWithPath<TQMovie>(file);
    const auto engine = opened ? opened->movie() : nullptr;
    std::lock_guard guard(m_lock);
    // While the file was opening, another thread may have replaced the movie or given it an
    // engine. The current movie then wins and the one opened here is dropped.
    if (m_tqmovie != movie || movie->movie())
        return m_tqmovie;
    if (engine) {
        // Only the engine goes into the existing movie, so the trim and fades already set on it
        // stay.
        movie->setMovie(engine);
        m_failedPath.reset();
    } else if (m_failedPath != file) {
        // The optional tells "nothing failed yet" from a failure at a null path, which path()
        // answers for a linked copy. A success resets it, so a later failure is logged again.
        m_failedPath = file;
        qCWarning(lcMediaItem) << "audio item" << m_name << "has no file to play at" << file
                               << "- it keeps its trim and fades";
    }
    return movie;
}

double MediaItem::length() const
{
    // Uses the movie as it stands and does not open its file.
    const auto movie = tqmovie();
    return movie ? lm_ff_time_to_double(movie->trimDuration()) : 0;
}

// Walks the items in a circle until the sum reaches the duration. With items of 60 s and 30 s and
// a duration of 100 s, it takes 60, then 30, then the first item again cut to 10. An empty list or
// a duration of 0 gives an empty result.
TQMovie::MovieList MediaItem::getTqMovies(const ItemList& items, fftime duration)
{
    TQMovie::MovieList result;
    const size_t count = items.size();
    const fftime shortest = seconds(0.5);
    const fftime smallest = seconds(0.1);
    fftime sum = 0;
    size_t index = 0;
    while (count > 0) {
        // A whole pass that added nothing means every item is too short.
        if (index >= count && sum == 0)
            break;
        if (sum >= duration)
            break;
        const auto& item = items[index % count];
        ++index;
        const auto movie = item ? item->getTqMovie() : nullptr;
        const TQMovie::MovieList pieces = movie ? movie->validTQMovies() : TQMovie::MovieList();
        if (pieces.empty())
            continue;
        // The piece is cut and faded below and one item can appear several times, so it has to be
        // a record apart from the item's own movie.
        const auto piece = pieces.back();
        fftime length = piece->trimDuration();
        if (length < shortest)
            continue;
        // Compared as a difference: 0 <= sum < duration, so it cannot overflow.
        if (length > duration - sum) {
            length = duration - sum;
            piece->setTrimStop(piece->trimStart() + length);
        }
        // A remainder of 0.1 s or less is left out but still counted in the sum, which ends the
        // loop. The piece before it is then the last and gets the closing fade.
        if (length > smallest)
            result.push_back(piece);
        sum += length;
    }
    if (!result.empty()) {
        const auto& last = result.back();
        // The fade-in gives way to the fade-out. A 3 s piece with fades of 2.5 s and 0.5 s gets a
        // fade-out of 1 s and a fade-in of 2 s; a 0.6 s piece has no room left, so its fade-in
        // becomes 0.
        last->setFadeOut(std::max(last->fadeOut(), seconds(1)));
        const fftime room = std::max<fftime>(0, last->trimDuration() - last->fadeOut());
        last->setFadeIn(std::min(last->fadeIn(), room));
    }
    return result;
}

// The project folder.

bool MediaItem::saveSourceAtPath(const QString& folder, QString* problem) const
{
    const auto fail = [&](const QString& reason) {
        qCWarning(lcMediaItem) << reason;
        if (problem)
            *problem = reason;
        return false;
    };
    QString source;
    bool inProject = false;
    {
        std::lock_guard guard(m_lock);
        source = m_path;
        inProject = !m_projectFolder.isEmpty();
    }
    const QString copyName = itemPathName();
    // The name is checked before it is joined to the folder, so an invalid one never reaches the
    // file system.
    if (!isValidItemPathName(copyName))
        return fail(QStringLiteral("%1: its copy has no valid name").arg(itemName()));
    // This comes before the test for an existing copy; otherwise a linked copy in the project
    // would count as already kept.
    const QString link = linkProblem();
    if (!link.isNull())
        return fail(link);
    const QString destination = QDir(folder).filePath(copyName);
    const QFileInfo target(destination);
    if (target.exists() || target.isSymLink())
        return true;
    if (source.isEmpty() || !QFileInfo(source).isFile())
        return fail(QStringLiteral("%1: the audio file is missing (%2)").arg(itemName(), source));
    FileManagerExtention::createDirectoryAtPathIfCan(folder);
    QString reason;
    // A source that lies in a project must not be reached through a link, while a freshly imported
    // file may be.
    const auto links = inProject ? FileManagerExtention::Links::Refuse : FileManagerExtention::Links::Follow;
    if (!FileManagerExtention::linkOrCopyFile(source, destination, &reason, links))
        return fail(QStringLiteral("%1: it could not be kept in the project (%2)").arg(itemName(), reason));
    return true;
}

void MediaItem::loadSourceAtPath(const QString& folder, QStringList* problems)
{
    const QString copyName = itemPathName();
    if (!isValidItemPathName(copyName)) {
        qCWarning(lcMediaItem) << "audio item" << name() << "has no valid copy name:" << copyName;
        setPath({});
        return;
    }
    {
        std::lock_guard guard(m_lock);
        m_path = QDir(folder).filePath(copyName);
        // The folder is the project's "slideshow-audio"; links are looked for from the project on.
        m_projectFolder = QFileInfo(folder).path();
    }
    // Checked after the block because linkProblem takes the lock again. The path stays set even
    // when a link is found; path() answers null for as long as the link is there.
    const QString link = linkProblem();
    if (!link.isNull()) {
        qCWarning(lcMediaItem).noquote() << link;
        if (problems)
            problems->append(link);
    }
}

// Archiving.

pf::ValueDictionary MediaItem::itemAttributes() const
{
    pf::ValueDictionary attributes;
    const QString itemTitle = name();
    const QString copyName = itemPathName();
    if (!itemTitle.isNull())
        attributes[kName] = itemTitle;
    if (!copyName.isNull())
        attributes[kItemPathName] = copyName;
    const auto movie = tqmovie();
    // The times are written even without a movie, as 0, the same value readTime gives for an
    // absent key.
    attributes[kFadeIn] = pf::Value::integer(movie ? movie->fadeIn() : 0);
    attributes[kFadeOut] = pf::Value::integer(movie ? movie->fadeOut() : 0);
    attributes[kTrimStart] = pf::Value::integer(movie ? movie->trimStart() : 0);
    attributes[kTrimStop] = pf::Value::integer(movie ? movie->trimStop() : 0);
    return attributes;
}

void MediaItem::encodeWithCoder(pf::KeyedArchiver& coder) const
{
    coder.encodeValue(pf::Value(itemAttributes()), kAttrs);
}

bool MediaItem::initWithCoder(pf::KeyedUnarchiver& coder)
{
    bool isDictionary = false;
    const pf::Value attrs = coder.decodeValue(kAttrs);
    // The coder already carries its own failure here, so no second reason is added.
    if (coder.failed())
        return false;
    const pf::ValueDictionary& attributes = attrs.toDictionary(&isDictionary);
    QString reason = QStringLiteral("its \"attrs\" is not a dictionary");
    if (isDictionary) {
        // getTqMovie opens a file only for an item that has a movie object, so a loaded item gets
        // one without an engine.
        setTqmovie(std::make_shared<TQMovie>());
        if (applyAttributes(attributes, &reason))
            return true;
    }
    coder.fail(QStringLiteral("an audio item of the slideshow is refused: %1").arg(reason));
    return false;
}

bool MediaItem::applyAttributes(const pf::ValueDictionary& attributes, QString* reason)
{
    QString itemTitle;
    QString copyName;
    fftime fadeIn = 0, fadeOut = 0, trimStart = 0, trimStop = 0;
    // Everything is read into locals first, so a refused dictionary leaves the item unchanged.
    // Reading stops at the first bad value, and the reason names that one.
    if (!readText(attributes, kName, &itemTitle, reason) || !readText(attributes, kItemPathName, &copyName, reason)
        || !readTime(attributes, kFadeIn, &fadeIn, reason) || !readTime(attributes, kFadeOut, &fadeOut, reason)
        || !readTime(attributes, kTrimStart, &trimStart, reason) || !readTime(attributes, kTrimStop, &trimStop, reason))
        return false;
    // The copy's name is joined into a path inside the project folder: nothing else may come in.
    if (!isValidItemPathName(copyName)) {
        *reason = QStringLiteral("its copy name \"%1\" is not one of ours").arg(copyName);
        return false;
    }
    setName(itemTitle);
    setItemPathName(copyName);
    // An imported item keeps its movie, and with it the open engine; only the fades and trim are
    // replaced.
    auto movie = tqmovie();
    if (!movie) {
        movie = std::make_shared<TQMovie>();
        setTqmovie(movie);
    }
    movie->setFadeIn(fadeIn);
    movie->setFadeOut(fadeOut);
    movie->setTrimStart(trimStart);
    movie->setTrimStop(trimStop);
    return true;
}
