#include "Controller/MainWindowBurn.h"

#include "AppDelegate.h"
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Function/BoundValue.h"
#include "AppExtention/Function/CustomDigitFomatter.h"
#include "AppExtention/Function/FileManagerExtention.h"
#include "AppExtention/Function/ValueNumbers.h"
#include "Controller/MainWindowQuality.h"
#include "ControllerFunction.h"
#include "DVDProduction/BurnDVDCtrl.h"

#include "DVDProduction/DVDFuncLib.h"

#include "DVDLibrary/DVDLibrary.h"
#include "DVDLibrary/DVDMenuPage.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcBurnSettings, "plenwick.window.burn")

namespace {

const QString kReadyToBurn = QStringLiteral("Ready to burn");
const QString kDefaultDiscName = QStringLiteral("My Disc");

std::shared_ptr<DVDResource> projectDisc()
{
    auto delegate = ControllerFunction::appDelegate();
    return delegate ? delegate->dvd() : nullptr;
}

bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control;
}

bool existsAtPath(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("YES") : QStringLiteral("NO");
}

} // namespace

MainWindowBurn::MainWindowBurn(MainWindowQuality& quality, std::shared_ptr<burnsettings::Burner> burner,
    DiscObjectBuilder getDVDObj, QWidget* mainWindow)
    : m_quality(quality)
    , m_burner(std::move(burner))
    , m_getDVDObj(std::move(getDVDObj))
    , m_userInterface(burnsettings::UserInterface::messageBoxes(mainWindow))
    , m_production(burnsettings::Production::burnWindows())
    , m_freeSpaceReader(burnsettings::volumeSpaceAtPath)
{
    makeBurnSettingWindow(mainWindow);
    awakeDVDBurnSettingWindow();
}

MainWindowBurn::~MainWindowBurn()
{
    // Unless the main window has already taken it down.
    delete m_burnSettingWindow.data();
}

void MainWindowBurn::setUserInterface(std::shared_ptr<burnsettings::UserInterface> ui)
{
    m_userInterface = std::move(ui);
}

void MainWindowBurn::setProduction(std::shared_ptr<burnsettings::Production> production)
{
    m_production = std::move(production);
}

void MainWindowBurn::setFreeSpaceReader(burnsettings::FreeSpaceReader reader)
{
    m_freeSpaceReader = std::move(reader);
}

int MainWindowBurn::runAlert(const production::BurnDVDAlert& alert)
{
    if (!m_userInterface)
        return 0;
    return m_userInterface->runAlert(alert);
}

// --- the sheet

