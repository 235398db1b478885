/*
 * Drives a helper process through TaskHelperCtrl and checks its naming, its start and end, and the
 * answers to its calls. A controller owns a named local service; runHelper starts the program,
 * which connects back some time later, so tests wait for isConnected() before calling. Answers
 * come back as pf::Value, and a call that cannot be answered gives nil. The folder where helpers
 * are looked up is shared by the whole process, so the fixture sets it before each test and clears
 * it afterwards. Two tests need no running helper: they cover service names and the forwarding of
 * class methods.
 */
#include "Korrafin/Extras/TaskHelperCtrl.h"
#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Extras/LMHelperProgram.h"
#include "Korrafin/Extras/LMTaskClassWrapper.h"
#include "Korrafin/Extras/LMTaskConnection.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Turns an array answer into a list that EXPECT_EQ can compare.
QStringList strings(const pf::Value& value)
{
    QStringList list;
    for (const pf::Value& item : value.toArray())
        list << item.toString();
    return list;
}

// The macros come from the build and must be quoted strings, because they are joined with the
// literals after them.
const QString kStandIn = QStringLiteral(PLENWICK_STANDIN_DIR "/task_helper_standin");
const QString kBuiltHelper = QStringLiteral(PLENWICK_PROGRAM_DIR "/task_helper");

} // namespace

TEST(TaskHelperCtrl, ServiceNamesFollowTheCounterAndThePrefix)
{
    // ":pid" becomes the number and ":name" becomes "_OpenStep"; a template without ":name" gets
    // only the number.
    EXPECT_EQ(TaskHelperCtrl::serviceNameFromTemplate(QStringLiteral("zelquor-task-helper-1-:pid-:name"), 4242),
        QStringLiteral("zelquor-task-helper-1-4242-_OpenStep"));
    EXPECT_EQ(TaskHelperCtrl::serviceNameFromTemplate(QStringLiteral("P.mach-1-:pid"), 4242),
        QStringLiteral("P.mach-1-4242"));
    EXPECT_EQ(TaskHelperCtrl::prefixForTaskHelperNameKey(), QStringLiteral("zelquor-task-name"));

    // The variable could be set in the environment of the test run, which would change the form of
    // the first names.
    qunsetenv("zelquor-task-name");
    const auto first = TaskHelperCtrl::helper();
    const auto second = TaskHelperCtrl::helper();
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString template1 = first->mach_name();
    ASSERT_TRUE(template1.startsWith(QStringLiteral("zelquor-task-helper-"))) << template1.toStdString();
    ASSERT_TRUE(template1.endsWith(QStringLiteral("-:pid-:name")));
    // Split at "-", a template such as "zelquor-task-helper-7-:pid-:name" has its counter in field
    // 3. The counter is shared by the controllers of the process, so the test takes the first
    // value as it finds it and expects later ones relative to it.
    const int n = template1.section(QLatin1Char('-'), 3, 3).toInt();
    EXPECT_GE(n, 1);
    EXPECT_EQ(first->serviceName(), QStringLiteral("zelquor-task-helper-%1-%2-_OpenStep").arg(n).arg(pid));
    EXPECT_EQ(second->mach_name(), QStringLiteral("zelquor-task-helper-%1-:pid-:name").arg(n + 1));
    // The service listens as soon as the controller exists, before any helper has been started.
    EXPECT_TRUE(QFileInfo::exists(LMTaskConnection::socketPathForServiceName(first->serviceName())));

    qputenv("zelquor-task-name", "org.example.tasks");
    const auto prefixed = TaskHelperCtrl::helper();
    // The prefix is read when the controller is made, so the names checked below survive the
    // removal of the variable.
    qunsetenv("zelquor-task-name");
    // Both forms of name draw on the same counter, so this third controller gets n + 2.
    EXPECT_EQ(prefixed->mach_name(), QStringLiteral("org.example.tasks.mach-%1-:pid").arg(n + 2));
    EXPECT_EQ(prefixed->serviceName(), QStringLiteral("org.example.tasks.mach-%1-%2").arg(n + 2).arg(pid));
    EXPECT_EQ(first->default_helper_name(), QStringLiteral("task_helper"));
}

