// The libburn layer on "stdio:" pseudo-drives: listing, holding, burning, verifying,
// cancelling and refusing bad images.
#include "Burn/Burn.h"
#include "Burn/Burner.h"
#include "Burn/DeviceWatcher.h"
#include "Burn/Drive.h"

#include "support/BurnSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

using namespace pf::burn;

namespace {

// Burns into a file in a temporary folder instead of onto a disc. Burner::shared() is one object
// for the whole process, so the extra address is cleared after each case to keep the next from
// seeing a drive whose folder is gone.
class BurnLayerTest : public ::testing::Test {
protected:
    void TearDown() override { Burner::shared().setExtraAddresses({}); }

    QString target(const QString& name = QStringLiteral("disc.iso")) const { return m_dir.filePath(name); }
    Device stdioDevice(const QString& name = QStringLiteral("disc.iso"))
    {
        // The address has to be set before devices() makes the list. Exactly one device is
        // expected, so any further drive in the list fails the case.
        Burner::shared().setExtraAddresses({ QStringLiteral("stdio:") + target(name) });
        const std::vector<Device> devices = Burner::shared().devices();
        EXPECT_EQ(devices.size(), 1u);
        // A failed EXPECT does not stop the method, so an empty list is caught here before back()
        // is called on it.
        return devices.empty() ? Device {} : devices.back();
    }

    // Burns until the burn ends, keeping every status it reported.
    std::vector<Status> run(Burn& burn, const QString& image)
    {
        std::vector<Status> seen;
        // Set before writeImage, so that the first status is not missed.
        burn.setStatusHandler([&seen](const Status& status) { seen.push_back(status); });
        EXPECT_TRUE(burn.writeImage(image));
        // A burn still running after 60 s fails this check, but the statuses seen so far are
        // returned all the same.
        EXPECT_TRUE(testsupport::processEventsUntil([&] { return !burn.isRunning(); }, std::chrono::seconds(60)));
        return seen;
    }

    static int count(const std::vector<Status>& seen, Phase phase)
    {
        return int(std::count_if(seen.begin(), seen.end(), [phase](const Status& s) { return s.phase == phase; }));
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(BurnLayerTest, ExtraStdioAddressIsListedAsANamedDVDWriter)
{
    const Device device = stdioDevice();
    EXPECT_TRUE(device.writesDVD);
    EXPECT_EQ(device.address, QStringLiteral("stdio:") + target());
    // This is the fixed name that libburn gives its stdio pseudo-drives.
    EXPECT_EQ(device.displayName(), QStringLiteral("YOYODYNE WARP DRIVE"));

    const auto drive = Burner::shared().grab(device);
    ASSERT_TRUE(drive);
    // The target file does not exist yet, and that counts as a blank medium being present.
    EXPECT_TRUE(drive->mediaIsPresent());
    EXPECT_TRUE(drive->mediaIsBlank());
    EXPECT_GT(drive->availableSpace(), 0);
}

TEST_F(BurnLayerTest, RescanLetsGoOfHeldDrives)
{
    const auto drive = Burner::shared().grab(stdioDevice());
    ASSERT_TRUE(drive && drive->isValid());
    // Listing the devices scans again and ends every earlier hold, so a drive has to be grabbed
    // after the last call to devices(). The other cases keep to this by passing stdioDevice()
    // straight to grab.
    EXPECT_EQ(Burner::shared().devices().size(), 1u);
    EXPECT_FALSE(drive->isValid());
    // A drive that was let go still answers questions, with false and 0.
    EXPECT_FALSE(drive->mediaIsPresent());
    EXPECT_EQ(drive->availableSpace(), 0);
}

TEST_F(BurnLayerTest, ImageGoesToAFreshFileByteForByteThroughOneClosingStep)
{
    const QString image = burnsupport::smallImage();
    ASSERT_FALSE(image.isEmpty());
    Burn burn(Burner::shared().grab(stdioDevice()));
    const std::vector<Status> seen = run(burn, image);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().phase, Phase::Done) << seen.back().error.toStdString();
    EXPECT_GE(count(seen, Phase::TrackWrite), 1);
    // A pseudo-drive shows no closing of its own: the layer passes exactly one.
    EXPECT_EQ(count(seen, Phase::SessionClose), 1);
    // Verifying is off unless setVerify asks for it.
    EXPECT_EQ(count(seen, Phase::Verifying), 0);
    EXPECT_EQ(burnsupport::readAll(target()), burnsupport::readAll(image));
}

TEST_F(BurnLayerTest, LongerOldFileKeepsItsTail)
{
    const QString image = burnsupport::smallImage();
    const QByteArray source = burnsupport::readAll(image);
    ASSERT_FALSE(source.isEmpty());
    // 10000 bytes longer than the image, so that there is a tail to find afterwards.
    const QByteArray old(source.size() + 10000, 'x');
    testsupport::writeFile(m_dir, QStringLiteral("disc.iso"), old);
    Burn burn(Burner::shared().grab(stdioDevice()));
    EXPECT_EQ(run(burn, image).back().phase, Phase::Done);
    // The burn writes over the file from its start and does not shorten it: the image is followed
    // by the last 10000 bytes of the old content.
    EXPECT_EQ(burnsupport::readAll(target()), source + old.mid(source.size()));
}

TEST_F(BurnLayerTest, VerifyReadsTheImageBackToTheEnd)
{
    const QString image = burnsupport::smallImage();
    Burn burn(Burner::shared().grab(stdioDevice()));
    burn.setVerify(true);
    const std::vector<Status> seen = run(burn, image);
    // An ASSERT, because without such a status the search below would end at rend(), which must
    // not be dereferenced.
    ASSERT_GE(count(seen, Phase::Verifying), 1);
    const auto last
        = std::find_if(seen.rbegin(), seen.rend(), [](const Status& s) { return s.phase == Phase::Verifying; });
    // Despite its name the value is a fraction: 1.0 is the whole image.
    EXPECT_DOUBLE_EQ(last->percentComplete, 1.0);
    EXPECT_EQ(seen.back().phase, Phase::Done) << seen.back().error.toStdString();
}

TEST_F(BurnLayerTest, VerifyFailsWhenTheDiscDiffers)
{
    const QString image = burnsupport::smallImage();
    Burn burn(Burner::shared().grab(stdioDevice()));
    burn.setVerify(true);
    std::vector<Status> seen;
    burn.setStatusHandler([&](const Status& status) {
        seen.push_back(status);
        // Spoil one byte of what was written before it is read back.
        if (status.phase == Phase::SessionClose) {
            // The file object ends with this block, which flushes the changed byte before the
            // handler returns and the image is read back.
            QFile disc(target());
            ASSERT_TRUE(disc.open(QIODevice::ReadWrite));
            disc.seek(300000);
            // peek leaves the position where it is, so the write lands on the very byte that was
            // read. Flipping all its bits gives a different value whatever it was.
            const char byte = disc.peek(1).at(0);
            disc.write(QByteArray(1, char(~byte)));
        }
    });
    ASSERT_TRUE(burn.writeImage(image));
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return !burn.isRunning(); }, std::chrono::seconds(60)));
    EXPECT_EQ(seen.back().phase, Phase::Failed);
    EXPECT_TRUE(seen.back().error.contains(QStringLiteral("differs"))) << seen.back().error.toStdString();
}

