/*
 * Moves a movie's edits between live objects and a flat dictionary. flatten gathers the values of
 * three key groups, each from its own object, and apply writes them back in the order engine
 * movie, effector, record. Values read back are not taken as they are: an unusable output size is
 * dropped before the effector sees it, and trims and fades are clamped once the record's keys are
 * set. Both do nothing useful without an engine movie, so one has to be loaded first.
 */
#include "AppExtention/Convert/MovieAttributes.h"

#include "AppExtention/Convert/TQMovie.h"

#include "Korrafin/Movie/LMFFMovieInterface.h"

#include "Core/GeometryText.h"
#include "Core/Object.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcMovieAttributes, "plenwick.movieattributes")

namespace MovieAttributes {

QStringList engineMovieKeys()
{
    return {QStringLiteral("volume")};
}

QStringList effectorKeys()
{
    return {QStringLiteral("hflip"), QStringLiteral("vflip"), QStringLiteral("rotate"), QStringLiteral("saturation"),
        QStringLiteral("brightness"), QStringLiteral("contrast"), QStringLiteral("hue"), QStringLiteral("effectName"),
        QStringLiteral("zoomType"), QStringLiteral("cropRectString"), QStringLiteral("outputVideoSizeString")};
}

QStringList tqmovieKeys()
{
    // apply sets these in list order, and the presence of trimStart in the group is what makes it
    // clamp the times afterwards.
    return {QStringLiteral("trimStart"), QStringLiteral("trimStop"), QStringLiteral("fadeIn"),
        QStringLiteral("fadeOut"), QStringLiteral("trimArray"), QStringLiteral("enableWatermark"),
        QStringLiteral("watermarkType"), QStringLiteral("watermarkText"), QStringLiteral("watermarkTextFont"),
        QStringLiteral("watermarkTextColor"), QStringLiteral("watermarkImage"), QStringLiteral("watermarkRectString"),
        QStringLiteral("watermarkTextSizeString"), QStringLiteral("watermarkOpacity")};
}

namespace {

// The engine movie is reached through the record's movie interface; stand-ins that are no
// key-value objects have nothing to store.
std::shared_ptr<pf::Object> engineMovieObject(const TQMovie& movie)
{
    // A failed cast gives null, which store and setPresent accept and skip.
    return std::dynamic_pointer_cast<pf::Object>(movie.movie());
}

void store(pf::ValueDictionary& into, const pf::Object* object, const QStringList& keys)
{
    if (!object)
        return;
    for (const QString& key : keys) {
        pf::Value value = object->valueForKey(key);
        // Leaving nil out means that a missing key and a nil value are the same thing when the
        // dictionary is applied.
        if (!value.isNil())
            into[key] = std::move(value);
    }
}

void setPresent(pf::Object* object, const pf::ValueDictionary& attributes, const QStringList& keys)
{
    if (!object)
        return;
    for (const QString& key : keys) {
        // A key the dictionary lacks leaves the object's present value untouched.
        auto it = attributes.find(key);
        if (it != attributes.end())
            object->setValueForKey(it->second, key);
    }
}

// The largest output picture an archive may ask of a movie, on a side: a DVD's frame is 720 x 576,
// a menu's background video keeps its own size, and a larger one would be allocated per frame.
constexpr double kMaxOutputSide = 8192;

bool isUsableOutputSize(const pf::Value& text)
{
    const QSizeF size = pf::sizeFromString(text.toString());
    // 720 x 576 passes, while 0 x 576 and 9000 x 100 are refused. A side that is not a number
    // fails the comparisons and is refused too.
    return size.width() >= 1 && size.height() >= 1 && size.width() <= kMaxOutputSide && size.height() <= kMaxOutputSide;
}

// An archive's times are the movie's own: the trims inside its length, the fades inside the
// trimmed length. Anything else would overflow the engine's time arithmetic.
void boundTimes(TQMovie& movie, fftime length)
{
    // With a length of 100, trims of 30 and 200 become 30 and 100, and each fade is then held to
    // 0..70. Trims of 80 and 50 become 80 and 80, an empty range with no fades. Start is clamped
    // first because it is the lower bound for stop.
    const fftime start = std::clamp<fftime>(movie.trimStart(), 0, length);
    const fftime stop = std::clamp<fftime>(movie.trimStop(), start, length);
    if (start != movie.trimStart() || stop != movie.trimStop())
        qCWarning(lcMovieAttributes) << "trims" << movie.trimStart() << movie.trimStop() << "kept within the movie's"
                                     << length << "as" << start << stop;
    movie.setTrimStart(start);
    movie.setTrimStop(stop);
    movie.setFadeIn(std::clamp<fftime>(movie.fadeIn(), 0, stop - start));
    movie.setFadeOut(std::clamp<fftime>(movie.fadeOut(), 0, stop - start));
}

} // namespace

std::optional<pf::ValueDictionary> flatten(const TQMovie& movie, const KeyGroups& groups)
{
    auto engine = movie.movie();
    // Nil tells the caller that there was nothing to read, which differs from an empty dictionary,
    // where the movie had no values to store.
    if (!engine)
        return std::nullopt;
    pf::ValueDictionary attributes;
    store(attributes, engineMovieObject(movie).get(), groups.engineMovie);
    store(attributes, engine->effectorObject().get(), groups.effector);
    store(attributes, &movie, groups.tqmovie);
    return attributes;
}

void apply(TQMovie& movie, const pf::ValueDictionary& attributes, const KeyGroups& groups)
{
    auto engine = movie.movie();
    if (!engine)
        return;
    setPresent(engineMovieObject(movie).get(), attributes, groups.engineMovie);
    // The copy lets a refused size be erased without touching the caller's dictionary; setPresent
    // then finds no such key and the effector keeps its own size.
    pf::ValueDictionary effector = attributes;
    const auto size = effector.find(QStringLiteral("outputVideoSizeString"));
    if (size != effector.end() && !isUsableOutputSize(size->second)) {
        qCWarning(lcMovieAttributes).noquote()
            << "the movie keeps its output size instead of" << size->second.toString();
        effector.erase(size);
    }
    setPresent(engine->effectorObject().get(), effector, groups.effector);
    for (const QString& key : groups.tqmovie) {
        auto it = attributes.find(key);
        movie.setValueForKey(it != attributes.end() ? it->second : pf::Value(), key);
    }
    // Runs after the loop because it corrects the values just set, and only when the trims belong
    // to the group. The floor of 0 on the length keeps the clamp bounds in order.
    if (groups.tqmovie.contains(QStringLiteral("trimStart")))
        boundTimes(movie, std::max<fftime>(0, engine->duration()));
    movie.updateMovieWatermarkImageHelper();
}

} // namespace MovieAttributes
