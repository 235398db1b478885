/*
 * Keeps one imported file together with the movie opened from it and carries the movie's edits
 * through an archive. On encoding, newMediaEditDic flattens the live movie into the dictionary
 * that is written. On loading, loadTQMovieFromProject opens a new movie from the file's path, and
 * updateMovieAttributesToMovie applies the dictionary to it. The dictionary is optional: nil means
 * there are no edits to store, and the archive then gets no key for them.
 */
#include "AppExtention/Convert/FileMovieData.h"

#include "AppExtention/Convert/DVDFileSource.h"
#include "AppExtention/Convert/MovieAttributes.h"
#include "AppExtention/Convert/TQMovie.h"

#include "Korrafin/Base/LMFunctions.h"

#include "Core/LockedProperty.h"

namespace {
const QString kMovieAttributes = QStringLiteral("movieAttributes");
} // namespace

const pf::KeyTable& FileMovieData::staticKeyTable()
{
    static const pf::KeyTable table = [] {
        pf::KeyTableBuilder<FileMovieData> b(Super::staticKeyTable());
        b.property("fileSource", &FileMovieData::fileSource, &FileMovieData::setFileSource)
            .property("tqmovie", &FileMovieData::tqmovie, &FileMovieData::setTqmovie)
            .custom(
                "movieAttributes",
                [](const FileMovieData& m) {
                    // An optional has no direct form as a value, so this key has its own
                    // accessors: no edits are handed out as a nil value, not as an empty
                    // dictionary.
                    auto attributes = m.movieAttributes();
                    return attributes ? pf::Value(std::move(*attributes)) : pf::Value();
                },
                [](FileMovieData& m, const pf::Value& v) {
                    // Nil clears the edits. An empty dictionary would count as present and be
                    // archived.
                    if (v.isNil()) {
                        m.setMovieAttributes(std::nullopt);
                        return pf::SetResult::Ok;
                    }
                    bool ok = false;
                    pf::ValueDictionary attributes = v.toDictionary(&ok);
                    // A value of another type is refused before anything is set, so the old edits
                    // stay.
                    if (!ok)
                        return pf::SetResult::WrongType;
                    m.setMovieAttributes(std::move(attributes));
                    return pf::SetResult::Ok;
                });
        return b.build();
    }();
    return table;
}

FileMovieData::FileMovieData() = default;
FileMovieData::~FileMovieData() = default;

void FileMovieData::encodeWithCoder(pf::KeyedArchiver& coder) const
{
    // Has to run before hasAttributes is read: on a first save this call is what gives the edits a
    // value.
    newMediaEditDic();
    // Without a movie ever flattened there are no edits to keep: the key stays out.
    const bool hasAttributes = movieAttributes().has_value();
    for (const QString& key : allCoderKeys()) {
        if (key == kMovieAttributes && !hasAttributes)
            continue;
        encoder(coder, key);
    }
}

// --- movie and edits

std::shared_ptr<LMFFMovieInterface> FileMovieData::ffmovie() const
{
    auto movie = tqmovie();
    return movie ? movie->movie() : nullptr;
}

double FileMovieData::musicDuration() const
{
    // Without a movie the length is 0 seconds.
    auto movie = tqmovie();
    return movie ? lm_ff_time_to_double(movie->trimDuration()) : 0;
}

void FileMovieData::loadTQMovieWithPath(const QString& path)
{
    setTqmovie(TQMovie::movieWithPath<TQMovie>(path));
}

void FileMovieData::loadTQMovieFromProject()
{
    auto source = fileSource();
    // The movie has to be in place before the edits are applied, since
    // updateMovieAttributesToMovie fetches it again through tqmovie(). Without a file reference
    // the path is empty.
    loadTQMovieWithPath(source ? source->path() : QString());
    updateMovieAttributesToMovie();
}

QStringList FileMovieData::movieAttributesKeys() const
{
    return MovieAttributes::engineMovieKeys();
}

QStringList FileMovieData::movieEffectorAttributesKeys() const
{
    return {};
}

QStringList FileMovieData::tqmovieAttributesKeys() const
{
    return MovieAttributes::tqmovieKeys();
}

void FileMovieData::newMediaEditDic() const
{
    auto movie = tqmovie();
    if (!movie)
        return;
    auto attributes = MovieAttributes::flatten(*movie, MovieAttributes::keyGroupsOf(*this));
    // When flatten gives nothing, as when there is no movie, the edits stored earlier stay and the
    // next archive writes those again.
    if (!attributes)
        return;
    // Flattening is finished by now, so the lock covers only the swap of the dictionary.
    std::lock_guard lock(m_lock);
    m_movieAttributes = std::move(*attributes);
}

void FileMovieData::updateMovieAttributesToMovie()
{
    auto movie = tqmovie();
    auto attributes = movieAttributes();
    if (!movie || !movie->movie() || !attributes)
        return;
    MovieAttributes::apply(*movie, *attributes, MovieAttributes::keyGroupsOf(*this));
}

// --- properties

PF_LOCKED_GETTER(FileMovieData, std::shared_ptr<DVDFileSource>, fileSource, m_fileSource)
PF_LOCKED_SETTER(FileMovieData, std::shared_ptr<DVDFileSource>, setFileSource, m_fileSource)
PF_LOCKED_GETTER(FileMovieData, std::shared_ptr<TQMovie>, tqmovie, m_tqmovie)
PF_LOCKED_SETTER(FileMovieData, std::shared_ptr<TQMovie>, setTqmovie, m_tqmovie)
PF_LOCKED_GETTER(FileMovieData, std::optional<pf::ValueDictionary>, movieAttributes, m_movieAttributes)
PF_LOCKED_SETTER(FileMovieData, std::optional<pf::ValueDictionary>, setMovieAttributes, m_movieAttributes)
