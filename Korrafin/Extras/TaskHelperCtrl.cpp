/*
 * Starts a helper process, lets it connect back to a service opened beforehand and forwards calls
 * to it. installServerPort() has to come before runHelper(), which gives the helper the service's
 * name template; the connection handler then admits only the process that was started and puts its
 * proxy into m_clientSlot. m_lock guards the connection, name and modes, m_taskLock the process,
 * and the slot's own lock the proxy and process id. m_taskLock is held while waiting for the
 * service thread, so nothing running on that thread may take it.
 */
#include "Korrafin/Extras/TaskHelperCtrl.h"

#include "Korrafin/Extras/LMHelperProgram.h"
#include "Korrafin/Extras/LMTaskConnection.h"

#include "Core/ClassRegistry.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>

#include <atomic>
#include <dlfcn.h>
#include <typeinfo>

namespace {

Q_LOGGING_CATEGORY(lcTaskHelper, "korrafin.taskhelper")

std::atomic<int> g_helperCounter { 0 };

} // namespace

TaskHelperCtrl::TaskHelperCtrl() = default;

TaskHelperCtrl::~TaskHelperCtrl()
{
    // Comes first because stopping the process needs the connection's thread. The connection is
    // then moved out under the lock but released after it, so that m_lock is not held while the
    // thread winds down.
    terminate();
    // The connection's thread goes with the connection; drop it after the helper.
    std::shared_ptr<LMTaskConnection> conn;
    {
        std::lock_guard guard(m_lock);
        conn = std::move(m_conn);
    }
}

// The controller is returned even if its service could not be opened; runHelperName() then logs
// that and starts nothing.
std::shared_ptr<TaskHelperCtrl> TaskHelperCtrl::helper()
{
    auto controller = std::make_shared<TaskHelperCtrl>();
    controller->installServerPort();
    return controller;
}

QString TaskHelperCtrl::prefixForTaskHelperNameKey()
{
    return QStringLiteral("zelquor-task-name");
}

QString TaskHelperCtrl::prefixForTaskHelperName()
{
    const QByteArray value = qgetenv(prefixForTaskHelperNameKey().toLatin1().constData());
    return value.isNull() ? QString() : QString::fromLocal8Bit(value);
}

QString TaskHelperCtrl::helper_app_mach_name_prefix() const
{
    return prefixForTaskHelperName();
}

QString TaskHelperCtrl::default_helper_name() const
{
    return QStringLiteral("task_helper");
}

QString TaskHelperCtrl::helper_default_mach_name_prefix() const
{
    return QStringLiteral("zelquor-task-helper");
}

// Makes a template with a number unique within this process. A prefix "abc" from the environment
// and number 3 give "abc.mach-3-:pid"; with none set, number 1 gives
// "zelquor-task-helper-1-:pid-:name".
QString TaskHelperCtrl::helper_default_mach_name()
{
    const int number = ++g_helperCounter;
    const QString prefix = helper_app_mach_name_prefix();
    if (!prefix.isEmpty())
        return QStringLiteral("%1.mach-%2-:pid").arg(prefix).arg(number);
    return QStringLiteral("%1-%2-:pid-:name").arg(helper_default_mach_name_prefix()).arg(number);
}

// For process 4242 the template "zelquor-task-helper-1-:pid-:name" becomes
// "zelquor-task-helper-1-4242-_OpenStep".
QString TaskHelperCtrl::serviceNameFromTemplate(const QString& machName, qint64 pid)
{
    QString name = machName;
    name.replace(QLatin1String(":pid"), QString::number(pid));
    name.replace(QLatin1String(":name"), QLatin1String("_OpenStep"));
    return name;
}

