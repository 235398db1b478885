/*
 * Checks whom pf::NotificationCenter tells about a post, and when and on which thread. A post from
 * the main thread reaches its observers before post returns; posts from a worker wait until the
 * main thread processes events. An observation lasts while the token from observe is held.
 */
#include "Core/NotificationCenter.h"
#include "Core/MainThread.h"
#include "Core/Object.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// One delivery as the observer met it; onMain is taken inside the callback, since the delivering
// thread cannot be asked for later.
struct Seen {
    QString name;
    std::shared_ptr<pf::Object> object;
    bool onMain;
};

} // namespace

TEST(NotificationCenter, PostOnTheMainThreadTellsObserversOfThatNameAtOnce)
{
    pf::NotificationCenter center;
    std::vector<Seen> seen;
    auto record = [&](const pf::Notification& n) {
        seen.push_back({ n.name, n.object, pf::MainThread::isMainThread() });
    };
    auto a = center.observe(QStringLiteral("A"), record);
    auto b = center.observe(QStringLiteral("B"), record);
    const auto object = std::make_shared<pf::Object>();

    center.post(QStringLiteral("A"), object);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].name, QStringLiteral("A"));
    EXPECT_EQ(seen[0].object, object);

    // Resetting the token ends the observation of "B", and "C" never had one, so the count stays
    // at 1.
    b.reset();
    center.post(QStringLiteral("B"), object);
    center.post(QStringLiteral("C"), object);
    EXPECT_EQ(seen.size(), 1u);
}

TEST(NotificationCenter, PostsFromAWorkerArriveOnTheMainThreadInOrder)
{
    pf::NotificationCenter center;
    std::vector<Seen> seen;
    auto record = [&](const pf::Notification& n) {
        seen.push_back({ n.name, n.object, pf::MainThread::isMainThread() });
    };
    auto first = center.observe(QStringLiteral("First"), record);
    auto second = center.observe(QStringLiteral("Second"), record);
    auto dropped = center.observe(QStringLiteral("Second"), [&](const pf::Notification&) { ADD_FAILURE(); });
    const auto object = std::make_shared<pf::Object>();

    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) {
            center.post(QStringLiteral("First"), object);
            center.post(QStringLiteral("Second"), object);
        }
    });
    // After the join all six posts have been made, yet none delivered, because no events have been
    // processed so far.
    worker.join();
    EXPECT_TRUE(seen.empty());
    // Dropped after the posts were made but before they arrive.
    dropped.reset();

    ASSERT_TRUE(testsupport::processEventsUntil([&] { return seen.size() == 6; }));
    for (size_t i = 0; i < seen.size(); ++i) {
        // Even places hold "First" and odd ones "Second", as posted: i = 3 is the "Second" of
        // round two.
        EXPECT_EQ(seen[i].name, i % 2 ? QStringLiteral("Second") : QStringLiteral("First")) << i;
        EXPECT_EQ(seen[i].object, object);
        EXPECT_TRUE(seen[i].onMain);
    }
}
