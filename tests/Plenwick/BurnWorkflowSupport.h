// Shared by the production workflow and burn window tests: a private home and temporary
// folder, a one-title disc whose stream a stand-in encoder lays down, a person answering from
// a table, and a burner whose disc and answers the test scripts.
#pragma once

#include "Selvedan/MakerSupport.h"
#include "support/BurnSupport.h"
#include "support/PrivateHome.h"

#include "DVDProduction/BurnDVDBurner.h"
#include "DVDProduction/BurnDVDEncoder.h"
#include "DVDProduction/BurnDVDUserInterface.h"
#include "DVDProduction/BurnDVDWorkflow.h"

#include "AppExtention/Function/FileManagerExtention.h"
#include "Core/Application.h"
#include "Core/MainThread.h"
#include "DVDLibrary/DVDChapterVideo.h"
#include "DVDLibrary/DVDLibrary.h"
#include "DVDLibrary/DVDTitleVideo.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace burnflow {

class ChapterStub : public pf::Object, public DVDChapterVideo {
    PF_OBJECT_NO_KEYS(ChapterStub, pf::Object)
public:
    std::vector<pf::ObjectRef> titles() const override { return {}; }
    double duration() const override { return 3.0; }
};

class TitleStub : public pf::Object, public DVDTitleVideo {
    PF_OBJECT_NO_KEYS(TitleStub, pf::Object)
public:
    bool isWarningVideo() const override { return false; }
    std::vector<pf::ObjectRef> chapters() const override { return { chapter }; }
    double duration() const override { return 3.0; }
    pf::ObjectRef chapter = std::make_shared<ChapterStub>();
};

// One 3 s NTSC title without menus: the stand-in encoder lays down its stream.
inline std::shared_ptr<DVDLibrary> oneTitleLibrary()
{
    auto library = std::make_shared<DVDLibrary>();
    library->setFormat(0);
    library->setNoMenu(true);
    library->setTitles({ std::make_shared<TitleStub>() });
    return library;
}

// Stands in for the stream encoder: walks its progress steps, telling the test at each, then
// copies the title stream in; or fails at a step; or runs until cancelled.
class StandInEncoder : public production::BurnDVDEncoder {
public:
    struct Plan {
        std::vector<double> steps { 0.0, 0.25, 0.5, 0.75, 1.0 };
        // Called on the run's thread after each step's progress is set.
        std::function<void(double)> onStep;
        // Non-empty: fail after the first step with this text.
        QString failure;
        // Run until cancelled after the first step.
        bool untilCancelled = false;
    };

    explicit StandInEncoder(Plan plan)
        : m_plan(std::move(plan))
    {
    }

    void makeDVDVideo(const std::shared_ptr<DVDLibrary>&, const QString& folder) override
    {
        for (double step : m_plan.steps) {
            if (m_cancelled)
                return;
            m_progress = step;
            if (m_plan.onStep)
                m_plan.onStep(step);
            if (!m_plan.failure.isEmpty()) {
                m_failed = true;
                return;
            }
            if (m_plan.untilCancelled) {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_cancelled.load(); });
                return;
            }
        }
        QFile::copy(makers::titleStream(), folder + QStringLiteral("/title0.dvd"));
    }
    double progress() const override { return m_progress; }
    void cancel() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_cancelled = true;
        }
        m_wake.notify_all();
    }
    bool isFailed() const override { return m_failed; }
    QString failureText() const override { return m_failed ? m_plan.failure : QString(); }

private:
    Plan m_plan;
    std::atomic<double> m_progress { 0 };
    std::atomic<bool> m_cancelled { false };
    std::atomic<bool> m_failed { false };
    std::mutex m_mutex;
    std::condition_variable m_wake;
};

inline void useStandInEncoder(StandInEncoder::Plan plan = {})
{
    BurnDVDWorkflow::setEncoderFactory([plan] { return std::make_unique<StandInEncoder>(plan); });
}

// The person at the computer: every alert is recorded and answered from a table (button
// index by message text, the first button otherwise). The retry sheet is answered "Retry" as
// soon as the workflow enables it, or "Cancel" at once.
class TableUserInterface : public production::BurnDVDUserInterface {
public:
    struct Shown {
        QString messageText;
        QString informativeText;
        bool onMain = false;
    };

    std::map<QString, int> answers;
    bool retrySheet = true;
    // Runs on the main thread before an alert is answered.
    std::function<void(const production::BurnDVDAlert&)> onAlert;

