// DVDBurn and DVDBurnNotification on "stdio:" pseudo-drives: whole burns through the event
// loop, cancelling, bad input, work sent to the main thread, and the progress and state
// rules driven by fed statuses.
#include "DVDLibrary/DVDBurn.h"
#include "DVDLibrary/DVDBurnNotification.h"

#include "Burn/Burner.h"
#include "Burn/DeviceWatcher.h"

#include "support/BurnSupport.h"

#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

using pf::burn::Phase;
using pf::burn::Status;

namespace {

class DVDBurnTest : public ::testing::Test {
protected:
    void TearDown() override { pf::burn::Burner::shared().setExtraAddresses({}); }

    QString target() const { return m_dir.filePath(QStringLiteral("disc.iso")); }

    // A burner over a stdio: file, its device chosen as the main window chooses it.
    std::shared_ptr<DVDBurn> burner()
    {
        pf::burn::Burner::shared().setExtraAddresses({ QStringLiteral("stdio:") + target() });
        auto burn = std::make_shared<DVDBurn>();
        const auto devices = burn->devices();
        EXPECT_EQ(devices.size(), 1u);
        if (!devices.empty())
            burn->setDevice(devices.front());
        EXPECT_TRUE(burn->isValid());
        return burn;
    }

    static bool waitForEnd(DVDBurn& burn)
    {
        return testsupport::processEventsUntil([&] { return !burn.isDeviceFree(); }, std::chrono::seconds(60));
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(DVDBurnTest, ImageBurnsToFinishedAndByteIdentical)
{
    const QString image = burnsupport::smallImage();
    const QByteArray source = burnsupport::readAll(image);
    ASSERT_FALSE(source.isEmpty());
    struct Case {
        const char* name;
        QByteArray old;
        QByteArray expected;
    };
    const QByteArray longer(source.size() + 5000, 'x');
    const Case cases[] = {
        { "fresh file", {}, source },
        { "a longer old file keeps its tail", longer, source + longer.mid(source.size()) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(target());
        if (!c.old.isEmpty())
            testsupport::writeFile(m_dir, QStringLiteral("disc.iso"), c.old);
        auto burn = burner();
        burn->prepareForBurn();
        ASSERT_TRUE(burn->burnISOPath(image));
        EXPECT_EQ(burn->burnFileSize(), source.size());
        ASSERT_TRUE(waitForEnd(*burn));
        EXPECT_TRUE(burn->isFinished());
        EXPECT_EQ(burnsupport::readAll(target()), c.expected);
        // Without a verify the closing share fills over clock time: the burn ends near 1 - w.
        const double w = DVDBurn::closingWeight(source.size());
        EXPECT_DOUBLE_EQ(burn->writeProgress(), 1.0);
        EXPECT_NEAR(burn->progress(), 1 - w, 0.01);
        EXPECT_GT(burn->writeDiscStartTime(), 0);
    }
}

TEST_F(DVDBurnTest, VerifiedBurnEndsAtOne)
{
    const QString image = burnsupport::smallImage();
    auto burn = burner();
    burn->setAllowVerify(true);
    burn->prepareForBurn();
    ASSERT_TRUE(burn->burnISOPath(image));
    ASSERT_TRUE(waitForEnd(*burn));
    EXPECT_TRUE(burn->isFinished());
    EXPECT_DOUBLE_EQ(burn->verifyingProgress(), 1.0);
    EXPECT_DOUBLE_EQ(burn->progress(), 1.0);
    EXPECT_EQ(burnsupport::readAll(target()), burnsupport::readAll(image));
}

TEST_F(DVDBurnTest, SlowedBurnCancelledMidwayFails)
{
    const QString image = burnsupport::slowImage();
    ASSERT_FALSE(image.isEmpty());
    auto burn = burner();
    burn->prepareForBurn();
    burn->burn()->setSpeed(5540);
    ASSERT_TRUE(burn->burnISOPath(image));
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return burn->writeProgress() > 0; }, std::chrono::seconds(60)));
    EXPECT_LT(burn->writeProgress(), 1.0);
    burn->cancel();
    ASSERT_TRUE(waitForEnd(*burn));
    EXPECT_TRUE(burn->isFailed());
    EXPECT_EQ(burn->status().phase, Phase::Failed);
    EXPECT_LT(QFileInfo(target()).size(), QFileInfo(image).size());
}

TEST_F(DVDBurnTest, WithoutADriveNothingBurns)
{
    const QString image = burnsupport::smallImage();
    auto burn = std::make_shared<DVDBurn>();
    // This machine has no optical burner, and no extra address is given.
    EXPECT_TRUE(burn->devices().empty());
    const pf::burn::Device invalid[] = {
        {}, { QStringLiteral("stdio:/nonexistent-folder/disc.iso"), {}, {}, true },
        { QStringLiteral("stdio:") + target(), {}, {}, false }, // not a DVD writer
    };
    for (const auto& device : invalid) {
        SCOPED_TRACE(device.address.toStdString());
        burn->setDevice(device);
        EXPECT_FALSE(burn->burn());
        EXPECT_FALSE(burn->isValid());
        burn->prepareForBurn();
        EXPECT_FALSE(burn->burnISOPath(image));
        EXPECT_FALSE(burn->mediaIsPresent());
        EXPECT_EQ(burn->mediaWritableSpace(), 0);
    }
    EXPECT_FALSE(QFileInfo::exists(target()));
}

TEST_F(DVDBurnTest, BadImagesAnswerNo)
{
    QTemporaryDir bad;
    QDir(bad.path()).mkdir(QStringLiteral("folder"));
    testsupport::writeFile(bad, QStringLiteral("empty.iso"), {});
    const QString fifo = bad.filePath(QStringLiteral("fifo.iso"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    auto burn = burner();
    burn->prepareForBurn();
    for (const QString& image : { bad.filePath(QStringLiteral("missing.iso")), bad.filePath(QStringLiteral("folder")),
             bad.filePath(QStringLiteral("empty.iso")), fifo }) {
        EXPECT_FALSE(burn->burnISOPath(image)) << image.toStdString();
        EXPECT_EQ(burn->burnFileSize(), 0);
        EXPECT_FALSE(burn->burn()->isRunning());
    }
    EXPECT_TRUE(burn->isDeviceFree());
    EXPECT_FALSE(QFileInfo::exists(target()));
}

TEST_F(DVDBurnTest, WorkerPreparesAndStartsOnTheMainThread)
{
    const QString image = burnsupport::smallImage();
    auto burn = burner();
    std::atomic<bool> started { false };
    std::atomic<bool> done { false };
    // The burn's poll timer only runs if the burn was made and started on the main thread.
    std::thread worker([&] {
        burn->prepareForBurn();
        started = burn->burnISOPath(image);
        done = true;
    });
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return done.load(); }));
    worker.join();
    ASSERT_TRUE(started);
    EXPECT_EQ(burn->burn()->status().phase, Phase::None);
    ASSERT_TRUE(waitForEnd(*burn));
    EXPECT_TRUE(burn->isFinished());
}

