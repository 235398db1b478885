/*
 * Pins down the edge behaviour of small list and string helpers: neighbour lookup, insertion,
 * block moves and case-insensitive search. Most tests walk a table of cases and stream the inputs
 * into the failure message, so a broken row can be told from its neighbours. The lookups take the
 * list and answer with an optional, empty when there is no such element, while the edit helpers
 * change the caller's list in place. A bad index in an edit ends the process, so those checks run
 * as death tests.
 */
#include "AppExtention/Function/ArrayViewExtention.h"
#include "AppExtention/Function/MutableArrayEdit.h"
#include "AppExtention/Function/StringHelper.h"

#include <QList>
#include <QString>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// Lists are written as strings of one-letter elements: "abc" is [a b c].

TEST(ArrayViewExtention, SafeAccessAndNeighbours)
{
    const std::vector<QString> list{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    const std::vector<QString> empty;
    using namespace ArrayViewExtention;

    EXPECT_EQ(firstObject(list), QStringLiteral("a"));
    EXPECT_EQ(firstObject(empty), std::nullopt);

    // The index is signed so that -1 can be asked for; both ends outside 0..2 must give nullopt
    // rather than read out of range.
    struct IndexCase {
        int64_t index;
        std::optional<QString> expected;
    };
    const IndexCase indexCases[] = {{-1, std::nullopt}, {0, QStringLiteral("a")}, {2, QStringLiteral("c")}, {3, std::nullopt}};
    for (const IndexCase& c : indexCases)
        EXPECT_EQ(safeObjectAtIndex(list, c.index), c.expected) << c.index;

    struct NeighbourCase {
        const char* object;
        std::optional<QString> next, previous;
    };
    const NeighbourCase neighbourCases[] = {
        {"a", QStringLiteral("b"), std::nullopt},
        {"b", QStringLiteral("c"), QStringLiteral("a")},
        {"c", std::nullopt, QStringLiteral("b")},
        {"z", std::nullopt, std::nullopt},
    };
    for (const NeighbourCase& c : neighbourCases) {
        const QString object = QLatin1String(c.object);
        EXPECT_EQ(nextObject(list, object), c.next) << c.object;
        EXPECT_EQ(previousObject(list, object), c.previous) << c.object;
        // The flag picks the direction: true gives the previous element and false the next, so the
        // results must agree with the two single-direction calls above.
        EXPECT_EQ(previousNextObject(list, object, true), c.previous) << c.object;
        EXPECT_EQ(previousNextObject(list, object, false), c.next) << c.object;
    }

    // The third argument is an offset from the element found: "a" is at 0, so +2 reaches "c",
    // while "b" at 1 with -2 lands on -1 and gives nothing. An element that is absent gives
    // nothing even at offset 0.
    EXPECT_EQ(ArrayViewExtention::object(list, QStringLiteral("a"), 2), QStringLiteral("c"));
    EXPECT_EQ(ArrayViewExtention::object(list, QStringLiteral("z"), 0), std::nullopt);
    EXPECT_EQ(ArrayViewExtention::object(list, QStringLiteral("b"), -2), std::nullopt);

    // First match by equality.
    const QList<int> repeated{7, 8, 7, 9};
    // 7 stands at positions 0 and 2; taking the last match would give 9 instead of 8.
    EXPECT_EQ(nextObject(repeated, 7), 8);
}

TEST(MutableArrayEdit, InsertItems)
{
    struct Case {
        const char* list;
        const char* items;
        std::size_t index;
        const char* expected;
    };
    // An index equal to the length is valid and appends, as with 3 on "abc"; for an empty list
    // that makes 0 the one valid index.
    const Case cases[] = {
        {"abc", "xy", 1, "axybc"}, {"abc", "xy", 3, "abcxy"}, {"abc", "xy", 0, "xyabc"},
        {"", "xy", 0, "xy"},       {"abc", "", 2, "abc"},
    };
    for (const Case& c : cases) {
        std::string list = c.list;
        MutableArrayEdit::insertItems(list, std::string(c.items), c.index);
        EXPECT_EQ(list, c.expected) << c.list << " + " << c.items << " at " << c.index;
    }
}

TEST(MutableArrayEdit, MoveItems)
{
    struct Case {
        const char* list;
        std::set<std::size_t> indexes;
        std::size_t index;
        const char* expected;
    };
    // The target index counts positions in the list before anything is taken out, so it drops by
    // the number of moved elements in front of it. Moving {1, 3} to 3 in "abcde" leaves "ace";
    // only "b" stood before 3, so the block goes in at 2 and gives "acbde". Moved elements keep
    // their list order: {3, 0} is a sorted set, so "a" comes before "d".
    const Case cases[] = {
        {"abcde", {0, 1}, 4, "cdabe"}, {"abcde", {0, 1}, 5, "cdeab"}, {"abcde", {1, 3}, 3, "acbde"},
        {"abcde", {1, 2, 3}, 2, "abcde"}, // target inside the moved block
        {"abc", {2}, 0, "cab"},           {"abcd", {1, 2}, 2, "abcd"},
        {"abcd", {}, 1, "abcd"},          {"abcd", {3, 0}, 2, "badc"},
    };
    for (const Case& c : cases) {
        std::string list = c.list;
        MutableArrayEdit::moveItems(list, c.indexes, c.index);
        EXPECT_EQ(list, c.expected) << c.list << " to " << c.index;
    }

    // The same on a list of strings.
    QList<QString> names{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    MutableArrayEdit::moveItems(names, {2}, 0);
    EXPECT_EQ(names, (QList<QString>{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(MutableArrayEditDeathTest, IndexPastTheEndIsWrong)
{
    // The threadsafe style runs the test binary again for the dying child instead of only forking,
    // which matters once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string list = "abc";
    // With three elements 3 would still append, so 4 is the first bad target. The last check has a
    // valid target but selects element 3, which doesn't exist.
    EXPECT_DEATH(MutableArrayEdit::insertItems(list, std::string("xy"), 4), "wrong index");
    EXPECT_DEATH(MutableArrayEdit::moveItems(list, {0}, 4), "wrong index");
    EXPECT_DEATH(MutableArrayEdit::moveItems(list, {3}, 0), "wrong index");
}

TEST(StringHelper, ContainsIgnoringCase)
{
    struct Case {
        const char* receiver;
        const char* string;
        bool expected;
    };
    // An empty search string counts as not contained, even in an empty receiver; QString::contains
    // would answer true there, so it can't simply replace the helper.
    const Case cases[] = {
        {"Holiday_video_01.mov", "VIDEO", true}, {"HOLIDAY.MOV", "holiday", true}, {"clip.mov", "video", false},
        {"clip.mov", "", false},                 {"", "", false},                  {"", "a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringHelper::kzContainsString(QLatin1String(c.receiver), QLatin1String(c.string)), c.expected)
            << c.receiver << " / " << c.string;
}
