/*
 * Makes a DVD folder, turns it into an ISO image and burns it, one blocking call for each step.
 * The two making steps work in a fresh folder and move the finished product to its target; all
 * three steps publish a Task through which other threads read progress and cancel. Their first
 * failure is recorded, cancels the workflow for good and raises one alert, so later steps see the
 * cancelled flag and stop early. One mutex guards the task, the lengths, the window and the
 * failure text; a second one serves only the waits.
 */
#include "DVDProduction/BurnDVDWorkflow.h"

#include "AppExtention/Function/FileManagerExtention.h"
#include "Core/Application.h"
#include "Core/MainThread.h"
#include "DVDLibrary/DVDBurn.h"
#include "DVDLibrary/DVDFSMake.h"
#include "DVDLibrary/DVDImageMake.h"
#include "Korrafin/DVD/LMDVD.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <fcntl.h>

Q_LOGGING_CATEGORY(lcBurnWorkflow, "plenwick.production.workflow")

using production::BurnDVDAlert;
using production::BurnDVDBurner;
using production::BurnDVDEncoder;
using production::BurnDVDSheet;
using production::BurnDVDUserInterface;

namespace {

// Seconds from 1970 to 1 January 2001.
constexpr double kReferenceDate = 978307200.0;
// A step that is fully done still reads 0.98; its end is told by the call returning, not by this
// number.
constexpr double kProgressCap = 0.98;
// Encoding and authoring share one makeMedia run as 90 and 10, while imaging and burning each fill
// a run alone.
constexpr double kEncodeWeight = 90;
constexpr double kAuthorWeight = 10;
constexpr double kImageWeight = 100;
constexpr double kBurnWeight = 100;
constexpr int kLoadTries = 5;
constexpr auto kWaitSlice = std::chrono::milliseconds(20);

// Guards the two shared settings below. As statics inside functions they are built on first use,
// so they can be set before a workflow exists.
std::mutex& settingsMutex()
{
    static std::mutex mutex;
    return mutex;
}

BurnDVDWorkflow::Intervals& sharedIntervals()
{
    static BurnDVDWorkflow::Intervals intervals;
    return intervals;
}

BurnDVDEncoder::Factory& sharedEncoderFactory()
{
    static BurnDVDEncoder::Factory factory;
    return factory;
}

std::unique_ptr<BurnDVDEncoder> makeEncoder()
{
    BurnDVDEncoder::Factory factory;
    {
        std::lock_guard lock(settingsMutex());
        // Copied under the lock but called outside it, so a factory may use the settings itself
        // without a deadlock.
        factory = sharedEncoderFactory();
    }
    return factory ? factory() : BurnDVDEncoder::makeDVDVideoEncoder();
}

// Whatever is at the path: a link itself, a file, or a folder with everything in it.
void removeItem(const QString& path)
{
    const QFileInfo info(path);
    // A link to a folder also answers true to isDir(). Without the link test the folder it points
    // to would be emptied.
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else if (info.exists() || info.isSymLink())
        QFile::remove(path);
}

bool itemExists(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links, so a link whose target is gone is caught only by isSymLink().
    return info.exists() || info.isSymLink();
}

// Stops at the first item that fails and leaves what was copied so far; placeItem clears that
// away.
bool copyItem(const QString& from, const QString& to)
{
    const QFileInfo info(from);
    // A link is made again as a link and its target is not copied. symLinkTarget() gives an
    // absolute path, so the new link does not depend on where it lies.
    if (info.isSymLink())
        return QFile::link(info.symLinkTarget(), to);
    if (!info.isDir())
        return QFile::copy(from, to);
    if (!QDir().mkdir(to))
        return false;
    const auto entries
        = QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (!copyItem(entry.filePath(), to + QLatin1Char('/') + entry.fileName()))
            return false;
    }
    return true;
}

