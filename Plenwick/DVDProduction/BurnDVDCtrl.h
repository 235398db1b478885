// The modal progress window shown while a DVD-Video folder, an ISO image or discs are made.
// Each entry point chains the production workflow's steps with progress weights on a thread
// of its own while the window runs application-modally; a 0.1 s timer refreshes the bar. The
// controller is also the workflow's user interface: alerts, the retry sheet on this window,
// the blank-disc prompt and revealing the product.
#pragma once

#include "DVDProduction/BurnDVDUserInterface.h"

#include "Core/Object.h"

#include <QPointer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class BurnDVDWorkflow;
class DVDBurn;
class DVDLibrary;
class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;

namespace production {
class BurnDVDBurner;
}

class BurnDVDCtrl : public pf::Object, public production::BurnDVDUserInterface {
    PF_OBJECT_NO_KEYS(BurnDVDCtrl, pf::Object)

public:
    BurnDVDCtrl();
    ~BurnDVDCtrl() override;

    QDialog* window() const { return m_window.get(); }
    QProgressBar* progressIndicator() const { return m_progressIndicator; }
    QLabel* progressTextField() const { return m_progressTextField; }
    QLabel* convertStatusTextField() const { return m_convertStatusTextField; }
    QPushButton* cancelButton() const { return m_cancelButton; }

    int burn_device_count() const { return m_burnDeviceCount.load(); }
    void setBurn_device_count(int count) { m_burnDeviceCount.store(count); }
    bool isCancelled() const { return m_isCancelled.load(); }
    double progressFinished() const;
    double currentWeight() const;
    // The workflow of the run in progress; nil when none runs.
    std::shared_ptr<BurnDVDWorkflow> flow() const;

    // Where the workflow's alerts and sheets go; this controller unless set (tests answer
    // from a table). Set it before a run.
    void setUserInterface(std::weak_ptr<production::BurnDVDUserInterface> ui);

    // The entry points run on the main thread and return when the run has ended.
    // Makes the DVD-Video folder at the target and reveals it.
    void burnMedia(const std::shared_ptr<DVDLibrary>& library, const QString& target);
    // Makes the ISO image at the target through a temporary folder and reveals it.
    void burnIso(const std::shared_ptr<DVDLibrary>& library, const QString& iso, const QString& name);
    // Makes the folder and the burn image, then burns burn_device_count() discs (at least one).
    void burnDvd(const std::shared_ptr<DVDLibrary>& library, const std::shared_ptr<production::BurnDVDBurner>& burner,
        const QString& name);
    void burnDvd(
        const std::shared_ptr<DVDLibrary>& library, const std::shared_ptr<DVDBurn>& burner, const QString& name);
    // Burns the existing burn image with the whole bar.
    void burnCurrentIsoDVD(const std::shared_ptr<production::BurnDVDBurner>& burner);
    // One run: the action gets the workflow on a background thread while the window is modal.
    void burnDVDWithBlock(std::function<void(const std::shared_ptr<BurnDVDWorkflow>&)> action);

    // The Cancel button.
    void cancel();
    // Reveals the item when it exists and asks for a rating; from any thread.
    void selectOutputDVDFile(const QString& path);
    // "titles %ld" and the size of every item under the folder.
    static QString getDVDMediaSizeInfo(const QString& path);
    void runActionOnMainThreadSync(const std::function<void()>& action);
    // The status line; "Convert DVD ..." when empty. From any thread (waits for the main one).
    void updateConvertDefaultTextStatu(const QString& text);
    // From any thread.
    void updateBurnProgress();
    void updateBurnWindowWithProgress(double p);
    // Window progress: done share + running share x the workflow's progress.
    double windowProgress() const;
    void openProgressWindow();
    void closeProgressWindow();
    static QString currentBurnVideoIso();

    // The user interface this controller gives the workflow.
    int runAlert(const production::BurnDVDAlert& alert) override;
    std::shared_ptr<production::BurnDVDSheet> beginSheet(const production::BurnDVDAlert& alert,
        bool defaultButtonEnabled, std::function<void(int64_t returnCode)> didEnd) override;
    void selectInFileViewer(const QString& path) override;

private:
    // Switches the bar to the next step: what is done and what the step fills, together with
    // forgetting the workflow's last step, so the bar never shows the old step under the new
    // weight.
    void setStepWeights(double finished, double weight);
    std::shared_ptr<production::BurnDVDUserInterface> userInterface() const;
    int ask(const production::BurnDVDAlert& alert);
    void burnCopies(const std::shared_ptr<BurnDVDWorkflow>& flow,
        const std::shared_ptr<production::BurnDVDBurner>& burner, const QString& image, const QString& media);

    std::unique_ptr<QDialog> m_window;
    QPointer<QProgressBar> m_progressIndicator;
    QPointer<QLabel> m_progressTextField;
    QPointer<QLabel> m_convertStatusTextField;
    QPointer<QPushButton> m_cancelButton;
    QTimer m_refresh;

    mutable std::mutex m_mutex;
    std::shared_ptr<BurnDVDWorkflow> m_flow;
    double m_progressFinished = 0;
    double m_currentWeight = 0;
    std::weak_ptr<production::BurnDVDUserInterface> m_userInterface;
    bool m_userInterfaceSet = false;

    std::atomic<bool> m_isCancelled { false };
    std::atomic<int> m_burnDeviceCount { 1 };
    std::atomic<bool> m_actionDone { false };
};