TEST(TaskClassWrapper, ForwardsToTheNamedClass)
{
    ASSERT_TRUE(LMTaskClass::registerClassMethod(QStringLiteral("WrapperTestMath"), QStringLiteral("twice:"),
        [](const pf::ValueArray& args) { return pf::Value(args[0].toInt64() * 2); }));
    // A second registration under the same name is refused and the first stays in force, which is
    // why 21 gives 42 below and not 0.
    EXPECT_FALSE(LMTaskClass::registerClassMethod(QStringLiteral("WrapperTestMath"), QStringLiteral("twice:"),
        [](const pf::ValueArray&) { return pf::Value(0); }));

    LMTaskClassWrapper wrapper;
    wrapper.updateClassName(QStringLiteral("WrapperTestMath"));
    ASSERT_TRUE(wrapper.getRealClass());
    // The signature holds the number of arguments, one for each colon in the selector.
    EXPECT_EQ(wrapper.methodSignatureForSelector(QStringLiteral("twice:")), LMTaskMethodSignature { 1 });
    // The wrapper's own method has a signature too, so a remote caller can choose the class
    // through the same route.
    EXPECT_EQ(wrapper.methodSignatureForSelector(QStringLiteral("updateClassName:")), LMTaskMethodSignature { 1 });
    EXPECT_FALSE(wrapper.methodSignatureForSelector(QStringLiteral("thrice:")));
    EXPECT_EQ(wrapper.forwardInvocation(QStringLiteral("twice:"), { pf::Value(21) }).toInt64(), 42);
    // Too few arguments give nil before the method runs; the lambda would otherwise read args[0]
    // of an empty array.
    EXPECT_TRUE(wrapper.forwardInvocation(QStringLiteral("twice:"), {}).isNil());
    EXPECT_TRUE(wrapper.forwardInvocation(QStringLiteral("thrice:"), { pf::Value(1) }).isNil());

    // An archivable class is known, without class methods.
    wrapper.forwardInvocation(QStringLiteral("updateClassName:"), { pf::Value(QStringLiteral("VideoJoinerItem")) });
    // The selector is handled by the wrapper itself and not passed on to the class it stood for
    // until now.
    EXPECT_EQ(wrapper.name(), QStringLiteral("VideoJoinerItem"));
    ASSERT_TRUE(wrapper.getRealClass());
    EXPECT_FALSE(wrapper.methodSignatureForSelector(QStringLiteral("twice:")));

    // No such class: everything goes to nil.
    wrapper.updateClassName(QStringLiteral("NoSuchClassAnywhere"));
    EXPECT_FALSE(wrapper.getRealClass());
    EXPECT_FALSE(wrapper.methodSignatureForSelector(QStringLiteral("twice:")));
    EXPECT_TRUE(wrapper.forwardInvocation(QStringLiteral("twice:"), { pf::Value(21) }).isNil());
}

class HelperProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_programs.isValid());
        LMHelperProgram::setExecutableFolder(m_programs.path());
    }
    // The setting outlives the test, and the temporary folder is about to be deleted, so the empty
    // path must replace it.
    void TearDown() override { LMHelperProgram::setExecutableFolder({}); }
    void useBuiltHelper() { LMHelperProgram::setExecutableFolder(QStringLiteral(PLENWICK_PROGRAM_DIR)); }
    // A helper that dies or hangs during a call on purpose.
    void installStandIn() { ASSERT_TRUE(QFile::link(kStandIn, m_programs.filePath(QStringLiteral("task_helper")))); }
    QTemporaryDir m_programs;
};