void TaskHelperCtrl::installServerPort()
{
    const QString machName = helper_default_mach_name();
    const QString name = serviceNameFromTemplate(machName, QCoreApplication::applicationPid());
    // The handler captures the shared slot rather than this, so it does not depend on the
    // controller's lifetime.
    auto conn = LMTaskConnection::serviceConnectionWithName(name, [slot = m_clientSlot](const auto& client) {
        std::lock_guard guard(slot->lock);
        const qint64 peer = client->processIdentifier();
        // An id of 0 means that no helper is expected, before a start or after terminate().
        // Testing it separately also turns away a peer whose own id is unknown and reads as 0.
        if (slot->helperProcessId == 0 || peer != slot->helperProcessId) {
            qCWarning(lcTaskHelper).noquote()
                << QStringLiteral("process %1 is not the helper that was started; turned away").arg(peer);
            return false;
        }
        slot->client = client;
        return true;
    });
    std::lock_guard guard(m_lock);
    m_machName = machName;
    m_conn = std::move(conn);
}

// Takes effect at the next runHelper(); a helper already running keeps its arguments.
void TaskHelperCtrl::updateHelperApp(bool app, bool background)
{
    std::lock_guard guard(m_lock);
    m_isAppMode = app;
    m_isBackgroundMode = background;
}

void TaskHelperCtrl::runHelper()
{
    runHelperName(default_helper_name(), is_app_mode(), is_background_mode());
}

void TaskHelperCtrl::runHelperName(const QString& name, bool app, bool background)
{
    // Held to the end, so that two threads cannot both find no task and start two helpers.
    std::lock_guard taskGuard(m_taskLock);
    // Remains set even if the helper exits by itself; terminate() has to be called before another
    // can start.
    if (m_hasTask)
        return;
    // A name with a slash is taken as a path, any other is looked up beside the executable.
    const QString path = name.contains(QLatin1Char('/')) ? name : LMHelperProgram::pathInExecutableFolder(name);
    if (!QFileInfo::exists(path)) {
        qCWarning(lcTaskHelper).noquote() << "app not exist" << path;
        return;
    }
    const auto connection = conn();
    if (!connection) {
        qCWarning(lcTaskHelper).noquote() << "no service for the helper to reach:" << path;
        return;
    }
    // This is the template with its placeholders still in it; the filled-in name is what
    // serviceName() returns.
    QStringList arguments { mach_name() };
    if (app)
        arguments << QStringLiteral("helper.app.run");
    if (background)
        arguments << QStringLiteral("helper.app.background");
    QProcess* task = nullptr;
    // The process object is created on the service thread and belongs to it, which is why later
    // queries and the deletion go through perform() too.
    connection->perform([&] {
        QString error;
        if (auto process = LMHelperProgram::startProgram(path, arguments, &error)) {
            // From here the raw pointer owns the process, and terminate() deletes it.
            task = process.release();
            // Known before the service thread reads anything the new helper sends.
            std::lock_guard guard(m_clientSlot->lock);
            m_clientSlot->helperProcessId = task->processId();
        } else {
            qCWarning(lcTaskHelper).noquote() << "exception" << path << error;
        }
    });
    // After a failed start m_hasTask stays false, so the call can be repeated.
    if (!task)
        return;
    m_task = task;
    m_hasTask = true;
}

void TaskHelperCtrl::connectClient(const std::shared_ptr<TaskHelperClient>& client)
{
    std::lock_guard guard(m_clientSlot->lock);
    m_clientSlot->client = client;
}

// Tells whether a proxy is in the slot; whether its socket is still open is the proxy's isValid().
bool TaskHelperCtrl::isConnected() const
{
    return client() != nullptr;
}

bool TaskHelperCtrl::isStarted() const
{
    std::lock_guard taskGuard(m_taskLock);
    return m_hasTask;
}

// True only for a helper that was started and has since stopped; with none started it answers
// false.
bool TaskHelperCtrl::isDisConnected() const
{
    std::lock_guard taskGuard(m_taskLock);
    if (!m_hasTask || !m_task)
        return false;
    bool running = false;
    conn()->perform([&] { running = m_task->state() != QProcess::NotRunning; });
    return !running;
}

