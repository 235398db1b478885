/*
 * Drives one burn at a time and condenses its statuses into a fraction and a final state.
 * setDevice() grabs the drive and creates the burn, prepareForBurn() renews both and clears the
 * counters, and burnISOPath() starts the writing. From then on the burn's handler feeds
 * burnStatusChanged(), whose results progress() and the getters read. m_lock guards the shared
 * fields and is not recursive, so it is released before calls into the burning layer or into
 * methods that take it themselves.
 */
#include "DVDLibrary/DVDBurn.h"

#include "DVDLibrary/DLLog.h"

#include "Burn/Burner.h"
#include "Burn/Drive.h"
#include "Core/LockedProperty.h"
#include "Core/MainThread.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

namespace {
// Seconds from 1970 to 1 January 2001, the reference date of the stored start time.
constexpr double kReferenceDate = 978307200.0;
// The closing phase is given 300 s of clock time.
constexpr double kClosingSeconds = 300.0;

template <class Result, class Block> Result onMain(Block block)
{
    Result result {};
    // The wait is what allows capturing the local result and block by reference.
    pf::MainThread::perform([&] { result = block(); }, true);
    return result;
}
} // namespace

DVDBurn::DVDBurn() = default;

DVDBurn::~DVDBurn()
{
    std::shared_ptr<pf::burn::Burn> burn;
    {
        std::lock_guard lock(m_lock);
        // The burn is taken out under the lock, but its handler is cleared outside it, since
        // burnStatusChanged() takes the same lock.
        burn.swap(m_burn);
    }
    if (burn)
        burn->setStatusHandler({});
}

double DVDBurn::now()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - kReferenceDate;
}

std::vector<pf::burn::Device> DVDBurn::devices() const
{
    return onMain<std::vector<pf::burn::Device>>([] { return pf::burn::Burner::shared().devices(); });
}

pf::burn::Device DVDBurn::device() const
{
    const auto current = burn();
    return current && current->drive() ? current->drive()->device() : pf::burn::Device {};
}

void DVDBurn::setDevice(const pf::burn::Device& device)
{
    pf::MainThread::perform([&] { setDeviceOnMain(device); }, true);
}

void DVDBurn::setDeviceOnMain(const pf::burn::Device& device)
{
    std::shared_ptr<pf::burn::Burn> old;
    {
        std::lock_guard lock(m_lock);
        old.swap(m_burn);
    }
    if (old) {
        // The handler goes first, so a status caused by the abort below no longer reaches this
        // object.
        old->setStatusHandler({});
        // libburn holds a drive once: let the old burn's hold go before taking it again.
        if (old->isRunning())
            old->abort();
        else if (old->drive())
            old->drive()->release();
    }
    // An invalid device is therefore the way to drop the current burn without making another.
    if (!device.isValid() || !device.writesDVD)
        return;
    auto drive = pf::burn::Burner::shared().grab(device);
    if (!drive)
        return;
    auto burn = std::make_shared<pf::burn::Burn>(drive);
    const std::weak_ptr<pf::Object> weakSelf = weak_from_this();
    // The burn stores the handler, so a shared pointer to itself in there would keep it alive for
    // good. The raw pointer is only compared, never dereferenced.
    const pf::burn::Burn* sender = burn.get();
    burn->setStatusHandler([weakSelf, sender](const pf::burn::Status& status) {
        if (auto self = std::static_pointer_cast<DVDBurn>(weakSelf.lock()))
            self->burnStatusChanged(sender, status);
    });
    // Published only now, with the handler already in place.
    std::lock_guard lock(m_lock);
    m_burn = burn;
}

PF_LOCKED_GETTER(DVDBurn, std::shared_ptr<pf::burn::Burn>, burn, m_burn)

bool DVDBurn::isValid() const
{
    const auto current = burn();
    return current && onMain<bool>([&] { return current->drive() && current->drive()->isValid(); });
}

bool DVDBurn::mediaIsPresent() const
{
    // This shared pointer keeps the burn alive during the query even if setDevice() replaces it
    // meanwhile.
    const auto current = burn();
    return current && onMain<bool>([&] { return current->drive()->mediaIsPresent(); });
}

bool DVDBurn::mediaIsBlank() const
{
    const auto current = burn();
    return current && onMain<bool>([&] { return current->drive()->mediaIsBlank(); });
}

int64_t DVDBurn::mediaFreeSpace() const
{
    const auto current = burn();
    return current ? onMain<int64_t>([&] { return current->drive()->availableSpace(); }) : 0;
}

int64_t DVDBurn::mediaUsedSpace() const
{
    const auto current = burn();
    return current ? onMain<int64_t>([&] { return current->drive()->usedSpace(); }) : 0;
}

void DVDBurn::prepareForBurn()
{
    pf::MainThread::perform(
        [this] {
            {
                std::lock_guard lock(m_lock);
                m_writeProgress = 0;
                m_verifyingProgress = 0;
                m_writeDiscStartTime = 0;
                m_burnFileSize = 0;
                m_status = pf::burn::Status {};
            }
            // device() returns its value before setDeviceOnMain() detaches the old burn it is read
            // from.
            setDeviceOnMain(device());
            std::lock_guard lock(m_lock);
            // The state turns idle last, so a finished or failed state stays visible until the new
            // burn is in place.
            m_state = StateIdle;
        },
        true);
}