    std::vector<Shown> alerts;
    std::vector<std::vector<bool>> sheetStates; // per sheet: every enable sent, starting disabled
    std::vector<QString> revealed;
    int ratingPrompts = 0;

    int runAlert(const production::BurnDVDAlert& alert) override
    {
        alerts.push_back({ alert.messageText, alert.informativeText, pf::MainThread::isMainThread() });
        if (onAlert)
            onAlert(alert);
        const auto it = answers.find(alert.messageText);
        return it == answers.end() ? 0 : it->second;
    }

    std::shared_ptr<production::BurnDVDSheet> beginSheet(
        const production::BurnDVDAlert& alert, bool enabled, std::function<void(int64_t)> didEnd) override
    {
        alerts.push_back({ alert.messageText, alert.informativeText, pf::MainThread::isMainThread() });
        sheetStates.push_back({ enabled });
        auto sheet = std::make_shared<Sheet>(this, sheetStates.size() - 1, std::move(didEnd));
        if (!retrySheet)
            pf::MainThread::post([end = sheet->didEnd] { end(kAlertAlternateReturn); });
        return sheet;
    }

    void selectInFileViewer(const QString& path) override { revealed.push_back(path); }
    void showRateApplicationWindow() override { ++ratingPrompts; }

    QStringList messageTexts() const
    {
        QStringList out;
        for (const Shown& shown : alerts)
            out << shown.messageText;
        return out;
    }

private:
    struct Sheet : production::BurnDVDSheet {
        Sheet(TableUserInterface* ui, size_t index, std::function<void(int64_t)> end)
            : ui(ui)
            , index(index)
            , didEnd(std::move(end))
        {
        }
        void setDefaultButtonEnabled(bool enabled) override
        {
            ui->sheetStates[index].push_back(enabled);
            if (enabled && ui->retrySheet && !ended) {
                ended = true;
                pf::MainThread::post([end = didEnd] { end(kAlertDefaultReturn); });
            }
        }
        TableUserInterface* ui;
        size_t index;
        std::function<void(int64_t)> didEnd;
        bool ended = false;
    };
};

// A burner whose disc and answers the test scripts. A burn advances a quarter each time its
// end is asked about, then finishes or fails as planned; a written or failed disc is no longer
// blank until a new one is inserted (by hand, or by itself after some looks at a failure).
class ScriptedBurner : public production::BurnDVDBurner {
public:
    enum Outcome { Finish, Fail, UntilCancelled };

    explicit ScriptedBurner(int64_t writableSpace)
        : m_space(writableSpace)
    {
    }

    void setRefusals(int refusals)
    {
        std::lock_guard lock(m_mutex);
        m_refusals = refusals;
    }
    void setOutcomes(std::vector<Outcome> outcomes)
    {
        std::lock_guard lock(m_mutex);
        m_outcomes = std::move(outcomes);
    }
    // After a failed burn the disc turns blank again after this many looks.
    void setBlankAfterLooks(int looks)
    {
        std::lock_guard lock(m_mutex);
        m_blankAfterLooks = looks;
    }
    void insertBlankDisc()
    {
        std::lock_guard lock(m_mutex);
        m_blank = true;
    }
    // Called at each look at a running burn's end, on the burn step's thread.
    std::function<void(double)> onPoll;

    int loads() const { return m_loads.load(); }
    int burns() const { return m_burns.load(); }
    int spaceQueries() const { return m_spaceQueries.load(); }
    bool offMainDiscWork() const { return m_offMainDiscWork.load(); }

    bool mediaIsBlank() const override
    {
        std::lock_guard lock(m_mutex);
        if (!m_blank && m_looksUntilBlank > 0 && --m_looksUntilBlank == 0)
            m_blank = true;
        return m_blank;
    }
    int64_t mediaWritableSpace() const override
    {
        ++m_spaceQueries;
        return m_space;
    }
    void prepareForBurn() override
    {
        checkMain();
        std::lock_guard lock(m_mutex);
        m_state = Idle;
        m_progress = 0;
    }
    bool burnISOPath(const QString& path) override
    {
        checkMain();
        ++m_loads;
        std::lock_guard lock(m_mutex);
        if (m_refusals > 0) {
            --m_refusals;
            return false;
        }
        if (!QFileInfo(path).isFile())
            return false;
        ++m_burns;
        m_outcome = m_outcomes.empty() ? Finish : m_outcomes.front();
        if (!m_outcomes.empty())
            m_outcomes.erase(m_outcomes.begin());
        m_state = Running;
        m_blank = false;
        return true;
    }
    bool isFinished() const override
    {
        advance();
        std::lock_guard lock(m_mutex);
        return m_state == Finished;
    }
    bool isFailed() const override
    {
        std::lock_guard lock(m_mutex);
        return m_state == Failed;
    }
    double progress() override
    {
        std::lock_guard lock(m_mutex);
        return m_progress;
    }
    void cancel() override
    {
        std::lock_guard lock(m_mutex);
        if (m_state == Running)
            endLocked(Failed);
    }
    QString statusText() const override
    {
        std::lock_guard lock(m_mutex);
        return QStringLiteral("{phase = %1; percent = %2;}")
            .arg(m_state == Failed ? QStringLiteral("failed") : QStringLiteral("other"))
            .arg(m_progress);
    }

private:
    enum State { Idle, Running, Finished, Failed };

