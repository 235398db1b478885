/*
 * Turns a list of trimmed video records into one encoded file on a worker thread. Starting a run
 * splits the records into plain pieces and settles which streams are wanted; the thread opens the
 * writer on a temporary file, converts the pieces in order and moves the result to its target.
 * Within a piece one loop alternates between reading sound and asking for frames, while decode
 * callbacks draw edited frames into pool slots that the loop hands to the writer. The shared
 * status carries cancellation to loop and callbacks; a run number keeps a late finish notice from
 * changing a newer run's status.
 */
#include "AppExtention/Convert/TQVideoConverter.h"

#include "AppExtention/Function/FileManagerExtention.h"

#include "Korrafin/Image/LMBitmapImage.h"
#include "Korrafin/Media/LMFFImage.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMMovieImage.h"
#include "Korrafin/Movie/LMMovieImageInterface.h"
#include "Korrafin/Output/LMFFMovieFileOutput.h"

#include "Core/LockedProperty.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

Q_LOGGING_CATEGORY(lcConvert, "plenwick.convert")

constexpr fftime kSecond = 1000000;

// Engine time counts microseconds: 2,500,000 gives 2.5.
double seconds(fftime t)
{
    return double(t) / double(kSecond);
}

} // namespace

TQVideoConverterDelegate::~TQVideoConverterDelegate() = default;

// Output frames in the writer's own format, handed between the run's loop and the decode
// queues' drawing callbacks. A cached frame draws into a bitmap instead; a frame whose edits
// cannot go straight into the writer's format keeps its edited image for the writer to draw.
class TQConverterFramePool {
public:
    struct Slot {
        // Null when no picture buffer could be allocated; the slot then still serves the other two
        // kinds.
        AVFrame* frame = nullptr;
        // Made when the slot first meets a cached frame and kept for later ones, since all output
        // frames have one size.
        std::shared_ptr<LMBitmapImage> bitmap;
        // Filled for Kind::Image and emptied by putFree, so that an idle slot does not hold on to
        // an edited picture.
        pf::image::Image image;
        // Set anew by each drawing; the slot may still hold a frame and a bitmap from earlier
        // uses, so the writer must go by this alone.
        enum class Kind { Frame, Bitmap, Image } kind = Kind::Frame;
    };

    // Allocates all slots up front, so that drawing reuses the same buffers for the whole run.
    TQConverterFramePool(const LMFFVideoFormat& format, int count)
        : m_format(format)
    {
        for (int i = 0; i < count; ++i) {
            auto slot = std::make_unique<Slot>();
            slot->frame = av_frame_alloc();
            slot->frame->width = format.width;
            slot->frame->height = format.height;
            slot->frame->format = format.pix_fmt;
            if (av_frame_get_buffer(slot->frame, 32) < 0)
                av_frame_free(&slot->frame);
            m_free.push_back(slot.release());
        }
    }
    // Frees the slots that are in one of the two lists; a slot taken out must be put back first.
    // Drawing callbacks hold a reference to the pool, so it outlives the last of them.
    ~TQConverterFramePool()
    {
        for (auto* list : { &m_free, &m_filled })
            for (Slot* slot : *list) {
                av_frame_free(&slot->frame);
                delete slot;
            }
    }
    const LMFFVideoFormat& format() const { return m_format; }
    // Returns null at once when every slot is in use; the caller decides how to wait.
    Slot* takeFree()
    {
        std::lock_guard lock(m_mutex);
        if (m_free.empty())
            return nullptr;
        Slot* slot = m_free.front();
        m_free.pop_front();
        return slot;
    }
    void putFree(Slot* slot)
    {
        slot->image = {};
        std::lock_guard lock(m_mutex);
        m_free.push_back(slot);
    }
    // Called from the drawing callbacks. Slots leave in the order they arrive here, and that is
    // the order in which frames reach the writer.
    void putFilled(Slot* slot)
    {
        std::lock_guard lock(m_mutex);
        m_filled.push_back(slot);
    }
    Slot* takeFilled()
    {
        std::lock_guard lock(m_mutex);
        if (m_filled.empty())
            return nullptr;
        Slot* slot = m_filled.front();
        m_filled.pop_front();
        return slot;
    }

private:
    LMFFVideoFormat m_format;
    std::mutex m_mutex;
    std::deque<Slot*> m_free;
    std::deque<Slot*> m_filled;
};

TQVideoConverter::TQVideoConverter() = default;