TEST_F(DVDBurnTest, FedStatusesFollowTheProgressAndStateRules)
{
    auto burn = burner();
    burn->prepareForBurn();
    const pf::burn::Burn* own = burn->burn().get();
    // Before any status: no closing time yet counts as one second of it.
    EXPECT_NEAR(burn->progress(), (1.0 / 300) * (300.0 / 330), 1e-9);

    burn->burnStatusChanged(own, Status { Phase::TrackWrite, 0.5, 50, 100, {} });
    EXPECT_NEAR(burn->progress(), 0.5 * (1 - 300.0 / 330) + (1.0 / 300) * (300.0 / 330), 1e-9);
    // A negative percentage counts as none.
    burn->burnStatusChanged(own, Status { Phase::TrackWrite, -1, 0, 100, {} });
    burn->progress();
    EXPECT_EQ(burn->writeProgress(), 0);

    // Another burn's status changes nothing.
    pf::burn::Burn other(nullptr);
    burn->burnStatusChanged(&other, Status { Phase::Done, 1, 100, 100, {} });
    EXPECT_TRUE(burn->isDeviceFree());
    EXPECT_EQ(burn->status().phase, Phase::TrackWrite);

    // The closing step fills the writing share and starts the clock.
    burn->burnStatusChanged(own, Status { Phase::SessionClose, -1, 100, 100, {} });
    const double before = DVDBurn::now();
    burn->progress();
    EXPECT_EQ(burn->writeProgress(), 1);
    EXPECT_NEAR(burn->writeDiscStartTime(), before, 1.0);
    // A verify under way fills the closing share at once.
    burn->setAllowVerify(true);
    burn->burnStatusChanged(own, Status { Phase::Verifying, 0.5, 50, 100, {} });
    EXPECT_NEAR(burn->progress(), 0.75 * (1 - 300.0 / 330) + 300.0 / 330, 1e-9);

    // The first final state stays until the next prepareForBurn.
    burn->burnStatusChanged(own, Status { Phase::Failed, -1, 0, 0, QStringLiteral("broken") });
    burn->burnStatusChanged(own, Status { Phase::Done, 1, 0, 0, {} });
    EXPECT_TRUE(burn->isFailed());
    burn->prepareForBurn();
    EXPECT_TRUE(burn->isDeviceFree());
    EXPECT_EQ(burn->writeProgress(), 0);
    EXPECT_EQ(burn->writeDiscStartTime(), 0);
}

TEST(DVDBurnProgress, ClosingWeightFollowsTheImageSize)
{
    const struct {
        int64_t bytes;
        double weight;
    } cases[] = {
        { 0, 300.0 / 330 }, // small images: at least 30 s of closing
        { 40500000, 300.0 / 330 }, // exactly 30 s
        { int64_t(4700000000), 0.0793 }, // a full single-layer disc
    };
    for (const auto& c : cases)
        EXPECT_NEAR(DVDBurn::closingWeight(c.bytes), c.weight, 1e-4) << c.bytes;
}

namespace {
struct RecordingDelegate : DVDBurnNotificationDelegate {
    int statusChanges = 0;
    void deviceStatusDidChanged() override { ++statusChanges; }
};
} // namespace

TEST_F(DVDBurnTest, NotificationTellsOfANewlyHeldDrive)
{
    auto notification = std::make_shared<DVDBurnNotification>();
    auto delegate = std::make_shared<RecordingDelegate>();
    notification->setDelegate(delegate);
    notification->watcher().pollMedia();
    EXPECT_EQ(delegate->statusChanges, 0);
    auto burn = burner();
    notification->watcher().pollMedia();
    EXPECT_EQ(delegate->statusChanges, 1);
    notification->watcher().pollMedia();
    EXPECT_EQ(delegate->statusChanges, 1);
    // A delegate that is gone hears nothing, and nothing breaks.
    delegate.reset();
    burn->setDevice({});
    notification->watcher().pollMedia();
}