    void checkMain()
    {
        if (!pf::MainThread::isMainThread())
            m_offMainDiscWork = true;
    }
    void endLocked(State state)
    {
        m_state = state;
        if (state == Failed)
            m_looksUntilBlank = m_blankAfterLooks;
    }
    void advance() const
    {
        double progress;
        {
            std::lock_guard lock(m_mutex);
            if (m_state != Running)
                return;
            if (m_outcome != UntilCancelled)
                m_progress = std::min(1.0, m_progress + 0.25);
            progress = m_progress;
        }
        if (onPoll)
            onPoll(progress);
        std::lock_guard lock(m_mutex);
        if (m_state == Running && m_progress >= 1.0)
            const_cast<ScriptedBurner*>(this)->endLocked(m_outcome == Finish ? Finished : Failed);
    }

    mutable std::mutex m_mutex;
    const int64_t m_space;
    int m_refusals = 0;
    std::vector<Outcome> m_outcomes;
    Outcome m_outcome = Finish;
    mutable State m_state = Idle;
    mutable double m_progress = 0;
    mutable bool m_blank = true;
    int m_blankAfterLooks = 1;
    mutable int m_looksUntilBlank = 0;
    std::atomic<int> m_loads { 0 };
    std::atomic<int> m_burns { 0 };
    mutable std::atomic<int> m_spaceQueries { 0 };
    std::atomic<bool> m_offMainDiscWork { false };
};

// A private home, temporary folder and identifier, the stand-in encoder and short burn
// intervals for each test.
class ProductionTest : public testsupport::PrivateHomeTest {
protected:
    ProductionTest()
        : PrivateHomeTest(QStringLiteral("org.plenwick.burntest"))
    {
    }

    void SetUp() override
    {
        PrivateHomeTest::SetUp();
        if (HasFatalFailure())
            return;
        m_intervals = BurnDVDWorkflow::defaultIntervals();
        BurnDVDWorkflow::setDefaultIntervals(
            { std::chrono::milliseconds(1), std::chrono::milliseconds(2), std::chrono::milliseconds(2) });
        useStandInEncoder();
    }

    void TearDown() override
    {
        BurnDVDWorkflow::setEncoderFactory({});
        BurnDVDWorkflow::setDefaultIntervals(m_intervals);
        PrivateHomeTest::TearDown();
    }

    // Work folders ("temp-...") left in the private temporary folder.
    static QStringList workFolders()
    {
        return QDir(FileManagerExtention::tempUsedFileDirectory())
            .entryList({ QStringLiteral("temp-*") }, QDir::AllEntries);
    }

    // Every file under a folder (or the file itself) with its bytes.
    static std::map<QString, QByteArray> snapshot(const QString& item)
    {
        std::map<QString, QByteArray> out;
        if (QFileInfo(item).isFile()) {
            out[QString()] = burnsupport::readAll(item);
            return out;
        }
        QDirIterator it(item, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            out[QDir(item).relativeFilePath(file)] = burnsupport::readAll(file);
        }
        return out;
    }

    static void writeBytes(const QString& file, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    BurnDVDWorkflow::Intervals m_intervals;
};

// Runs the work on a thread of its own while the main loop turns, as the window does.
inline bool runOffMain(const std::function<void()>& work, std::chrono::seconds timeout = std::chrono::seconds(120))
{
    std::atomic<bool> done { false };
    std::thread thread([&] {
        work();
        done = true;
    });
    const bool ended = testsupport::processEventsUntil([&] { return done.load(); }, timeout);
    thread.join();
    return ended;
}

} // namespace burnflow