void MainWindowBurn::makeBurnSettingWindow(QWidget* mainWindow)
{
    auto* sheet = new QDialog(mainWindow);
    sheet->setWindowTitle(tr("Burn Settings"));
    sheet->setWindowModality(Qt::WindowModal);
    m_burnSettingWindow = sheet;
    auto* layout = new QVBoxLayout(sheet);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(tr("DVD Name:"), sheet));
    m_dvdNameField = new QLineEdit(sheet);
    nameRow->addWidget(m_dvdNameField, 1);
    layout->addLayout(nameRow);

    auto* typeBox = new QGroupBox(tr("Output"), sheet);
    auto* typeRow = new QHBoxLayout(typeBox);
    m_burnType = new QButtonGroup(sheet);
    const QStringList typeTitles = { tr("DVD Disc"), tr("DVD Folder"), tr("DVD Media"), tr("ISO Image") };
    for (int tag = 0; tag < typeTitles.size(); ++tag) {
        auto* radio = new QRadioButton(typeTitles[tag], typeBox);
        m_burnType->addButton(radio, tag);
        typeRow->addWidget(radio);
    }
    layout->addWidget(typeBox);

    // Both option views sit in one box; one is shown at a time.
    auto* optionBox = new QWidget(sheet);
    auto* optionLayout = new QVBoxLayout(optionBox);
    optionLayout->setContentsMargins(0, 0, 0, 0);
    m_dvdOptionView = new QWidget(optionBox);
    auto* discGrid = new QGridLayout(m_dvdOptionView);
    discGrid->addWidget(new QLabel(tr("Burner:"), m_dvdOptionView), 0, 0);
    m_devicePopButton = new QComboBox(m_dvdOptionView);
    discGrid->addWidget(m_devicePopButton, 0, 1);
    discGrid->addWidget(new QLabel(tr("Copies:"), m_dvdOptionView), 1, 0);
    m_burnToDiscTextLbl = new QLineEdit(m_dvdOptionView);
    // Digits only, at most four of them.
    new CustomDigitFomatter(m_burnToDiscTextLbl);
    discGrid->addWidget(m_burnToDiscTextLbl, 1, 1);
    optionLayout->addWidget(m_dvdOptionView);

    m_chooseFolderView = new QWidget(optionBox);
    auto* folderRow = new QHBoxLayout(m_chooseFolderView);
    folderRow->addWidget(new QLabel(tr("Output Folder:"), m_chooseFolderView));
    m_selectedDirLabel = new QLabel(m_chooseFolderView);
    m_selectedDirLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    folderRow->addWidget(m_selectedDirLabel, 1);
    auto* chooseButton = new QPushButton(tr("Choose..."), m_chooseFolderView);
    folderRow->addWidget(chooseButton);
    auto* showButton = new QPushButton(tr("Show"), m_chooseFolderView);
    folderRow->addWidget(showButton);
    optionLayout->addWidget(m_chooseFolderView);
    layout->addWidget(optionBox);

    auto* tvBox = new QGroupBox(tr("TV Standard"), sheet);
    auto* tvRow = new QHBoxLayout(tvBox);
    m_tvStandardType = new QButtonGroup(sheet);
    const QStringList tvTitles = { tr("NTSC"), tr("PAL") };
    for (int tag = 0; tag < tvTitles.size(); ++tag) {
        auto* radio = new QRadioButton(tvTitles[tag], tvBox);
        m_tvStandardType->addButton(radio, tag);
        tvRow->addWidget(radio);
    }
    layout->addWidget(tvBox);

    m_statusLabel = new QLabel(sheet);
    layout->addWidget(m_statusLabel);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    m_cancelButton = new QPushButton(tr("Cancel"), sheet);
    buttonRow->addWidget(m_cancelButton);
    m_startButton = new QPushButton(tr("Start"), sheet);
    m_startButton->setDefault(true);
    buttonRow->addWidget(m_startButton);
    layout->addLayout(buttonRow);

    QObject::connect(m_burnType, &QButtonGroup::idClicked, sheet, [this](int) { burnTypeChangedAction(); });
    QObject::connect(m_tvStandardType, &QButtonGroup::idClicked, sheet, [this](int) { tvStandardChangedAction(); });
    QObject::connect(m_devicePopButton, &QComboBox::activated, sheet, [this](int) { deviceChangedAction(); });
    QObject::connect(m_burnToDiscTextLbl, &QLineEdit::editingFinished, sheet, [this] { burnToDiscTextLblAction(); });
    QObject::connect(chooseButton, &QPushButton::clicked, sheet, [this] { chooseFolderAction(); });
    QObject::connect(showButton, &QPushButton::clicked, sheet, [this] { showFolder(); });
    QObject::connect(m_cancelButton, &QPushButton::clicked, sheet, [this] { cancelBurnAction(); });
    QObject::connect(m_startButton, &QPushButton::clicked, sheet, [this] { startBurnAction(); });
}

void MainWindowBurn::p_doExportFunction()
{
    // The TV standard is the project's own: the locale chose it when the project was made.
    awakeDVDBurnSettingWindow();
    if (m_burnSettingWindow)
        m_burnSettingWindow->open();
}

void MainWindowBurn::awakeDVDBurnSettingWindow()
{
    m_selectedDirLabel->setText(FileManagerExtention::defaultOutputPath());
    m_dvdNameField->setText(tr("DVD Name"));
    setStatusString(kReadyToBurn);
    changeDVDBurnDevice();
    if (auto* disc = m_burnType->button(BurnToDisc))
        disc->setChecked(true);
    burnTypeChangedAction();
    m_burnToDiscTextLbl->setText(QStringLiteral("1"));
    auto disc = projectDisc();
    if (auto* standard = m_tvStandardType->button(disc ? int(disc->dvdFormat()) : 1))
        standard->setChecked(true);
}

int MainWindowBurn::selectedBurnType() const
{
    return m_burnType ? m_burnType->checkedId() : -1;
}

void MainWindowBurn::setCanBurn(bool canBurn)
{
    m_canBurn = canBurn;
    if (m_startButton)
        m_startButton->setEnabled(canBurn);
}

