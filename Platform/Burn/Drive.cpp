/*
 * Wraps one grabbed libburn drive, and owns the info array that came with it. The array pointer
 * doubles as the validity flag: release() gives the drive back, frees the array and sets the
 * pointer to null, after which the queries answer false, 0 or an empty array without calling
 * libburn.
 */
#include "Burn/Drive.h"

#include "Burn/Burner.h"

#include <libburn/libburn.h>

namespace pf::burn {

Drive::Drive(const Device& device, ::burn::burn_drive_info* info)
    : m_device(device)
    , m_info(info)
{
}

Drive::~Drive()
{
    release();
}

::burn::burn_drive* Drive::handle() const
{
    // A grab by address yields an array with one entry, hence index 0.
    return m_info ? m_info[0].drive : nullptr;
}

void Drive::reassess()
{
    if (m_info)
        ::burn::burn_drive_re_assess(handle(), 0);
    Burner::shared().drainMessages();
}

// Can be called repeatedly; the destructor calls it again after a scan has already released the
// drive.
void Drive::release()
{
    if (!m_info)
        return;
    ::burn::burn_drive_release(m_info[0].drive, 0);
    ::burn::burn_drive_info_free(m_info);
    m_info = nullptr;
}

bool Drive::mediaIsPresent() const
{
    if (!m_info)
        return false;
    const auto status = ::burn::burn_disc_get_status(handle());
    // A medium that libburn finds unsuitable still counts as present.
    return status != ::burn::BURN_DISC_EMPTY && status != ::burn::BURN_DISC_UNREADY
        && status != ::burn::BURN_DISC_UNGRABBED;
}

bool Drive::mediaIsBlank() const
{
    return m_info && ::burn::burn_disc_get_status(handle()) == ::burn::BURN_DISC_BLANK;
}

int64_t Drive::availableSpace() const
{
    if (!m_info)
        return 0;
    const off_t space = ::burn::burn_disc_available_space(handle(), nullptr);
    return space > 0 ? int64_t(space) : 0;
}

int64_t Drive::usedSpace() const
{
    // A blank medium has nothing to read, so its capacity isn't asked for.
    if (!m_info || mediaIsBlank())
        return 0;
    int capacity = 0;
    if (::burn::burn_get_read_capacity(handle(), &capacity, 0) != 1 || capacity < 0)
        return 0;
    // Capacity comes in 2048-byte blocks. Widening first matters: from 1048576 blocks (2 GiB) on,
    // the product no longer fits an int.
    return int64_t(capacity) * 2048;
}

QByteArray Drive::read(int64_t offset, int64_t size) const
{
    if (!m_info || offset < 0 || offset % 2048 != 0 || size <= 0)
        return {};
    // Left unfilled because libburn overwrites it; on failure the buffer is discarded, along with
    // bytes that were read before the error.
    QByteArray data(size, Qt::Uninitialized);
    off_t count = 0;
    const int rc = ::burn::burn_read_data(handle(), off_t(offset), data.data(), off_t(size), &count, 2);
    Burner::shared().drainMessages();
    if (rc != 1)
        return {};
    return data;
}

} // namespace pf::burn
