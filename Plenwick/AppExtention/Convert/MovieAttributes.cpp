#include "AppExtention/Convert/MovieAttributes.h"

#include "AppExtention/Convert/TQMovie.h"

#include "Korrafin/Movie/LMFFMovieInterface.h"

#include "Core/Object.h"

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
    return std::dynamic_pointer_cast<pf::Object>(movie.movie());
}

void store(pf::ValueDictionary& into, const pf::Object* object, const QStringList& keys)
{
    if (!object)
        return;
    for (const QString& key : keys) {
        pf::Value value = object->valueForKey(key);
        if (!value.isNil())
            into[key] = std::move(value);
    }
}

void setPresent(pf::Object* object, const pf::ValueDictionary& attributes, const QStringList& keys)
{
    if (!object)
        return;
    for (const QString& key : keys) {
        auto it = attributes.find(key);
        if (it != attributes.end())
            object->setValueForKey(it->second, key);
    }
}

} // namespace

std::optional<pf::ValueDictionary> flatten(const TQMovie& movie, const KeyGroups& groups)
{
    auto engine = movie.movie();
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
    setPresent(engine->effectorObject().get(), attributes, groups.effector);
    for (const QString& key : groups.tqmovie) {
        auto it = attributes.find(key);
        movie.setValueForKey(it != attributes.end() ? it->second : pf::Value(), key);
    }
    movie.updateMovieWatermarkImageHelper();
}

} // namespace MovieAttributes
