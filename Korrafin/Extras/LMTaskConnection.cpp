/*
 * Serves helpers over a local socket on a thread of its own and turns their asynchronous replies
 * into blocking calls. The server, its sockets and the channel list belong to the service thread;
 * other threads reach them through perform(), which waits, or post(), which queues. A request
 * registers a promise under a fresh id in its Channel, posts the framed bytes and waits on the
 * future; the socket's read handler matches the reply by id and fulfils the promise. The Channel
 * is shared by the socket callbacks and the proxy, so a proxy may outlive its socket, and closing
 * the Channel releases the calls still waiting.
 */
#include "Korrafin/Extras/LMTaskConnection.h"

#include "Korrafin/Extras/LMTaskChannel.h"

#include "Core/Application.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QPointer>
#include <QThread>
#include <QUrl>

#include <future>
#include <map>
#include <mutex>
#include <sys/socket.h>

namespace {

Q_LOGGING_CATEGORY(lcTaskConnection, "korrafin.taskconnection")

const QString kMessage = QStringLiteral("message");
const QString kId = QStringLiteral("id");
const QString kValue = QStringLiteral("value");

} // namespace

// One helper's connection: the socket (service thread only) and the calls waiting on it.
struct TaskHelperClient::Channel {
    // Weak, so that a proxy held by the owner does not keep the service alive; request() takes a
    // strong reference for the length of one call.
    std::weak_ptr<LMTaskConnection> connection;
    // Turns null once the socket is deleted, which the posted write in request() tests before
    // using it.
    QPointer<QLocalSocket> socket;
    // Carries bytes from one read to the next, since a message can arrive in pieces. It is used on
    // the service thread alone and needs no lock.
    QByteArray received;
    // The connecting process, 0 when the system did not say.
    qint64 peerProcessId = 0;

    // Guards open, nextId and pending, which callers and the service thread share.
    std::mutex lock;
    bool open = true;
    int64_t nextId = 0;
    std::map<int64_t, std::promise<std::optional<pf::Value>>> pending;

    // The helper has gone: every waiting call answers nil and no new one waits.
    void close()
    {
        // Clearing open and emptying pending under one lock leaves no gap in which request() could
        // register a call that nobody would answer. A second close() finds the map empty and does
        // nothing.
        std::lock_guard guard(lock);
        open = false;
        for (auto& [id, promise] : pending)
            promise.set_value(std::nullopt);
        pending.clear();
    }

    // Wakes the caller waiting under this id. An id that is unknown or already answered is
    // ignored, because a promise can be set only once.
    void answer(int64_t id, const pf::Value& value)
    {
        std::lock_guard guard(lock);
        const auto it = pending.find(id);
        if (it == pending.end())
            return;
        // The value is set before the entry goes: destroying an unset promise would make the
        // waiting get() throw.
        it->second.set_value(value);
        pending.erase(it);
    }
};

struct LMTaskConnection::Service {
    QThread thread;
    // Lives on the thread; the server and the sockets are its children.
    QObject* context = nullptr;
    QLocalServer* server = nullptr;
    std::vector<std::shared_ptr<TaskHelperClient::Channel>> channels;
    ClientHandler handler;
};

LMTaskConnection::LMTaskConnection()
    : d(std::make_unique<Service>())
{
}

LMTaskConnection::~LMTaskConnection()
{
    // Without a context no thread was started, as for an object made by the plain constructor.
    if (!d->context)
        return;
    // The server and sockets have to be closed and deleted on the thread they live on. The list is
    // moved to a local first, because the disconnected handler erases from d->channels while this
    // loop runs.
    perform([this] {
        // Aborting a socket announces its end, which takes it off the list.
        const auto channels = std::move(d->channels);
        d->channels.clear();
        for (const auto& channel : channels) {
            channel->close();
            if (channel->socket)
                channel->socket->abort();
        }
        // Takes the server and its sockets along as children, and the handlers connected with it
        // as context.
        delete d->context;
        d->context = nullptr;
    });
    d->thread.quit();
    if (!isServiceThread())
        d->thread.wait();
}

