/*
 * Checks how LMAssFrame gets the spoken text from an ASS event line: leading fields are skipped by
 * counting commas, override blocks in braces are dropped and \N becomes a line break.
 */
#include "Korrafin/Media/LMAssFrame.h"

#include <gtest/gtest.h>

TEST(AssFrame, DialogTextFollowsTheEighthComma)
{
    struct Case {
        const char* ass;
        const char* dialog;
    } cases[] = {
        // ReadOrder,Layer,Style,Name,MarginL,MarginR,MarginV,Effect,Text
        {"0,0,Default,,0,0,0,,{\\i1}Hello\\Nworld", "Hello\nworld"},
        {"3,0,Default,,0,0,0,,Hello, world, again", "Hello, world, again"},
        {"1,0,Default,Someone,0,0,0,,{\\b1}a, {\\i1}b{\\i0}, c", "a, b, c"},
        {"few,commas,only", "only"},
    };
    for (const Case& c : cases) {
        LMAssFrame frame;
        frame.ass = QString::fromUtf8(c.ass);
        EXPECT_EQ(frame.dialogString(), QString::fromUtf8(c.dialog)) << c.ass;
        EXPECT_EQ(frame.assString(), frame.ass);
    }
    // The number is how many commas to skip: two leave "c", three are more than the string has and
    // give an empty one.
    EXPECT_EQ(LMAssFrame::findAssTextString(QStringLiteral("a,b,c"), 2), QStringLiteral("c"));
    EXPECT_EQ(LMAssFrame::findAssTextString(QStringLiteral("a,b,c"), 3), QString());
}