TEST_F(HelperProgram, HelperConnectsAndAnswers)
{
    useBuiltHelper();
    auto ctrl = TaskHelperCtrl::helper();
    EXPECT_FALSE(ctrl->isStarted());
    // The two flags reach the program as start arguments, so they have to be set before runHelper.
    ctrl->updateHelperApp(true, true);
    ctrl->runHelper();
    EXPECT_TRUE(ctrl->isStarted());
    // isStarted() is true as soon as the process runs; the connection comes later and has to be
    // waited for.
    ASSERT_TRUE(testsupport::waitUntil([&] { return ctrl->isConnected(); }));
    EXPECT_FALSE(ctrl->isDisConnected());
    // The service name is passed as the unexpanded template, followed by one argument for each
    // flag.
    EXPECT_EQ(strings(ctrl->helperTaskName(QStringLiteral("arguments"))),
        QStringList({ ctrl->mach_name(), QStringLiteral("helper.app.run"), QStringLiteral("helper.app.background") }));
    // The tasks of its table, by name and as class methods of "TaskHelper".
    EXPECT_EQ(ctrl->helperTaskName(QStringLiteral("processIdentifier")).toInt64(), ctrl->taskProcessId());
    EXPECT_EQ(
        ctrl->helperTaskNameSelector(QStringLiteral("TaskHelper"), QStringLiteral("processIdentifier")).toInt64(),
        ctrl->taskProcessId());
    // The helper reports the library versions it runs with, which must equal those this test was
    // compiled against.
    const pf::Value versions = ctrl->helperTaskName(QStringLiteral("mediaLibraries"));
    const auto avformat = versions.toDictionary().find(QStringLiteral("avformat"));
    ASSERT_NE(avformat, versions.toDictionary().end());
    EXPECT_EQ(avformat->second.toString(), QStringLiteral("%1.%2.%3")
                                               .arg(LIBAVFORMAT_VERSION_MAJOR)
                                               .arg(LIBAVFORMAT_VERSION_MINOR)
                                               .arg(LIBAVFORMAT_VERSION_MICRO));
    // The lowered priority the background mode asks for.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(ctrl->taskProcessId()));
    ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
    const QByteArray fields = stat.readAll();
    // The program name stands in parentheses and may contain spaces, so counting starts after the
    // last ")". The first field there is number 3 of the line, so index 16 is number 19, the nice
    // value.
    EXPECT_EQ(fields.mid(fields.lastIndexOf(')') + 2).split(' ').value(16), QByteArray("10"));
    // An unknown class, an unknown method of a known class and an unknown task all end in nil, and
    // the helper goes on serving.
    EXPECT_TRUE(ctrl->helperTaskNameSelector(QStringLiteral("NoSuchClassAnywhere"), QStringLiteral("answer")).isNil());
    EXPECT_TRUE(ctrl->helperTaskNameSelector(QStringLiteral("TaskHelper"), QStringLiteral("answer")).isNil());
    EXPECT_TRUE(ctrl->helperTaskName(QStringLiteral("unknown task")).isNil());

    // The library that holds a class here is loaded there; one that is not there loads nothing.
    const QString library = TaskHelperCtrl::frameworkPathForClass(QStringLiteral("VideoJoinerItem"));
    EXPECT_TRUE(QFileInfo(library).fileName().startsWith(QStringLiteral("libKorrafin"))) << library.toStdString();
    ctrl->loadFrameworkForClass(QStringLiteral("VideoJoinerItem"));
    ctrl->loadFrameworkForClass(QStringLiteral("NoSuchClassAnywhere"));
    ctrl->loadFrameworkPath(QStringLiteral("/opt/x/libwork.so"));
    // Three load requests leave one entry: the unknown class has no library, and a path that
    // cannot be loaded is not listed.
    EXPECT_EQ(strings(ctrl->helperTaskName(QStringLiteral("frameworks"))), QStringList({ library }));

    // A second start does nothing while one runs; after terminate the same service takes a new one.
    const qint64 pid = ctrl->taskProcessId();
    // The unchanged process id below proves that this call started nothing.
    ctrl->runHelperName(QStringLiteral("task_helper"), false, false);
    EXPECT_EQ(ctrl->taskProcessId(), pid);
    const QString service = ctrl->serviceName();
    ctrl->terminate();
    EXPECT_FALSE(ctrl->isStarted());
    EXPECT_FALSE(ctrl->isConnected());
    EXPECT_TRUE(ctrl->helperTaskName(QStringLiteral("arguments")).isNil());
    ctrl->runHelperName(kBuiltHelper, false, false); // a name with "/" is a path
    ASSERT_TRUE(testsupport::waitUntil([&] { return ctrl->isConnected(); }));
    EXPECT_NE(ctrl->taskProcessId(), pid);
    // The service belongs to the controller and not to the process, so its name outlasts
    // terminate.
    EXPECT_EQ(ctrl->serviceName(), service);
    // The flags are those of this start; the two set earlier through updateHelperApp do not carry
    // over.
    EXPECT_EQ(strings(ctrl->helperTaskName(QStringLiteral("arguments"))), QStringList({ ctrl->mach_name() }));
}

