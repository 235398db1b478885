/*
 * Builds a music record from a path: it attaches the source, loads the movie, and hands the record
 * out only if that movie turns out to have audio.
 */
#include "AppExtention/Convert/MusicData.h"

#include "AppExtention/Convert/DVDFileSource.h"
#include "AppExtention/Convert/TQMovie.h"

PF_REGISTER_CLASS(MusicData)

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
    return { QStringLiteral("fileSource"), QStringLiteral("movieAttributes") };
}
