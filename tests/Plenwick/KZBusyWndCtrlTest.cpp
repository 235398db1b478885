/*
 * Drives the shared busy window through start and stop, from a worker as well as the main thread,
 * and checks what observers see at each notification. The calls take effect through the main
 * thread's event loop, so the tests pump events until a notification has arrived or the sheet is
 * visible. The same controller serves each test, so a sheet left up by one would carry over into
 * the next.
 */
#include "KZ/UI/KZBusyWndCtrl.h"

#include "Core/MainThread.h"
#include "Core/NotificationCenter.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

struct Seen {
    QString name;
    std::shared_ptr<pf::Object> object;
    bool onMain = false;
    bool sheetVisible = false;
    bool windowModalOnHost = false;
};

} // namespace

TEST(KZBusyWndCtrl, StartThenStopFromAWorkerPostsOnTheMainThreadAroundAWindowModalSheet)
{
    QWidget host;
    host.setGeometry(100, 100, 320, 240);
    host.show();
    QWidget child(&host);

    // The first use is on a worker: the window must still be made on the main thread.
    std::shared_ptr<KZBusyWndCtrl> controller;
    // The main thread sits in join() and handles no events meanwhile, so this call must return
    // without waiting for work to be done there.
    std::thread([&] { controller = KZBusyWndCtrl::sharedBusyWndCtrl(); }).join();
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->window()->thread(), QApplication::instance()->thread());

    std::vector<Seen> seen;
    // Samples the sheet while the notification is being delivered; by the time the checks below
    // run it is hidden again.
    auto record = [&](const pf::Notification& n) {
        QWidget* sheet = controller->window();
        // The start call is given the child, yet the sheet's parent must be the host, the child's
        // top-level window. isWindow() tells a real sheet from a widget embedded in the host.
        seen.push_back({ n.name, n.object, pf::MainThread::isMainThread(), sheet->isVisible(),
            sheet->parentWidget() == &host && sheet->isWindow() && sheet->windowModality() == Qt::WindowModal
                && QApplication::activeModalWidget() == sheet });
    };
    auto start
        = pf::NotificationCenter::defaultCenter().observe(QStringLiteral("KZWindowStartBusyingNotification"), record);
    auto stop
        = pf::NotificationCenter::defaultCenter().observe(QStringLiteral("KZWindowStopBusyingNotification"), record);

    QPointer<QWidget> on(&child);
    // Both calls are made before the main thread handles any event, so the stop is requested while
    // the start has not yet been seen through.
    std::thread([&] {
        controller->startBusyingOn(on);
        controller->stopBusying();
    }).join();
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return seen.size() == 2; }));

    EXPECT_EQ(seen[0].name, QStringLiteral("KZWindowStartBusyingNotification"));
    EXPECT_EQ(seen[1].name, QStringLiteral("KZWindowStopBusyingNotification"));
    for (const Seen& s : seen) {
        EXPECT_EQ(s.object, controller);
        EXPECT_TRUE(s.onMain);
    }
    // Start is told before the sheet shows, stop while it is still up.
    EXPECT_FALSE(seen[0].sheetVisible);
    EXPECT_TRUE(seen[1].sheetVisible);
    EXPECT_TRUE(seen[1].windowModalOnHost);
    EXPECT_FALSE(controller->window()->isVisible());
    // Left parented, the sheet would be deleted along with the host, as Qt parents delete their
    // children.
    EXPECT_EQ(controller->window()->parentWidget(), nullptr);
}

TEST(KZBusyWndCtrl, SheetOutlivesTheWindowItWasShownOn)
{
    auto controller = KZBusyWndCtrl::sharedBusyWndCtrl();
    int stops = 0;
    auto stop = pf::NotificationCenter::defaultCenter().observe(
        QStringLiteral("KZWindowStopBusyingNotification"), [&](const pf::Notification&) { ++stops; });
    {
        QWidget host;
        host.show();
        controller->startBusyingOn(&host);
        // The sheet must really be up on the host before the scope ends, or the host's destruction
        // would not put it to the test.
        ASSERT_TRUE(testsupport::processEventsUntil([&] { return controller->window()->isVisible(); }));
    }
    controller->stopBusying();
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return stops == 1; }));

    QWidget other;
    other.show();
    controller->startBusyingOn(&other);
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return controller->window()->isVisible(); }));
    EXPECT_EQ(controller->window()->parentWidget(), &other);
    controller->stopBusying();
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return stops == 2; }));
}

TEST(KZBusyWndCtrl, WindowIsGreyWithAPaintedSpinner)
{
    QWidget* window = KZBusyWndCtrl::sharedBusyWndCtrl()->window();
    const QImage image = window->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Grey 0.25 in 8 bits.
    const QColor grey(64, 64, 64);
    for (const QPoint p : { QPoint(1, 1), QPoint(image.width() - 2, image.height() - 2) })
        EXPECT_EQ(image.pixel(p), grey.rgb()) << p.x() << "," << p.y();
    // The spinner's spokes are lighter than the grey.
    int lighter = 0;
    // The grey has lightness 64, so a pixel counts only above 104.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            lighter += image.pixelColor(x, y).lightness() > grey.lightness() + 40;
    }
    EXPECT_GT(lighter, 20);
}
