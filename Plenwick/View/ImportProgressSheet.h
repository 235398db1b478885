// The sheet shown while files are imported on a thread of the import's own: a message, a busy
// bar and Cancel. Escape and the close box do not end it, since the import would go on behind
// a window that takes new work: the sheet goes when the import is over, and Cancel asks the
// import to stop after the file in hand.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <atomic>
#include <memory>

class ImportProgressSheet : public QDialog {
public:
    explicit ImportProgressSheet(const QString& message, QWidget* parent = nullptr);

    // Shown as a sheet on its parent for a new import: not cancelled, Cancel enabled.
    void begin();
    // The import is over: the sheet goes.
    void finish();
    // Whether Cancel was pressed since begin: the import's thread reads it between files, and
    // the flag outlives the sheet.
    std::shared_ptr<const std::atomic<bool>> cancelFlag() const { return m_cancelled; }
    QProgressBar* progressBar() const { return m_progress; }

    void reject() override;

private:
    QPointer<QProgressBar> m_progress;
    QPointer<QPushButton> m_cancelButton;
    std::shared_ptr<std::atomic<bool>> m_cancelled = std::make_shared<std::atomic<bool>>(false);
};