TQVideoConverter::~TQVideoConverter()
{
    if (m_thread.joinable()) {
        // The run's thread may drop the last reference itself.
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
}

PF_LOCKED_GETTER(TQVideoConverter, std::weak_ptr<TQVideoConverterDelegate>, delegate, m_delegate)
PF_LOCKED_SETTER(TQVideoConverter, std::weak_ptr<TQVideoConverterDelegate>, setDelegate, m_delegate)
PF_LOCKED_GETTER(TQVideoConverter, TQMovie::MovieList, movies, m_movies)
PF_LOCKED_SETTER(TQVideoConverter, TQMovie::MovieList, setMovies, m_movies)
PF_LOCKED_GETTER(TQVideoConverter, QString, path, m_path)
PF_LOCKED_SETTER(TQVideoConverter, QString, setPath, m_path)
PF_LOCKED_GETTER(TQVideoConverter, LMFFMovieFileOutputFormat, movieOutputFormat, m_format)

void TQVideoConverter::setMovieOutputFormat(const LMFFMovieFileOutputFormat& format)
{
    std::lock_guard lock(m_lock);
    m_format = format;
}

PF_LOCKED_GETTER(TQVideoConverter, QString, failureReason, m_failureReason)

void TQVideoConverter::fail(const QString& reason)
{
    qCWarning(lcConvert) << "conversion failed:" << reason;
    {
        std::lock_guard lock(m_lock);
        if (m_failed.load())
            return;
        m_failureReason = reason;
    }
    m_failed = true;
}

// Fixes what the run will do before its thread starts: the pieces, the summed duration that
// progress is measured against, and the wanted streams. One piece with sound or picture is enough
// to ask for that stream; startMovieOutput later narrows the flags to what the writer really
// opened.
void TQVideoConverter::updateConverterContent()
{
    const TQMovie::MovieList pieces = TQMovie::moviesFromTrimMovies(movies());
    fftime total = 0;
    bool audio = false;
    bool video = false;
    for (const auto& piece : pieces) {
        total += piece->trimDuration();
        audio = audio || piece->hasAudio();
        video = video || piece->hasVideo();
    }
    const QString extension = QFileInfo(path()).suffix().toLower();
    bool copy = true;
    // A DVD program stream always carries sound, silent when no piece has any.
    if (!audio && extension == QLatin1String("dvd"))
        audio = true;
    // A .dv target gets a video stream even if no piece has a picture, and its frames then go
    // through the pool instead of being passed on as decoded.
    if (!video && extension == QLatin1String("dv")) {
        video = true;
        copy = false;
    }
    {
        std::lock_guard lock(m_lock);
        m_pieces = pieces;
    }
    m_hasAudio = audio;
    m_hasVideo = video;
    m_copyImage = copy;
    m_duration = total;
}

// The converter must be owned by a shared_ptr: the thread keeps a reference, so the object lives
// until the run has left. Starting while a run is executing changes nothing, but starting after a
// cancel blocks here until the old thread is gone.
void TQVideoConverter::startConvert()
{
    if (isExecuting()) {
        m_status = kStatusRunning;
        return;
    }
    // Runs never overlap: a canceled run's thread is still leaving.
    if (m_thread.joinable())
        m_thread.join();
    updateConverterContent();
    m_convertFrames = 0;
    {
        std::lock_guard lock(m_lock);
        m_failureReason.clear();
    }
    m_failed = false;
    // Marks the finish notices of earlier runs, which may still wait in the event queue, as
    // outdated.
    const uint64_t run = ++m_run;
    // Must come after the join: a canceled run polls this same status and would carry on if it saw
    // it running again.
    m_status = kStatusRunning;
    auto self = std::static_pointer_cast<TQVideoConverter>(shared_from_this());
    m_thread = std::thread([self, run] { self->startConvertHelper(run); });
}

// Only sets the status; the loop and the waiting callbacks notice it and leave by themselves. The
// exchange is retried so that a run finishing at the same moment stays finished.
void TQVideoConverter::cancel()
{
    int64_t status = m_status.load();
    while (status != kStatusFinished && !m_status.compare_exchange_weak(status, kStatusCanceled)) { }
}

// Compares the sample frames counted by convertPiece with those expected for the whole duration.
// With sound, 10 s expect 441,000, so 220,500 counted give 0.5; without sound a nominal 10,000 per
// second is used. The result stops at 0.99 because closing and moving the file still follow, and
// an empty duration divides by 1 instead of 0.
double TQVideoConverter::progress() const
{
    const double rate = hasAudio() ? 44100.0 : 10000.0;
    const double value = double(convert_frames()) / std::max(1.0, rate * seconds(duration()));
    return std::clamp(value, 0.0, 0.99);
}

bool TQVideoConverter::isCanCopyImageForMovie(const std::shared_ptr<TQMovie>& movie)
{
    // The empty frame leaves out the placement test, so this answers for edits and subtitles
    // alone.
    return isCanCopyImageForMovie(movie, {});
}

// Tells whether decoded frames may go to the writer untouched, which skips drawing. It takes an
// engine movie without picture edits, no shown subtitle and a picture that covers the output.
bool TQVideoConverter::isCanCopyImageForMovie(const std::shared_ptr<TQMovie>& movie, const LMOutputFrame& frame)
{
    if (!movie)
        return false;
    auto ff = std::dynamic_pointer_cast<LMFFMovie>(movie->movie());
    if (!ff || !ff->isNoneEditEffectImage())
        return false;
    // A shown subtitle is drawn into the frames.
    if (!ff->subtitleStreams().isEmpty()) {
        // A selection that is not set counts as a shown subtitle; only one that is set and empty
        // allows the copy.
        const LMIndexSet selected = ff->selectSubtitleStreams();
        if (!selected || !selected->empty())
            return false;
    }
    // The writer spreads a decoded frame over the whole frame: only right where the picture
    // fills it (an output of another shape than the disc's is fitted inside).
    if (frame.pixels.isEmpty())
        return true;
    const auto image = ff->cached_movie_image();
    const auto where = image ? image->picturePlacement(frame) : std::nullopt;
    if (!where)
        return false;
    // Each edge may be off by one pixel to absorb rounding. In a 720 x 576 output a picture placed
    // from y = 72 to 504 leaves bars, so it fails and is drawn instead.
    const QRectF& target = where->target;
    return std::fabs(target.left()) <= 1 && std::fabs(target.top()) <= 1
        && std::fabs(target.right() - frame.pixels.width()) <= 1
        && std::fabs(target.bottom() - frame.pixels.height()) <= 1;
}

// Body of the run's thread. stopMovieOutput runs even when the writer did not open, because the
// temporary file still has to be removed.
void TQVideoConverter::startConvertHelper(uint64_t run)
{
    startMovieOutput();
    if (m_output)
        startConverting();
    stopMovieOutput();

    auto self = std::static_pointer_cast<TQVideoConverter>(shared_from_this());
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, run] {
            // A newer run owns the status now.
            if (self->m_run.load() == run) {
                // Changes running to finished and leaves a canceled status alone. A failed run
                // also ends as finished; the failure flag and reason tell the two apart.
                int64_t expected = kStatusRunning;
                self->m_status.compare_exchange_strong(expected, kStatusFinished);
            }
            if (auto delegate = self->delegate().lock())
                delegate->converterDidFinished(self.get());
        },
        Qt::QueuedConnection);
}

