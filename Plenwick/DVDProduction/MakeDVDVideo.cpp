/*
 * Turns a library's titles and menus into disc streams, written to a folder as one file per title
 * and one per menu page. makeDVDVideo gathers the movies, checks their source files, builds a list
 * of jobs that name their prerequisites by index, and hands the list to a scheduler that runs on
 * the calling thread until nothing is waiting or running. Conversions report their end through a
 * delegate called on the main loop, and the subpicture step has a thread of its own; both wake the
 * scheduler. Since the call blocks, it must come from a thread other than the main one. Progress
 * and cancel may be used meanwhile, so what they share with the scheduler is atomic or behind a
 * mutex. The first failure is kept and stops the other jobs.
 */
#include "DVDProduction/MakeDVDVideo.h"

#include "DVDProduction/DVDMenuVideo.h"
#include "DVDProduction/DVDTitleVideo.h"
#include "DVDProduction/ImageAudioVideo.h"
#include "DVDProduction/ImageRenderVideo.h"

#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/ImageCachedMovieImage.h"
#include "AppExtention/Convert/MenuBackVideoData.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AppExtention/Convert/TQVideoConverter.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Media/LMMediaSource.h"
#include "Korrafin/Movie/LMFFMovie.h"

#include "DVDLibrary/DVDLibrary.h"
#include "DVDLibrary/DVDMenuMake.h"
#include "DVDLibrary/DVDMenuPage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLoggingCategory>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

namespace {

Q_LOGGING_CATEGORY(lcEncode, "plenwick.production.encode")

// The bytes a disc's menus may take between them.
constexpr int64_t kMenuBudgetBytes = 985661440;
// A menu cap at or below this (bits per second) is not applied.
constexpr int64_t kLowestMenuCap = 200000;

// Adds no separator: the names passed in begin with a slash, so "/out" and "/title0.dvd" give
// "/out/title0.dvd".
QString inFolder(const QString& folder, const QString& name)
{
    return folder + name;
}

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// A missing path or a folder is left alone, and a failed removal is not reported.
void removeQuietly(const QString& path)
{
    if (QFileInfo(path).isFile())
        QFile::remove(path);
}

// Wakes the run when a converter's end step has run on the main loop or a tool has exited.
class EndWatch : public TQVideoConverterDelegate {
public:
    void converterDidFinished(TQVideoConverter* converter) override
    {
        {
            std::lock_guard lock(mutex);
            ended.insert(converter);
            ++events;
        }
        // Notified after the lock is released, so the woken thread does not run straight into a
        // held mutex.
        wake.notify_all();
    }
    // For events without a converter, a subpicture thread's end or a cancel. Raising the counter
    // makes the event count even when nobody is waiting yet.
    void poke()
    {
        {
            std::lock_guard lock(mutex);
            ++events;
        }
        wake.notify_all();
    }
    bool hasEnded(const TQVideoConverter* converter)
    {
        std::lock_guard lock(mutex);
        return ended.count(converter) > 0;
    }
    // Must be called while the converter is still alive. Converters are known by address, and a
    // later one given the same address would otherwise look ended from the start.
    void forget(const TQVideoConverter* converter)
    {
        std::lock_guard lock(mutex);
        ended.erase(converter);
    }
    // Waits until something happens after `seen`, or a second at most.
    void waitAfter(uint64_t& seen)
    {
        std::unique_lock lock(mutex);
        // Comparing counters rather than waiting for a bare signal means nothing is missed: with
        // seen at 3 and events at 5 the wait returns at once and seen becomes 5.
        wake.wait_for(lock, std::chrono::seconds(1), [&] { return events != seen; });
        seen = events;
    }

    // Guards the set and the counter below.
    std::mutex mutex;
    std::condition_variable wake;
    // Converters that have ended and are not yet forgotten; the pointers are compared, not
    // followed.
    std::set<const TQVideoConverter*> ended;
    uint64_t events = 0;
};

// One unit of work: a conversion or a page's subpicture step.
struct Job {
    enum class Kind { Convert, Subpicture };
    // A job goes from Waiting to Running and then to Succeeded or Stopped, or straight from
    // Waiting to Stopped. Stopped covers failure, cancel and a prerequisite that did not succeed
    // alike.
    enum class State { Waiting, Running, Succeeded, Stopped };