// Slashes and dots are both encoded, so "../a" becomes "%2E%2E%2Fa" and stays a single file name.
QString LMTaskConnection::socketPathForServiceName(const QString& name)
{
    // The name never leaves the folder.
    return pf::Application::runtimeFolderPath() + QLatin1Char('/')
        + QString::fromLatin1(QUrl::toPercentEncoding(name, {}, "."));
}

qint64 LMTaskConnection::peerProcessId(const QLocalSocket& socket)
{
    // The kernel recorded these credentials when the connection was made, so the id does not
    // depend on anything the peer sends.
    struct ucred credentials { };
    socklen_t size = sizeof(credentials);
    if (getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return 0;
    return credentials.pid;
}

std::shared_ptr<LMTaskConnection> LMTaskConnection::serviceConnectionWithName(
    const QString& name, ClientHandler handler)
{
    auto connection = std::make_shared<LMTaskConnection>();
    connection->m_name = name;
    Service* d = connection->d.get();
    // Set before the thread starts, so the service thread finds it in place.
    d->handler = std::move(handler);
    d->thread.setObjectName(QStringLiteral("task service"));
    d->context = new QObject;
    // Blocks invoked on the context run on the thread it has been moved to; it has no parent,
    // which moving requires.
    d->context->moveToThread(&d->thread);
    d->thread.start();

    const std::weak_ptr<LMTaskConnection> weak = connection;
    const QString path = socketPathForServiceName(name);
    bool listening = false;
    // Capturing by reference works because perform() returns only after the block has run, and
    // listening is read right after it.
    connection->perform([&] {
        d->server = new QLocalServer(d->context);
        // Limits the socket file to the current user; it has to be set before listen().
        d->server->setSocketOptions(QLocalServer::UserAccessOption);
        // The folder is ours alone, so a socket file left under the name is a dead service's.
        QLocalServer::removeServer(path);
        listening = d->server->listen(path);
        if (!listening) {
            qCWarning(lcTaskConnection).noquote() << "cannot serve" << name << ":" << d->server->errorString();
            return;
        }
        // The context as receiver puts the handler on the service thread. The raw d holds, since
        // the destructor deletes the context before the Service goes.
        QObject::connect(d->server, &QLocalServer::newConnection, d->context, [d, weak] {
            while (QLocalSocket* socket = d->server->nextPendingConnection()) {
                auto channel = std::make_shared<TaskHelperClient::Channel>();
                channel->connection = weak;
                channel->socket = socket;
                channel->peerProcessId = LMTaskConnection::peerProcessId(*socket);
                d->channels.push_back(channel);
                // The captured channel lives as long as this connection does, even after it has
                // left the list. The socket is deleted later because it is still emitting this
                // signal.
                QObject::connect(socket, &QLocalSocket::disconnected, d->context, [d, channel, socket] {
                    channel->close();
                    std::erase(d->channels, channel);
                    socket->deleteLater();
                });
                QObject::connect(socket, &QLocalSocket::readyRead, d->context, [d, channel, socket] {
                    channel->received += socket->readAll();
                    std::vector<pf::ValueDictionary> messages;
                    // One read may complete several messages or none. Those decoded before any
                    // damage are still handled below, and only then is the connection dropped.
                    const bool intact = LMTaskChannel::takeMessages(channel->received, messages);
                    for (const auto& message : messages) {
                        const auto kind = message.find(kMessage);
                        if (kind == message.end())
                            continue;
                        if (kind->second.toString() == QLatin1String("connectClient")) {
                            // The handler runs on the service thread, so a request it made on the
                            // new client would answer nil. A refusal also discards the remaining
                            // messages of this read.
                            if (!d->handler || !d->handler(std::make_shared<TaskHelperClient>(channel))) {
                                socket->abort();
                                return;
                            }
                        } else if (kind->second.toString() == QLatin1String("reply")) {
                            const auto id = message.find(kId);
                            const auto value = message.find(kValue);
                            // A reply without an id matches no call and is skipped; one without a
                            // value answers nil.
                            if (id != message.end())
                                channel->answer(
                                    id->second.toInt64(), value == message.end() ? pf::Value() : value->second);
                        }
                    }
                    if (!intact) {
                        qCWarning(lcTaskConnection) << "a helper sent a damaged message; dropping it";
                        socket->abort();
                    }
                });
            }
        });
    });
    // Dropping the last reference here runs the destructor, which stops the thread again.
    if (!listening)
        return nullptr;
    return connection;
}

void LMTaskConnection::perform(const std::function<void()>& block) const
{
    // A blocking queued call to the current thread would deadlock, so the block runs inline there.
    if (isServiceThread() || !d->context) {
        block();
        return;
    }
    QMetaObject::invokeMethod(d->context, block, Qt::BlockingQueuedConnection);
}

// Returns before the block runs, so the block must own what it captures. With no context it is
// dropped.
void LMTaskConnection::post(const std::function<void()>& block) const
{
    if (d->context)
        QMetaObject::invokeMethod(d->context, block, Qt::QueuedConnection);
}

bool LMTaskConnection::isServiceThread() const
{
    return QThread::currentThread() == &d->thread;
}

QObject* LMTaskConnection::context() const
{
    return d->context;
}

TaskHelperClient::TaskHelperClient(std::shared_ptr<Channel> channel)
    : m_channel(std::move(channel))
{
}

TaskHelperClient::~TaskHelperClient() = default;

bool TaskHelperClient::isValid() const
{
    std::lock_guard guard(m_channel->lock);
    return m_channel->open;
}

qint64 TaskHelperClient::processIdentifier() const
{
    return m_channel->peerProcessId;
}

// Sends one message and blocks, without a time limit, until answer() or close() settles its
// promise.
std::optional<pf::Value> TaskHelperClient::request(pf::ValueDictionary message)
{
    const auto connection = m_channel->connection.lock();
    if (!connection)
        return std::nullopt;
    if (connection->isServiceThread()) {
        // The answer would arrive on this very thread.
        qCWarning(lcTaskConnection) << "a helper cannot be called from the service thread";
        return std::nullopt;
    }
    std::future<std::optional<pf::Value>> answer;
    {
        std::lock_guard guard(m_channel->lock);
        if (!m_channel->open)
            return std::nullopt;
        // Ids start at 1 and are not reused within a channel. Registering before the bytes are
        // posted ensures that even an immediate reply finds its entry.
        const int64_t id = ++m_channel->nextId;
        message[kId] = pf::Value(id);
        answer = m_channel->pending[id].get_future();
    }
    const QByteArray bytes = LMTaskChannel::frame(message);
    const auto channel = m_channel;
    // If the socket went away after the call was registered, close() releases this caller and any
    // others, which would otherwise wait forever.
    connection->post([channel, bytes] {
        if (channel->socket && channel->socket->state() == QLocalSocket::ConnectedState)
            channel->socket->write(bytes);
        else
            channel->close();
    });
    return answer.get();
}

pf::Value TaskHelperClient::helperTaskName(const QString& name)
{
    return request({ { kMessage, QStringLiteral("helperTaskName") }, { QStringLiteral("name"), name } })
        .value_or(pf::Value());
}

pf::Value TaskHelperClient::className(const QString& className, const QString& selectorName)
{
    return request({ { kMessage, QStringLiteral("className:selectorName:") },
                       { QStringLiteral("className"), className }, { QStringLiteral("selectorName"), selectorName } })
        .value_or(pf::Value());
}

// The answer is discarded, but the caller still waits for the helper's reply.
void TaskHelperClient::loadFrameworkPath(const QString& path)
{
    request({ { kMessage, QStringLiteral("loadFrameworkPath") }, { QStringLiteral("path"), path } });
}