// Opens the writer on a temporary file, so a canceled or failed run leaves nothing half-written at
// the target. m_output is set only once the writer has started; while it is null, the run skips
// converting.
void TQVideoConverter::startMovieOutput()
{
    m_output.reset();
    const QString target = path();
    FileManagerExtention::createDirectoryAtPathIfCan(QFileInfo(target).absolutePath());
    m_tempPath = FileManagerExtention::tempFilePath(QStringLiteral("tq-quenlith-temp"), QFileInfo(target).suffix());
    if (m_tempPath.isEmpty()) {
        fail(QStringLiteral("no temporary file could be made"));
        m_hasAudio = m_hasVideo = false;
        return;
    }
    QFile::remove(m_tempPath);

    const LMFFMovieFileOutputFormat format = movieOutputFormat();
    auto output = std::make_unique<LMFFMovieFileOutput>();
    output->setPath(m_tempPath);
    output->setMovieFormat(format);
    // A stream is opened only with usable rates, and the flags then record whether it really
    // opened, so that convertPiece never feeds a stream the writer lacks.
    if (format.framerate > 0 && format.frameTime > 0 && hasVideo()) {
        output->openVideo();
        m_hasVideo = output->isVideoOpen();
    } else {
        m_hasVideo = false;
    }
    if (format.sample_rate > 0 && hasAudio()) {
        output->openAudio();
        m_hasAudio = output->isAudioOpen();
    } else {
        m_hasAudio = false;
    }
    if (!hasVideo() && !hasAudio()) {
        fail(QStringLiteral("the writer opened no stream"));
        return;
    }
    if (!output->startOutput()) {
        fail(QStringLiteral("the writer could not start: %1").arg(output->writeErrorReason()));
        m_hasAudio = m_hasVideo = false;
        return;
    }
    m_output = std::move(output);
    // Frames in the writer's own format, so edited frames render straight into them.
    if (hasVideo())
        m_pool = std::make_shared<TQConverterFramePool>(m_output->outputVideoFormat(), kPoolSize);
}

