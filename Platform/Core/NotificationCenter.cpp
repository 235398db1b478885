/*
 * Keeps a list of named observers and calls the matching ones when a name is posted. The list
 * lives in a registry that the center and queued posts hold strongly, while the tokens handed out
 * hold it weakly and remove their entry on reset or destruction. A post made off the main thread
 * is queued there and matched only at delivery, so an observation made in between is told as well.
 */
#include "Core/NotificationCenter.h"

#include "Core/MainThread.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace pf {

struct NotificationObservation::Registry {
    struct Entry {
        uint64_t id;
        QString name;
        // Shared so that a function which drops its own token while running stays alive until it
        // returns.
        std::shared_ptr<NotificationObserver> observer;
    };
    std::mutex mutex;
    std::vector<Entry> entries;
    uint64_t nextId = 1;

    void remove(uint64_t id)
    {
        std::lock_guard lock(mutex);
        std::erase_if(entries, [id](const Entry& e) { return e.id == id; });
    }

    bool contains(uint64_t id)
    {
        std::lock_guard lock(mutex);
        return std::any_of(entries.begin(), entries.end(), [id](const Entry& e) { return e.id == id; });
    }

    // Observers are copied out so that one may add or drop observations while being told;
    // one dropped meanwhile is skipped.
    void deliver(const Notification& notification)
    {
        std::vector<std::pair<uint64_t, std::shared_ptr<NotificationObserver>>> matching;
        {
            std::lock_guard lock(mutex);
            for (const Entry& e : entries) {
                if (e.name == notification.name)
                    matching.emplace_back(e.id, e.observer);
            }
        }
        // The mutex is free during each call, because observe and reset lock it too. If ids 1 and
        // 2 match and observer 1 resets the token of 2, contains(2) is false and 2 is skipped.
        for (const auto& [id, observer] : matching) {
            if (contains(id))
                (*observer)(notification);
        }
    }
};

NotificationObservation::NotificationObservation(NotificationObservation&& other) noexcept
    : m_registry(std::move(other.m_registry))
    , m_id(std::exchange(other.m_id, 0))
{
}

NotificationObservation& NotificationObservation::operator=(NotificationObservation&& other) noexcept
{
    if (this != &other) {
        reset();
        m_registry = std::move(other.m_registry);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

NotificationObservation::~NotificationObservation()
{
    reset();
}

void NotificationObservation::reset()
{
    // Locking yields nothing once the registry is gone, so a token may outlive its center, and a
    // second reset does nothing.
    if (auto registry = m_registry.lock())
        registry->remove(m_id);
    m_registry.reset();
    m_id = 0;
}

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::NotificationCenter()
    : m_registry(std::make_shared<NotificationObservation::Registry>())
{
}

void NotificationCenter::post(const QString& name, std::shared_ptr<Object> object)
{
    Notification notification { name, std::move(object) };
    if (MainThread::isMainThread()) {
        m_registry->deliver(notification);
        return;
    }
    MainThread::post(
        [registry = m_registry, notification = std::move(notification)] { registry->deliver(notification); });
}

NotificationObservation NotificationCenter::observe(const QString& name, NotificationObserver observer)
{
    NotificationObservation token;
    if (!observer)
        return token;
    std::lock_guard lock(m_registry->mutex);
    token.m_id = m_registry->nextId++;
    token.m_registry = m_registry;
    m_registry->entries.push_back({ token.m_id, name, std::make_shared<NotificationObserver>(std::move(observer)) });
    return token;
}

} // namespace pf
