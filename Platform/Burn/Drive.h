// A drive held for use: its media state and space, and reading back what was written. Valid
// until the next scan or until it is dropped; then every query answers the empty result.
#pragma once

#include "Burn/Device.h"

#include <QByteArray>

#include <cstdint>

// libburn declares its types in namespace burn when compiled as C++.
namespace burn {
struct burn_drive;
struct burn_drive_info;
} // namespace burn

namespace pf::burn {

class __attribute__((visibility("default"))) Drive {
public:
    Drive(const Device& device, ::burn::burn_drive_info* info);
    ~Drive();
    Drive(const Drive&) = delete;
    Drive& operator=(const Drive&) = delete;

    const Device& device() const { return m_device; }
    bool isValid() const { return m_info != nullptr; }
    ::burn::burn_drive* handle() const;

    bool mediaIsPresent() const;
    bool mediaIsBlank() const;
    // Bytes that can still be written (for "stdio:" the file system's free space).
    int64_t availableSpace() const;
    // Bytes already readable on the medium.
    int64_t usedSpace() const;
    // Reads bytes at a 2048-aligned offset; an empty array on error.
    QByteArray read(int64_t offset, int64_t size) const;

    // Looks at the medium again (a disc may have come or gone since the drive was held).
    void reassess();
    // Lets go of the drive; the scan does this before it rescans.
    void release();

private:
    Device m_device;
    ::burn::burn_drive_info* m_info;
};

} // namespace pf::burn