// Finds an unused hidden name in the target's own folder, which keeps the later renames on one
// volume. For /out/a.iso and "partial" it may give /out/.a.iso.partial-0012ab3f.
QString sibling(const QString& target, const char* kind)
{
    const QFileInfo info(target);
    QString path;
    do {
        path = info.absolutePath()
            + QStringLiteral("/.%1.%2-%3")
                  .arg(info.fileName(), QLatin1String(kind))
                  .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    } while (itemExists(path));
    return path;
}

// Call it straight after the failing call, before another one can overwrite errno.
QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Moves (or, across volumes, copies) the finished product beside the target under a hidden
// name, then swaps it in: the old item stays until the new one is complete in its place.
bool placeItem(const QString& product, const QString& target, QString* error)
{
    const QString parent = QFileInfo(target).absolutePath();
    FileManagerExtention::createDirectoryAtPathIfCan(parent);
    const QString staging = sibling(target, "partial");
    const QByteArray stagingName = QFile::encodeName(staging);
    const QByteArray targetName = QFile::encodeName(target);
    if (::rename(QFile::encodeName(product).constData(), stagingName.constData()) != 0) {
        const int reason = errno;
        // EXDEV means that the product lies on another volume, where only a copy helps; for other
        // errors a copy is not tried.
        if (reason != EXDEV) {
            *error = errnoText();
            return false;
        }
        if (!copyItem(product, staging)) {
            removeItem(staging);
            *error = QStringLiteral("cannot copy %1 to %2").arg(product, parent);
            return false;
        }
    }
    // With nothing to replace, one rename puts the product in place.
    if (!itemExists(target)) {
        if (::rename(stagingName.constData(), targetName.constData()) == 0)
            return true;
        *error = errnoText();
        removeItem(staging);
        return false;
    }
    // Exchanges the two names in one step, so the target is not missing even for a moment. The
    // staging name then holds the old item, which is why that is what gets removed.
    if (::renameat2(AT_FDCWD, stagingName.constData(), AT_FDCWD, targetName.constData(), RENAME_EXCHANGE) == 0) {
        removeItem(staging);
        return true;
    }
    // A file system without the exchange: the old item steps aside for a moment.
    const QString old = sibling(target, "old");
    const QByteArray oldName = QFile::encodeName(old);
    if (::rename(targetName.constData(), oldName.constData()) != 0) {
        *error = errnoText();
        removeItem(staging);
        return false;
    }
    // If this rename fails, the old item gets its name back before the staged product is dropped.
    if (::rename(stagingName.constData(), targetName.constData()) != 0) {
        *error = errnoText();
        ::rename(oldName.constData(), targetName.constData());
        removeItem(staging);
        return false;
    }
    removeItem(old);
    return true;
}

double clampedProgress(double p)
{
    // NaN needs its own test, because std::clamp would hand it back unchanged.
    return std::isnan(p) ? 0.0 : std::clamp(p, 0.0, 1.0);
}

} // namespace

void BurnDVDWorkflowAlertHelper::alertDidEnd(int64_t returnCode)
{
    // Stored before the flag goes up, so a poller that sees alertReturn() set also reads the right
    // code.
    m_returnCode.store(returnCode);
    m_alertReturn.store(true);
}

BurnDVDWorkflow::Intervals BurnDVDWorkflow::defaultIntervals()
{
    std::lock_guard lock(settingsMutex());
    return sharedIntervals();
}

void BurnDVDWorkflow::setDefaultIntervals(const Intervals& intervals)
{
    std::lock_guard lock(settingsMutex());
    sharedIntervals() = intervals;
}

void BurnDVDWorkflow::setEncoderFactory(BurnDVDEncoder::Factory factory)
{
    std::lock_guard lock(settingsMutex());
    sharedEncoderFactory() = std::move(factory);
}

// The intervals are copied here, so a later setDefaultIntervals changes only workflows made after
// it.
BurnDVDWorkflow::BurnDVDWorkflow()
    : m_intervals(defaultIntervals())
{
}

BurnDVDWorkflow::~BurnDVDWorkflow() = default;

