// The production workflow's steps on a one-title disc: weighted progress, products swapped in
// whole, failures and cancels in each step, and the burn's conversation with a scripted burner.
#include "BurnWorkflowSupport.h"

#include "support/BurnSupport.h"

#include "Burn/Burner.h"
#include "DVDLibrary/DVDBurn.h"
#include "Korrafin/DVD/LMDVD.h"

#include <QRegularExpression>

#include <cerrno>
#include <csignal>

using burnflow::ScriptedBurner;
using burnflow::StandInEncoder;
using burnflow::TableUserInterface;

namespace {

// The fixture behind every test here: it hands out workflows that share one table-driven person,
// so an alert raised by any flow of a test lands in the same list. Tests with several cases
// therefore clear that list between rounds or check it once at the end. The workflow steps run on
// a second thread while the main thread turns its event loop, because alerts and disc work are
// expected on the main thread and would otherwise wait for a loop that is not running.
class BurnWorkflowTest : public burnflow::ProductionTest {
protected:
    // Each run gets a flow of its own, since a failed or cancelled flow stays cancelled and
    // refuses all later steps.
    std::shared_ptr<BurnDVDWorkflow> newFlow()
    {
        auto flow = std::make_shared<BurnDVDWorkflow>();
        flow->setSheetModalWindow(m_ui);
        return flow;
    }

    // A real ISO of a one-title disc, made once per test by the workflow itself.
    QString oneTitleIso()
    {
        // The file itself serves as the cache: a second call in the same test finds it and returns
        // the path without running the imaging tool again.
        const QString iso = path(QStringLiteral("fixture/one.iso"));
        if (!QFileInfo::exists(iso)) {
            auto flow = newFlow();
            EXPECT_TRUE(
                burnflow::runOffMain([&] { flow->makeIso(makers::oneTitleDisc(), iso, QStringLiteral("ONE")); }));
        }
        return iso;
    }

    // Held by shared pointer and handed to each flow, so a test can still read the recorded alerts
    // after a flow is gone. Googletest builds a new fixture per test, so nothing carries over from
    // one test to the next.
    std::shared_ptr<TableUserInterface> m_ui = std::make_shared<TableUserInterface>();
};

// The volume identifier of an ISO 9660 image (primary descriptor at sector 16).
QString volumeOf(const QString& iso)
{
    // The descriptor starts at byte 16 * 2048 = 32768 and its volume identifier 40 bytes further
    // on, at 32808. The field is 32 bytes wide and padded with spaces, hence the trim. An image
    // that cannot be opened or positioned gives an empty string, which matches no expected name.
    QFile file(iso);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(16 * 2048 + 40))
        return {};
    return QString::fromLatin1(file.read(32)).trimmed();
}

// True only when the process named in the file no longer exists. A missing or unreadable file
// counts as not gone, so a tool that never started cannot pass for one that was stopped.
bool processGone(const QString& pidFile)
{
    QFile file(pidFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Text that is not a number converts to 0, and kill() takes 0 or a negative number as a
    // process group, so only a positive pid is asked about. Signal 0 delivers nothing and just
    // probes. ESRCH is required because a failure such as EPERM would mean the process is still
    // there. A child that has ended but was not waited for still exists to kill(), so this also
    // needs the tool to have been reaped.
    const pid_t pid = pid_t(file.readAll().trimmed().toLongLong());
    return pid > 0 && ::kill(pid, 0) == -1 && errno == ESRCH;
}

} // namespace

