// Fuzz target: a media file opened through the engine as an import opens it: the source
// opened and probed (streams, codecs, chapters), the first frames and sound decoded, one seek;
// then the engine movie over it draws its first picture, seeks and draws again.
#include "FuzzTarget.h"

#include "Korrafin/Media/LMFFImage.h"
#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Media/LMFFMediaStream.h"
#include "Korrafin/Media/LMMediaSource.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMSegmentMovie.h"

#include <QDir>

#include <vector>

namespace {

QString g_path;

void readMedia(const std::shared_ptr<LMFFMedia>& media)
{
    media->audioNames();
    media->subtitleNames();
    media->videoFormat();
    media->audioFormat();
    const fftime duration = media->duration();
    media->videoFrameImageAtTime(0);
    if (auto video = media->videoStream()) {
        media->seek(0);
        for (int frames = 0, guard = 0; frames < 5 && guard < 200 && media->forwardStream(video); ++guard)
            frames += video->hasFrame() ? 1 : 0;
    }
    std::vector<float> sound(size_t(2) * 1024);
    media->seek(0);
    media->readSample(sound.data(), 1024);
    if (media->hasSubtitle())
        media->subtitleStringAtTime(0);
    media->seek(duration / 2);
    media->videoFrameImageAtTime(duration / 2);
    media->readSample(sound.data(), 1024);
}

void playMovie()
{
    auto movie = LMSegmentMovie::movieWithSource(LMMediaSource::mediaWithPath(g_path));
    auto engine = movie ? movie->engineMovie() : nullptr;
    if (!engine)
        return;
    const auto draw = [](const std::shared_ptr<LMMovieImageInterface>&) {};
    engine->decodeImageAtTime(0, draw, true);
    engine->seek(engine->duration() / 2);
    engine->decodeImageAtTime(kLMCurrentTimeMarker, draw, true);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::startApplication(argc, argv);
    g_path = QDir(fuzzsupport::scratchFolder()).filePath(QStringLiteral("input"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzzsupport::writeBytes(g_path, data, size))
        return 0;
    auto source = LMMediaSource::mediaWithPath(g_path);
    const auto medias = source->createMedias();
    source->codecs();
    source->find_chapters();
    source->isDRM();
    for (const auto& media : medias)
        readMedia(media);
    if (!medias.empty())
        playMovie();
    return 0;
}
