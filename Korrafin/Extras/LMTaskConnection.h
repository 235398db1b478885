// A named service connection to helper processes, served on a thread of its own: a local
// socket in the user's private runtime folder that helpers connect to, speaking the framing
// of LMTaskChannel. A helper that says "connectClient" is handed to the owner as a
// TaskHelperClient, the proxy through which requests go to that helper; the owner may refuse
// it (by the process on the socket's other end), which closes its connection.
#pragma once

#include "Core/Object.h"
#include "Core/Value.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLocalSocket;
class QObject;
class TaskHelperClient;

class LMTaskConnection : public pf::Object {
    PF_OBJECT_NO_KEYS(LMTaskConnection, pf::Object)

public:
    // Answers whether the client is taken.
    using ClientHandler = std::function<bool(const std::shared_ptr<TaskHelperClient>& client)>;

    // Listens under the name and serves on a new thread; the handler runs there. Nil (logged)
    // when the name cannot be served.
    static std::shared_ptr<LMTaskConnection> serviceConnectionWithName(const QString& name, ClientHandler handler);
    // The socket file of a service name: <runtime folder>/<name, percent-encoded>.
    static QString socketPathForServiceName(const QString& name);
    // The process on the other end of a connected local socket, as the system tells (0 when
    // it does not). Both ends check who they talk to with it.
    static qint64 peerProcessId(const QLocalSocket& socket);

    LMTaskConnection();
    // Closes the service and every helper's connection; calls waiting on a helper answer nil.
    ~LMTaskConnection() override;

    QString name() const { return m_name; }
    // Runs the block on the service thread and waits for it; inline when already there.
    void perform(const std::function<void()>& block) const;
    // Runs the block on the service thread later.
    void post(const std::function<void()>& block) const;
    bool isServiceThread() const;
    // The object that lives on the service thread, as a parent for objects that must live there.
    QObject* context() const;

private:
    struct Service;
    QString m_name;
    std::unique_ptr<Service> d;
};

// The helper's client object as this process sees it. Every call blocks until the helper
// answers; one that cannot be answered (the helper has gone or goes during the call, or the
// call comes from the service thread itself) answers nil.
class TaskHelperClient : public pf::Object {
    PF_OBJECT_NO_KEYS(TaskHelperClient, pf::Object)

public:
    struct Channel;
    explicit TaskHelperClient(std::shared_ptr<Channel> channel);
    ~TaskHelperClient() override;

    pf::Value helperTaskName(const QString& name);
    pf::Value className(const QString& className, const QString& selectorName);
    void loadFrameworkPath(const QString& path);
    // The helper is still connected.
    bool isValid() const;
    // The process on the other end of the connection, as the system tells (not as it says).
    qint64 processIdentifier() const;

private:
    std::optional<pf::Value> request(pf::ValueDictionary message);
    std::shared_ptr<Channel> m_channel;
};
