// One running application per user. The first launch takes a lock file in the user's runtime
// folder (outside the work folder that launch wipes) and listens on a local socket beside it;
// a later launch finds the lock taken, hands its document paths to the running one and exits,
// so that it never wipes the running instance's work folder.
//
// Termination signals (SIGTERM, SIGINT, SIGHUP) are turned into a request on the main loop,
// so that they end the application the orderly way.
#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLockFile;
class QSocketNotifier;

class ApplicationInstance : public QObject {
    Q_OBJECT

public:
    explicit ApplicationInstance(QObject* parent = nullptr);
    ~ApplicationInstance() override;

    // Takes the lock; false when another running instance holds it.
    bool tryToBecomePrimary();
    // Starts taking requests from later launches (after tryToBecomePrimary succeeded).
    bool listen();
    // Hands the paths (made absolute) to the running instance; an empty list only brings it
    // forward. Answers whether it took them.
    static bool sendToPrimary(const QStringList& paths);

    // Turns termination signals into terminationRequested.
    void watchTerminationSignals();

    static QString lockFilePath();
    static QString serverName();

signals:
    void openRequested(const QString& path);
    void activationRequested();
    void terminationRequested();

private:
    void readRequests();

    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    QSocketNotifier* m_signalNotifier = nullptr;
};