    Kind kind = Kind::Convert;
    // What the job is doing, put in front of the reason when it fails.
    QString step;
    // The job's share of the progress, in seconds of encoded length. Music and subpicture jobs
    // have zero, so they do not move the bar.
    double weight = 0;
    // Jobs that must have succeeded before this one starts.
    std::vector<size_t> after;
    bool isMenu = false;
    // A menu page whose items read movies they share with the titles waits for every title.
    bool waitsForTitles = false;

    // Conversions: the movies are made when the job starts.
    std::function<TQMovie::MovieList()> movies;
    QString path;
    LMFFMovieFileOutputFormat format;
    // Engine movies the conversion reads; no two running conversions share one.
    std::set<const void*> engines;
    // Set when the job starts and dropped when it finishes, the latter under the lock, so that
    // progress and cancel can use it while they hold the lock.
    std::shared_ptr<TQVideoConverter> converter;

    // Subpicture step.
    std::function<std::shared_ptr<DVDMenuMake>()> makeMaker;
    std::shared_ptr<DVDMenuMake> maker;
    // Refers to the job itself, so the job must neither move nor go away before finish has joined
    // the thread.
    std::thread thread;
    // Stored after makerSucceeded, so whoever reads true here also sees the final result.
    std::atomic<bool> makerEnded { false };
    bool makerSucceeded = false;
    // Files removed once the job has ended.
    QStringList cleanup;

    State state = State::Waiting;
};

// A title without movies still needs a picture: the authoring tools refuse a title stream
// without video, which an empty engine movie would give.
class BlackPictureMovie : public pf::Object, public LMFFMovieInterface {
    PF_OBJECT_NO_KEYS(BlackPictureMovie, pf::Object)

public:
    // Draws the picture once; decoding hands out this same image for any time.
    explicit BlackPictureMovie(QSizeF size)
        : m_picture(std::make_shared<ImageCachedMovieImage>())
    {
        QImage black(size.toSize(), QImage::Format_RGB32);
        // Needed because a new QImage has uninitialised pixels.
        black.fill(Qt::black);
        m_picture->setImage_size(size);
        m_picture->setContent(black);
    }
    // The LL matters: the product is 3,600,000,000, beyond a 32-bit int. The length just has to
    // exceed the short trim that getMoviesFromTitle sets.
    fftime duration() const override { return 3600LL * 1000000; }
    fftime currentTime() const override { return m_time.load(); }
    void setCurrentTime(fftime time) override { m_time = time; }
    bool hasVideo() const override { return true; }
    bool hasAudio() const override { return false; }
    void flushOperation() override { }
    void setExportMovie(bool) override { }
    void setDisableVideo(bool) override { }
    void setCopy_audio_stream(bool) override { }
    void setCopy_video_stream(bool) override { }
    void configOutputFormat(LMFFAudioFormat) override { }
    bool readSample(float*, int, int) override { return false; }
    fftime currentVideoMediaMaxTime() const override { return duration(); }
    // The time and the wait flag make no difference: the action gets the picture before the call
    // returns, and an empty action is skipped.
    void decodeImageAtTime(fftime, const LMMovieImageAction& action, bool) override
    {
        if (action)
            action(m_picture);
    }
    void decodeCurrentImageWithAction(const LMMovieImageAction& action) override
    {
        decodeImageAtTime(currentTime(), action, true);
    }
    void setPlayVolume(double) override { }
    QSizeF videoSize() const override { return m_picture->image_size(); }
    // Works only while a shared_ptr owns the movie, which is why it is created with make_shared.
    std::shared_ptr<pf::Object> effectorObject() override { return shared_from_this(); }

private:
    std::shared_ptr<ImageCachedMovieImage> m_picture;
    std::atomic<fftime> m_time { 0 };
};

// Collects the inner engine movies rather than the TQMovie wrappers, as two wrappers can hold the
// same engine and would then compete for it. Null entries add nothing.
std::set<const void*> enginesOf(const TQMovie::MovieList& movies)
{
    std::set<const void*> engines;
    for (const auto& movie : movies)
        if (movie && movie->movie())
            engines.insert(movie->movie().get());
    return engines;
}

// An empty set shares with nobody, so subpicture jobs, which list no engines, are not held back by
// this test.
bool sharesEngine(const std::set<const void*>& a, const std::set<const void*>& b)
{
    for (const void* engine : a)
        if (b.count(engine))
            return true;
    return false;
}

// The first source file of the movies that is gone or cannot be read; empty when all are fine.
QString unreadableSource(const TQMovie::MovieList& movies)
{
    for (const auto& movie : movies) {
        // Engines of another kind, such as a slideshow or the black picture, have no media list
        // here and are passed over.
        auto engine = movie ? std::dynamic_pointer_cast<LMFFMovie>(movie->movie()) : nullptr;
        if (!engine)
            continue;
        for (const auto& media : engine->medias()) {
            const auto source = media ? media->source() : nullptr;
            const QString path = source ? source->path() : QString();
            if (path.isEmpty())
                continue;
            // Actually opens the file, since a file can exist and still refuse to be read. The
            // destructor closes it again.
            QFile file(path);
            if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
                return path;
        }
    }
    return {};
}

} // namespace

