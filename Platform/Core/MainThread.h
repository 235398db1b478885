// Work for the main thread, which runs the Qt event loop.
#pragma once

#include <QPointer>
#include <QObject>

#include <functional>

namespace pf::MainThread {

bool isMainThread();

// Runs the block on a later turn of the main loop, even when called on the main thread.
void post(std::function<void()> block);

// The same, dropped when the context object is gone by then. Call it where the context
// cannot be destroyed meanwhile (its own thread); from another thread, copy a QPointer made
// on the context's thread and check it inside the block instead.
void post(QObject* context, std::function<void()> block);

// "Perform on the main thread": with wait, inline when already there, otherwise the caller
// blocks until the block has run; without wait, queued for a later turn of the loop.
void perform(std::function<void()> block, bool waitUntilDone);

// Handles pending events once (for waits that must not block the main thread).
void processEvents();

} // namespace pf::MainThread
