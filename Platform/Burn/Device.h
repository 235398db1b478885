// A burner as a scan found it: its address and names, with no hold on the drive.
#pragma once

#include <QString>

namespace pf::burn {

struct Device {
    QString address;
    QString vendor;
    QString product;
    bool writesDVD = false;

    bool isValid() const { return !address.isEmpty(); }
    // "Vendor Product" as a person reads it in a device list.
    QString displayName() const { return (vendor.trimmed() + QLatin1Char(' ') + product.trimmed()).trimmed(); }
    bool operator==(const Device& other) const { return address == other.address; }
};

} // namespace pf::burn