struct MakeDVDVideo::Private {
    std::atomic<double> totalLength { 0 };
    std::atomic<bool> cancelled { false };
    std::atomic<bool> failed { false };
    // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of 1;
    // with 8 hardware threads the default is 4.
    std::atomic<int> maxConcurrent { std::max(1, int(std::thread::hardware_concurrency() / 2)) };
    // Progress shown so far: it never falls.
    mutable std::atomic<double> shown { 0 };

    // Guards the failure text, the finished weight and the running jobs (progress and cancel
    // come from the main thread).
    mutable std::mutex lock;
    QString failureText;
    // The summed weights of finished jobs, whether they succeeded or not.
    double convertedLength = 0;
    // Borrowed pointers: the jobs belong to makeDVDVideo's list. start adds a job and finish
    // removes it, and run returns once none is left.
    std::vector<Job*> running;

    std::shared_ptr<EndWatch> watch = std::make_shared<EndWatch>();

    bool stopping() const { return cancelled.load() || failed.load(); }

    // Keeps the first failure and ignores later ones. The test and the store share one lock, so
    // two failures cannot both win, and the text is written before the flag, so it is there once
    // isFailed says true.
    void fail(const QString& text)
    {
        {
            std::lock_guard guard(lock);
            if (failed.load())
                return;
            failureText = text;
            failed = true;
        }
        qCWarning(lcEncode) << "encoding failed:" << text;
        // Called outside the block above because it takes the same mutex, which is not recursive.
        stopRunning();
    }

    // Asks the running jobs to stop and does not wait for them. They stay in the list until run
    // sees them end and calls finish.
    void stopRunning()
    {
        std::lock_guard guard(lock);
        for (Job* job : running) {
            if (job->converter)
                job->converter->cancel();
            if (job->maker)
                job->maker->cancel();
        }
    }

    void start(Job& job);
    bool hasEnded(Job& job);
    void finish(Job& job);
    void run(std::vector<std::unique_ptr<Job>>& jobs);
};

void MakeDVDVideo::Private::start(Job& job)
{
    if (job.kind == Job::Kind::Convert) {
        auto converter = std::make_shared<TQVideoConverter>();
        // The factory runs here, not when the job was built, because it may open music files that
        // earlier jobs have only just written.
        converter->setMovies(job.movies());
        converter->setDelegate(watch);
        converter->setPath(job.path);
        // A file left from an earlier run would otherwise satisfy the check in finish that
        // something was written.
        removeQuietly(job.path);
        converter->setMovieOutputFormat(job.format);
        converter->updateConverterContent();
        job.converter = converter;
    } else {
        job.maker = job.makeMaker();
    }
    {
        // The converter or maker is complete before the job becomes visible to progress and cancel
        // on other threads.
        std::lock_guard guard(lock);
        job.state = Job::State::Running;
        running.push_back(&job);
    }
    if (job.converter) {
        job.converter->startConvert();
    } else {
        auto watcher = watch;
        // The order inside matters: first the result, then the ended flag, then the poke, so that
        // the woken scheduler finds the job ended. The thread holds its own reference to the
        // watch.
        job.thread = std::thread([&job, watcher] {
            job.makerSucceeded = job.maker->start();
            job.makerEnded = true;
            watcher->poke();
        });
    }
    // A stop that came while the job was starting reaches it too.
    if (stopping())
        stopRunning();
}

bool MakeDVDVideo::Private::hasEnded(Job& job)
{
    // Goes by the delegate call rather than the converter's own state, so the converter is not
    // dropped before its end step has run.
    if (job.converter)
        return watch->hasEnded(job.converter.get());
    return job.makerEnded.load();
}

