/*
 * Ties a sheet's closing and its controls to the controller behind it. window() runs loadWindow(),
 * in which makeSheet() must store the dialog, and then awakeFromNib(). After bindControls(), a
 * setter that goes through announce() reaches updateControl() by way of the observations. When the
 * sheet ends, windowWillClose() runs the clean-up and marks the document edited.
 */
#include "Controller/MenuSheetController.h"

#include "AppDelegate.h"
#include "Controller/MainWindowController.h"
#include "ControllerFunction.h"
#include "HelperExtention.h"

#include <QDialog>

#include <functional>

namespace {

// However the sheet ends, the controller hears it first.
class NotifyingSheet : public QDialog {
public:
    explicit NotifyingSheet(std::function<void()> willClose)
        : m_willClose(std::move(willClose))
    {
    }

    void done(int result) override
    {
        // Only a visible sheet reports its end. QDialog::done() hides it, so a second call is not
        // reported again.
        if (isVisible() && m_willClose)
            m_willClose();
        QDialog::done(result);
    }

private:
    std::function<void()> m_willClose;
};

} // namespace

MenuSheetController::MenuSheetController() = default;

MenuSheetController::~MenuSheetController()
{
    // Observations go first, so no key change can reach updateControl() once the controls are
    // deleted.
    m_observations.clear();
    delete m_window.data();
}

QDialog* MenuSheetController::window()
{
    if (!m_window) {
        loadWindow();
        awakeFromNib();
        HelperExtention::centreOnScreen(m_window);
    }
    return m_window;
}

QDialog* MenuSheetController::makeSheet(const QString& title)
{
    // The weak reference is empty unless a shared pointer already holds the controller, and
    // closing would then go unheard.
    auto* sheet = new NotifyingSheet([weak = weak_from_this()] {
        if (auto controller = std::static_pointer_cast<MenuSheetController>(weak.lock()))
            controller->windowWillClose();
    });
    sheet->setObjectName(windowNibName());
    sheet->setWindowTitle(title);
    sheet->setWindowModality(Qt::WindowModal);
    m_window = sheet;
    return sheet;
}

std::shared_ptr<DVDResource> MenuSheetController::dvd() const
{
    return ControllerFunction::dvd();
}

void MenuSheetController::windowWillClose()
{
    sheetWillClose();
    if (auto main = ControllerFunction::mainController())
        main->setDocumentEdited(true);
}

void MenuSheetController::bindControls(std::span<const char* const> keys)
{
    std::weak_ptr<pf::Object> weak = weak_from_this();
    // A second call replaces the earlier bindings instead of adding to them.
    m_observations.clear();
    for (const char* key : keys) {
        m_observations.push_back(
            observe(QString::fromLatin1(key), [weak](pf::Object&, const QString& changed, pf::ChangePhase phase) {
                if (phase != pf::ChangePhase::DidChange)
                    return;
                if (auto self = std::static_pointer_cast<MenuSheetController>(weak.lock()))
                    self->updateControl(changed);
            }));
        updateControl(QString::fromLatin1(key));
    }
}

void MenuSheetController::announce(const QString& key)
{
    // Observers set up by bindControls() act on the second half of the pair alone.
    willChangeValueForKey(key);
    didChangeValueForKey(key);
}