void MainWindowBurn::setStatusString(const QString& text)
{
    if (!m_statusLabel)
        return;
    QPalette palette = m_statusLabel->palette();
    palette.setColor(QPalette::WindowText, text == kReadyToBurn ? QColor(Qt::blue) : QColor(Qt::red));
    m_statusLabel->setPalette(palette);
    m_statusLabel->setText(text);
}

void MainWindowBurn::burnTypeChangedAction()
{
    if (selectedBurnType() == BurnToDisc) {
        m_dvdOptionView->show();
        m_chooseFolderView->hide();
        updateDVDBurnStatus();
        return;
    }
    m_dvdOptionView->hide();
    m_chooseFolderView->show();
    setCanBurn(false);
    const bool hasMedia = MainWindowQuality::hasMediaInList();
    if (hasMedia && QFileInfo(m_selectedDirLabel->text()).isDir()) {
        setCanBurn(true);
        setStatusString(kReadyToBurn);
    } else if (!hasMedia) {
        setStatusString(tr("Please import some media."));
    } else {
        setStatusString(tr("Please choose an output Directory."));
    }
}

void MainWindowBurn::updateDVDBurnStatus()
{
    if (selectedBurnType() != BurnToDisc)
        return;
    setCanBurn(false);
    const auto& burner = m_burner;
    if (!MainWindowQuality::hasMediaInList())
        setStatusString(tr("Please import some media."));
    else if (!burner || !burner->device().isValid())
        setStatusString(tr("NO Device."));
    else if (!burner->mediaIsPresent())
        setStatusString(tr("No disc,please insert a blank disc."));
    else if (!burner->mediaIsBlank())
        setStatusString(tr("Disc not blank,please insert a blank disc."));
    else if (burner->mediaWritableSpace() < m_quality.totalUsedSpace())
        setStatusString(tr("Disc space is not enough."));
    else {
        setCanBurn(true);
        setStatusString(kReadyToBurn);
    }

    if (burner && burner->device().isValid() && burner->mediaIsPresent()) {
        qCInfo(lcBurnSettings).noquote() << QStringLiteral("blank:%1").arg(yesNo(burner->mediaIsBlank()));
        qCInfo(lcBurnSettings).noquote()
            << QStringLiteral("IsOverwritable:%1").arg(yesNo(burner->mediaIsOverwritable()));
        qCInfo(lcBurnSettings).noquote() << QStringLiteral("free:%1").arg(burner->mediaFreeSectors());
        qCInfo(lcBurnSettings).noquote() << QStringLiteral("used:%1").arg(burner->mediaUsedSectors());
        qCInfo(lcBurnSettings).noquote() << QStringLiteral("writable:%1").arg(burner->mediaWritableSpace() / 2048);
    }
}

