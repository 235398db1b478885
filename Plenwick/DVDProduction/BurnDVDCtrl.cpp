/*
 * Runs a production job on a worker thread while an application-modal window keeps the main event
 * loop turning. Each entry point gives burnDVDWithBlock an action that sets a step's share of the
 * bar, runs that workflow step and moves on; the action reaches widgets and alerts by passing
 * calls to the main thread. A timer combines the shares with the workflow's progress to redraw the
 * bar. The mutex covers the flow pointer, the two shares and the chosen user interface, while the
 * cancel and done flags are atomics. The flow is held from the start of a run until its worker has
 * been joined.
 */
#include "DVDProduction/BurnDVDCtrl.h"

#include "DVDProduction/BurnDVDBurner.h"
#include "DVDProduction/BurnDVDWorkflow.h"

#include "AppExtention/Function/FileManagerExtention.h"
#include "Core/MainThread.h"
#include "Korrafin/DVD/LMDVD.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStorageInfo>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <thread>

Q_LOGGING_CATEGORY(lcBurnWindow, "plenwick.production.window")

using production::BurnDVDAlert;
using production::BurnDVDBurner;
using production::BurnDVDSheet;
using production::BurnDVDUserInterface;

namespace {

const QString kTempDVDKey = QStringLiteral("TmpDVDPath---Key");
// The bar counts in thousandths, so half of the run is 500 steps.
constexpr int kBarSteps = 1000;

// The window closes only when its run ends: Escape and the close box ask for a cancel, since
// the run's thread may still need the main loop this window's modal run keeps turning.
class ProgressDialog final : public QDialog {
public:
    std::function<void()> onCancel;

    // QDialog::reject is not called, because it would end exec(); the dialog is ended by done() in
    // closeProgressWindow.
    void reject() override
    {
        if (onCancel)
            onCancel();
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // An accepted close event would hide the dialog while its run goes on.
        event->ignore();
        reject();
    }
};

class MessageBoxSheet final : public BurnDVDSheet {
public:
    explicit MessageBoxSheet(QPushButton* button)
        : m_button(button)
    {
    }
    void setDefaultButtonEnabled(bool enabled) override
    {
        if (m_button)
            m_button->setEnabled(enabled);
    }

private:
    // Turns null when the box deletes itself after its answer, so a late enable call does nothing.
    QPointer<QPushButton> m_button;
};

} // namespace

BurnDVDCtrl::BurnDVDCtrl()
{
    auto dialog = std::make_unique<ProgressDialog>();
    dialog->onCancel = [this] { cancel(); };
    dialog->setWindowTitle(QStringLiteral("Burn DVD"));
    dialog->setWindowModality(Qt::ApplicationModal);

    auto* layout = new QVBoxLayout(dialog.get());
    m_convertStatusTextField = new QLabel(dialog.get());
    layout->addWidget(m_convertStatusTextField);
    auto* barRow = new QHBoxLayout;
    m_progressIndicator = new QProgressBar(dialog.get());
    m_progressIndicator->setRange(0, kBarSteps);
    m_progressIndicator->setTextVisible(false);
    m_progressIndicator->setMinimumWidth(320);
    barRow->addWidget(m_progressIndicator, 1);
    m_progressTextField = new QLabel(dialog.get());
    m_progressTextField->setMinimumWidth(48);
    m_progressTextField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    barRow->addWidget(m_progressTextField);
    layout->addLayout(barRow);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), dialog.get());
    // Push buttons in a dialog are auto-default, so without this the Return key could press
    // Cancel.
    m_cancelButton->setAutoDefault(false);
    buttonRow->addWidget(m_cancelButton);
    layout->addLayout(buttonRow);
    QObject::connect(m_cancelButton, &QPushButton::clicked, [this] { cancel(); });
    m_window = std::move(dialog);

    m_refresh.setInterval(100);
    // Draws before it looks at the flow, so the tick after a run still paints the finished share;
    // the timer then rests until updateBurnProgress starts it again.
    QObject::connect(&m_refresh, &QTimer::timeout, [this] {
        updateBurnWindowWithProgress(windowProgress());
        if (!flow())
            m_refresh.stop();
    });
    updateConvertDefaultTextStatu({});
    updateBurnWindowWithProgress(0);
}

BurnDVDCtrl::~BurnDVDCtrl()
{
    m_refresh.stop();
}