// Judges the result, cleans up and releases the job. To be called once per job, after hasEnded has
// returned true; it runs on the scheduler's thread.
void MakeDVDVideo::Private::finish(Job& job)
{
    bool succeeded = false;
    if (job.converter) {
        const auto& converter = job.converter;
        // What a cancel breaks is no failure of its own.
        if (converter->isCanceled() || cancelled.load())
            succeeded = false;
        else if (converter->isFailed())
            fail(QStringLiteral("%1: %2").arg(job.step, converter->failureReason()));
        else if (converter->isFinished() && !QFileInfo(job.path).isFile())
            fail(QStringLiteral("%1: no file was written").arg(job.step));
        else
            succeeded = converter->isFinished() && !stopping();
        // Must come before the reset below, which may free the address for the next converter.
        watch->forget(converter.get());
    } else {
        // Returns almost at once, as the flag is already set. It has to precede the release of the
        // maker, and a std::thread destroyed while still joinable would end the program.
        job.thread.join();
        if (!job.makerSucceeded && !job.maker->isCancelled() && !cancelled.load())
            fail(QStringLiteral("%1: %2").arg(job.step, job.maker->failureText()));
        succeeded = job.makerSucceeded && !stopping();
    }
    // Done whether the job succeeded or not.
    for (const QString& path : job.cleanup)
        removeQuietly(path);
    // Taken this late because fail, called above, locks the same mutex. Adding the weight and
    // leaving the running list in one step keeps progress from counting the job twice or not at
    // all.
    std::lock_guard guard(lock);
    convertedLength += job.weight;
    std::erase(running, &job);
    job.state = succeeded ? Job::State::Succeeded : Job::State::Stopped;
    // Memory stays bounded by the conversions at once.
    job.converter.reset();
    job.maker.reset();
}

// Each pass finishes the jobs that have ended, starts those that may start and, if it started
// none, sleeps until the next event. All changes of a job's state happen on this thread.
void MakeDVDVideo::Private::run(std::vector<std::unique_ptr<Job>>& jobs)
{
    uint64_t seen = 0;
    while (true) {
        std::vector<Job*> active;
        {
            std::lock_guard guard(lock);
            // A copy, because finish removes entries from the running list and takes the lock
            // itself.
            active = running;
        }
        for (Job* job : active)
            if (hasEnded(*job))
                finish(*job);
        {
            std::lock_guard guard(lock);
            active = running;
        }

        // Covers the titles' slideshow music as well as the titles, since neither is marked as a
        // menu job. A stopped title no longer counts, so menus do not wait for it.
        bool titlesLeft = false;
        for (const auto& job : jobs)
            if (!job->isMenu && (job->state == Job::State::Waiting || job->state == Job::State::Running))
                titlesLeft = true;

        bool startedAny = false;
        bool waitingAny = false;
        for (const auto& owned : jobs) {
            Job& job = *owned;
            if (job.state != Job::State::Waiting)
                continue;
            if (stopping()) {
                job.state = Job::State::Stopped;
                continue;
            }
            bool blocked = false;
            bool impossible = false;
            // Prerequisites have lower indices than the jobs that need them, so a stop passes down
            // a whole chain, from music to video to subpictures, within one pass.
            for (size_t index : job.after) {
                const auto state = jobs[index]->state;
                if (state == Job::State::Stopped)
                    impossible = true;
                else if (state != Job::State::Succeeded)
                    blocked = true;
            }
            if (impossible) {
                job.state = Job::State::Stopped;
                continue;
            }
            if (job.waitsForTitles && titlesLeft)
                blocked = true;
            // Menu pages (one at a time) run beside the titles' conversions, mostly on one
            // core, outside the count unless conversions go strictly one at a time.
            const int cap = maxConcurrent.load();
            // With a cap of 2 and two titles running, a menu conversion may still start; with a
            // cap of 1 it counts like any other and waits.
            const auto counted = [cap](const Job* j) { return cap == 1 || !j->isMenu; };
            if (!blocked && job.kind == Job::Kind::Convert && counted(&job)
                && std::count_if(active.begin(), active.end(), counted) >= cap)
                blocked = true;
            // Two conversions on one engine would move each other's play position, and menu jobs,
            // subpictures included, run one at a time.
            if (!blocked)
                for (Job* other : active)
                    if (sharesEngine(job.engines, other->engines) || (job.isMenu && other->isMenu))
                        blocked = true;
            if (blocked) {
                waitingAny = true;
                continue;
            }
            start(job);
            // Added at once, so that later jobs in this same pass see it in the cap and sharing
            // tests.
            active.push_back(&job);
            startedAny = true;
        }
        if (active.empty() && !waitingAny)
            break;
        if (!startedAny)
            watch->waitAfter(seen);
    }
}