qint64 TaskHelperCtrl::taskProcessId() const
{
    std::lock_guard taskGuard(m_taskLock);
    if (!m_task)
        return 0;
    qint64 pid = 0;
    // QProcess gives 0 once the program is no longer running.
    conn()->perform([&] { pid = m_task->processId(); });
    return pid;
}

void TaskHelperCtrl::terminate()
{
    {
        // Emptied before the process is stopped, so that new calls find no client and a late
        // connection is turned away. A call already waiting holds its own reference to the proxy.
        std::lock_guard guard(m_clientSlot->lock);
        m_clientSlot->client = nullptr;
        m_clientSlot->helperProcessId = 0;
    }
    std::lock_guard taskGuard(m_taskLock);
    if (QProcess* task = m_task) {
        // The caller waits until the process is stopped and deleted, so m_task can be cleared
        // right after. The service stays open, and runHelper() may be called again.
        conn()->perform([task] {
            LMHelperProgram::stopProgram(*task);
            delete task;
        });
    }
    m_task = nullptr;
    m_hasTask = false;
}

pf::Value TaskHelperCtrl::helperTaskName(const QString& name)
{
    const auto helper = client();
    // Blocks until the helper answers. A missing client, a lost connection and a nil answer from
    // the helper all come out as nil and are logged alike.
    const pf::Value answer = helper ? helper->helperTaskName(name) : pf::Value();
    if (answer.isNil())
        qCWarning(lcTaskHelper).noquote() << "helper" << name << "failed";
    return answer;
}

pf::Value TaskHelperCtrl::helperTaskNameSelector(const QString& className, const QString& selectorName)
{
    const auto helper = client();
    const pf::Value answer = helper ? helper->className(className, selectorName) : pf::Value();
    if (answer.isNil())
        qCWarning(lcTaskHelper).noquote() << "helper" << className << "failed";
    return answer;
}

void TaskHelperCtrl::loadFrameworkPath(const QString& path)
{
    // Without a client the request is dropped silently.
    if (const auto helper = client())
        helper->loadFrameworkPath(path);
}

QString TaskHelperCtrl::frameworkPathForClass(const QString& className)
{
    // An instance is created just to reach its dynamic type; dladdr() then names the loaded
    // library whose memory holds that type information. An unknown class gives an empty path.
    const pf::ObjectRef object = pf::ClassRegistry::shared().create(className);
    if (!object)
        return {};
    // The class's type information lives in the library that defines the class.
    const std::type_info& type = typeid(*object);
    Dl_info info {};
    if (!dladdr(static_cast<const void*>(&type), &info) || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath();
}

void TaskHelperCtrl::loadFrameworkForClass(const QString& className)
{
    // The path is found in this process and then sent to the helper, so the class must be
    // registered here.
    const QString path = frameworkPathForClass(className);
    if (path.isEmpty()) {
        qCWarning(lcTaskHelper).noquote() << "no library holds" << className;
        return;
    }
    loadFrameworkPath(path);
}

std::shared_ptr<LMTaskConnection> TaskHelperCtrl::conn() const
{
    std::lock_guard guard(m_lock);
    return m_conn;
}

// Returns a copy so that the slot's lock is free during a blocking call. Held any longer, it could
// stall the connection handler on the service thread, which also has to read the reply.
std::shared_ptr<TaskHelperClient> TaskHelperCtrl::client() const
{
    std::lock_guard guard(m_clientSlot->lock);
    return m_clientSlot->client;
}

QString TaskHelperCtrl::mach_name() const
{
    std::lock_guard guard(m_lock);
    return m_machName;
}

// Empty when the service could not be opened.
QString TaskHelperCtrl::serviceName() const
{
    const auto connection = conn();
    return connection ? connection->name() : QString();
}

bool TaskHelperCtrl::is_app_mode() const
{
    std::lock_guard guard(m_lock);
    return m_isAppMode;
}

bool TaskHelperCtrl::is_background_mode() const
{
    std::lock_guard guard(m_lock);
    return m_isBackgroundMode;
}
