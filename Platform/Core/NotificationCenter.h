// Named notifications: post a name with an object, observe a name. Observers run on the main
// thread: at once when the post is made there, otherwise on a later turn of the main loop, in
// the order of the posts.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace pf {

class Object;

struct Notification {
    QString name;
    // Held until every observer has seen it.
    std::shared_ptr<Object> object;
};

using NotificationObserver = std::function<void(const Notification& notification)>;

// Keeps an observation alive; dropping it stops the observation, also for posts on their way.
class NotificationObservation {
public:
    NotificationObservation() = default;
    NotificationObservation(NotificationObservation&& other) noexcept;
    NotificationObservation& operator=(NotificationObservation&& other) noexcept;
    ~NotificationObservation();
    void reset();

    struct Registry;

private:
    friend class NotificationCenter;
    std::weak_ptr<Registry> m_registry;
    uint64_t m_id = 0;
};

class NotificationCenter {
public:
    static NotificationCenter& defaultCenter();

    NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // From any thread.
    void post(const QString& name, std::shared_ptr<Object> object = {});
    // From any thread; the observer runs on the main thread for every later post of the name.
    [[nodiscard]] NotificationObservation observe(const QString& name, NotificationObserver observer);

private:
    std::shared_ptr<NotificationObservation::Registry> m_registry;
};

} // namespace pf