// Converts the pieces in order into the one open writer. The carries start at zero here and not
// per piece, because they pass timing overshoot from one piece to the next.
void TQVideoConverter::startConverting()
{
    m_videoCarry = 0;
    m_audioCarry = 0;
    // Two interleaved floats per sample frame, one for each of two channels.
    m_chunk.assign(size_t(kChunkFrames) * 2, 0.0f);
    TQMovie::MovieList pieces;
    {
        std::lock_guard lock(m_lock);
        pieces = m_pieces;
    }
    for (const auto& piece : pieces) {
        if (isCanceled() || (m_output && m_output->hasWriteError()))
            break;
        // Trim durations are not clamped, so an empty or reversed piece can occur; it is left out.
        if (piece->trimDuration() <= 0)
            continue;
        convertPiece(piece);
    }
    m_pool.reset();
}

// Hands the oldest drawn frame to the writer and returns its slot. Runs on the run's thread, as do
// all changes to m_inFlight. With wait set it sleeps once for 20 ms and looks again, so it can
// still return false.
bool TQVideoConverter::writeOneFilledFrame(bool wait)
{
    if (!m_pool)
        return false;
    TQConverterFramePool::Slot* slot = m_pool->takeFilled();
    if (!slot && wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        slot = m_pool->takeFilled();
    }
    if (!slot)
        return false;
    switch (slot->kind) {
    case TQConverterFramePool::Slot::Kind::Frame:
        m_output->writeVideoFrame(slot->frame);
        break;
    case TQConverterFramePool::Slot::Kind::Bitmap:
        m_output->writeImage(std::static_pointer_cast<pf::Object>(slot->bitmap));
        break;
    case TQConverterFramePool::Slot::Kind::Image:
        m_output->writeImage(slot->image);
        break;
    }
    // Only after the write: a free slot may be drawn over at once by a callback.
    m_pool->putFree(slot);
    --m_inFlight;
    return true;
}