double BurnDVDWorkflow::convertedLength() const
{
    std::lock_guard lock(m_mutex);
    return m_convertedLength;
}

double BurnDVDWorkflow::convertingLength() const
{
    std::lock_guard lock(m_mutex);
    return m_convertingLength;
}

std::weak_ptr<BurnDVDUserInterface> BurnDVDWorkflow::sheetModalWindow() const
{
    std::lock_guard lock(m_mutex);
    return m_window;
}

void BurnDVDWorkflow::setSheetModalWindow(std::weak_ptr<BurnDVDUserInterface> window)
{
    std::lock_guard lock(m_mutex);
    m_window = std::move(window);
}

QString BurnDVDWorkflow::failureText() const
{
    std::lock_guard lock(m_mutex);
    return m_failureText;
}

QString BurnDVDWorkflow::workPath()
{
    static std::mutex mutex;
    static double last = 0;
    using namespace std::chrono;
    double seconds
        = double(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count()) / 1e6 - kReferenceDate;
    {
        // "%f" keeps microseconds: two calls in one microsecond still get two folders.
        std::lock_guard lock(mutex);
        // Also covers a clock that was set back. If the last name used 5.000000 and the clock
        // gives 5.000000 or less, the next one uses 5.000002.
        if (seconds <= last + 1e-6)
            seconds = last + 2e-6;
        last = seconds;
    }
    return FileManagerExtention::tempFileDirectory(QString::asprintf("temp-%f", seconds));
}

double BurnDVDWorkflow::progress() const
{
    std::lock_guard lock(m_mutex);
    double total = totalLength();
    // Catches a zero or NaN total before the division.
    if (!(total > 1))
        total = 1;
    // Read with the lock held, so endTask() cannot move the running weight into the finished
    // length halfway through the sum. Between tasks the running part is 0.
    const double running = m_task ? clampedProgress(m_task->progress()) : 0.0;
    // With encoding done (90) and authoring (10) at one half, a total of 100 gives (90 + 10 x 0.5)
    // / 100 = 0.95.
    const double p = (m_convertedLength + m_convertingLength * running) / total;
    return std::isnan(p) ? 0.0 : std::min(p, kProgressCap);
}

void BurnDVDWorkflow::resetProgress()
{
    std::lock_guard lock(m_mutex);
    m_convertedLength = 0;
    m_convertingLength = 0;
}

void BurnDVDWorkflow::cancel()
{
    std::shared_ptr<Task> task;
    {
        std::lock_guard lock(m_mutex);
        // The flag is set and the task read under one lock, and startTask() does the reverse under
        // the same lock. Whichever comes first, one of the two sees the other's change and cancels
        // the task.
        m_cancelled.store(true);
        task = m_task;
    }
    {
        // Taken and let go at once. A waiter that has tested the flag under this lock is asleep by
        // the time it is free, so the notification below cannot be lost.
        std::lock_guard lock(m_waitMutex);
    }
    m_wake.notify_all();
    // Called with no lock held, so progress() is not blocked while the task stops.
    if (task)
        task->cancel();
}

void BurnDVDWorkflow::beginStep()
{
    resetProgress();
}

void BurnDVDWorkflow::startTask(double weight, std::shared_ptr<Task> task)
{
    bool cancelled;
    {
        std::lock_guard lock(m_mutex);
        m_task = task;
        m_convertingLength = weight;
        // The caller goes on to start the work even if this is true, so a task can get its cancel
        // before its work begins.
        cancelled = m_cancelled.load();
    }
    // A cancel that came just before the task was visible still reaches it.
    if (cancelled)
        task->cancel();
}

void BurnDVDWorkflow::endTask()
{
    std::lock_guard lock(m_mutex);
    m_task.reset();
    // Done under the lock that drops the task: a reader sees 90 x 1 running before and 90 finished
    // after, not both. The running weight may keep its value, as it counts for nothing without a
    // task.
    m_convertedLength += m_convertingLength;
}

