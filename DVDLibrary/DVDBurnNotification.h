// Tells a delegate when burners appear or disappear and when their media change. Made and
// used on the main thread.
#pragma once

#include "Core/Object.h"

#include <memory>

namespace pf::burn {
class DeviceWatcher;
}

// What the delegate may answer; each call is made only when it overrides it.
class __attribute__((visibility("default"))) DVDBurnNotificationDelegate {
public:
    virtual ~DVDBurnNotificationDelegate() = default;
    virtual void deviceStatusDidChanged() { }
    virtual void devicesDidChanged() { }
};

class __attribute__((visibility("default"))) DVDBurnNotification : public pf::Object {
    PF_OBJECT_NO_KEYS(DVDBurnNotification, pf::Object)

public:
    DVDBurnNotification();
    ~DVDBurnNotification() override;

    std::weak_ptr<DVDBurnNotificationDelegate> delegate() const { return m_delegate; }
    void setDelegate(const std::weak_ptr<DVDBurnNotificationDelegate>& delegate) { m_delegate = delegate; }

    pf::burn::DeviceWatcher& watcher() const { return *m_watcher; }

private:
    std::weak_ptr<DVDBurnNotificationDelegate> m_delegate;
    std::unique_ptr<pf::burn::DeviceWatcher> m_watcher;
};