double BurnDVDCtrl::progressFinished() const
{
    std::lock_guard lock(m_mutex);
    return m_progressFinished;
}

double BurnDVDCtrl::currentWeight() const
{
    std::lock_guard lock(m_mutex);
    return m_currentWeight;
}

std::shared_ptr<BurnDVDWorkflow> BurnDVDCtrl::flow() const
{
    std::lock_guard lock(m_mutex);
    return m_flow;
}

void BurnDVDCtrl::setUserInterface(std::weak_ptr<BurnDVDUserInterface> ui)
{
    std::lock_guard lock(m_mutex);
    m_userInterface = std::move(ui);
    // Tells "never set" from "set but gone": once an interface has been set and has died,
    // userInterface() gives null and does not fall back to the controller.
    m_userInterfaceSet = true;
}

std::shared_ptr<BurnDVDUserInterface> BurnDVDCtrl::userInterface() const
{
    {
        std::lock_guard lock(m_mutex);
        if (m_userInterfaceSet)
            return m_userInterface.lock();
    }
    // This fallback needs the controller to be owned by a shared_ptr; otherwise the lock gives
    // null and alerts find no one to answer them.
    return std::static_pointer_cast<BurnDVDCtrl>(std::const_pointer_cast<pf::Object>(weak_from_this().lock()));
}

void BurnDVDCtrl::setStepWeights(double finished, double weight)
{
    std::lock_guard lock(m_mutex);
    // The workflow's own lock is taken inside this one. windowProgress() nests them the same way
    // round, and that order must be kept to avoid a deadlock.
    if (m_flow)
        m_flow->resetProgress();
    m_progressFinished = finished;
    m_currentWeight = weight;
}

double BurnDVDCtrl::windowProgress() const
{
    std::lock_guard lock(m_mutex);
    // With 0.5 finished, a weight of 0.05 and the workflow at 0.4, the window stands at 0.5 + 0.05
    // x 0.4 = 0.52. Between runs only the finished share counts.
    return m_progressFinished + (m_flow ? m_currentWeight * m_flow->progress() : 0.0);
}

void BurnDVDCtrl::burnDVDWithBlock(std::function<void(const std::shared_ptr<BurnDVDWorkflow>&)> action)
{
    // The modal run belongs to the main thread; a caller elsewhere waits for it there.
    if (!pf::MainThread::isMainThread()) {
        // Waiting for the call is what makes it valid to capture the action by reference.
        pf::MainThread::perform([&] { burnDVDWithBlock(std::move(action)); }, true);
        return;
    }
    m_isCancelled.store(false);
    auto flow = std::make_shared<BurnDVDWorkflow>();
    flow->setSheetModalWindow(userInterface());
    {
        std::lock_guard lock(m_mutex);
        m_progressFinished = 0;
        m_currentWeight = 0;
        m_flow = flow;
    }
    runActionOnMainThreadSync([this] { updateConvertDefaultTextStatu({}); });
    // The flow has to be in place by now, since the refresh timer is started only when there is
    // one.
    updateBurnProgress();

    // Cleared before the thread starts. Done later, it could wipe out the flag of an action that
    // had already ended, and openProgressWindow would then loop forever.
    m_actionDone.store(false);
    std::thread worker([this, flow, action = std::move(action)] {
        action(flow);
        // Raised before the window is told to close, so the loop around exec() finds it set when
        // the dialog ends and does not open the dialog again.
        m_actionDone.store(true);
        closeProgressWindow();
    });
    openProgressWindow();
    // Reached only once the action is done. Joining earlier would deadlock, because the action's
    // waiting calls need this thread's event loop.
    worker.join();

    {
        std::lock_guard lock(m_mutex);
        // Ends the run for the others: the timer stops at its next tick, and cancel() has no
        // workflow left to reach.
        m_flow.reset();
    }
}

void BurnDVDCtrl::openProgressWindow()
{
    if (!pf::MainThread::isMainThread()) {
        // The controller owns the window, so a guard that is still set when the posted call runs
        // shows that the captured controller is alive too.
        QPointer<QDialog> window = m_window.get();
        pf::MainThread::post([window, this] {
            if (window)
                openProgressWindow();
        });
        return;
    }
    // The modal run ends only with the run's action, whatever else closes the dialog.
    while (!m_actionDone.load())
        m_window->exec();
}

