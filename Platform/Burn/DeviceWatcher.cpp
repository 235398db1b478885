/*
 * Finds changes by comparing snapshots: the list of device nodes when the folder changes, and a
 * text describing the held drives' media at each timer tick. A handler is called only when the new
 * snapshot differs from the stored one. The media side works on the drives that Burner holds, so a
 * drive nobody has grabbed isn't looked at.
 */
#include "Burn/DeviceWatcher.h"

#include "Burn/Burner.h"
#include "Burn/Drive.h"

#include <QDir>

namespace pf::burn {

DeviceWatcher::DeviceWatcher(const QString& folder, const QStringList& nodePatterns, int mediaPollMilliseconds)
    : m_folder(folder)
    , m_patterns(nodePatterns)
{
    // The starting snapshots are taken first, so what is already there isn't announced as a
    // change.
    m_nodes = nodes();
    m_media = mediaSnapshot();
    if (QDir(folder).exists())
        m_watcher.addPath(folder);
    QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, [this] { folderChanged(); });
    QObject::connect(&m_timer, &QTimer::timeout, [this] { pollMedia(); });
    m_timer.start(mediaPollMilliseconds);
}

DeviceWatcher::~DeviceWatcher() = default;

QStringList DeviceWatcher::nodes() const
{
    // QDir::System is needed because device nodes are neither regular files nor folders. Sorting
    // by name keeps the comparison independent of directory order.
    return QDir(m_folder).entryList(m_patterns, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

void DeviceWatcher::folderChanged()
{
    const QStringList now = nodes();
    // Other entries in the folder come and go too; only a change among the matching names counts.
    if (now == m_nodes)
        return;
    m_nodes = now;
    if (m_devicesChanged)
        m_devicesChanged();
}

// One entry per held drive, such as "/dev/sr0:10;" for a medium that is present but not blank.
// Grabbing or releasing a drive also changes the text, and so counts as a status change.
QString DeviceWatcher::mediaSnapshot() const
{
    QString snapshot;
    for (const auto& drive : Burner::shared().heldDrives())
        snapshot += QStringLiteral("%1:%2%3;")
                        .arg(drive->device().address)
                        .arg(drive->mediaIsPresent())
                        .arg(drive->mediaIsBlank());
    return snapshot;
}

void DeviceWatcher::pollMedia()
{
    // A burning drive is busy; its medium is the burn's business.
    if (Burner::shared().isBurning())
        return;
    // Must come before the snapshot: the media queries return what libburn learned at its last
    // look at the drive.
    for (const auto& drive : Burner::shared().heldDrives())
        drive->reassess();
    const QString now = mediaSnapshot();
    if (now == m_media)
        return;
    // Stored before the handler runs, so a pollMedia() call from inside it doesn't announce the
    // same change again.
    m_media = now;
    if (m_statusChanged)
        m_statusChanged();
}

} // namespace pf::burn
