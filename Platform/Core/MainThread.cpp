/*
 * Runs work on the thread of the QCoreApplication instance by queueing it on that object, whose
 * event loop picks it up. A blocking perform off that thread builds on the same queued post and
 * waits on a condition variable; without an application, blocks run on the caller.
 */
#include "Core/MainThread.h"

#include "Core/Log.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <mutex>

namespace pf::MainThread {

bool isMainThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app ? QThread::currentThread() == app->thread() : true;
}

void post(std::function<void()> block)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        qCWarning(lcQueue) << "no application: main-thread work runs on the caller";
        block();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(block), Qt::QueuedConnection);
}

void post(QObject* context, std::function<void()> block)
{
    if (!context)
        return;
    QPointer<QObject> guard(context);
    post([guard, block = std::move(block)] {
        if (guard)
            block();
    });
}

void perform(std::function<void()> block, bool waitUntilDone)
{
    if (!waitUntilDone) {
        post(std::move(block));
        return;
    }
    if (isMainThread()) {
        block();
        return;
    }
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    post([&] {
        block();
        // Notifying under the lock keeps the waiter from returning, and so destroying the
        // condition variable on its stack, before notify_all is through with it.
        std::lock_guard lock(mutex);
        finished = true;
        done.notify_all();
    });
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return finished; });
}

void processEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace pf::MainThread