bool DVDBurn::burnISOPath(const QString& path)
{
    if (!pf::MainThread::isMainThread()) {
        pf::MainThread::perform([&] { burnISOPathOnMain(path); }, true);
        // The result from the main thread is not passed back; a recorded size stands for success.
        // This relies on prepareForBurn() having reset the size to 0.
        return burnFileSize() > 0;
    }
    return burnISOPathOnMain(path);
}

bool DVDBurn::burnISOPathOnMain(const QString& path)
{
    const auto current = burn();
    if (!current)
        return false;
    const bool verify = allowVerify();
    qCInfo(lcSelvedan).noquote()
        << "burn.properties"
        << QStringLiteral("{ device = \"%1\"; verify = %2; }").arg(device().address).arg(verify ? 1 : 0);
    current->setVerify(verify);
    if (!current->writeImage(path))
        return false;
    std::lock_guard lock(m_lock);
    m_burnFileSize = fileSizeForFile(path);
    return true;
}

int64_t DVDBurn::fileSizeForFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.size() : 0;
}

PF_LOCKED_GETTER(DVDBurn, int, state, m_state)

void DVDBurn::cancel()
{
    const auto current = burn();
    // Captured by value, so the burn outlives a concurrent setDevice().
    if (current)
        pf::MainThread::perform([current] { current->abort(); }, true);
}

PF_LOCKED_PROPERTY(DVDBurn, bool, allowVerify, setAllowVerify, m_allowVerify)

PF_LOCKED_GETTER(DVDBurn, double, writeProgress, m_writeProgress)
PF_LOCKED_GETTER(DVDBurn, double, verifyingProgress, m_verifyingProgress)
PF_LOCKED_GETTER(DVDBurn, double, writeDiscStartTime, m_writeDiscStartTime)
PF_LOCKED_GETTER(DVDBurn, int64_t, burnFileSize, m_burnFileSize)
PF_LOCKED_GETTER(DVDBurn, pf::burn::Status, status, m_status)
PF_LOCKED_GETTER(DVDBurn, std::weak_ptr<pf::Object>, delegate, m_delegate)
PF_LOCKED_SETTER(DVDBurn, const std::weak_ptr<pf::Object>&, setDelegate, m_delegate)

void DVDBurn::burnStatusChanged(const pf::burn::Burn* sender, const pf::burn::Status& status)
{
    std::lock_guard lock(m_lock);
    if (!sender || sender != m_burn.get())
        return;
    m_status = status;
    // Statuses come and go between two reads of progress(): a closing step passed just before
    // the end must still count.
    updateFromStatusLocked(status);
    // The first final state sticks: later statuses still update the progress, but only
    // prepareForBurn() returns the state to idle.
    if (m_state != StateIdle)
        return;
    if (status.phase == pf::burn::Phase::Done)
        m_state = StateFinished;
    else if (status.phase == pf::burn::Phase::Failed)
        m_state = StateFailed;
}

void DVDBurn::updateFromStatusLocked(const pf::burn::Status& status)
{
    const double p = std::max(0.0, status.percentComplete);
    switch (status.phase) {
    case pf::burn::Phase::SessionClose:
        m_writeProgress = 1;
        // Only the first closing status sets the clock; repeated ones must not restart it.
        if (m_writeDiscStartTime == 0)
            m_writeDiscStartTime = now();
        break;
    case pf::burn::Phase::Verifying:
        m_verifyingProgress = p;
        break;
    case pf::burn::Phase::TrackWrite:
        m_writeProgress = p;
        break;
    default:
        break;
    }
}

double DVDBurn::closingWeight(int64_t fileSize)
{
    // The closing share shrinks as the image grows. 4,050,000,000 bytes give 3000, so 300 / 3300 =
    // 0.09; up to 40,500,000 bytes the floor of 30 applies and the share is 300 / 330 = 0.91.
    const double closing = std::max(30.0, double(fileSize) / 1350000.0);
    return kClosingSeconds / (kClosingSeconds + closing);
}

double DVDBurn::progress()
{
    std::lock_guard lock(m_lock);
    updateFromStatusLocked(m_status);
    double elapsed = now() - m_writeDiscStartTime;
    // With a start time of 0 the difference is the whole time since 2001, far above these 100
    // hours. The closing part then counts as 1 / 300 done.
    if (elapsed > 360000)
        elapsed = 1; // no closing seen yet
    const double w = closingWeight(m_burnFileSize);
    double t = std::clamp(elapsed / kClosingSeconds, 0.0, 1.0);
    // Verifying follows the closing, so its first real progress completes the closing part
    // whatever the clock says.
    if (m_verifyingProgress > 0.01)
        t = 1;
    double m = m_writeProgress;
    if (m_allowVerify)
        m = (m_verifyingProgress + m_writeProgress) / 2;
    // With verify on, writing at 1, verifying at 0.5 and a share of 0.09, this gives 0.75 x 0.91 +
    // 0.09 = 0.77.
    return m * (1 - w) + t * w;
}
