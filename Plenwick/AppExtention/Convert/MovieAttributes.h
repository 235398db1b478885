// Movies are never archived: what the user changed in a movie is flattened into one dictionary
// when its owner is archived, and applied to a freshly built movie when a project is loaded.
// The dictionary has key groups, each read from and written to its own object by key: the
// engine movie, the engine movie's effector, and the edited movie record.
#pragma once

#include "Core/Value.h"

#include <QStringList>

#include <memory>
#include <optional>

class TQMovie;

namespace MovieAttributes {

// "volume"
QStringList engineMovieKeys();
// Flips, rotation, colour, effect, zoom type, crop and output size.
QStringList effectorKeys();
// Trims, fades, trim list and the watermark.
QStringList tqmovieKeys();

struct KeyGroups {
    QStringList engineMovie;
    QStringList effector;
    QStringList tqmovie;
};

// The groups an owner of a movie names through its movieAttributesKeys,
// movieEffectorAttributesKeys and tqmovieAttributesKeys.
template <class Owner> KeyGroups keyGroupsOf(const Owner& owner)
{
    return { owner.movieAttributesKeys(), owner.movieEffectorAttributesKeys(), owner.tqmovieAttributesKeys() };
}

// Each group's values from its object, in order; nil values are left out. Nil when the
// record has no engine movie.
std::optional<pf::ValueDictionary> flatten(const TQMovie& movie, const KeyGroups& groups);
// Engine movie and effector: only the keys present. Record: every key, an absent one as nil.
// The watermark is rendered again last, once everything it depends on is in place. Nothing
// without an engine movie.
void apply(TQMovie& movie, const pf::ValueDictionary& attributes, const KeyGroups& groups);

} // namespace MovieAttributes
