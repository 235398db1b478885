/*
 * Lets one instance hold a lock, passes later launches on to it, and turns termination signals
 * into a Qt signal. A launch first tries for the lock: the holder can then listen(), while one
 * that fails can use sendToPrimary(). The message is lines of UTF-8, one absolute path each; a
 * single empty line asks just for activation.
 */
#include "ApplicationInstance.h"

#include "Core/Application.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcInstance, "plenwick.instance")

int g_signalPipe[2] = { -1, -1 };

// A signal handler may call only async-signal-safe functions, so it writes one byte and leaves the
// rest to the notifier in the event loop.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

QString runtimeFolder()
{
    // Private to the user (0700); Qt makes it when XDG_RUNTIME_DIR is not set.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

} // namespace

ApplicationInstance::ApplicationInstance(QObject* parent)
    : QObject(parent)
{
}

ApplicationInstance::~ApplicationInstance() = default;

QString ApplicationInstance::lockFilePath()
{
    return runtimeFolder() + QLatin1Char('/') + pf::Application::identifier() + QStringLiteral(".lock");
}

QString ApplicationInstance::serverName()
{
    return runtimeFolder() + QLatin1Char('/') + pf::Application::identifier() + QStringLiteral(".socket");
}

bool ApplicationInstance::tryToBecomePrimary()
{
    // The member keeps the lock held, since QLockFile releases it when destroyed.
    m_lock = std::make_unique<QLockFile>(lockFilePath());
    // A live holder is never stale however long it runs; a dead one's lock is taken over.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return true;
    // A lock held elsewhere is the ordinary second launch and is not logged; other failures are,
    // yet the answer is false for both.
    if (m_lock->error() != QLockFile::LockFailedError)
        qCWarning(lcInstance).noquote() << "cannot take the lock" << lockFilePath();
    m_lock.reset();
    return false;
}

bool ApplicationInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file left at the name is a dead instance's.
    QLocalServer::removeServer(serverName());
    if (!m_server->listen(serverName())) {
        qCWarning(lcInstance).noquote() << "later launches cannot reach us:" << m_server->errorString();
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &ApplicationInstance::readRequests);
    return true;
}

void ApplicationInstance::readRequests()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto consume = [this, socket] {
            // A line that has arrived only in part stays buffered until its newline comes with a
            // later readyRead.
            while (socket->canReadLine()) {
                const QString path = QString::fromUtf8(socket->readLine()).chopped(1);
                if (path.isEmpty())
                    emit activationRequested();
                else
                    emit openRequested(path);
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, consume);
        // Data may have arrived before readyRead was connected, so what is already there is read
        // at once.
        consume();
    }
}

bool ApplicationInstance::sendToPrimary(const QStringList& paths)
{
    QLocalSocket socket;
    // The running instance may be starting up and not listening yet.
    for (int attempt = 0; attempt < 50; ++attempt) {
        // Attempts refused at once cost 100 ms each, so 50 of them give up after about 5 seconds;
        // a slow connection can add up to 1 second per attempt.
        socket.connectToServer(serverName());
        if (socket.waitForConnected(1000))
            break;
        QThread::msleep(100);
    }
    if (socket.state() != QLocalSocket::ConnectedState) {
        qCWarning(lcInstance).noquote() << "another instance holds" << lockFilePath() << "but does not answer";
        return false;
    }
    QByteArray message;
    // The running instance may have another working directory, so relative paths are resolved
    // here.
    for (const QString& path : paths)
        message += QFileInfo(path).absoluteFilePath().toUtf8() + '\n';
    if (paths.isEmpty())
        message = "\n";
    socket.write(message);
    const bool sent = socket.waitForBytesWritten(5000);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(5000);
    return sent;
}

void ApplicationInstance::watchTerminationSignals()
{
    // A second call stops at the first test, before it could replace the descriptors in use.
    if (m_signalNotifier || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    m_signalNotifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(m_signalNotifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        // One byte is read per activation; the notifier fires again while more remain, so signals
        // are reported one by one.
        [[maybe_unused]] const ssize_t got = ::read(g_signalPipe[0], &byte, 1);
        emit terminationRequested();
    });
    // The handlers go in last, when the socket pair they write to exists.
    struct sigaction action { };
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : { SIGTERM, SIGINT, SIGHUP })
        sigaction(signal, &action, nullptr);
}
