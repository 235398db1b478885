// The process's one owner of libburn. Everything here runs on the main thread.
//
// libburn invalidates every drive pointer on a rescan and refuses to rescan while a drive is
// held, so a scan releases every held drive first (their Drive objects turn invalid) and is
// skipped while a burn runs. Scans never find "stdio:" pseudo-drives; extra addresses given
// here are listed after the scanned drives and count as DVD writers.
#pragma once

#include "Burn/Device.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace pf::burn {

class Drive;

class __attribute__((visibility("default"))) Burner {
public:
    static Burner& shared();

    void setExtraAddresses(const QStringList& addresses);
    QStringList extraAddresses() const { return m_extra; }

    // Scans again unless a burn runs (then the last list stays); only DVD writers.
    std::vector<Device> devices();
    // Holds the drive at the device's address; nil when it cannot be grabbed.
    std::shared_ptr<Drive> grab(const Device& device);

    // The drives held now.
    std::vector<std::shared_ptr<Drive>> heldDrives() const;

    // Moves libburn's queued messages into our log.
    void drainMessages();

    // Writes in progress, counted by the burns themselves.
    void burnStarted() { ++m_runningBurns; }
    void burnEnded() { --m_runningBurns; }
    bool isBurning() const { return m_runningBurns > 0; }

private:
    Burner();
    ~Burner();
    void releaseAll();

    QStringList m_extra;
    std::vector<Device> m_lastDevices;
    std::vector<std::weak_ptr<Drive>> m_held;
    int m_runningBurns = 0;
    bool m_ready = false;
};

} // namespace pf::burn