void BurnDVDCtrl::closeProgressWindow()
{
    QPointer<QDialog> window = m_window.get();
    // Posted without waiting. An action that ends before the window opens leaves the main thread
    // in join() without having run exec(), and a waiting call from the worker would then never
    // return. The visibility test makes the call harmless when it arrives after that.
    pf::MainThread::perform(
        [window] {
            if (window && window->isVisible())
                window->done(QDialog::Accepted);
        },
        false);
}

// Works from a local pointer to the flow, so the lock is free while the workflow stops its task.
void BurnDVDCtrl::cancel()
{
    m_isCancelled.store(true);
    if (auto running = flow())
        running->cancel();
}

void BurnDVDCtrl::runActionOnMainThreadSync(const std::function<void()>& action)
{
    pf::MainThread::perform(action, true);
}

void BurnDVDCtrl::updateConvertDefaultTextStatu(const QString& text)
{
    QPointer<QLabel> field = m_convertStatusTextField;
    pf::MainThread::perform(
        [field, text] {
            if (field)
                field->setText(text.isEmpty() ? QStringLiteral("Convert DVD ...") : text);
        },
        true);
}

void BurnDVDCtrl::updateBurnProgress()
{
    if (!pf::MainThread::isMainThread()) {
        QPointer<QDialog> window = m_window.get();
        pf::MainThread::post([window, this] {
            if (window)
                updateBurnProgress();
        });
        return;
    }
    updateBurnWindowWithProgress(windowProgress());
    if (flow() && !m_refresh.isActive())
        m_refresh.start();
}

void BurnDVDCtrl::updateBurnWindowWithProgress(double p)
{
    // Written as a negated comparison so that NaN, like a negative value, becomes 0.
    if (!(p > 0))
        p = 0;
    // The bar stays short of full however far the run is: 1.0 shows as 990 steps and "99 %", while
    // 0.52 shows as 520 steps and "52 %".
    p = std::min(p, 0.99);
    m_progressIndicator->setValue(int(std::lround(p * kBarSteps)));
    m_progressTextField->setText(QString::asprintf("%.0f %%", 100 * p));
}

// One fixed name, so burnCurrentIsoDVD can find the image that an unsuccessful burnDvd left
// behind.
QString BurnDVDCtrl::currentBurnVideoIso()
{
    return FileManagerExtention::defaultOutputVideoPath() + QStringLiteral("/currentBurnVideoISO.iso");
}

QString BurnDVDCtrl::getDVDMediaSizeInfo(const QString& path)
{
    int64_t titles = 0;
    // A folder that does not open as a DVD counts 0 titles, and its items are listed all the same.
    if (auto dvd = LMDVD::open(path))
        titles = int64_t(dvd->titleSources().size());
    QString text = QString::asprintf("titles %ld", long(titles));
    QDirIterator it(
        path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // A file a.vob of 1572864 bytes adds " a.vob:1.500000M ".
        text += QStringLiteral(" %1:%2M ")
                    .arg(info.fileName(), QString::asprintf("%f", double(info.size()) / 1024 / 1024));
    }
    return text;
}

void BurnDVDCtrl::selectOutputDVDFile(const QString& path)
{
    if (!pf::MainThread::isMainThread()) {
        QPointer<QDialog> window = m_window.get();
        pf::MainThread::post([window, this, path] {
            if (window)
                selectOutputDVDFile(path);
        });
        return;
    }
    const QFileInfo info(path);
    if (!info.exists())
        return;
    if (auto ui = userInterface()) {
        ui->selectInFileViewer(path);
        ui->showRateApplicationWindow();
    }
}

int BurnDVDCtrl::ask(const BurnDVDAlert& alert)
{
    // Stands when there is no user interface. It is the index of the second button, so the
    // blank-disc prompt then counts as cancelled and does not repeat without end.
    int answer = 1;
    runActionOnMainThreadSync([&] {
        if (auto ui = userInterface())
            answer = ui->runAlert(alert);
    });
    return answer;
}

void BurnDVDCtrl::burnMedia(const std::shared_ptr<DVDLibrary>& library, const QString& target)
{
    burnDVDWithBlock([this, library, target](const std::shared_ptr<BurnDVDWorkflow>& flow) {
        setStepWeights(0, 1.0);
        if (flow->makeMedia(library, target))
            selectOutputDVDFile(target);
    });
}

