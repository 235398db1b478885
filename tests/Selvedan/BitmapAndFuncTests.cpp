/*
 * Checks bitmap creation, drawing through nested focus, and list lookups that answer a miss with
 * an empty value. The focus test locks one bitmap inside another, draws through whichever painter
 * is current, then reads pixels back to see which bitmap received each fill. The inner lock is
 * released before the outer one, so that drawing returns to the outer bitmap in between.
 */
#include "Core/GraphicsContext.h"
#include "DVDLibrary/DLBitmapImage.h"
#include "DVDLibrary/DLFunc.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <thread>

TEST(DLBitmapImage, RoundsItsSizeAndRefusesLessThanAPixel)
{
    struct Case {
        QSizeF asked;
        QSize expected; // empty: nil
    };
    // 0.4 rounds to 0 and is refused, while 0.5 rounds to 1. 5000 x 4000 keeps both sides under
    // 8192 but makes 20,000,000 pixels, more than the 16,777,216 allowed.
    const Case cases[] = {{{0.4, 100}, {}}, {{100, 0.4}, {}}, {{0.5, 100}, {1, 100}}, {{639.6, 479.4}, {640, 479}},
                          {{-5, 10}, {}}, {{640, 480}, {640, 480}},
                          // Bounded: at most 8192 on a side and 4096 x 4096 pixels in all.
                          {{8192, 16}, {8192, 16}}, {{8193, 16}, {}}, {{5000, 4000}, {}}};
    for (const Case& c : cases) {
        auto bitmap = DLBitmapImage::imageWithSize(c.asked);
        // A default QSize is -1 x -1, so {} counts as empty.
        if (c.expected.isEmpty()) {
            EXPECT_EQ(bitmap, nullptr) << c.asked.width() << "x" << c.asked.height();
            continue;
        }
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->size(), QSizeF(c.expected));
        EXPECT_EQ(bitmap->bitmapImageRep().format(), QImage::Format_RGBA8888_Premultiplied);
        EXPECT_EQ(bitmap->nsimage().pixelColor(0, 0).alpha(), 0) << "starts transparent";
    }
}

TEST(DLBitmapImage, FocusDrawsIntoTheBitmapAndNestsPerThread)
{
    auto outer = DLBitmapImage::imageWithSize({20, 20});
    auto inner = DLBitmapImage::imageWithSize({10, 10});
    const int depth = pf::GraphicsContext::depth();
    outer->lockFocus();
    pf::GraphicsContext::current()->fillRect(0, 0, 20, 20, Qt::red);
    inner->lockFocus();
    pf::GraphicsContext::current()->fillRect(0, 0, 10, 10, Qt::green);
    // Another thread has its own focus: nothing current there.
    QPainter* elsewhere = reinterpret_cast<QPainter*>(1);
    // The non-null start value makes a null result proof that the thread did the assignment, and
    // join ensures it is done before the check.
    std::thread([&] { elsewhere = pf::GraphicsContext::current(); }).join();
    EXPECT_EQ(elsewhere, nullptr);
    inner->unlockFocus();
    // The outer painter is current again, so 5,5 turns blue in the outer bitmap and stays green in
    // the inner one.
    pf::GraphicsContext::current()->fillRect(5, 5, 2, 2, Qt::blue);
    outer->unlockFocus();
    EXPECT_EQ(pf::GraphicsContext::depth(), depth);
    const QImage o = outer->nsimage(), i = inner->nsimage();
    EXPECT_EQ(o.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(o.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(i.pixelColor(5, 5), QColor(Qt::green));
}

TEST(DLFunc, SafeLookups)
{
    DLFunc f;
    const std::vector<int> v{10, 20, 30};
    EXPECT_EQ(f.arraySafeObjectAtIndex(v, 0), 10);
    EXPECT_EQ(f.arraySafeObjectAtIndex(v, 2), 30);
    EXPECT_EQ(f.arraySafeObjectAtIndex(v, 3), 0);
    EXPECT_EQ(f.arraySafeObjectAtIndex(v, -1), 0);

    auto a = std::make_shared<pf::Object>(), b = std::make_shared<pf::Object>(), stranger = std::make_shared<pf::Object>();
    const std::vector<pf::ObjectRef> objects{a, b};
    EXPECT_EQ(f.arrayObjectOffset(objects, a, -1), nullptr) << "offset -1 on the first element";
    EXPECT_EQ(f.arrayObjectOffset(objects, a, 1), b);
    EXPECT_EQ(f.arrayObjectOffset(objects, b, 1), nullptr);
    // An object outside the list has no position to count from, so even offset 0 finds nothing.
    EXPECT_EQ(f.arrayObjectOffset(objects, stranger, 0), nullptr);
}