MakeDVDVideo::MakeDVDVideo()
    : d(std::make_unique<Private>())
{
}

// Defined here because unique_ptr needs the complete Private to delete it.
MakeDVDVideo::~MakeDVDVideo() = default;

// Zero and negative counts become 1. A run in progress picks up the new value at its next look at
// a waiting job; conversions already running are not stopped.
void MakeDVDVideo::setMaxConcurrentConversions(int count)
{
    d->maxConcurrent = std::max(1, count);
}

int MakeDVDVideo::maxConcurrentConversions() const
{
    return d->maxConcurrent.load();
}

// Finished weights plus each running conversion's weight times its own progress, over the total.
// With a total of 200, 50 finished and a job of 100 halfway, the result is 0.5.
double MakeDVDVideo::progress() const
{
    double value = 0;
    {
        std::lock_guard guard(d->lock);
        double done = d->convertedLength;
        for (const Job* job : d->running)
            if (job->converter)
                done += job->weight * job->converter->progress();
        double total = d->totalLength.load();
        // Written as a negation so that NaN is caught along with zero and very short totals.
        if (!(total >= 1))
            total = 1;
        value = std::clamp(done / total, 0.0, 1.0);
    }
    double shown = d->shown.load();
    // Raises the shown value without a lock. A failed exchange reloads shown, so the loop ends as
    // soon as another thread has stored something at least as high.
    while (value > shown && !d->shown.compare_exchange_weak(shown, value)) { }
    return std::max(value, shown);
}

// The flag is set before the running jobs are told, so a job that is just starting sees it in
// start's last check. The poke then wakes the scheduler. Returns without waiting for the jobs to
// end.
void MakeDVDVideo::cancel()
{
    d->cancelled = true;
    d->stopRunning();
    d->watch->poke();
}

bool MakeDVDVideo::isCancelled() const
{
    return d->cancelled.load();
}

bool MakeDVDVideo::isFailed() const
{
    return d->failed.load();
}

// Empty until something has failed.
QString MakeDVDVideo::failureText() const
{
    std::lock_guard guard(d->lock);
    return d->failureText;
}

// A null library gives the engine's default format.
LMFFMovieFileOutputFormat MakeDVDVideo::movieOutputFormat(const std::shared_ptr<DVDLibrary>& library)
{
    LMFFMovieFileOutputFormat format = lm_get_default_movie_file_ouput_format();
    if (!library)
        return format;
    const QSizeF size = library->dvdVideoSize();
    const auto timebase = library->dvdVideoTimebase();
    format.width = int32_t(size.width());
    format.height = int32_t(size.height());
    format.video_codec = lm_get_codec_id_by_name(QStringLiteral("mpeg2"));
    // Zero or a crafted rate would break the encoder or the disc's limits.
    format.video_bitrate = int32_t(std::clamp(library->dvdBitrate(), kMinVideoKbps, kMaxVideoKbps) * 1000);
    format.framerate = int32_t(timebase.second);
    format.frameTime = int32_t(timebase.first);
    // The display shape is given separately from the pixel size; any aspect type other than 1
    // means 4:3.
    format.aspect = library->aspectType() == 1 ? 16.0f / 9.0f : 4.0f / 3.0f;
    format.sample_rate = 48000;
    format.audio_codec = lm_get_codec_id_by_name(QStringLiteral("ac3"));
    format.audio_bitrate = 448000;
    return format;
}

// The rate in kilobits per second at which the given length fills the bytes, less a fixed
// allowance. For 985661440 bytes and 600 seconds: 1642769 bytes a second, divided by 123.48 is
// 13303.9, less 695.65 leaves 12608. Lengths below one second, and NaN, count as one second. A
// long enough length gives a negative result, which callers must expect.
int MakeDVDVideo::getDvdSizeToBitrate(int64_t bytes, double seconds)
{
    if (!(seconds >= 1))
        seconds = 1;
    return int(std::trunc(double(bytes) / seconds / 123.48 - 695.651117589893));
}

