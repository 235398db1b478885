#include "AppExtention/Function/CommonFunction.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

TEST(CommonFunctionWindows, FullSubviewFillsItsParent)
{
    QWidget parent;
    parent.resize(200, 100);
    parent.show();
    QWidget view;
    view.setGeometry(5, 5, 10, 10);
    CommonFunction::setFullSubview(&view, &parent);
    EXPECT_EQ(view.parentWidget(), &parent);
    EXPECT_EQ(view.geometry(), QRect(0, 0, 200, 100));
    EXPECT_TRUE(view.isVisible());

    // Hidden on purpose stays hidden.
    QWidget hidden;
    hidden.hide();
    CommonFunction::setFullSubview(&hidden, &parent);
    EXPECT_EQ(hidden.geometry(), QRect(0, 0, 200, 100));
    EXPECT_FALSE(hidden.isVisible());

    // No superview: the zero rectangle, and the view stays where it was.
    CommonFunction::setFullSubview(&view, nullptr);
    EXPECT_EQ(view.geometry(), QRect(0, 0, 0, 0));
    EXPECT_EQ(view.parentWidget(), &parent);
    EXPECT_FALSE(view.isWindow());
}

TEST(CommonFunctionWindows, ShowWindowNibShowsAndRaises)
{
    QWidget first;
    QWidget second;
    QWidget child(&first);
    second.show();
    second.activateWindow();
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return QApplication::activeWindow() == &second; }));

    // Handed a view inside it, the window comes up and to the front.
    CommonFunction::showWindowNib(&child);
    EXPECT_TRUE(first.isVisible());
    EXPECT_TRUE(testsupport::processEventsUntil([&] { return QApplication::activeWindow() == &first; }));

    // Already visible but behind: to the front again.
    second.activateWindow();
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return QApplication::activeWindow() == &second; }));
    CommonFunction::showWindowNib(&first);
    EXPECT_TRUE(testsupport::processEventsUntil([&] { return QApplication::activeWindow() == &first; }));
}