// Writes one piece by keeping two clocks that start at 0: v for the next frame, a for the sound
// read so far. Each pass writes at most one drawn frame without waiting, then ends the piece, asks
// for a frame or reads a chunk of sound. Without a sound stream, a still advances by chunks at
// 10,000 per second to pace the video.
void TQVideoConverter::convertPiece(const std::shared_ptr<TQMovie>& piece)
{
    const auto movie = piece->movie();
    if (!movie)
        return;
    const bool audio = hasAudio();
    const bool video = hasVideo();
    const LMFFMovieFileOutputFormat format = movieOutputFormat();
    // Edited frames are made straight at the writer's size, shown at the disc's aspect.
    const LMOutputFrame frame { m_pool ? QSize(m_pool->format().width, m_pool->format().height)
                                       : QSize(format.width, format.height),
        format.aspect };
    const bool direct = copyImage() && isCanCopyImageForMovie(piece, frame);
    piece->updateMovieWatermarkImageIfNeeded();

    const int64_t rate = audio ? m_output->audioInputFormat().sample_rate : 10000;
    if (audio)
        movie->configOutputFormat(m_output->audioInputFormat());
    // The frame rate is the fraction fr / ft, for example 30000 / 1001. Without video v moves in
    // steps of one second and no frame is made.
    const int64_t fr = video ? format.framerate : 1;
    const int64_t ft = video ? format.frameTime : 1;

    const fftime trimStart = piece->trimStart();
    const fftime trimDuration = piece->trimDuration();
    const auto fadeIn = int64_t(seconds(piece->fadeIn()) * double(rate));
    const auto fadeOut = int64_t(seconds(piece->fadeOut()) * double(rate));
    const auto total = int64_t(seconds(trimDuration) * double(rate));
    int64_t samplesRead = 0;
    int64_t units = 0;
    m_inFlight = 0;

    movie->setDisableVideo(!video);
    // These settings belong to the engine movie, which other records may share; the end of this
    // method puts them back.
    movie->setExportMovie(true);
    movie->setCopy_audio_stream(false);
    movie->setCopy_video_stream(false);
    movie->setCurrentTime(trimStart);
    movie->flushOperation();

    // The callbacks hold their own references to pool and converter, since they run on the decode
    // queues.
    const auto pool = m_pool;
    auto self = std::static_pointer_cast<TQVideoConverter>(shared_from_this());
    while (true) {
        if (isCanceled() || m_output->hasWriteError())
            break;
        // Computed from the running count, so rounding does not add up. At 30000 / 1001 the second
        // frame lies at 33,366 and the thirty-first at exactly 1,001,000.
        const fftime v = units * kSecond / fr;
        const auto a = fftime(
            double(samplesRead) / double(std::max<int64_t>(1, total)) * double(std::max<fftime>(1, trimDuration)));
        const bool wrote = writeOneFilledFrame(false);

        // Both clocks must pass the end. The overshoot then shortens the next piece: at 25 frames
        // per second, two pieces of 1,010,000 get 26 frames with a carry of 30,000, then 25 with a
        // carry of 20,000. Without it each piece would round up and the joined file would drift.
        if (trimDuration < a + m_audioCarry && trimDuration < v + m_videoCarry) {
            if (m_inFlight == 0) {
                m_videoCarry = v + m_videoCarry - trimDuration;
                m_audioCarry = a + m_audioCarry - trimDuration;
                break;
            }
            // All frames are requested but some are still being drawn; nothing else remains to do,
            // so wait for them.
            if (!wrote)
                writeOneFilledFrame(true);
            continue;
        }

        bool videoTurn = false;
        // The movie's video has not reached the next frame and the sound is behind it: ask for no
        // frame. Frames in flight are written first; after that a sound turn follows.
        if (movie->currentVideoMediaMaxTime() < trimStart + v && a < v) {
            if (m_inFlight > 0)
                continue;
        } else {
            // Video may run at most one second ahead of the sound, which keeps the two streams
            // close together in the file.
            videoTurn = trimDuration >= v + m_videoCarry && v <= a + kSecond;
        }

        if (videoTurn) {
            bool skipped = false;
            if (video && v < trimDuration) {
                if (direct) {
                    // Filled through a reference captured by the callback and used right after the
                    // call, so the callback must have run before decodeImageAtTime returns.
                    std::shared_ptr<LMFFImage> decoded;
                    movie->decodeImageAtTime(
                        trimStart + v,
                        [&decoded](const std::shared_ptr<LMMovieImageInterface>& image) {
                            if (auto frame = std::dynamic_pointer_cast<LMMovieImage>(image))
                                decoded = frame->originFFImage();
                        },
                        true);
                    m_output->writeImage(std::static_pointer_cast<pf::Object>(decoded));
                } else if (m_inFlight < kPoolSize) {
                    // Counted from the request until the frame is written, which limits
                    // outstanding requests to the pool's size.
                    ++m_inFlight;
                    movie->decodeImageAtTime(
                        trimStart + v,
                        [self, pool, frame](const std::shared_ptr<LMMovieImageInterface>& image) {
                            // On the decode queue: wait for a free frame unless the run is canceled.
                            TQConverterFramePool::Slot* slot = nullptr;
                            // A request dropped here on cancel stays in m_inFlight. The loop tests
                            // for cancel before it looks at that count, and the count is reset
                            // after the flush.
                            while (!(slot = pool->takeFree())) {
                                if (self->isCanceled())
                                    return;
                                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                            }
                            const LMFFVideoFormat& f = pool->format();
                            // A cached frame can draw itself into a bitmap, so it takes that way
                            // and not the edited image.
                            if (auto cached = dynamic_cast<const LMMovieImageBitmapDrawing*>(image.get())) {
                                if (!slot->bitmap)
                                    slot->bitmap = LMBitmapImage::imageWithSize(QSizeF(f.width, f.height));
                                cached->drawToBitmapImage(slot->bitmap);
                                slot->kind = TQConverterFramePool::Slot::Kind::Bitmap;
                            } else {
                                const pf::image::Image edited = image->currentEffectImageInFrame(frame);
                                if (slot->frame && edited.renderToFrame(slot->frame, QRectF(0, 0, f.width, f.height))) {
                                    slot->kind = TQConverterFramePool::Slot::Kind::Frame;
                                } else {
                                    slot->image = edited;
                                    slot->kind = TQConverterFramePool::Slot::Kind::Image;
                                }
                            }
                            pool->putFilled(slot);
                        },
                        false);
                } else {
                    // No request was made, so units stays as it is and the next pass tries the
                    // same frame time again.
                    skipped = true;
                    if (!wrote)
                        writeOneFilledFrame(true);
                }
            }
            if (!skipped)
                units += ft;
            continue;
        }

        if (audio && a < trimDuration) {
            // Unreadable sound becomes silence of the same length, so the sound keeps its place
            // against the picture.
            if (!readMovie(movie, m_chunk.data(), samplesRead, total, fadeIn, fadeOut))
                std::fill(m_chunk.begin(), m_chunk.end(), 0.0f);
            m_output->writeSample(m_chunk.data(), kChunkFrames);
        }
        // Counts even when nothing was written: it drives progress and, through samplesRead, the
        // clock a, also in a file without sound.
        m_convertFrames += kChunkFrames;
        samplesRead += kChunkFrames;
    }

    // Frames still queued for drawing finish (or drop, when canceled) before the pool goes.
    movie->flushOperation();
    // After a normal end nothing is left here. After a cancel or a write error this empties the
    // filled list, so that its slots go back to the free one.
    while (writeOneFilledFrame(false)) { }
    m_inFlight = 0;
    movie->setDisableVideo(false);
    movie->setExportMovie(false);
    movie->setCopy_audio_stream(false);
    movie->setCopy_video_stream(false);
    movie->setCurrentTime(trimStart);
    movie->flushOperation();
    // The project keeps every clip's engine: an encoded one keeps no threaded decoder, so that
    // the memory of a disc grows with the conversions in flight, not with its titles.
    if (const auto engine = std::dynamic_pointer_cast<LMFFMovie>(movie))
        engine->releaseDecoders();
}