TEST_F(HelperProgram, OnlyTheStartedHelperIsTakenAsTheClient)
{
    useBuiltHelper();
    auto ctrl = TaskHelperCtrl::helper();
    // Another program of ours that finds the service: the same helper, started by this process
    // but not by the controller. It is turned away, and it ends when its connection closes.
    auto intruder = [&] {
        // The helper has to end by itself once it is refused, and with a normal exit, since the
        // test never kills it.
        QProcess other;
        other.start(kBuiltHelper, { ctrl->mach_name() });
        EXPECT_TRUE(other.waitForStarted(30000));
        EXPECT_TRUE(other.waitForFinished(60000));
        EXPECT_EQ(other.exitStatus(), QProcess::NormalExit);
    };
    // With no helper started there is no process id to match, so even a well-behaved program is
    // refused.
    intruder();
    EXPECT_FALSE(ctrl->isConnected());

    ctrl->runHelper();
    ASSERT_TRUE(testsupport::waitUntil([&] { return ctrl->isConnected(); }));
    // The second attempt comes while the right client is connected, and must neither replace nor
    // disturb it.
    intruder();
    EXPECT_EQ(ctrl->helperTaskName(QStringLiteral("processIdentifier")).toInt64(), ctrl->taskProcessId());
    EXPECT_EQ(ctrl->client()->processIdentifier(), ctrl->taskProcessId());
}

TEST_F(HelperProgram, MissingHelperStartsNothing)
{
    auto ctrl = TaskHelperCtrl::helper();
    ctrl->runHelper();
    EXPECT_FALSE(ctrl->isStarted());
    // Disconnected means that a connection was made and then lost, so it stays false when there
    // never was one.
    EXPECT_FALSE(ctrl->isDisConnected());
    EXPECT_TRUE(ctrl->helperTaskName(QStringLiteral("arguments")).isNil());
    EXPECT_TRUE(ctrl->helperTaskNameSelector(QStringLiteral("StandInMath"), QStringLiteral("answer")).isNil());
    // Requests without an answer must also return quietly when no helper runs.
    ctrl->loadFrameworkPath(QStringLiteral("/opt/x/libwork.so"));
    ctrl->runHelperName(m_programs.filePath(QStringLiteral("nothing/here")), false, false);
    EXPECT_FALSE(ctrl->isStarted());
}

TEST_F(HelperProgram, HelperDyingDuringACallAnswersNil)
{
    installStandIn();
    auto ctrl = TaskHelperCtrl::helper();
    ctrl->runHelper();
    ASSERT_TRUE(testsupport::waitUntil([&] { return ctrl->isConnected(); }));
    // The process ends in the middle of the call, so the lost connection has to release the
    // waiting caller.
    EXPECT_TRUE(ctrl->helperTaskName(QStringLiteral("die")).isNil());
    EXPECT_TRUE(testsupport::waitUntil([&] { return ctrl->isDisConnected(); }));
    // Still counted as started until terminated.
    const qint64 pid = ctrl->taskProcessId();
    // A dead helper is not replaced by runHelper alone; terminate must clear the old one first, as
    // the steps below do.
    ctrl->runHelper();
    EXPECT_EQ(ctrl->taskProcessId(), pid);
    ctrl->terminate();
    ctrl->runHelper();
    EXPECT_TRUE(testsupport::waitUntil([&] { return ctrl->isConnected(); }));
    EXPECT_EQ(ctrl->helperTaskNameSelector(QStringLiteral("StandInMath"), QStringLiteral("answer")).toInt64(), 42);
}

TEST_F(HelperProgram, TerminateReleasesAWaitingCall)
{
    installStandIn();
    auto ctrl = TaskHelperCtrl::helper();
    ctrl->runHelper();
    ASSERT_TRUE(testsupport::waitUntil([&] { return ctrl->isConnected(); }));
    // The test keeps its own reference, so the client can still be used by the other thread and
    // examined after the controller has ended it.
    const auto client = ctrl->client();
    // Starting with a value that is not nil shows that the nil at the end came from the call.
    pf::Value answer = QStringLiteral("not yet");
    // The call blocks until it is answered or released, so it needs a thread of its own.
    std::thread caller([&] { answer = client->helperTaskName(QStringLiteral("hang")); });
    // Gives the call time to be under way before terminate is called.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ctrl->terminate();
    // The answer may be read only after the join, because the other thread writes it. If terminate
    // did not release the call, the test would hang here.
    caller.join();
    EXPECT_TRUE(answer.isNil());
    EXPECT_FALSE(client->isValid());
    EXPECT_FALSE(ctrl->isStarted());
}
