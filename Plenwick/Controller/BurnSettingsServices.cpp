/*
 * Backs the burn settings sheet with real implementations of its replaceable services. Each static
 * factory returns a class private to this file, so callers hold only the abstract interface.
 * Device and disc queries are forwarded to one shared DVDBurn, which is also what the production
 * burner is made from. Burn runs go through a fresh progress window per call, and free space is
 * read from the volume that holds a path.
 */
#include "Controller/BurnSettingsServices.h"

#include "DVDProduction/BurnDVDBurner.h"
#include "DVDProduction/BurnDVDCtrl.h"

#include "DVDLibrary/DVDBurn.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStorageInfo>

#include <algorithm>

namespace burnsettings {

UserInterface::~UserInterface() = default;
Burner::~Burner() = default;
Production::~Production() = default;

namespace {

class MessageBoxes : public UserInterface {
public:
    explicit MessageBoxes(QWidget* parent)
        : m_parent(parent)
    {
    }

    int runAlert(const production::BurnDVDAlert& alert) override
    {
        QMessageBox box(m_parent ? m_parent->window() : nullptr);
        box.setIcon(QMessageBox::Warning);
        box.setWindowModality(Qt::ApplicationModal);
        box.setText(alert.messageText);
        box.setInformativeText(alert.informativeText);
        // An alert without buttons gets a single OK, which also keeps front() and back() below
        // valid.
        const QStringList titles = alert.buttons.isEmpty() ? QStringList { QStringLiteral("OK") } : alert.buttons;
        std::vector<QPushButton*> buttons;
        for (int i = 0; i < titles.size(); ++i)
            buttons.push_back(box.addButton(titles[i], i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
        box.setDefaultButton(buttons.front());
        // Escape or closing the box counts as the last button. With two titles that gives index 1;
        // with one title the same button is both default and escape, giving 0.
        box.setEscapeButton(buttons.back());
        box.exec();
        const auto it = std::find(buttons.begin(), buttons.end(), box.clickedButton());
        // If no listed button was clicked, the last index is returned, the same answer as Escape.
        return it == buttons.end() ? int(buttons.size()) - 1 : int(it - buttons.begin());
    }

private:
    // Becomes null when the widget is destroyed, in which case the alert is shown without a
    // parent.
    QPointer<QWidget> m_parent;
};

class DVDBurnBurner : public Burner {
public:
    explicit DVDBurnBurner(std::shared_ptr<DVDBurn> burn)
        : m_burn(std::move(burn))
    {
    }

    std::vector<pf::burn::Device> devices() const override { return m_burn->devices(); }
    pf::burn::Device device() const override { return m_burn->device(); }
    void setDevice(const pf::burn::Device& device) override { m_burn->setDevice(device); }
    bool mediaIsPresent() const override { return m_burn->mediaIsPresent(); }
    bool mediaIsBlank() const override { return m_burn->mediaIsBlank(); }
    // libburn blanks and overwrites by itself; nothing is kept apart as overwritable.
    bool mediaIsOverwritable() const override { return false; }
    int64_t mediaWritableSpace() const override { return m_burn->mediaWritableSpace(); }
    int64_t mediaFreeSectors() const override { return m_burn->mediaFreeSectors(); }
    int64_t mediaUsedSectors() const override { return m_burn->mediaUsedSectors(); }
    std::shared_ptr<production::BurnDVDBurner> productionBurner() override
    {
        return production::BurnDVDBurner::forDVDBurn(m_burn);
    }

private:
    std::shared_ptr<DVDBurn> m_burn;
};

class BurnWindows : public Production {
public:
    void burnMedia(const std::shared_ptr<DVDLibrary>& library, const QString& path) override
    {
        newWindow()->burnMedia(library, path);
    }
    void burnIso(const std::shared_ptr<DVDLibrary>& library, const QString& path, const QString& name) override
    {
        newWindow()->burnIso(library, path, name);
    }
    void burnDvd(const std::shared_ptr<DVDLibrary>& library, const std::shared_ptr<production::BurnDVDBurner>& burner,
        const QString& name, int copies) override
    {
        auto window = newWindow();
        // The copy count has to be set before the run starts, since burnDvd takes no such
        // argument.
        window->setBurn_device_count(copies);
        window->burnDvd(library, burner, name);
    }

private:
    std::shared_ptr<BurnDVDCtrl> newWindow()
    {
        // Replacing the member drops this object's hold on the previous run's window.
        m_dvdBurner = std::make_shared<BurnDVDCtrl>();
        return m_dvdBurner;
    }

    // The last run's window, kept until the next run.
    std::shared_ptr<BurnDVDCtrl> m_dvdBurner;
};

} // namespace

std::shared_ptr<UserInterface> UserInterface::messageBoxes(QWidget* parent)
{
    return std::make_shared<MessageBoxes>(parent);
}

std::shared_ptr<Burner> Burner::forDVDBurn(std::shared_ptr<DVDBurn> burn)
{
    // The adapter dereferences its DVDBurn without checking, so a null one yields no burner at
    // all.
    if (!burn)
        return nullptr;
    return std::make_shared<DVDBurnBurner>(std::move(burn));
}

std::shared_ptr<Production> Production::burnWindows()
{
    return std::make_shared<BurnWindows>();
}

VolumeSpace volumeSpaceAtPath(const QString& path)
{
    // The target may not exist yet, so the loop climbs to the nearest existing ancestor. For
    // /data/out/disc.iso with only /data present, it tries /data/out and stops at /data. Comparing
    // a path with its own parent ends the climb where going up no longer changes anything.
    QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    while (!info.exists() && !info.isRoot() && info.absoluteFilePath() != info.absolutePath())
        info = QFileInfo(info.absolutePath());
    const QStorageInfo storage(info.absoluteFilePath());
    if (!storage.isValid())
        return {};
    // Mount root and device together identify the volume, so two paths on the same mount give
    // equal strings.
    return { storage.rootPath() + QLatin1Char('|') + QString::fromUtf8(storage.device()), storage.bytesAvailable() };
}

} // namespace burnsettings