// Reads the next chunk and applies the piece's fades, with one gain for the whole chunk. All
// counts are sample frames since the start of the piece. Returns false, with no gain applied, when
// the movie gives no samples.
bool TQVideoConverter::readMovie(const std::shared_ptr<LMFFMovieInterface>& movie, float* buffer, int64_t hasRead,
    int64_t total, int64_t fadeIn, int64_t fadeOut)
{
    if (!movie->readSample(buffer, 0, kChunkFrames))
        return false;
    double gain = 1.0;
    // With a total of 441,000 and a fade of 88,200, the chunk at 396,900 gets 44,100 / 88,200 =
    // 0.5. Past the total the value turns negative and is raised to 0 below.
    if (hasRead + fadeOut > total)
        gain = double(total - hasRead) / double(std::max<int64_t>(1, fadeOut));
    // Where the two fades overlap, the fade-in wins because it is set last.
    if (hasRead < fadeIn)
        gain = double(hasRead) / double(std::max<int64_t>(1, fadeIn));
    if (!(gain >= 0.0))
        gain = 0.0;
    // Nearly full gain leaves the samples unchanged. The loop runs over the length of m_chunk, so
    // the buffer must be at least that long.
    if (gain < 0.99)
        for (size_t i = 0; i < m_chunk.size(); ++i)
            buffer[i] = float(buffer[i] * gain);
    return true;
}

// Closes the writer before the move, since the file is complete only after stopOutput. A run that
// is canceled or failed gets no target file.
void TQVideoConverter::stopMovieOutput()
{
    if (m_output) {
        const bool ok = m_output->stopOutput();
        if (!ok || m_output->hasWriteError())
            fail(QStringLiteral("writing failed: %1").arg(m_output->writeErrorReason()));
        m_output.reset();
#if defined(__GLIBC__)
        // The writer, the pool and the decoders freed tens of MiB on threads of their own; the
        // allocator keeps such memory in per-thread arenas unless asked to give it back, and a
        // disc of many titles would hold every title's.
        malloc_trim(0);
#endif
        // Read again and not kept from startMovieOutput, so a setPath during the run changes where
        // the file goes but not the temporary file's suffix.
        const QString target = path();
        // QFile::rename does not overwrite, so nothing may exist at the target by now or the run
        // fails.
        if (!isCanceled() && !isFailed() && !target.isEmpty()) {
            FileManagerExtention::createDirectoryAtPathIfCan(QFileInfo(target).absolutePath());
            // Across file systems this copies; a failed copy leaves no partial target.
            if (!QFile::rename(m_tempPath, target))
                fail(QStringLiteral("the file could not be moved to %1").arg(target));
        }
    }
    // After a successful move nothing is left at this path and the call has no effect.
    if (!m_tempPath.isEmpty())
        QFile::remove(m_tempPath);
}
