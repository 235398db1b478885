/*
 * Checks the alerts shown over a window and the cursors made from images. Buttons are found by the
 * operation index they carry, not by their text or position. A click closes the box at once, but
 * the operation it starts goes to the main queue, so the tests drain that queue before they look
 * at what ran. A case that never starts an operation is checked in the same way.
 */
#include "AppExtention/Function/AlertPrivate.h"
#include "AppExtention/Function/CursorExtentionPrivate.h"

#include "Core/SerialQueue.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

// The alert's buttons by the operation they start.
QAbstractButton* buttonFor(QMessageBox* alert, int index)
{
    for (QAbstractButton* button : alert->buttons()) {
        // Both checks are needed: a missing property converts to 0, so without isValid a button
        // that carries no index would pass for button 0.
        if (button->property("kzActionIndex").toInt() == index && button->property("kzActionIndex").isValid())
            return button;
    }
    return nullptr;
}

// Lists the texts by operation index and marks a gap, so a missing button shows without moving the
// ones after it.
QStringList titles(QMessageBox* alert)
{
    QStringList result;
    for (int index = 0; index < 3; ++index) {
        QAbstractButton* button = buttonFor(alert, index);
        result << (button ? button->text() : QStringLiteral("<none>"));
    }
    return result;
}

// Everything queued on the main queue before this has run.
void drainMainQueue()
{
    bool done = false;
    // The queue runs its operations in order, so once this one has run, those queued earlier have
    // run too.
    pf::SerialQueue::mainQueue().add([&] { done = true; });
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return done; }));
}

} // namespace

TEST(AlertPrivate, Texts)
{
    const auto save = AlertPrivate::saveAlert();
    EXPECT_EQ(save->text(), QStringLiteral("Do you want to save the changes you made in the Document?"));
    EXPECT_TRUE(save->informativeText().isEmpty());
    EXPECT_EQ(titles(save.get()), (QStringList { "Save", "Don't Save", "Cancel" }));
    EXPECT_EQ(static_cast<QAbstractButton*>(save->defaultButton()), buttonFor(save.get(), 0));

    const auto broken = AlertPrivate::alertWarnBrokenFiles();
    EXPECT_EQ(broken->text(), QStringLiteral("The Follow files in your project can not be opened."));
    EXPECT_EQ(broken->informativeText(), QStringLiteral("please make sure the file were not changed."));
    // Index 1 has no button, and Cancel still keeps index 2, so the numbers stay the same across
    // alerts.
    EXPECT_EQ(titles(broken.get()), (QStringList { "Continue", "<none>", "Cancel" }));
    EXPECT_EQ(broken->buttons().size(), 2);
    EXPECT_EQ(static_cast<QAbstractButton*>(broken->defaultButton()), buttonFor(broken.get(), 0));
}

TEST(AlertPrivate, ButtonStartsItsOperationOnTheMainQueue)
{
    struct Case {
        const char* press; // a button's operation index, or Escape
        // The value -1 stands for no button: the case then presses Escape.
        int button;
        // The numbers of the operations in the order they are expected to run.
        std::vector<int> ran;
    };
    // Operation 0 depends on 9, which gives 9, 0. Escape has the same effect as the Cancel button
    // and starts operation 2.
    const Case cases[] = {
        { "default", 0, { 9, 0 } }, // with its dependency first
        { "alternate", 1, { 1 } },
        { "other", 2, { 2 } },
        { "Escape", -1, { 2 } },
    };
    QWidget host;
    host.resize(300, 200);
    host.show();
    for (const Case& c : cases) {
        std::vector<int> ran;
        // Makes an operation that notes its number in the list of this round. The list is a local
        // of the loop body, so the queue must be drained before the round ends.
        auto record = [&ran](int i) { return pf::Operation::make([&ran, i] { ran.push_back(i); }); };
        const pf::OperationRef first = record(0);
        // Operation 9 is not in the list handed to the alert. It can only run if it is queued
        // together with the operation that depends on it.
        first->addDependency(record(9));
        auto alert = AlertPrivate::saveAlert();
        // Taken before the alert is moved away. From then on this is the test's only handle, and
        // it turns null when the box is destroyed.
        QPointer<QMessageBox> box = alert.get();
        AlertPrivate::beginSheetModalForWindow(std::move(alert), &host, { first, record(1), record(2) });
        // The box need not be visible when the call returns, so events are handled until it is.
        ASSERT_TRUE(testsupport::processEventsUntil([&] { return box->isVisible(); })) << c.press;
        EXPECT_EQ(box->parentWidget(), &host);
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);

        if (c.button >= 0)
            QTest::mouseClick(buttonFor(box, c.button), Qt::LeftButton);
        else
            QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_FALSE(box->isVisible()) << c.press;
        // Carries out pending deleteLater calls now, so that the check below does not depend on
        // when the event loop would get to them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(box.isNull()) << c.press;
        drainMainQueue();
        EXPECT_EQ(ran, c.ran) << c.press;
    }
}

TEST(AlertPrivate, MissingOperationAddsNothingAndSheetGoesOnTheMainWindow)
{
    QMainWindow main;
    main.show();
    std::vector<int> ran;
    auto alert = AlertPrivate::alertWarnBrokenFiles();
    QPointer<QMessageBox> box = alert.get();
    // Only operation 0 is given, while the click goes to button 2: the box must close and be
    // deleted as usual, with nothing started.
    AlertPrivate::beginSheetWithAction(std::move(alert), { pf::Operation::make([&] { ran.push_back(0); }) });
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return box->isVisible(); }));
    // No window was passed in, so the visible main window has to be found and used as the parent.
    EXPECT_EQ(box->parentWidget(), &main);
    QTest::mouseClick(buttonFor(box, 2), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
    drainMainQueue();
    EXPECT_TRUE(ran.empty());
}

TEST(CursorExtentionPrivate, HotSpotsAtTheCentre)
{
    struct Case {
        QSize size;
        QPoint hotSpot;
    };
    // Halves are rounded down: 7 by 5 gives (3, 2), and a single pixel gives (0, 0), which still
    // lies inside the image.
    const Case cases[]
        = { { QSize(20, 10), QPoint(10, 5) }, { QSize(7, 5), QPoint(3, 2) }, { QSize(1, 1), QPoint(0, 0) } };
    for (const Case& c : cases) {
        QImage image(c.size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        const QCursor cursor = CursorExtentionPrivate::cursorWithImage(image);
        EXPECT_EQ(cursor.hotSpot(), c.hotSpot) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(cursor.pixmap().size(), c.size);
    }

    const QCursor rotate = CursorExtentionPrivate::resizeRotate();
    // The size below is read from the pixmap, which only a bitmap cursor has, so the test stops
    // here if the shape is another.
    ASSERT_EQ(rotate.shape(), Qt::BitmapCursor);
    const QSize size = rotate.pixmap().size();
    EXPECT_FALSE(size.isEmpty());
    EXPECT_LE(size.width(), 32);
    EXPECT_EQ(rotate.hotSpot(), QPoint(size.width() / 2, size.height() / 2));

    // In Qt the F diagonal runs from top left to bottom right and the B diagonal from bottom left
    // to top right, so mixing up the two would show an arrow across the direction of the drag.
    EXPECT_EQ(CursorExtentionPrivate::resizeLeftTopToRightBottom().shape(), Qt::SizeFDiagCursor);
    EXPECT_EQ(CursorExtentionPrivate::resizeLeftBottomToRightTop().shape(), Qt::SizeBDiagCursor);
}