int BurnDVDWorkflow::runAlert(const BurnDVDAlert& alert)
{
    // Without a window the answer is 0, the same as the first button.
    int answer = 0;
    const auto window = sheetModalWindow();
    pf::MainThread::perform(
        [&] {
            if (auto ui = window.lock())
                answer = ui->runAlert(alert);
            else
                qCWarning(lcBurnWorkflow) << "no window for the alert" << alert.messageText << alert.informativeText;
        },
        true);
    return answer;
}

void BurnDVDWorkflow::fail(const QString& text)
{
    {
        std::lock_guard lock(m_mutex);
        // Only the first failure is kept and shown; later ones are mostly its consequences.
        if (m_failed.load())
            return;
        m_failed.store(true);
        m_failureText = text;
    }
    qCWarning(lcBurnWorkflow).noquote() << "failed:" << text;
    // Comes before the alert, which waits for an answer, so that running work stops meanwhile.
    // Because this sets the cancelled flag, callers test isCancelled() before they call fail(); a
    // cancel by the user then raises no failure alert.
    cancel();
    runAlert({ QStringLiteral("DVD Production Failed"), text, { QStringLiteral("OK") } });
}

// Gives true when the condition holds or an accepted cancel has come, and false when the time is
// up. With an empty condition it is a sleep that a cancel may cut short. An interval of 50 ms is
// waited as about 20, 20 and 10 ms, with the condition tested in between.
bool BurnDVDWorkflow::waitFor(std::chrono::milliseconds interval, const std::function<bool()>& done, bool wakeOnCancel)
{
    const auto deadline = std::chrono::steady_clock::now() + interval;
    for (;;) {
        if ((done && done()) || (wakeOnCancel && m_cancelled.load()))
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        // Short slices: what is awaited (a burner's end, a sheet's answer) tells no one.
        std::unique_lock lock(m_waitMutex);
        // Tested again under the lock that cancel() passes through before it notifies, so a cancel
        // cannot slip in between the test and the wait.
        if (wakeOnCancel && m_cancelled.load())
            return true;
        m_wake.wait_for(lock, std::min<std::chrono::steady_clock::duration>(deadline - now, kWaitSlice));
    }
}

QString BurnDVDWorkflow::makeWorkFolder(const char* step)
{
    const QString work = workPath();
    QString reason;
    // A failure here gives back an empty path, which both making steps take as their signal to
    // stop.
    if (!pf::Application::ensurePrivateFolder(FileManagerExtention::tempUsedFileDirectory(), &reason)) {
        if (!isCancelled())
            fail(QStringLiteral("%1: the work folder cannot be made: %2").arg(QLatin1String(step), reason));
        return {};
    }
    // Clears anything already at that name, so leftovers are not taken for this step's output.
    removeItem(work);
    QDir().mkpath(work);
    return work;
}

