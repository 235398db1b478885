// The one busy sheet: a small frameless grey window with a spinner, shown window-modal over a
// window around long work. Start and stop may be asked from any thread; they run on the main
// thread in the order asked, each first posting its notification with the controller as object.
#pragma once

#include "Core/Object.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QDialog;

class KZBusyWndCtrl : public pf::Object {
    PF_OBJECT_NO_KEYS(KZBusyWndCtrl, pf::Object)
    struct Passkey { };

public:
    static constexpr const char* startBusyingNotification = "KZWindowStartBusyingNotification";
    static constexpr const char* stopBusyingNotification = "KZWindowStopBusyingNotification";

    explicit KZBusyWndCtrl(Passkey);
    ~KZBusyWndCtrl() override;

    // Made once on first use, from any thread; its window is made on the main thread.
    static std::shared_ptr<KZBusyWndCtrl> sharedBusyWndCtrl();

    // From any thread; return at once. The sheet goes on the window of the given widget.
    void startBusyingOn(const QPointer<QWidget>& window);
    void stopBusying();

    // Main thread only. The sheet's window, made here when missing (a window that closed
    // with the one it was shown on is made again).
    QWidget* window();
    // The spinner inside it.
    QWidget* vProgress();

private:
    void beginSheet(QWidget* host);
    void endSheet();

    QPointer<QDialog> m_window;
    QPointer<QWidget> m_progress;
};