// The encoder's share is 90 of 100 and authoring starts from exactly 0.9; the bar never falls
// and stops at 0.98. The finished folder replaces the old one and no work folder is left.
TEST_F(BurnWorkflowTest, MakeMediaFollowsTheWeightsAndSwapsTheFolderIn)
{
    // The fake dvdauthor reports its start by creating one file, holds until a second one appears,
    // then becomes the real tool with the same arguments. This freezes the run at the border
    // between encoding and authoring, so the progress there can be read without a race.
    makers::FakeTools tools;
    const QString started = path(QStringLiteral("author-started"));
    const QString go = path(QStringLiteral("author-go"));
    tools.add(QStringLiteral("dvdauthor"),
        QStringLiteral(
            "/usr/bin/touch '%1'\nwhile [ ! -e '%2' ]; do /bin/sleep 0.02; done\nexec /usr/bin/dvdauthor \"$@\"\n")
            .arg(started, go)
            .toUtf8());

    // The marker exists only in the old folder. If the new files were merged into the old folder
    // instead of replacing it, the marker would survive.
    const QString target = path(QStringLiteral("out/disc.dvdmedia"));
    writeBytes(target + QStringLiteral("/old-marker"), "old");

    auto flow = newFlow();
    // Filled on the run's thread from inside the encoder, and read on the main thread only after
    // the join, so it needs no lock.
    std::vector<std::pair<double, double>> atSteps;
    StandInEncoder::Plan plan;
    plan.onStep = [&](double p) { atSteps.emplace_back(p, flow->progress()); };
    burnflow::useStandInEncoder(plan);

    std::vector<double> seen;
    bool made = false;
    std::atomic<bool> done { false };
    std::thread run([&] {
        made = flow->makeMedia(burnflow::oneTitleLibrary(), target);
        done = true;
    });
    ASSERT_TRUE(testsupport::processEventsUntil(
        [&] {
            // The wait condition doubles as a sampler: each time it is evaluated it stores the
            // bar's current value, giving the series that is checked for falls further down.
            seen.push_back(flow->progress());
            return QFileInfo::exists(started);
        },
        std::chrono::seconds(60)));
    // The tool is still held here, so authoring has begun but has added nothing of its own yet.
    EXPECT_DOUBLE_EQ(flow->progress(), 0.9);
    // An empty file is enough, as the fake tool only tests that it exists. From here the real
    // dvdauthor runs.
    writeBytes(go, {});
    ASSERT_TRUE(testsupport::processEventsUntil(
        [&] {
            seen.push_back(flow->progress());
            return done.load();
        },
        std::chrono::seconds(60)));
    // Joining first makes the plain bool written by the thread readable here, and the sample taken
    // afterwards catches the final value even if the last poll came too early.
    run.join();
    seen.push_back(flow->progress());

    ASSERT_TRUE(made) << flow->failureText().toStdString();
    ASSERT_EQ(atSteps.size(), 5u);
    // The encoder's own fraction is scaled by its share: step 0.25 must show as 0.225, step 0.5 as
    // 0.45 and step 1.0 as 0.9.
    for (const auto& [step, progress] : atSteps)
        EXPECT_NEAR(progress, 0.9 * step, 1e-9) << step;
    for (size_t i = 1; i < seen.size(); ++i)
        ASSERT_GE(seen[i], seen[i - 1]) << i;
    EXPECT_DOUBLE_EQ(seen.back(), 0.98);

    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/VIDEO_TS/VIDEO_TS.IFO")));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/old-marker")));
    // Hidden entries are listed too, so a half-built or set-aside folder left beside the target by
    // the swap would show up.
    EXPECT_EQ(QDir(path(QStringLiteral("out"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { QStringLiteral("disc.dvdmedia") });
    auto dvd = LMDVD::open(target);
    ASSERT_TRUE(dvd);
    EXPECT_EQ(dvd->titleSources().size(), 1u);
    EXPECT_TRUE(workFolders().isEmpty());
    EXPECT_TRUE(m_ui->alerts.empty());
}

// A real mkisofs run over an authored folder; the volume is the given name, "My DVD" when
// empty (in ISO 9660 in that standard's characters), and the image replaces an older file at
// the target.
TEST_F(BurnWorkflowTest, MakeIsoNamesTheVolumeAndReplacesTheOldImage)
{
    const QString media = makers::oneTitleDisc();
    ASSERT_FALSE(media.isEmpty());
    // The same name is read back in two ways: as the disc reader reports it, and as the raw field
    // of the primary descriptor holds it. For an empty name these differ, "My DVD" against
    // "MY_DVD".
    const struct {
        QString name;
        QString volume;
        QString isoVolume;
    } cases[] = { { QString(), QStringLiteral("My DVD"), QStringLiteral("MY_DVD") },
        { QStringLiteral("HOLIDAY"), QStringLiteral("HOLIDAY"), QStringLiteral("HOLIDAY") } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume.toStdString());
        const QString iso = path(QStringLiteral("images/disc.iso"));
        // Written in both rounds. In the second it also overwrites the first round's image, so a
        // run that produced nothing could not pass on the earlier result.
        writeBytes(iso, "an older image");
        auto flow = newFlow();
        bool made = false;
        ASSERT_TRUE(burnflow::runOffMain([&] { made = flow->makeIso(media, iso, c.name); }));
        ASSERT_TRUE(made) << flow->failureText().toStdString();
        EXPECT_EQ(volumeOf(iso), c.isoVolume);
        auto dvd = LMDVD::open(iso);
        ASSERT_TRUE(dvd);
        EXPECT_EQ(dvd->volume(), c.volume);
        EXPECT_EQ(dvd->titleSources().size(), 1u);
        EXPECT_EQ(
            QDir(path(QStringLiteral("images"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList { QStringLiteral("disc.iso") });
        // Imaging alone ends at the same 0.98 as making the folder alone does, so the value does
        // not depend on which steps ran before.
        EXPECT_DOUBLE_EQ(flow->progress(), 0.98);
        EXPECT_TRUE(workFolders().isEmpty());
    }
    EXPECT_TRUE(m_ui->alerts.empty());
}

// The first failure stops the run: one alert names the step and the tool, nothing later
// starts, the old products stay byte for byte, no work folder and no tool is left.
TEST_F(BurnWorkflowTest, FailuresNameTheStepAndKeepTheOldProducts)
{
    // One row per step that can break. The encoder row has its text passed on unchanged, while the
    // two tool rows expect a step prefix and the tool's name somewhere in the message.
    const struct {
        const char* name;
        QString encoderFailure;
        QString dvdauthor; // body of a fake, or empty for the real tool
        QString mkisofs;
        QString expectedStart;
        QString expectedTool;
    } cases[] = {
        { "encoder", QStringLiteral("encoding title 1 (title0.dvd): the clip cannot be read"), {}, {},
            QStringLiteral("encoding title 1 (title0.dvd): the clip cannot be read"), {} },
        { "dvdauthor", {}, QStringLiteral("echo 'ERR: no room in the title set' >&2\nexit 1\n"), {},
            QStringLiteral("authoring: "), QStringLiteral("dvdauthor") },
        { "mkisofs", {}, {}, QStringLiteral("echo 'mkisofs: Input/output error' >&2\nexit 2\n"),
            QStringLiteral("imaging: "), QStringLiteral("mkisofs") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_ui->alerts.clear();
        makers::FakeTools tools;
        // Touched by the fakes of tools that must not run. With a failing encoder both dvdauthor
        // and mkisofs are such fakes; with a failing dvdauthor only mkisofs is. When mkisofs
        // itself fails, the burner's load count is what shows that nothing followed.
        const QString laterRan = path(QStringLiteral("later-ran"));
        QFile::remove(laterRan);
        if (!c.dvdauthor.isEmpty())
            tools.add(QStringLiteral("dvdauthor"), c.dvdauthor.toUtf8());
        else if (!c.encoderFailure.isEmpty())
            tools.add(
                QStringLiteral("dvdauthor"), QStringLiteral("/usr/bin/touch '%1'\nexit 0\n").arg(laterRan).toUtf8());
        if (!c.mkisofs.isEmpty())
            tools.add(QStringLiteral("mkisofs"), c.mkisofs.toUtf8());
        else
            tools.add(
                QStringLiteral("mkisofs"), QStringLiteral("/usr/bin/touch '%1'\nexit 0\n").arg(laterRan).toUtf8());
        StandInEncoder::Plan plan;
        plan.failure = c.encoderFailure;
        burnflow::useStandInEncoder(plan);

        const QString media = path(QStringLiteral("out/disc.dvdmedia"));
        const QString iso = path(QStringLiteral("out/disc.iso"));
        writeBytes(media + QStringLiteral("/VIDEO_TS/old.ifo"), "old folder");
        writeBytes(iso, QByteArray(5000, 'i'));
        const auto mediaBefore = snapshot(media);
        const auto isoBefore = snapshot(iso);
        // 2 to the power 32 bytes is 4 GiB, far above the 5000-byte image, so lack of room cannot
        // be the reason the burner stays unused.
        auto burner = std::make_shared<ScriptedBurner>(int64_t(1) << 32);

        auto flow = newFlow();
        const QString fresh = path(QStringLiteral("fresh.dvdmedia"));
        ASSERT_TRUE(burnflow::runOffMain([&] {
            // The mkisofs case images a good folder, so that imaging is what fails.
            if (c.mkisofs.isEmpty())
                flow->makeMedia(burnflow::oneTitleLibrary(), media);
            // The steps are called one after another without looking at their results. The flow
            // itself has to remember the first failure and turn the later calls into no-ops that
            // raise no further alert.
            flow->makeIso(c.mkisofs.isEmpty() ? media : makers::oneTitleDisc(), iso, QString());
            flow->burn(iso, burner);
        }));

        // A failure sets both flags, because it also stops the rest of the run. A cancel by the
        // user sets only the second one, as the next test checks.
        EXPECT_TRUE(flow->isFailed());
        EXPECT_TRUE(flow->isCancelled());
        ASSERT_EQ(m_ui->alerts.size(), 1u) << m_ui->messageTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(m_ui->alerts[0].onMain);
        const QString text = m_ui->alerts[0].informativeText;
        EXPECT_TRUE(text.startsWith(c.expectedStart)) << text.toStdString();
        EXPECT_TRUE(text.contains(c.expectedTool)) << text.toStdString();
        EXPECT_EQ(flow->failureText(), text);
        EXPECT_FALSE(QFileInfo::exists(laterRan));
        EXPECT_EQ(burner->loads(), 0);
        EXPECT_EQ(snapshot(media), mediaBefore);
        EXPECT_EQ(snapshot(iso), isoBefore);
        EXPECT_EQ(QDir(path(QStringLiteral("out"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            (QStringList { QStringLiteral("disc.dvdmedia"), QStringLiteral("disc.iso") }));
        EXPECT_TRUE(workFolders().isEmpty());
    }
}

// A cancel while each step runs ends that step's work (the tool process too), starts nothing
// later and leaves the old products as they were; a cancel is not told as a failure.
TEST_F(BurnWorkflowTest, CancelInEachStepStartsNothingLaterAndKeepsTheOldProducts)
{
    // The order matters: the run below compares steps with <= to decide where to enter the chain,
    // so a new step has to be placed at its position in the workflow.
    enum Step { Encoding, Authoring, Imaging, Burning };
    const struct {
        const char* name;
        Step step;
    } cases[]
        = { { "encoding", Encoding }, { "authoring", Authoring }, { "imaging", Imaging }, { "burning", Burning } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_ui->alerts.clear();
        makers::FakeTools tools;
        const QString pidFile = path(QStringLiteral("tool.pid"));
        const QString laterRan = path(QStringLiteral("later-ran"));
        QFile::remove(pidFile);
        QFile::remove(laterRan);
        // The shell writes its own pid and then becomes sleep by exec, which keeps that pid, so
        // the file names the very process the cancel has to end. Its 600 seconds outlast the
        // 60-second waits, so it cannot simply finish by itself in time.
        const QByteArray hang = QStringLiteral("echo $$ > '%1'\nexec /bin/sleep 600\n").arg(pidFile).toUtf8();
        const QByteArray record = QStringLiteral("/usr/bin/touch '%1'\nexit 1\n").arg(laterRan).toUtf8();
        if (c.step == Authoring)
            tools.add(QStringLiteral("dvdauthor"), hang);
        else if (c.step == Encoding)
            tools.add(QStringLiteral("dvdauthor"), record);
        // The burning round keeps the real mkisofs, because oneTitleIso() builds its image with it
        // further down.
        if (c.step == Imaging)
            tools.add(QStringLiteral("mkisofs"), hang);
        else if (c.step != Burning)
            tools.add(QStringLiteral("mkisofs"), record);

        std::atomic<bool> encoding { false };
        StandInEncoder::Plan plan;
        // Only the encoding round blocks in the encoder, which reports its first step and then
        // sleeps until cancelled. In the authoring round it runs through and hands over to the
        // hanging dvdauthor.
        plan.untilCancelled = c.step == Encoding;
        plan.onStep = [&](double) { encoding = true; };
        burnflow::useStandInEncoder(plan);
        auto burner = std::make_shared<ScriptedBurner>(int64_t(1) << 32);
        // With this outcome the burn makes no progress and never ends by itself; only cancel()
        // moves it from running to failed.
        burner->setOutcomes({ ScriptedBurner::UntilCancelled });
        std::atomic<bool> burning { false };
        burner->onPoll = [&](double) { burning = true; };

        const QString media = path(QStringLiteral("out/disc.dvdmedia"));
        const QString iso = path(QStringLiteral("out/disc.iso"));
        writeBytes(media + QStringLiteral("/VIDEO_TS/old.ifo"), "old folder");
        const QString oldIso = c.step == Burning ? oneTitleIso() : QString();
        if (oldIso.isEmpty())
            writeBytes(iso, QByteArray(5000, 'i'));
        else
            QFile::copy(oldIso, iso);
        const auto mediaBefore = snapshot(media);
        const auto isoBefore = snapshot(iso);

        auto flow = newFlow();
        std::atomic<bool> done { false };
        std::thread run([&] {
            // Encoding and authoring enter at makeMedia, imaging enters at makeIso, and burning
            // runs the last call alone. The calls after the cancelled step are still made, and
            // they must do nothing.
            if (c.step <= Authoring)
                flow->makeMedia(burnflow::oneTitleLibrary(), media);
            if (c.step <= Imaging)
                flow->makeIso(c.step == Imaging ? makers::oneTitleDisc() : media, iso, QString());
            flow->burn(iso, burner);
            done = true;
        });
        const bool running = testsupport::processEventsUntil(
            [&] {
                // Each step has its own sign of being under way: a flag set from the run's thread
                // for the encoder and the burner, the pid file for the two tools. Cancelling
                // earlier could hit the step before the intended one.
                switch (c.step) {
                case Encoding:
                    return encoding.load();
                case Authoring:
                case Imaging:
                    return QFileInfo::exists(pidFile);
                case Burning:
                    return burning.load();
                }
                return false;
            },
            std::chrono::seconds(60));
        // The cancel is sent even if the wait timed out, and the asserts come only after the join.
        // An assert that returned earlier would destroy a joinable thread, which terminates the
        // whole program.
        flow->cancel();
        const bool ended = testsupport::processEventsUntil([&] { return done.load(); }, std::chrono::seconds(60));
        run.join();
        ASSERT_TRUE(running);
        ASSERT_TRUE(ended);

        EXPECT_TRUE(flow->isCancelled());
        EXPECT_FALSE(flow->isFailed());
        EXPECT_FALSE(flow->burnSuccess());
        if (c.step == Authoring || c.step == Imaging) {
            EXPECT_TRUE(processGone(pidFile));
        }
        EXPECT_FALSE(QFileInfo::exists(laterRan));
        // Counts images the burner accepted, so it is 1 only where the burn itself was
        // interrupted.
        EXPECT_EQ(burner->burns(), c.step == Burning ? 1 : 0);
        // A burn cut short is told with the burner's status, never with a retry sheet.
        if (c.step == Burning) {
            EXPECT_EQ(m_ui->messageTexts(), QStringList { QStringLiteral("DVD Burn Failed") });
        } else {
            EXPECT_TRUE(m_ui->alerts.empty()) << m_ui->messageTexts().join(QLatin1Char('|')).toStdString();
        }
        EXPECT_EQ(snapshot(media), mediaBefore);
        EXPECT_EQ(snapshot(iso), isoBefore);
        EXPECT_TRUE(workFolders().isEmpty());
    }
}

// The burn's checks and answers with a scripted burner and short pauses.
TEST_F(BurnWorkflowTest, BurnChecksSpaceTriesFiveTimesAndRetriesFromTheSheet)
{
    const QString iso = oneTitleIso();
    ASSERT_FALSE(iso.isEmpty());
    const int64_t size = QFileInfo(iso).size();
    const QString missing = path(QStringLiteral("missing.iso"));

    // Each row gives the image, the disc's room, how many loads are refused, how accepted burns
    // end and the answer to the retry sheet, then the alerts in order, the load attempts and the
    // result. Room must be strictly greater than the image: a disc of exactly its size is turned
    // down before any load. INT_MAX refusals never run out, so the five loads come from the
    // workflow's own limit.
    const struct {
        const char* name;
        QString image;
        int64_t space;
        int refusals;
        std::vector<ScriptedBurner::Outcome> outcomes;
        bool retry;
        QStringList alerts;
        int loads;
        bool success;
    } cases[] = {
        { "an exact fit is refused", iso, size, 0, {}, true, { QStringLiteral("DVD Disc space is not enough.") }, 0,
            false },
        { "one byte more burns", iso, size + 1, 0, {}, true, { QStringLiteral("DVD Burn Success") }, 1, true },
        { "five refusals", iso, size + 1, INT_MAX, {}, true, { QStringLiteral("DVD Burn Failed") }, 5, false },
        { "a missing image is not tried", missing, size + 1, 0, {}, true, { QStringLiteral("DVD Burn Failed") }, 0,
            false },
        { "retry after a blank disc", iso, size + 1, 0, { ScriptedBurner::Fail, ScriptedBurner::Finish }, true,
            { QStringLiteral("Burn Failed"), QStringLiteral("DVD Burn Success") }, 2, true },
        { "cancel on the sheet ends quietly", iso, size + 1, 0, { ScriptedBurner::Fail }, false,
            { QStringLiteral("Burn Failed") }, 1, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_ui->alerts.clear();
        m_ui->sheetStates.clear();
        m_ui->retrySheet = c.retry;
        auto burner = std::make_shared<ScriptedBurner>(c.space);
        burner->setRefusals(c.refusals);
        burner->setOutcomes(c.outcomes);
        // After a failed burn the first two looks find the disc still used and the third finds it
        // blank.
        burner->setBlankAfterLooks(3);
        auto flow = newFlow();
        ASSERT_TRUE(burnflow::runOffMain([&] { flow->burn(c.image, burner); }));

        EXPECT_EQ(m_ui->messageTexts(), c.alerts);
        // Refused attempts count as loads too, which is how the five tries become visible.
        EXPECT_EQ(burner->loads(), c.loads);
        EXPECT_EQ(flow->burnSuccess(), c.success);
        // The burn is called off the main thread, yet preparing the burner and loading the image
        // must both be passed to the main thread.
        EXPECT_FALSE(burner->offMainDiscWork());
        // No question about room means that the image's existence is checked first.
        if (c.image == missing) {
            EXPECT_EQ(burner->spaceQueries(), 0);
        }
        if (c.refusals > 0) {
            // Exists, one title, the image's and the disk's megabytes, the path.
            const QRegularExpression pattern(
                QStringLiteral("^ISO File Error 1:1 %1M disk:\\d+\\.\\dM \\niso path %2$")
                    .arg(QRegularExpression::escape(QString::asprintf("%.1f", double(size) / 1024 / 1024)),
                        QRegularExpression::escape(iso)));
            EXPECT_TRUE(pattern.match(m_ui->alerts.back().informativeText).hasMatch())
                << m_ui->alerts.back().informativeText.toStdString();
        }
        if (c.image == missing) {
            EXPECT_TRUE(
                m_ui->alerts.back().informativeText.startsWith(QStringLiteral("ISO File Error 0:0 0.0M disk:")));
        }
        if (c.outcomes.size() == 2) {
            // "Retry" stays off until the third look finds a blank disc with room.
            ASSERT_EQ(m_ui->sheetStates.size(), 1u);
            // The first entry is the state the sheet opened with, the other three are the results
            // of the looks: 3 counts down to 2, to 1, then to 0, where the disc turns blank.
            // Enabling the button is also what makes the table answer "Retry".
            EXPECT_EQ(m_ui->sheetStates[0], (std::vector<bool> { false, false, false, true }));
        }
        for (const auto& shown : m_ui->alerts)
            EXPECT_TRUE(shown.onMain);
    }
}

// Work never goes into a temporary folder that is not privately ours (here a link to a shared
// folder): the step fails, saying so, and the target stays.
TEST_F(BurnWorkflowTest, MakeMediaRefusesAWorkFolderThatIsNotOurs)
{
    const QString shared = path(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    // The link takes the place of the temporary folder itself, so this has to happen before
    // anything creates that folder; the assert would catch a name already taken.
    ASSERT_TRUE(QFile::link(shared, FileManagerExtention::tempUsedFileDirectory()));
    const QString target = path(QStringLiteral("out/disc.dvdmedia"));
    writeBytes(target + QStringLiteral("/VIDEO_TS/old.ifo"), "old folder");
    const auto before = snapshot(target);

    auto flow = newFlow();
    // Starts as true so that the false checked below can only come from makeMedia.
    bool made = true;
    ASSERT_TRUE(burnflow::runOffMain([&] { made = flow->makeMedia(burnflow::oneTitleLibrary(), target); }));
    EXPECT_FALSE(made);
    ASSERT_EQ(m_ui->alerts.size(), 1u);
    EXPECT_TRUE(m_ui->alerts[0].informativeText.startsWith(QStringLiteral("authoring: the work folder cannot be made")))
        << m_ui->alerts[0].informativeText.toStdString();
    // Nothing was written through the link, not even a work folder that was removed from the
    // target's side later.
    EXPECT_TRUE(QDir(shared).isEmpty());
    EXPECT_EQ(snapshot(target), before);
}

// The burn step over the real burner on a "stdio:" pseudo-drive writes the image byte for byte.
TEST_F(BurnWorkflowTest, RealBurnerWritesTheImageToAStdioDrive)
{
    const QString iso = oneTitleIso();
    ASSERT_FALSE(iso.isEmpty());
    const QString disc = path(QStringLiteral("drive.bin"));
    // The burner is a shared object that outlives this test, so the added address has to be taken
    // out again. The single device expected below is this pseudo-drive.
    pf::burn::Burner::shared().setExtraAddresses({ QStringLiteral("stdio:") + disc });
    auto burn = std::make_shared<DVDBurn>();
    const auto devices = burn->devices();
    ASSERT_EQ(devices.size(), 1u);
    burn->setDevice(devices.front());

    auto flow = newFlow();
    const bool ended = burnflow::runOffMain([&] { flow->burn(iso, burn); });
    // Reset before the results are checked, so a failing check after this point does not leave the
    // address behind for later tests.
    pf::burn::Burner::shared().setExtraAddresses({});
    ASSERT_TRUE(ended);
    EXPECT_EQ(m_ui->messageTexts(), QStringList { QStringLiteral("DVD Burn Success") });
    EXPECT_TRUE(flow->burnSuccess());
    EXPECT_EQ(burnsupport::readAll(disc), burnsupport::readAll(iso));
}

// Every call names a new work folder in the private temporary folder.
TEST_F(BurnWorkflowTest, WorkPathIsNewOnEveryCall)
{
    const QString first = BurnDVDWorkflow::workPath();
    const QString second = BurnDVDWorkflow::workPath();
    EXPECT_NE(first, second);
    // The name is "temp-", digits, a dot and exactly six digits. The leftover checks in the other
    // tests list "temp-*", so they find work folders only as long as the names keep that prefix.
    for (const QString& work : { first, second }) {
        EXPECT_EQ(QFileInfo(work).absolutePath(), QDir(FileManagerExtention::tempUsedFileDirectory()).absolutePath());
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^temp-\\d+\\.\\d{6}$")).match(QFileInfo(work).fileName()).hasMatch())
            << work.toStdString();
    }
}