void BurnDVDCtrl::burnIso(const std::shared_ptr<DVDLibrary>& library, const QString& iso, const QString& name)
{
    const QString media = FileManagerExtention::tempFilePath(kTempDVDKey, QStringLiteral("dvdmedia"));
    burnDVDWithBlock([this, library, iso, name, media](const std::shared_ptr<BurnDVDWorkflow>& flow) {
        // The folder fills the first nine tenths of the bar, and the image the last tenth.
        setStepWeights(0, 0.9);
        const bool made = flow->makeMedia(library, media);
        setStepWeights(0.9, 0.1);
        const bool imaged = made && !flow->isCancelled() && flow->makeIso(media, iso, name);
        // Runs on success and failure alike, once makeIso no longer reads the folder.
        FileManagerExtention::removeTempFile(kTempDVDKey);
        if (imaged)
            selectOutputDVDFile(iso);
    });
}

void BurnDVDCtrl::burnDvd(
    const std::shared_ptr<DVDLibrary>& library, const std::shared_ptr<DVDBurn>& burner, const QString& name)
{
    burnDvd(library, BurnDVDBurner::forDVDBurn(burner), name);
}

void BurnDVDCtrl::burnDvd(
    const std::shared_ptr<DVDLibrary>& library, const std::shared_ptr<BurnDVDBurner>& burner, const QString& name)
{
    const QString media = FileManagerExtention::tempFilePath(kTempDVDKey, QStringLiteral("dvdmedia"));
    // Reserved beside the folder as a name for the image; the image itself goes to the output folder.
    FileManagerExtention::tempFilePath(kTempDVDKey, QStringLiteral("iso"));
    const QString image = currentBurnVideoIso();
    // An image left by an earlier run would otherwise be burned as this one's if imaging came to
    // nothing.
    QFile::remove(image);
    burnDVDWithBlock([this, library, burner, name, media, image](const std::shared_ptr<BurnDVDWorkflow>& flow) {
        setStepWeights(0, 0.5);
        flow->makeMedia(library, media);
        setStepWeights(0.5, 0.05);
        // The result of makeMedia needs no test of its own: a failed step cancels the workflow
        // through fail(), so this covers failures as well as the Cancel button.
        if (!flow->isCancelled())
            flow->makeIso(media, image, name);
        setStepWeights(0.55, 0.45);
        // Called even after a cancel. It burns nothing then, but still settles what becomes of the
        // image.
        burnCopies(flow, burner, image, media);
        // Kept until now because burnCopies lists the media folder when the image is missing.
        FileManagerExtention::removeTempFile(kTempDVDKey);
    });
}

// Burns the image once per copy and stops at a cancel, a declined prompt or the first burn that
// does not succeed. What happens to the image follows from the last burn attempted: after a
// success it is deleted, otherwise it is kept and revealed. Declining the prompt for the second
// disc after a good first one therefore still deletes it.
void BurnDVDCtrl::burnCopies(const std::shared_ptr<BurnDVDWorkflow>& flow, const std::shared_ptr<BurnDVDBurner>& burner,
    const QString& image, const QString& media)
{
    const int copies = std::max(burn_device_count(), 1);
    bool imageMissing = false;
    if (!flow->isCancelled() && burner) {
        const QFileInfo info(image);
        if (info.isFile()) {
            const int64_t size = info.size();
            for (int copy = 1; copy <= copies && !flow->isCancelled(); ++copy) {
                bool goOn = true;
                // Asks again after each OK until the disc is blank and has strictly more room than
                // the image; free space equal to the image size does not pass.
                while (!(burner->mediaIsBlank() && burner->mediaWritableSpace() > size)) {
                    const int answer = ask({ QStringLiteral("Please insert a new blank DVD, then click “OK”."),
                        QString(), { QStringLiteral("OK"), QStringLiteral("Cancel") } });
                    if (answer != 0) {
                        goOn = false;
                        break;
                    }
                }
                if (!goOn)
                    break;
                // The first disc shares the bar with the folder and image steps and starts at
                // 0.55. Those steps are over for later discs, so each of them starts again at 0
                // and has the whole bar.
                if (copy > 1) {
                    setStepWeights(0, 1.0);
                    updateConvertDefaultTextStatu(QString::asprintf("Burn DVD Disc %d ...", copy));
                }
                flow->burn(image, burner);
                if (!flow->burnSuccess())
                    break;
            }
        } else {
            // Separates a missing image from a failed burn, since neither leaves burnSuccess()
            // set, and there is nothing to reveal here.
            imageMissing = true;
            qCWarning(lcBurnWindow) << "the burn image is missing:" << image;
            const double free = double(QStorageInfo(info.absolutePath()).bytesAvailable()) / 1024 / 1024;
            ask({ QStringLiteral("Iso Error"),
                QStringLiteral("info %1 %2").arg(QString::asprintf(" disk:%fM ", free), getDVDMediaSizeInfo(media)),
                { QStringLiteral("OK") } });
        }
    } else if (!burner && !flow->isCancelled()) {
        qCWarning(lcBurnWindow) << "no burner for the disc";
    }

    if (flow->burnSuccess() || imageMissing) {
        runActionOnMainThreadSync([this] {
            if (auto ui = userInterface())
                ui->showRateApplicationWindow();
        });
        QFile::remove(image);
    } else {
        selectOutputDVDFile(image);
    }
}

