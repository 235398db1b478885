/*
 * Starts and shuts down libburn, lists DVD writers, and hands out drives held for use. Held drives
 * belong to their callers; only weak references are kept here, enough to release them before a
 * scan or at shutdown. devices() releases them and rebuilds the list, while grab() holds one drive
 * and records it. libburn queues its messages, so drainMessages() has to be called after work that
 * may produce some.
 */
#include "Burn/Burner.h"

#include "Burn/BurnLog.h"
#include "Burn/Drive.h"

#include <libburn/libburn.h>

#include <algorithm>

namespace pf::burn {

// Created at first use, which is also when libburn is initialised.
Burner& Burner::shared()
{
    static Burner burner;
    return burner;
}

Burner::Burner()
{
    // If this fails, scans give an empty list, grabs give null and draining does nothing.
    m_ready = ::burn::burn_initialize() == 1;
    if (!m_ready) {
        qCWarning(lcBurn) << "libburn could not be initialised";
        return;
    }
    // Queue everything worth reading for our log; print nothing on stderr.
    ::burn::burn_msgs_set_severities(
        const_cast<char*>("NOTE"), const_cast<char*>("NEVER"), const_cast<char*>("burn : "));
}

Burner::~Burner()
{
    // Static destruction: drives still held are let go before libburn is shut down.
    if (!m_ready)
        return;
    releaseAll();
    ::burn::burn_finish();
}

void Burner::setExtraAddresses(const QStringList& addresses)
{
    m_extra = addresses;
}

// Releases through the weak references, so callers keep their Drive objects but find them invalid.
// Drives already dropped are skipped.
void Burner::releaseAll()
{
    for (const auto& weak : m_held)
        if (auto drive = weak.lock())
            drive->release();
    m_held.clear();
}

std::vector<Device> Burner::devices()
{
    // While a burn runs, the last list is returned and held drives stay untouched.
    if (!m_ready || isBurning())
        return m_lastDevices;
    releaseAll();
    std::vector<Device> found;
    ::burn::burn_drive_info* infos = nullptr;
    unsigned int count = 0;
    // The scan must be repeated until it answers non-zero.
    int rc = 0;
    while ((rc = ::burn::burn_drive_scan(&infos, &count)) == 0) { }
    if (rc > 0 && infos) {
        for (unsigned int i = 0; i < count; ++i) {
            const ::burn::burn_drive_info& info = infos[i];
            char address[BURN_DRIVE_ADR_LEN] = {};
            ::burn::burn_drive_d_get_adr(info.drive, address);
            // The names are copied into strings here, before the entry is forgotten and the array
            // freed.
            Device device { QString::fromLocal8Bit(address), QString::fromLatin1(info.vendor),
                QString::fromLatin1(info.product), info.write_dvdr || info.write_dvdram };
            if (device.writesDVD)
                found.push_back(device);
            // Only the chosen drive is held later; the others go at once.
            ::burn::burn_drive_info_forget(&infos[i], 0);
        }
        ::burn::burn_drive_info_free(infos);
    }
    drainMessages();
    // Pseudo-drives have no write flags: an extra address stands for a DVD writer.
    for (const QString& address : m_extra) {
        Device device { address, {}, {}, true };
        // Grabbing proves that the address can be used and fills in its names; the drive is
        // released at once because this is only a listing.
        if (auto drive = grab(device)) {
            found.push_back(drive->device());
            drive->release();
        }
    }
    m_lastDevices = found;
    return found;
}

// Returns a shared hold on the drive, or null for an empty or too long address or a failed grab.
// The hold ends when the last owner drops it or when releaseAll() runs.
std::shared_ptr<Drive> Burner::grab(const Device& device)
{
    if (!m_ready || !device.isValid())
        return {};
    ::burn::burn_drive_info* infos = nullptr;
    const QByteArray name = device.address.toLocal8Bit();
    // The buffer also needs room for the terminating zero, so a name of exactly this length is
    // refused rather than cut to another address.
    if (name.size() >= BURN_DRIVE_ADR_LEN)
        return {};
    char address[BURN_DRIVE_ADR_LEN] = {};
    qstrncpy(address, name.constData(), sizeof address);
    const int rc = ::burn::burn_drive_scan_and_grab(&infos, address, 1);
    drainMessages();
    if (rc != 1 || !infos) {
        qCWarning(lcBurn) << "cannot hold the drive" << device.address;
        return {};
    }
    Device held = device;
    // Names from a scan are kept; libburn's are taken only when both are empty, as with an extra
    // address.
    if (held.vendor.isEmpty() && held.product.isEmpty()) {
        held.vendor = QString::fromLatin1(infos[0].vendor);
        held.product = QString::fromLatin1(infos[0].product);
    }
    // The Drive takes over the info array and frees it on release.
    auto drive = std::make_shared<Drive>(held, infos);
    // Entries of dropped drives are cleared out here, so the list doesn't grow with each grab.
    m_held.erase(
        std::remove_if(m_held.begin(), m_held.end(), [](const auto& weak) { return weak.expired(); }), m_held.end());
    m_held.push_back(drive);
    return drive;
}

// Leaves out drives that are still owned by someone but already released. The returned pointers
// keep the others alive while the caller works.
std::vector<std::shared_ptr<Drive>> Burner::heldDrives() const
{
    std::vector<std::shared_ptr<Drive>> drives;
    for (const auto& weak : m_held)
        if (auto drive = weak.lock(); drive && drive->isValid())
            drives.push_back(drive);
    return drives;
}

void Burner::drainMessages()
{
    if (!m_ready)
        return;
    char text[BURN_MSGS_MESSAGE_LEN];
    char severity[80];
    int code = 0;
    int osErrno = 0;
    // Takes one message per call, from the lowest severity up, until the queue is empty.
    while (::burn::burn_msgs_obtain(const_cast<char*>("ALL"), &code, text, &osErrno, severity) == 1) {
        const QString line
            = QStringLiteral("%1 : %2").arg(QString::fromLatin1(severity), QString::fromLocal8Bit(text).trimmed());
        const QByteArray level(severity);
        if (level == "NOTE" || level == "UPDATE" || level == "DEBUG" || level == "HINT")
            qCInfo(lcBurn).noquote() << line;
        else
            qCWarning(lcBurn).noquote() << line;
    }
}

} // namespace pf::burn