int MakeDVDVideo::getMaxMenuBitrateForMenus(const std::vector<std::shared_ptr<DVDMenuPage>>& menus)
{
    double seconds = 0;
    for (const auto& menu : menus)
        if (menu)
            seconds += menu->duration();
    return getDvdSizeToBitrate(kMenuBudgetBytes, seconds);
}

// Objects that are not menu pages turn into null here and are skipped by the other overload.
int MakeDVDVideo::getMaxMenuBitrateForMenus(const std::vector<pf::ObjectRef>& menus)
{
    std::vector<std::shared_ptr<DVDMenuPage>> pages;
    for (const auto& menu : menus)
        pages.push_back(std::dynamic_pointer_cast<DVDMenuPage>(menu));
    return getMaxMenuBitrateForMenus(pages);
}

// Lowers the title format's video rate to the cap and changes nothing else. A title rate of
// 8000000 with a cap of 5000 gives 5000000; a cap of 150 gives 150000, which is too low to apply,
// so the title's rate stays. The same goes for a negative cap.
LMFFMovieFileOutputFormat MakeDVDVideo::menuOutputFormat(const LMFFMovieFileOutputFormat& titleFormat, int capKbps)
{
    LMFFMovieFileOutputFormat format = titleFormat;
    // Multiplied in 64 bits, as a large cap times 1000 would overflow an int.
    const int64_t capped = std::min<int64_t>(titleFormat.video_bitrate, int64_t(capKbps) * 1000);
    if (capped > kLowestMenuCap)
        format.video_bitrate = int32_t(capped);
    return format;
}

// The result is never empty and holds no null, so callers may use the entries unchecked. An object
// of neither kind, or null, gets the black picture too.
std::vector<std::shared_ptr<TQMovie>> MakeDVDVideo::getMoviesFromTitle(const pf::ObjectRef& title)
{
    TQMovie::MovieList movies;
    if (auto video = std::dynamic_pointer_cast<production::DVDTitleVideo>(title))
        movies = video->tqmovies();
    else if (auto page = std::dynamic_pointer_cast<DVDMenuVideo>(title))
        movies = page->tqmovies();
    std::erase(movies, nullptr);
    if (movies.empty()) {
        auto empty = TQMovie::movieWithEmptyFFMovie();
        empty->setMovie(std::make_shared<BlackPictureMovie>(QSizeF(720, 480)));
        empty->setTrimStart(0);
        empty->setTrimStop(lm_default_time_base());
        movies.push_back(empty);
    }
    return movies;
}

// Adds the trimmed lengths as integers and converts once at the end, so rounding does not build
// up.
double MakeDVDVideo::lengthFromMovies(const std::vector<std::shared_ptr<TQMovie>>& movies)
{
    fftime total = 0;
    for (const auto& movie : movies)
        if (movie)
            total += movie->trimDuration();
    return lm_ff_time_to_double(total);
}