// Does nothing without an image from an earlier burnDvd, and leaves that image in place however
// the burn ends.
void BurnDVDCtrl::burnCurrentIsoDVD(const std::shared_ptr<BurnDVDBurner>& burner)
{
    const QString image = currentBurnVideoIso();
    if (!QFileInfo(image).isFile())
        return;
    burnDVDWithBlock([this, burner, image](const std::shared_ptr<BurnDVDWorkflow>& flow) {
        setStepWeights(0, 1.0);
        flow->burn(image, burner);
    });
}

int BurnDVDCtrl::runAlert(const BurnDVDAlert& alert)
{
    QMessageBox box(m_window->isVisible() ? m_window.get() : nullptr);
    box.setIcon(QMessageBox::Warning);
    box.setText(alert.messageText);
    box.setInformativeText(alert.informativeText);
    std::vector<QPushButton*> buttons;
    // An alert without buttons gets OK, so front() and back() below have something to return. A
    // single button serves as both the default and the escape button.
    const QStringList titles = alert.buttons.isEmpty() ? QStringList { QStringLiteral("OK") } : alert.buttons;
    for (int i = 0; i < titles.size(); ++i)
        buttons.push_back(box.addButton(titles[i], i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    box.setDefaultButton(buttons.front());
    box.setEscapeButton(buttons.back());
    box.exec();
    const auto it = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    // A box closed without one of these buttons counts as the last one: for OK and Cancel that is
    // 1.
    return it == buttons.end() ? int(buttons.size()) - 1 : int(it - buttons.begin());
}

std::shared_ptr<BurnDVDSheet> BurnDVDCtrl::beginSheet(
    const BurnDVDAlert& alert, bool defaultButtonEnabled, std::function<void(int64_t)> didEnd)
{
    auto* box = new QMessageBox(m_window.get());
    // The box deletes itself once closed, so the returned sheet holds only a guarded pointer to
    // its button.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setText(alert.messageText);
    box->setInformativeText(alert.informativeText);
    QPushButton* defaultButton = box->addButton(alert.buttons.value(0, QStringLiteral("OK")), QMessageBox::AcceptRole);
    QPushButton* other = box->addButton(alert.buttons.value(1, QStringLiteral("Cancel")), QMessageBox::RejectRole);
    box->setDefaultButton(defaultButton);
    box->setEscapeButton(other);
    defaultButton->setEnabled(defaultButtonEnabled);
    QPointer<QPushButton> chosen = defaultButton;
    QObject::connect(box, &QMessageBox::finished, box, [box, chosen, didEnd = std::move(didEnd)](int) {
        // An end other than a click on the default button, Escape included, is reported as the
        // alternate answer.
        const bool retry = chosen && box->clickedButton() == chosen;
        didEnd(retry ? kAlertDefaultReturn : kAlertAlternateReturn);
    });
    // Returns at once, so the caller gets the sheet in time to enable its button while the box is
    // still up.
    box->open();
    return std::make_shared<MessageBoxSheet>(defaultButton);
}

void BurnDVDCtrl::selectInFileViewer(const QString& path)
{
    // Without a common way to select one item, the viewer opens the folder holding it.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}