// Encodes into the work folder, authors the DVD there and then puts the result at the target. Each
// stage first tests isCancelled(), which fail() sets too, so a failure needs no early return and
// control still comes down to the removal of the work folder.
bool BurnDVDWorkflow::makeMedia(const std::shared_ptr<DVDLibrary>& library, const QString& target)
{
    beginStep();
    const QString work = makeWorkFolder("authoring");
    if (work.isEmpty())
        return false;

    // Shared with the task's two functions, since a cancel() on another thread may still hold the
    // task after endTask() has dropped it.
    std::shared_ptr<BurnDVDEncoder> encoder = makeEncoder();
    if (!isCancelled()) {
        startTask(kEncodeWeight,
            std::make_shared<Task>(
                Task { [encoder] { return encoder->progress(); }, [encoder] { encoder->cancel(); } }));
        encoder->makeDVDVideo(library, work);
        // Comes before fail(), whose cancel() would otherwise call into an encoder that has
        // already ended.
        endTask();
        if (encoder->isFailed() && !isCancelled()) {
            const QString text = encoder->failureText();
            fail(text.isEmpty() ? QStringLiteral("encoding failed") : text);
        }
    }

    auto author = std::make_shared<DVDFSMake>();
    author->dvd(library, work);
    if (!isCancelled()) {
        startTask(kAuthorWeight,
            std::make_shared<Task>(Task { [author] { return author->progress(); }, [author] { author->cancel(); } }));
        const bool authored = author->start();
        endTask();
        if (!authored && !isCancelled())
            fail(QStringLiteral("authoring: %1").arg(author->failureText()));
    }

    qCInfo(lcBurnWorkflow) << "work" << QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    bool placed = false;
    const QString product = work + QStringLiteral("/dvd.dvdmedia");
    if (!isCancelled()) {
        QString error;
        // Authoring that reports success is not enough; the folder itself has to be there before
        // anything at the target is touched.
        if (!QFileInfo(product).isDir())
            fail(QStringLiteral("authoring: dvdauthor left no DVD folder"));
        else if (target.isEmpty())
            fail(QStringLiteral("authoring: no place was given for the DVD folder"));
        else if (!(placed = placeItem(product, target, &error)))
            fail(QStringLiteral("authoring: the DVD folder cannot be put at %1: %2").arg(target, error));
    }
    // When placeItem had to copy across volumes, the product is still in here and goes with the
    // rest.
    removeItem(work);
    qCInfo(lcBurnWorkflow) << "dvd media" << int(placed && itemExists(target));
    return placed;
}

// Follows the pattern of makeMedia with a single task. The image is built as dvd.iso in the work
// folder, so the file at the target is replaced only by a finished one.
bool BurnDVDWorkflow::makeIso(const QString& media, const QString& iso, const QString& name)
{
    beginStep();
    const QString work = makeWorkFolder("imaging");
    if (work.isEmpty())
        return false;
    const bool mediaExists = QFileInfo(media).isDir();
    qCInfo(lcBurnWorkflow) << "start iso make" << int(mediaExists);
    qCInfo(lcBurnWorkflow).noquote() << QStringLiteral("media %1 %2 name:%3 0").arg(media, iso, name);

    auto image = std::make_shared<DVDImageMake>();
    // An unnamed disc gets the volume name "My DVD".
    const QString volume = name.isEmpty() ? QStringLiteral("My DVD") : name;
    image->setInputPath(media);
    image->volume(volume, work);
    bool imaged = false;
    if (!isCancelled()) {
        if (!mediaExists) {
            fail(QStringLiteral("imaging: there is no DVD folder at %1").arg(media));
        } else {
            startTask(kImageWeight,
                std::make_shared<Task>(Task { [image] { return image->progress(); }, [image] { image->cancel(); } }));
            imaged = image->start();
            endTask();
            if (!imaged && !isCancelled())
                fail(QStringLiteral("imaging: %1").arg(image->failureText()));
        }
    }

    const QString temp = work + QStringLiteral("/dvd.iso");
    // Looked up before placeItem may move the file away, so the log line further down tells what
    // the imaging left.
    const bool tempExisted = QFileInfo(temp).isFile();
    const QString folder = QFileInfo(iso).absolutePath();
    FileManagerExtention::createDirectoryAtPathIfCan(folder);
    qCInfo(lcBurnWorkflow).noquote()
        << QStringLiteral("iso dir:%1 %2").arg(int(QFileInfo(folder).isWritable())).arg(folder);

    bool placed = false;
    QString error;
    if (imaged && !isCancelled()) {
        if (!tempExisted)
            error = QStringLiteral("the imaging tool left no image");
        else if (iso.isEmpty())
            error = QStringLiteral("no place was given for the image");
        else
            placed = placeItem(temp, iso, &error);
    }
    removeItem(work);
    const QString state = QStringLiteral("iso:%1 temp:%2 err:%3")
                              .arg(int(placed && QFileInfo(iso).isFile()))
                              .arg(int(tempExisted))
                              .arg(error);
    qCInfo(lcBurnWorkflow).noquote() << state;
    // A cancel or failed imaging has been dealt with by now. What remains is a missing image, an
    // empty target or a failed placement, and the error text says which.
    if (imaged && !isCancelled() && !placed) {
        qCWarning(lcBurnWorkflow).noquote() << "dir attr" << folder << QStorageInfo(folder).rootPath();
        qCWarning(lcBurnWorkflow).noquote()
            << QStringLiteral("make iso error :%1\ndvd media:%2").arg(state).arg(int(QFileInfo(media).isDir()));
        fail(QStringLiteral("imaging: the image cannot be put at %1: %2").arg(iso, error));
    }
    return placed;
}

