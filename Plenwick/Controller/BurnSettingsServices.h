// What the burn settings sheet stands on, each replaceable: the alerts it asks with, the
// burner whose device and disc it shows, production (a new burn progress window per run) and
// the free space of a volume. The defaults are the real ones; tests answer from tables.
#pragma once

#include "DVDProduction/BurnDVDUserInterface.h"

#include "Burn/Device.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class BurnDVDCtrl;
class DVDBurn;
class DVDLibrary;
class QWidget;

namespace production {
class BurnDVDBurner;
}

namespace burnsettings {

// Alerts shown on the main window. Answers the index of the pressed button (0 = default).
class UserInterface {
public:
    virtual ~UserInterface();
    virtual int runAlert(const production::BurnDVDAlert& alert) = 0;

    // Message boxes, application-modal over the widget's window.
    static std::shared_ptr<UserInterface> messageBoxes(QWidget* parent);
};

// The burner as the sheet sees it: the attached DVD writers, the chosen one and its disc.
class Burner {
public:
    virtual ~Burner();
    virtual std::vector<pf::burn::Device> devices() const = 0;
    // Invalid when none is chosen.
    virtual pf::burn::Device device() const = 0;
    virtual void setDevice(const pf::burn::Device& device) = 0;
    virtual bool mediaIsPresent() const = 0;
    virtual bool mediaIsBlank() const = 0;
    virtual bool mediaIsOverwritable() const = 0;
    virtual int64_t mediaWritableSpace() const = 0;
    // Sectors of 2048 bytes, for the log.
    virtual int64_t mediaFreeSectors() const = 0;
    virtual int64_t mediaUsedSectors() const = 0;
    // What the burn step writes through.
    virtual std::shared_ptr<production::BurnDVDBurner> productionBurner() = 0;

    static std::shared_ptr<Burner> forDVDBurn(std::shared_ptr<DVDBurn> burn);
};

// Production's three entry points; each returns when its run has ended.
class Production {
public:
    virtual ~Production();
    virtual void burnMedia(const std::shared_ptr<DVDLibrary>& library, const QString& path) = 0;
    virtual void burnIso(const std::shared_ptr<DVDLibrary>& library, const QString& path, const QString& name) = 0;
    virtual void burnDvd(const std::shared_ptr<DVDLibrary>& library,
        const std::shared_ptr<production::BurnDVDBurner>& burner, const QString& name, int copies)
        = 0;

    // A new burn progress window per run, kept until the next run.
    static std::shared_ptr<Production> burnWindows();
};

// The volume holding a path and the bytes free on it for us; an empty volume when unknown.
struct VolumeSpace {
    QString volume;
    int64_t freeBytes = 0;
};
using FreeSpaceReader = std::function<VolumeSpace(const QString& path)>;
// The nearest existing folder of the path, through QStorageInfo.
VolumeSpace volumeSpaceAtPath(const QString& path);

} // namespace burnsettings
