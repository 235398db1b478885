#include "DVDLibrary/DVDBurnNotification.h"

#include "Burn/DeviceWatcher.h"

DVDBurnNotification::DVDBurnNotification()
    : m_watcher(std::make_unique<pf::burn::DeviceWatcher>())
{
    // The watcher dies with this object, so its handlers never outlive it.
    m_watcher->setDevicesChanged([this] {
        if (auto delegate = m_delegate.lock())
            delegate->devicesDidChanged();
    });
    m_watcher->setStatusChanged([this] {
        if (auto delegate = m_delegate.lock())
            delegate->deviceStatusDidChanged();
    });
}

DVDBurnNotification::~DVDBurnNotification() = default;