void MainWindowBurn::chooseFolderAction()
{
    auto* panel = new QFileDialog(m_burnSettingWindow, tr("Choose Directory"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setLabelText(QFileDialog::Accept, tr("Choose"));
    panel->setDirectory(m_selectedDirLabel->text());
    QObject::connect(panel, &QFileDialog::fileSelected, m_burnSettingWindow, [this](const QString& path) {
        m_selectedDirLabel->setText(path);
        burnTypeChangedAction();
    });
    panel->open();
}

void MainWindowBurn::showFolder()
{
    const QString path = m_selectedDirLabel->text();
    if (!path.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void MainWindowBurn::changeDVDBurnDevice()
{
    m_devicePopButton->clear();
    m_devices.clear();
    if (!m_burner)
        return;
    // Scanning lets go of held drives: the list is made once per opening of the sheet.
    m_devices = m_burner->devices();
    if (m_devices.empty()) {
        // A drive that has gone must not stay the one burnt to.
        if (m_burner->device().isValid())
            m_burner->setDevice({});
        return;
    }
    // A drive without a name is listed by its address, so items and devices keep one index.
    for (const auto& device : m_devices) {
        const QString name = device.displayName();
        m_devicePopButton->addItem(name.isEmpty() ? device.address : name);
    }
    selectDVDDeviceWithIndex(0);
}

void MainWindowBurn::selectDVDDeviceWithIndex(unsigned index)
{
    if (!m_burner || index >= unsigned(m_devicePopButton->count()) || index >= m_devices.size())
        return;
    m_devicePopButton->setCurrentIndex(int(index));
    m_burner->setDevice(m_devices[index]);
}

void MainWindowBurn::deviceChangedAction()
{
    const int index = m_devicePopButton->currentIndex();
    if (index >= 0)
        selectDVDDeviceWithIndex(unsigned(index));
    updateDVDBurnStatus();
}

void MainWindowBurn::deviceStatusDidChanged()
{
    updateDVDBurnStatus();
}

void MainWindowBurn::devicesDidChanged()
{
    updateDVDBurnStatus();
}

void MainWindowBurn::burnToDiscTextLblAction()
{
    const int copies = std::max(
        ValueNumbers::truncatedInt(BoundValue::number("IntToStringTransformer", m_burnToDiscTextLbl->text())), 1);
    m_burnToDiscTextLbl->setText(BoundValue::text("IntToStringTransformer", copies));
}

void MainWindowBurn::tvStandardChangedAction()
{
    const int tag = m_tvStandardType->checkedId();
    if (auto disc = projectDisc(); disc && tag >= 0)
        disc->setDvdFormat(tag);
}

void MainWindowBurn::cancelBurnAction()
{
    if (m_burnSettingWindow)
        m_burnSettingWindow->reject();
}

// --- the Burn button's checks

double MainWindowBurn::getDVDMenuTotalLength(const std::shared_ptr<DVDLibrary>& library)
{
    if (!library || library->noMenu())
        return 0;
    double seconds = 0;
    for (const auto& menu : library->menus())
        if (auto page = std::dynamic_pointer_cast<DVDMenuPage>(menu))
            seconds += page->duration();
    return seconds;
}

bool MainWindowBurn::alertDVDmenuSizeLimitContinue()
{
    const auto library = m_getDVDObj ? m_getDVDObj() : nullptr;
    if (!library)
        return true;
    const int k = MainWindowQuality::getDvdSizeToBitrate(kMenuBudgetBytes, getDVDMenuTotalLength(library));
    if (k >= std::min<int64_t>(library->dvdBitrate(), 3000))
        return true;
    runAlert({ tr("The menu total length too long ,  need reduce menu length .  Best let the menu total length not "
                  "more than 35 minutes ."),
        QString(), { tr("OK") } });
    return false;
}

bool MainWindowBurn::alertDVDMenuTitleLimitContinue()
{
    auto disc = projectDisc();
    if (!disc)
        return true;
    // Buttons count, static texts do not; a shown play button counts once, whether or not the
    // page holds it yet.
    int64_t fullest = 0;
    for (const auto& page : disc->pageArray()) {
        if (!page)
            continue;
        int64_t count = 0;
        bool hasPlay = false;
        for (const auto& item : page->itemArray()) {
            if (!item || item->isStaticItem())
                continue;
            ++count;
            hasPlay = hasPlay || item->isPlayButtonItem();
        }
        if (disc->showPlayButton() && !hasPlay)
            ++count;
        fullest = std::max(fullest, count);
    }
    const bool wide = disc->aspectType() != 0;
    if (fullest <= (wide ? 12 : 18))
        return true;
    const QString message = wide ? tr("One 16:9 DVD menu page support max 12 video titles , please delete some video "
                                      "titles or create multiple menu pages.")
                                 : tr("One 4:3 DVD menu page support max 18 video titles , please delete some video "
                                      "titles or create multiple menu pages.");
    return runAlert({ message, QString(), { tr("Continue Burn"), tr("Cancel") } }) == 0;
}

void MainWindowBurn::burnDvdButtonAction()
{
    if (!alertDVDmenuSizeLimitContinue())
        return;
    if (!alertDVDMenuTitleLimitContinue())
        return;
    p_doExportFunction();
}

// --- starting

QString MainWindowBurn::spaceDisplayStringWithSize(int64_t bytes)
{
    const double megabytes = double(bytes / 1000000);
    if (megabytes > 1000)
        return QString::asprintf("%.1f %s", megabytes / 1000, "GB");
    return QString::asprintf("%.1f %s", megabytes, "MB");
}

QString MainWindowBurn::discName(const QString& typed)
{
    return typed.isEmpty() ? kDefaultDiscName : typed;
}

QString MainWindowBurn::discNameForPath(const QString& name)
{
    QString safe = name;
    for (QChar& c : safe)
        if (c == QLatin1Char('/') || isControl(c))
            c = QLatin1Char('_');
    qsizetype dots = 0;
    while (dots < safe.size() && safe[dots] == QLatin1Char('.'))
        ++dots;
    safe.remove(0, dots);
    return safe.isEmpty() ? kDefaultDiscName : safe;
}

QString MainWindowBurn::discNameForVolume(const QString& name)
{
    QString volume;
    for (QChar c : name)
        if (!isControl(c))
            volume.append(c);
    return volume.isEmpty() ? kDefaultDiscName : volume;
}

QString MainWindowBurn::outputPathForType(int type, const QString& folder, const QString& name)
{
    const QString safe = discNameForPath(name);
    QString suffix;
    if (type == BurnToDVDMedia)
        suffix = QStringLiteral(".dvdmedia");
    else if (type == BurnToIso)
        suffix = QStringLiteral(".iso");
    else if (type != BurnToFolder)
        return {};
    const QString base = folder + QLatin1Char('/');
    QString path = base + safe + suffix;
    for (int counter = 1; existsAtPath(path); ++counter)
        path = base + QStringLiteral("%1_%2").arg(safe).arg(counter) + suffix;
    return path;
}

void MainWindowBurn::chooseTVStandardForNewProject(DVDResource& disc, const QLocale& locale)
{
    disc.setDvdFormat(DVDFuncLib::isDefaultUseDVDNTSC(locale) ? 0 : 1);
}

bool MainWindowBurn::freeSpaceContinue(const burnsettings::VolumeSpace& space, int64_t need)
{
    if (space.freeBytes > need)
        return true;
    const QString message
        = tr("%1 space is available on your computer.").arg(spaceDisplayStringWithSize(space.freeBytes))
        + QLatin1Char('\n') + tr("To continue, need %1 free hard space .").arg(spaceDisplayStringWithSize(need));
    return runAlert(
               { tr("Your computer free hard space not enough ."), message, { tr("Continue Burn"), tr("Stop Burn") } })
        == 0;
}

bool MainWindowBurn::checkFreeSpace(int type, const QString& folder)
{
    if (!m_freeSpaceReader)
        return true;
    // The work (encoded streams, the authored folder) goes to the work folder, which needs
    // the most; the product goes to the output folder, or for a disc the burn image's.
    const int64_t total = m_quality.totalUsedSpace();
    const auto work = m_freeSpaceReader(FileManagerExtention::tempUsedFileDirectory());
    if (!freeSpaceContinue(work, int64_t(double(total) * 2.5)))
        return false;
    const QString output = type == BurnToDisc ? QFileInfo(BurnDVDCtrl::currentBurnVideoIso()).absolutePath() : folder;
    const auto product = m_freeSpaceReader(output);
    if (!product.volume.isEmpty() && product.volume == work.volume)
        return true;
    return freeSpaceContinue(product, total);
}

void MainWindowBurn::startBurnAction()
{
    if (!m_canBurn)
        return;
    const QString name = discName(m_dvdNameField->text());
    if (name.toUtf8().size() > kMaxNameBytes) {
        runAlert({ tr("DVD Name is too long, the max length is 31 chars ."), tr("'%1' is too long").arg(name),
            { tr("OK") } });
        return;
    }
    const auto library = m_getDVDObj ? m_getDVDObj() : nullptr;
    if (!library) {
        qCWarning(lcBurnSettings) << "no disc object to burn";
        return;
    }
    const QString folder = m_selectedDirLabel->text();
    FileManagerExtention::createDirectoryAtPathIfCan(folder);
    const int type = selectedBurnType();
    if (!checkFreeSpace(type, folder))
        return;

    if (m_burnSettingWindow)
        m_burnSettingWindow->accept();
    if (!m_production)
        return;
    switch (type) {
    case BurnToDisc: {
        const int copies = std::max(m_burnToDiscTextLbl->text().trimmed().toInt(), 1);
        m_production->burnDvd(
            library, m_burner ? m_burner->productionBurner() : nullptr, discNameForVolume(name), copies);
        break;
    }
    case BurnToFolder:
    case BurnToDVDMedia:
        m_production->burnMedia(library, outputPathForType(type, folder, name));
        break;
    case BurnToIso:
        m_production->burnIso(library, outputPathForType(type, folder, name), discNameForVolume(name));
        break;
    default:
        break;
    }
}
