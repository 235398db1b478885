// What production asks of the person at the computer: alerts, the retry sheet, the blank-disc
// prompt, the rating prompt and revealing a product in the file viewer. The workflow and the
// encoder reach the screen only through this, always on the main thread; the burn progress
// window answers with real boxes, tests answer from a table.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace production {

struct BurnDVDAlert {
    // The bold first line.
    QString messageText;
    QString informativeText;
    // The first is the default button.
    QStringList buttons;
};

// An open sheet whose default button production enables and disables while it polls.
class BurnDVDSheet {
public:
    virtual ~BurnDVDSheet();
    virtual void setDefaultButtonEnabled(bool enabled) = 0;
};

class BurnDVDUserInterface {
public:
    // The codes a sheet ends with: its default button, or the one beside it.
    static constexpr int64_t kAlertDefaultReturn = 1;
    static constexpr int64_t kAlertAlternateReturn = 0;

    virtual ~BurnDVDUserInterface();

    // Shows the alert and waits for it; answers the index of the chosen button (0 = first).
    virtual int runAlert(const BurnDVDAlert& alert) = 0;
    // Opens the alert as a sheet on the progress window without waiting. `didEnd` gets
    // kAlertDefaultReturn or kAlertAlternateReturn once it has been answered.
    virtual std::shared_ptr<BurnDVDSheet> beginSheet(
        const BurnDVDAlert& alert, bool defaultButtonEnabled, std::function<void(int64_t returnCode)> didEnd)
        = 0;
    // Selects the item in the file viewer.
    virtual void selectInFileViewer(const QString& path) = 0;
    // Asks for a rating of the application; nothing until that prompt exists.
    virtual void showRateApplicationWindow() { }
};

} // namespace production