TEST_F(BurnLayerTest, SlowedBurnCancelledMidwayFails)
{
    const QString image = burnsupport::slowImage();
    ASSERT_FALSE(image.isEmpty());
    Burn burn(Burner::shared().grab(stdioDevice()));
    // The speed limit stretches the burn, so that a status arrives while there are still sectors
    // to write.
    burn.setSpeed(5540);
    std::vector<Status> seen;
    burn.setStatusHandler([&](const Status& status) {
        seen.push_back(status);
        // Waits for a sector above 0, so that the burn is stopped midway and not before its first
        // data. Further statuses of this kind may call abort again.
        if (status.phase == Phase::TrackWrite && status.sector > 0)
            burn.abort();
    });
    ASSERT_TRUE(burn.writeImage(image));
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return !burn.isRunning(); }, std::chrono::seconds(60)));
    EXPECT_EQ(seen.back().phase, Phase::Failed);
    // A file shorter than the image shows that the writing really stopped, and not just that the
    // burn was reported as failed.
    EXPECT_LT(QFileInfo(target()).size(), QFileInfo(image).size());
}

TEST_F(BurnLayerTest, BadImagesStartNothing)
{
    QTemporaryDir bad;
    QDir(bad.path()).mkdir(QStringLiteral("folder"));
    testsupport::writeFile(bad, QStringLiteral("empty.iso"), {});
    const QString fifo = bad.filePath(QStringLiteral("fifo.iso"));
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so it has
    // to be refused without such a wait.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QStringList images { bad.filePath(QStringLiteral("missing.iso")), bad.filePath(QStringLiteral("folder")),
        bad.filePath(QStringLiteral("empty.iso")), fifo };
    if (geteuid() != 0) { // root reads any file
        const QString locked = testsupport::writeFile(bad, QStringLiteral("locked.iso"), QByteArray(4096, 'a'));
        // An empty set of permissions takes the read right away from the owner too.
        QFile::setPermissions(locked, {});
        images << locked;
    }
    // One Burn is used for all the images, so a refusal must leave it fit for the next call.
    Burn burn(Burner::shared().grab(stdioDevice()));
    for (const QString& image : images) {
        EXPECT_FALSE(burn.writeImage(image)) << image.toStdString();
        EXPECT_FALSE(burn.isRunning());
    }
    // The target is made by writing to the drive, so its absence shows that no refused image got
    // that far.
    EXPECT_FALSE(QFileInfo::exists(target()));
}

TEST_F(BurnLayerTest, ReleasedDriveTakesNoBurn)
{
    const QString image = burnsupport::smallImage();
    const auto drive = Burner::shared().grab(stdioDevice());
    drive->release();
    Burn burn(drive);
    EXPECT_FALSE(burn.writeImage(image));
    // A Burn may be built without a drive; the refusal comes from writeImage.
    EXPECT_FALSE(Burn(nullptr).writeImage(image));
}

TEST(BurnDeviceWatcher, OpticalNodesComingAndGoingAreTold)
{
    QTemporaryDir dev;
    // The folder and the name pattern are passed in, so plain files in a temporary folder can play
    // the device nodes.
    pf::burn::DeviceWatcher watcher(dev.path(), { QStringLiteral("sr*") });
    int changes = 0;
    watcher.setDevicesChanged([&] { ++changes; });
    testsupport::writeFile(dev, QStringLiteral("tty5"), {});
    // No event marks a change that was ignored, so the case waits a fixed time before it checks
    // the count.
    testsupport::processEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(changes, 0);
    testsupport::writeFile(dev, QStringLiteral("sr0"), {});
    // The first change must have been told before the file is removed, or coming and going could
    // be taken together and the count would not reach 2.
    EXPECT_TRUE(testsupport::processEventsUntil([&] { return changes == 1; }));
    QFile::remove(dev.filePath(QStringLiteral("sr0")));
    EXPECT_TRUE(testsupport::processEventsUntil([&] { return changes == 2; }));
}