// Blocks until all jobs are over. There is no return value: the outcome is read from isCancelled,
// isFailed and failureText.
void MakeDVDVideo::makeDVDVideo(const std::shared_ptr<DVDLibrary>& library, const QString& folder)
{
    if (!library)
        return;
    const LMFFMovieFileOutputFormat titleFormat = movieOutputFormat(library);
    LMFFMovieFileOutputFormat musicFormat = titleFormat;
    musicFormat.frameTime = 0;

    const std::vector<pf::ObjectRef> menus = library->noMenu() ? std::vector<pf::ObjectRef>() : library->menus();
    const std::vector<pf::ObjectRef> titles = library->titles();

    // Must match the weights the jobs get below, menus at twice their duration and titles at their
    // trimmed length, or progress would not end at 1. A 30 second menu and a 600 second title make
    // 660.
    double total = 0;
    for (const auto& menu : menus)
        if (auto page = std::dynamic_pointer_cast<DVDMenuPage>(menu))
            total += 2 * page->duration();
    std::vector<TQMovie::MovieList> titleMovies;
    for (const auto& title : titles) {
        titleMovies.push_back(getMoviesFromTitle(title));
        total += lengthFromMovies(titleMovies.back());
    }
    d->totalLength = total;

    // Slideshow segments and their music: the music is rendered first, the segment then
    // pairs its pictures with that file.
    struct Slideshow {
        // The same object as in the title's movie list, so giving it a new engine later changes
        // what the title's conversion reads.
        std::shared_ptr<TQMovie> segment;
        QString musicPath;
        TQMovie::MovieList music;
    };
    std::vector<std::vector<Slideshow>> slideshows(titles.size());
    for (size_t i = 0; i < titles.size(); ++i) {
        int n = 0;
        for (const auto& segment : titleMovies[i]) {
            auto render = std::dynamic_pointer_cast<ImageRenderVideo>(segment->movie());
            if (!render)
                continue;
            // The counter runs over every slideshow segment, with music or not.
            const QString musicPath = inFolder(folder, QString::asprintf("/title_music_temp-%ld-%d.dvd", long(i), n++));
            TQMovie::MovieList music = render->musicTqMovies();
            std::erase(music, nullptr);
            if (!music.empty())
                slideshows[i].push_back({ segment, musicPath, music });
        }
    }
    // Menu pages: the page movie and its music.
    struct MenuPage {
        pf::ObjectRef page;
        std::shared_ptr<DVDMenuVideo> movie;
        // One item that draws from movies not its own is enough to make the whole page wait.
        bool sharesTitleMovies = false;
        TQMovie::MovieList music;
        // The background video, when the page shows one.
        TQMovie::MovieList background;
        double duration = 0;
    };
    std::vector<MenuPage> pages;
    for (const auto& menu : menus) {
        MenuPage entry;
        entry.page = menu;
        if (auto page = std::dynamic_pointer_cast<DVDPage>(menu)) {
            const auto list = page->tqmovies();
            if (!list.empty())
                entry.movie = std::dynamic_pointer_cast<DVDMenuVideo>(list.back());
            const auto video = page->videoBackData();
            if (page->use_back_video() && video && video->tqmovie())
                entry.background.push_back(video->tqmovie());
            for (const auto& item : page->itemArray())
                if (item && !item->drawsOnlyOwnMovies())
                    entry.sharesTitleMovies = true;
        }
        if (entry.movie) {
            entry.music = entry.movie->musicTqMovies();
            std::erase(entry.music, nullptr);
        }
        if (auto page = std::dynamic_pointer_cast<DVDMenuPage>(menu))
            entry.duration = page->duration();
        pages.push_back(entry);
    }

    // A source that went away would otherwise surface only as a broken disc.
    auto checkSources = [&](const TQMovie::MovieList& movies, const QString& step) {
        const QString missing = unreadableSource(movies);
        if (missing.isEmpty())
            return true;
        d->fail(QStringLiteral("%1: the file %2 is missing or cannot be read").arg(step, missing));
        return false;
    };
    // All sources are checked before a single job exists, so a failure here can simply return.
    for (size_t i = 0; i < titles.size(); ++i) {
        const QString step = QStringLiteral("checking title %1").arg(i + 1);
        if (!checkSources(titleMovies[i], step))
            return;
        for (const auto& show : slideshows[i])
            if (!checkSources(show.music, step))
                return;
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        const QString step = QStringLiteral("checking menu %1").arg(i + 1);
        // Caught here because the page's video job calls this movie without a check.
        if (!pages[i].movie) {
            d->fail(QStringLiteral("%1: the page has no movie").arg(step));
            return;
        }
        if (!checkSources(pages[i].music, step) || !checkSources(pages[i].background, step))
            return;
    }

    std::vector<std::unique_ptr<Job>> jobs;
    // Appends a job and returns it for further changes. The reference stays good as the list
    // grows, because the list holds pointers and the jobs themselves do not move.
    auto conversion = [&](const QString& step, const QString& path, const LMFFMovieFileOutputFormat& format,
                          double weight, const TQMovie::MovieList& movies) -> Job& {
        auto job = std::make_unique<Job>();
        job->step = QStringLiteral("%1 (%2)").arg(step, fileName(path));
        job->path = path;
        job->format = format;
        job->weight = weight;
        // Taken from the movies as they are now. The title job below swaps slideshow engines when
        // it starts, but this set keeps the original ones.
        job->engines = enginesOf(movies);
        job->movies = [movies] { return movies; };
        jobs.push_back(std::move(job));
        return *jobs.back();
    };

    for (size_t i = 0; i < titles.size(); ++i) {
        std::vector<size_t> musicJobs;
        for (size_t k = 0; k < slideshows[i].size(); ++k) {
            const auto& show = slideshows[i][k];
            conversion(QStringLiteral("encoding title %1 slideshow music").arg(i + 1), show.musicPath, musicFormat, 0,
                show.music);
            // The index of the job just appended, which the title waits for.
            musicJobs.push_back(jobs.size() - 1);
        }
        const QString path = inFolder(folder, QString::asprintf("/title%ld.dvd", long(i)));
        Job& job = conversion(QStringLiteral("encoding title %1").arg(i + 1), path, titleFormat,
            lengthFromMovies(titleMovies[i]), titleMovies[i]);
        job.after = musicJobs;
        // Runs when the title's job starts, with the music files already written. Everything is
        // captured by value, as the lists are cleared before the jobs run.
        job.movies = [movies = titleMovies[i], shows = slideshows[i]] {
            for (const auto& show : shows) {
                auto sound = LMSegmentMovie::movieWithPath<TQMovie>(show.musicPath);
                auto pair = std::make_shared<ImageAudioVideo>();
                pair->setVideoMovie(show.segment->movie());
                // If the music file cannot be opened as a movie, the pair gets no sound.
                pair->setAudioMovie(sound ? sound->movie() : nullptr);
                show.segment->setMovie(pair);
            }
            return movies;
        };
    }
    titleMovies.clear();
    slideshows.clear();

    // One rate for all menus, worked out from their total duration, since they share a single
    // budget.
    const auto menuFormat = menuOutputFormat(titleFormat, getMaxMenuBitrateForMenus(menus));
    std::vector<QString> temporaries;
    for (size_t i = 0; i < pages.size(); ++i) {
        const MenuPage& page = pages[i];
        const QString musicPath = inFolder(folder, QString::asprintf("/menu-music-temp-%ld.dvd", long(i)));
        const QString tempPath = inFolder(folder, QString::asprintf("/menu-temp-%ld.dvd", long(i)));
        const QString outputPath = inFolder(folder, QString::asprintf("/menu%ld.dvd", long(i)));
        temporaries.push_back(musicPath);
        temporaries.push_back(tempPath);

        std::vector<size_t> musicJob;
        if (!page.music.empty()) {
            Job& music = conversion(
                QStringLiteral("encoding menu %1 music").arg(i + 1), musicPath, musicFormat, 0, page.music);
            music.isMenu = true;
            music.waitsForTitles = page.sharesTitleMovies;
            musicJob.push_back(jobs.size() - 1);
        }
        const auto movies = getMoviesFromTitle(page.movie);
        Job& video = conversion(
            QStringLiteral("encoding menu %1").arg(i + 1), tempPath, menuFormat, 2 * page.duration, movies);
        video.isMenu = true;
        video.waitsForTitles = page.sharesTitleMovies;
        // Stays empty for a page without music, so the video then has no job to wait for.
        video.after = musicJob;
        video.movies = [movies, movie = page.movie, musicPath, hasMusic = !page.music.empty()] {
            // Without music the page sounds its background video alone.
            movie->setAudioMovie(hasMusic ? LMSegmentMovie::movieWithPath<TQMovie>(musicPath) : nullptr);
            return movies;
        };

        auto subpicture = std::make_unique<Job>();
        subpicture->kind = Job::Kind::Subpicture;
        subpicture->isMenu = true;
        // Needed here above all: this job lists no engines, so nothing else would keep it apart
        // from the titles.
        subpicture->waitsForTitles = page.sharesTitleMovies;
        subpicture->step = QStringLiteral("menu %1 subpictures").arg(i + 1);
        subpicture->path = outputPath;
        // Evaluated before the push below, so the last index is still that of the page's video
        // conversion.
        subpicture->after = { jobs.size() - 1 };
        subpicture->makeMaker = [page = page.page, library, outputPath, tempPath, folder] {
            auto maker = std::make_shared<DVDMenuMake>();
            maker->makeMenu(page, library, outputPath, tempPath, folder);
            return maker;
        };
        // Removed as soon as the page is done, so temporary files do not pile up over many menus.
        // The loop at the end covers pages whose subpicture step did not start.
        subpicture->cleanup = { musicPath, tempPath };
        jobs.push_back(std::move(subpicture));
    }
    pages.clear();

    d->run(jobs);

    // Also after a cancel or a failure.
    for (const QString& path : temporaries)
        removeQuietly(path);
}
