/*
 * Checks that tick values and the identifiers made from them keep rising and never repeat, even
 * across threads, and that ticks convert to seconds.
 */
#include "KZ/Common/KZMachTime.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

TEST(KZMachTime, IdentifiersNeverRepeat)
{
    QString previous = KZMachTime::machTimeID();
    for (int i = 0; i < 1000; ++i) {
        const QString next = KZMachTime::machTimeID();
        ASSERT_NE(next, previous);
        // Compared as numbers, since as text "10" sorts before "9".
        EXPECT_GT(next.toULongLong(), previous.toULongLong());
        previous = next;
    }

    // Nor across threads.
    std::vector<std::vector<uint64_t>> ticks(4);
    std::vector<std::thread> threads;
    for (auto& list : ticks)
        threads.emplace_back([&list] {
            for (int i = 0; i < 2000; ++i)
                list.push_back(KZMachTime::machTime());
        });
    for (auto& t : threads)
        t.join();
    // The set drops duplicates, so a single repeated tick leaves fewer than 8000 entries.
    std::set<uint64_t> all;
    for (const auto& list : ticks)
        all.insert(list.begin(), list.end());
    EXPECT_EQ(all.size(), 4u * 2000u);
}

TEST(KZMachTime, SecondsFromTicks)
{
    EXPECT_EQ(KZMachTime::normalTimeFrom(0), 0.0);
    // Ticks count nanoseconds: 1,500,000,000 of them make 1.5 s.
    EXPECT_DOUBLE_EQ(KZMachTime::normalTimeFrom(1'500'000'000), 1.5);
    const double a = KZMachTime::normalTime();
    const double b = KZMachTime::normalTime();
    EXPECT_GT(b, a);
}