void BurnDVDWorkflow::burn(const QString& iso, const std::shared_ptr<DVDBurn>& burner)
{
    burn(iso, BurnDVDBurner::forDVDBurn(burner));
}

void BurnDVDWorkflow::burn(const QString& iso, const std::shared_ptr<BurnDVDBurner>& burner)
{
    // Cleared before the early returns, so a caller that burns several copies does not read the
    // success of the one before.
    m_burnSuccess.store(false);
    beginStep();
    // After a cancel or a failed step nothing more is written.
    if (isCancelled())
        return;
    if (!burner) {
        fail(QStringLiteral("burning: there is no burner"));
        return;
    }
    startTask(kBurnWeight,
        std::make_shared<Task>(Task { [burner] { return burner->progress(); }, [burner] { burner->cancel(); } }));
    burnIso(iso, burner);
    endTask();
}

QString BurnDVDWorkflow::isoFileErrorText(bool existed, const QString& iso, int64_t size)
{
    int64_t titles = 0;
    // A missing image is not opened, and its title count stays 0.
    if (existed) {
        if (auto dvd = LMDVD::open(iso))
            titles = int64_t(dvd->titleSources().size());
    }
    const QString folder = QFileInfo(iso).absolutePath();
    const double free = double(QStorageInfo(folder).bytesAvailable());
    // Sizes are in units of 1024 x 1024 bytes, so 1572864 bytes show as 1.5M. bytesAvailable() is
    // -1 for an invalid volume, which the lower bound turns into 0.0M.
    return QString::asprintf("ISO File Error %d:%ld %.1fM disk:%.1fM \niso path ", int(existed), long(titles),
               double(size) / 1024 / 1024, std::max(free, 0.0) / 1024 / 1024)
        + iso;
}

