// Burns an ISO image onto a DVD through the burning layer and reports one progress fraction
// and a final state. The disc work happens on the main thread: prepareForBurn(),
// burnISOPath(), cancel() and the device and media queries run themselves there and wait
// when called from another thread. progress() and the state queries are guarded reads that
// production's thread may make at any time.
#pragma once

#include "Core/Object.h"

#include "Burn/Burn.h"
#include "Burn/Device.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class __attribute__((visibility("default"))) DVDBurn : public pf::Object {
    PF_OBJECT_NO_KEYS(DVDBurn, pf::Object)

public:
    enum State { StateIdle = 0, StateFinished = 1, StateFailed = 2 };

    DVDBurn();
    ~DVDBurn() override;

    // The attached burners that write DVDs.
    std::vector<pf::burn::Device> devices() const;
    // The device of the current burn; an invalid device when there is none.
    pf::burn::Device device() const;
    // A new burn for a device that writes DVDs and can be held, else none.
    void setDevice(const pf::burn::Device& device);
    std::shared_ptr<pf::burn::Burn> burn() const;
    bool isValid() const;

    bool mediaIsPresent() const;
    bool mediaIsBlank() const;
    int64_t mediaFreeSpace() const;
    int64_t mediaUsedSpace() const;
    // Sector counts (2048 bytes each) for diagnostics.
    int64_t mediaFreeSectors() const { return mediaFreeSpace() / 2048; }
    int64_t mediaUsedSectors() const { return mediaUsedSpace() / 2048; }
    // libburn blanks and overwrites on its own: what can be written is the free space.
    int64_t mediaWritableSpace() const { return mediaFreeSpace(); }
    static bool isOSMountainLionOrBefore() { return false; }

    // Progress, state and the burn itself start afresh for the current device.
    void prepareForBurn();
    // Starts writing an image file; false (nothing started) when it is not a readable file
    // or there is no valid burn.
    bool burnISOPath(const QString& path);
    static int64_t fileSizeForFile(const QString& path);

    bool isFinished() const { return state() == StateFinished; }
    bool isFailed() const { return state() == StateFailed; }
    bool isDeviceFree() const { return state() == StateIdle; }
    int state() const;
    // 0..1 over writing, verifying and closing the disc.
    double progress();
    void cancel();

    bool allowVerify() const;
    void setAllowVerify(bool verify);
    double writeProgress() const;
    double verifyingProgress() const;
    // Seconds since 1 January 2001 when the closing phase was first seen; 0 = not yet.
    double writeDiscStartTime() const;
    int64_t burnFileSize() const;
    // The last status of this burn.
    pf::burn::Status status() const;

    // Kept for the caller; not used here.
    std::weak_ptr<pf::Object> delegate() const;
    void setDelegate(const std::weak_ptr<pf::Object>& delegate);

    // The handler of burn statuses; a status of another burn changes nothing.
    void burnStatusChanged(const pf::burn::Burn* sender, const pf::burn::Status& status);

    // Share of the progress given to closing the disc, for an image of that many bytes.
    static double closingWeight(int64_t fileSize);
    static double now();

private:
    void setDeviceOnMain(const pf::burn::Device& device);
    bool burnISOPathOnMain(const QString& path);
    void updateFromStatusLocked(const pf::burn::Status& status);

    mutable std::mutex m_lock;
    std::shared_ptr<pf::burn::Burn> m_burn;
    pf::burn::Status m_status;
    int m_state = StateIdle;
    double m_writeProgress = 0;
    double m_verifyingProgress = 0;
    double m_writeDiscStartTime = 0;
    int64_t m_burnFileSize = 0;
    bool m_allowVerify = false;
    std::weak_ptr<pf::Object> m_delegate;
};
