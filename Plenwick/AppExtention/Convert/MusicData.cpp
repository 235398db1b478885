#include "AppExtention/Convert/MusicData.h"

#include "AppExtention/Convert/DVDFileSource.h"
#include "AppExtention/Convert/MovieAttributes.h"
#include "AppExtention/Convert/TQMovie.h"

#include "Korrafin/Base/LMFunctions.h"

PF_REGISTER_CLASS(MusicData)

namespace {
const QString kMovieAttributes = QStringLiteral("movieAttributes");
} // namespace

const pf::KeyTable& MusicData::staticKeyTable()
{
    static const pf::KeyTable table = [] {
        pf::KeyTableBuilder<MusicData> b(Super::staticKeyTable());
        b.property("fileSource", &MusicData::fileSource, &MusicData::setFileSource)
            .property("tqmovie", &MusicData::tqmovie, &MusicData::setTqmovie)
            .custom(
                "movieAttributes",
                [](const MusicData& m) {
                    auto attributes = m.movieAttributes();
                    return attributes ? pf::Value(std::move(*attributes)) : pf::Value();
                },
                [](MusicData& m, const pf::Value& v) {
                    if (v.isNil()) {
                        m.setMovieAttributes(std::nullopt);
                        return pf::SetResult::Ok;
                    }
                    bool ok = false;
                    pf::ValueDictionary attributes = v.toDictionary(&ok);
                    if (!ok)
                        return pf::SetResult::WrongType;
                    m.setMovieAttributes(std::move(attributes));
                    return pf::SetResult::Ok;
                });
        return b.build();
    }();
    return table;
}

MusicData::MusicData() = default;
MusicData::~MusicData() = default;

std::shared_ptr<MusicData> MusicData::musicDataWithPath(const QString& path)
{
    auto music = std::make_shared<MusicData>();
    music->setFileSource(DVDFileSource::sourceWithPath(path));
    music->loadTQMovieWithPath(path);
    auto movie = music->tqmovie();
    return movie && movie->hasAudio() ? music : nullptr;
}

QStringList MusicData::allCoderKeys() const
{
    return { QStringLiteral("fileSource"), kMovieAttributes };
}

void MusicData::encodeWithCoder(pf::KeyedArchiver& coder) const
{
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

std::shared_ptr<LMFFMovieInterface> MusicData::ffmovie() const
{
    auto movie = tqmovie();
    return movie ? movie->movie() : nullptr;
}

double MusicData::musicDuration() const
{
    auto movie = tqmovie();
    return movie ? lm_ff_time_to_double(movie->trimDuration()) : 0;
}

void MusicData::loadTQMovieWithPath(const QString& path)
{
    setTqmovie(TQMovie::movieWithPath<TQMovie>(path));
}

void MusicData::loadTQMovieFromProject()
{
    auto source = fileSource();
    loadTQMovieWithPath(source ? source->path() : QString());
    updateMovieAttributesToMovie();
}

QStringList MusicData::movieAttributesKeys() const
{
    return MovieAttributes::engineMovieKeys();
}

QStringList MusicData::tqmovieAttributesKeys() const
{
    return MovieAttributes::tqmovieKeys();
}

void MusicData::newMediaEditDic() const
{
    auto movie = tqmovie();
    if (!movie)
        return;
    auto attributes = MovieAttributes::flatten(*movie, { movieAttributesKeys(), {}, tqmovieAttributesKeys() });
    if (!attributes)
        return;
    std::lock_guard lock(m_lock);
    m_movieAttributes = std::move(*attributes);
}

void MusicData::updateMovieAttributesToMovie()
{
    auto movie = tqmovie();
    auto attributes = movieAttributes();
    if (!movie || !movie->movie() || !attributes)
        return;
    MovieAttributes::apply(*movie, *attributes, { movieAttributesKeys(), {}, tqmovieAttributesKeys() });
}

// --- properties

std::shared_ptr<DVDFileSource> MusicData::fileSource() const
{
    std::lock_guard lock(m_lock);
    return m_fileSource;
}

void MusicData::setFileSource(std::shared_ptr<DVDFileSource> source)
{
    std::lock_guard lock(m_lock);
    m_fileSource = std::move(source);
}

std::shared_ptr<TQMovie> MusicData::tqmovie() const
{
    std::lock_guard lock(m_lock);
    return m_tqmovie;
}

void MusicData::setTqmovie(std::shared_ptr<TQMovie> movie)
{
    std::lock_guard lock(m_lock);
    m_tqmovie = std::move(movie);
}

std::optional<pf::ValueDictionary> MusicData::movieAttributes() const
{
    std::lock_guard lock(m_lock);
    return m_movieAttributes;
}

void MusicData::setMovieAttributes(std::optional<pf::ValueDictionary> attributes)
{
    std::lock_guard lock(m_lock);
    m_movieAttributes = std::move(attributes);
}
