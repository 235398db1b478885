// Tells when burners come or go and when the medium of a held drive changes. libburn sends
// no notifications: the optical device nodes are watched in their folder, and while no burn
// runs a timer looks at the held drives' media.
#pragma once

#include <QFileSystemWatcher>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace pf::burn {

class __attribute__((visibility("default"))) DeviceWatcher {
public:
    explicit DeviceWatcher(const QString& folder = QStringLiteral("/dev"),
        const QStringList& nodePatterns = { QStringLiteral("sr*"), QStringLiteral("scd*") },
        int mediaPollMilliseconds = 2000);
    ~DeviceWatcher();
    DeviceWatcher(const DeviceWatcher&) = delete;
    DeviceWatcher& operator=(const DeviceWatcher&) = delete;

    void setDevicesChanged(std::function<void()> handler) { m_devicesChanged = std::move(handler); }
    void setStatusChanged(std::function<void()> handler) { m_statusChanged = std::move(handler); }

    // Looks at the media now (the timer does this on its own).
    void pollMedia();

private:
    QStringList nodes() const;
    void folderChanged();
    QString mediaSnapshot() const;

    QString m_folder;
    QStringList m_patterns;
    QStringList m_nodes;
    QString m_media;
    QFileSystemWatcher m_watcher;
    QTimer m_timer;
    std::function<void()> m_devicesChanged;
    std::function<void()> m_statusChanged;
};

} // namespace pf::burn