// Loads the image into the burner, polls until the burn ends and, after a failure, offers a sheet
// whose Retry starts over. m_burnSuccess stays false unless a loaded burn finishes. Problems here
// get their own alerts and do not go through fail(), so a failed burn does not cancel the
// workflow.
void BurnDVDWorkflow::burnIso(const QString& iso, const std::shared_ptr<BurnDVDBurner>& burner)
{
    const QFileInfo info(iso);
    const bool existed = info.isFile();
    const int64_t size = existed ? info.size() : 0;
    const QStringList ok { QStringLiteral("OK") };
    // A missing image would pass the space check as 0 bytes and then be refused five times.
    if (!existed) {
        qCWarning(lcBurnWorkflow) << "no image to burn at" << iso;
        runAlert({ QStringLiteral("DVD Burn Failed"), isoFileErrorText(false, iso, 0), ok });
        return;
    }
    // Free space equal to the image size is refused too, as it is in burnCopies.
    if (!(burner->mediaWritableSpace() > size)) {
        runAlert({ QStringLiteral("DVD Disc space is not enough."),
            QStringLiteral("you can remove some video and try again."), ok });
        return;
    }
    pf::MainThread::perform([&] { burner->prepareForBurn(); }, true);

    for (;;) {
        bool loaded = false;
        int tries = kLoadTries;
        while (!loaded && tries > 0 && !isCancelled()) {
            tries -= 1;
            // The wait comes before each try, the first included, and a cancel cuts it short. The
            // count logged after a refusal is what is left: 4 after the first, 0 after the last.
            waitFor(m_intervals.loadRetry, {}, true);
            if (isCancelled())
                break;
            pf::MainThread::perform([&] { loaded = burner->burnISOPath(iso); }, true);
            if (!loaded)
                qCInfo(lcBurnWorkflow) << "failed load" << tries;
        }

        if (loaded) {
            while (!burner->isFinished() && !burner->isFailed()) {
                qCInfo(lcBurnWorkflow).noquote() << burner->statusText();
                // A cancel reaches the burner, which then ends as failed: wait for that.
                waitFor(
                    m_intervals.burnPoll, [&] { return burner->isFinished() || burner->isFailed(); }, false);
            }
        }

        // Only a burn that failed by itself gets the sheet; one ended by a cancel goes on to the
        // closing alerts.
        if (loaded && burner->isFailed() && !isCancelled()) {
            // Readies the burner before the sheet opens, so a Retry goes straight to the loading
            // tries.
            pf::MainThread::perform([&] { burner->prepareForBurn(); }, true);
            qCWarning(lcBurnWorkflow).noquote() << "failed:" << burner->statusText();
            const BurnDVDAlert alert { QStringLiteral("Burn Failed"),
                QStringLiteral(
                    "It maybe caused by the DVD Disc or the DVD Driver. You can insert a blank disc and try again."),
                { QStringLiteral("Retry"), QStringLiteral("Cancel") } };
            // The helper and the sheet holder are shared because the main-thread calls that use
            // them are not all waited for. The sheet inside the holder is read and written only on
            // the main thread, so it needs no lock.
            auto helper = std::make_shared<BurnDVDWorkflowAlertHelper>();
            auto sheet = std::make_shared<std::shared_ptr<BurnDVDSheet>>();
            const auto window = sheetModalWindow();
            pf::MainThread::perform(
                [window, alert, helper, sheet] {
                    // With no window the answer is set to the alternate one, or the loop below
                    // would wait forever.
                    if (auto ui = window.lock())
                        *sheet = ui->beginSheet(alert, false, [helper](int64_t code) { helper->alertDidEnd(code); });
                    else
                        helper->alertDidEnd(BurnDVDUserInterface::kAlertAlternateReturn);
                },
                false);
            while (!helper->alertReturn()) {
                // The disc is examined on this thread and only the button is touched on the main
                // one. Retry opens up disabled and follows the disc: usable while a blank one with
                // enough room is in, disabled again if it is taken out.
                const bool room = burner->mediaIsBlank() && burner->mediaWritableSpace() > size;
                pf::MainThread::perform(
                    [&] {
                        // The answer may have come since the loop's test, and the sheet is empty
                        // when there was no window.
                        if (*sheet && !helper->alertReturn())
                            (*sheet)->setDefaultButtonEnabled(room);
                    },
                    true);
                waitFor(
                    m_intervals.sheetPoll, [&] { return helper->alertReturn(); }, false);
            }
            // The sheet's main-thread objects go there too.
            pf::MainThread::perform([sheet] { sheet->reset(); }, false);
            // Leaves without a further alert; m_burnSuccess is still false from the start of
            // burn().
            if (helper->returnCode() != BurnDVDUserInterface::kAlertDefaultReturn)
                return;
            continue;
        }

        // A cancel during writing arrives here as a failed burn and gets the failure alert. One
        // that came too late, with the burner already finished, still counts as a success.
        m_burnSuccess.store(loaded && burner->isFinished());
        // A cancel before anything was written ends quietly.
        if (!loaded && isCancelled())
            return;
        // The failure text depends on how far the burn got: the burner's status if writing had
        // started, or details of the image if all five loading tries were refused.
        if (m_burnSuccess.load())
            runAlert({ QStringLiteral("DVD Burn Success"), QString(), ok });
        else if (loaded)
            runAlert({ QStringLiteral("DVD Burn Failed"), burner->statusText(), ok });
        else
            runAlert({ QStringLiteral("DVD Burn Failed"), isoFileErrorText(existed, iso, size), ok });
        return;
    }
}
