// Runs work in a separate helper process. The controller serves a named connection
// (LMTaskConnection) and starts the helper program with the service-name template as its
// first argument; the helper derives the name (":pid" is our process id, ":name" is
// "_OpenStep"), connects and says "connectClient", after which requests go to it through its
// client: named tasks, class methods of named classes, and libraries to load. Only the
// process the controller started is taken as its client: any other one that connects (another
// program of the user that found the name) is turned away.
//
// Created (service installed) -> started (task) -> connected (client) -> terminated (both
// cleared; the service stays, and runHelper starts a new helper under the same name).
#pragma once

#include "Core/Object.h"
#include "Core/Value.h"

#include <QString>

#include <memory>
#include <mutex>

class LMTaskConnection;
class QProcess;
class TaskHelperClient;

class TaskHelperCtrl : public pf::Object {
    PF_OBJECT_NO_KEYS(TaskHelperCtrl, pf::Object)

public:
    // A new controller whose service is installed already.
    static std::shared_ptr<TaskHelperCtrl> helper();

    TaskHelperCtrl();
    // Ends a helper still running: it could no longer reach us.
    ~TaskHelperCtrl() override;

    // The environment variable whose value prefixes the service names, and its value here.
    static QString prefixForTaskHelperNameKey();
    static QString prefixForTaskHelperName();

    virtual QString helper_app_mach_name_prefix() const;
    virtual QString default_helper_name() const;
    virtual QString helper_default_mach_name_prefix() const;
    // A new template; each call numbers it with the next value of the process-wide counter.
    QString helper_default_mach_name();
    // The service name of a template as the process `pid` serves it.
    static QString serviceNameFromTemplate(const QString& machName, qint64 pid);

    void installServerPort();
    void updateHelperApp(bool app, bool background);
    void runHelper();
    // A name without "/" is looked up next to the main executable; one with "/" is a path.
    void runHelperName(const QString& name, bool app, bool background);

    // From the helper, over the connection.
    void connectClient(const std::shared_ptr<TaskHelperClient>& client);

    bool isConnected() const;
    bool isStarted() const;
    bool isDisConnected() const;
    void terminate();

    pf::Value helperTaskName(const QString& name);
    pf::Value helperTaskNameSelector(const QString& className, const QString& selectorName);
    void loadFrameworkPath(const QString& path);
    // Loads, in the helper, the library that holds the class in this process.
    void loadFrameworkForClass(const QString& className);
    // The library file that holds an archivable class in this process, empty when unknown.
    static QString frameworkPathForClass(const QString& className);

    std::shared_ptr<LMTaskConnection> conn() const;
    std::shared_ptr<TaskHelperClient> client() const;
    QString mach_name() const;
    QString serviceName() const;
    bool is_app_mode() const;
    bool is_background_mode() const;
    // The helper's process id, 0 when none has been started.
    qint64 taskProcessId() const;

private:
    // The client as the service thread hands it in; shared with the connection's handler, so
    // that a helper calling in never holds the controller itself. Only the process started
    // last is taken as the client.
    struct ClientSlot {
        std::mutex lock;
        std::shared_ptr<TaskHelperClient> client;
        qint64 helperProcessId = 0;
    };

    mutable std::mutex m_lock;
    std::shared_ptr<LMTaskConnection> m_conn;
    const std::shared_ptr<ClientSlot> m_clientSlot = std::make_shared<ClientSlot>();
    QString m_machName;
    bool m_isAppMode = false;
    bool m_isBackgroundMode = false;
    // Starting and ending the helper take turns; the service thread never takes this lock, so
    // it may be held while waiting for that thread. The process lives on that thread.
    mutable std::mutex m_taskLock;
    QProcess* m_task = nullptr;
    bool m_hasTask = false;
};
