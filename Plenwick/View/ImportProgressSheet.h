// The sheet shown while files are imported on a thread of the import's own: a message, a busy
// bar and Cancel. Escape and the close box do not end it, since the import would go on behind
// a window that takes new work: the sheet goes when the import is over, and Cancel asks the
// import to stop there, after the file in hand.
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
    // Whether Cancel was pressed since begin. The import's thread reads it between files
    // through the flag, which outlives the sheet.
    bool isCancelled() const { return m_cancelled->load(); }
    std::shared_ptr<const std::atomic<bool>> cancelFlag() const { return m_cancelled; }

    QPushButton* cancelButton() const { return m_cancelButton; }
    QProgressBar* progressBar() const { return m_progress; }

    void reject() override;

private:
    QPointer<QProgressBar> m_progress;
    QPointer<QPushButton> m_cancelButton;
    std::shared_ptr<std::atomic<bool>> m_cancelled = std::make_shared<std::atomic<bool>>(false);
};
