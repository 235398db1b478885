/*
 * Turns the disc's video bitrate into a projected size and back, and keeps the quality pop-up, the
 * custom-size dialog and the capacity bar in step with it. The rate lives in the project's disc
 * object, so a choice is stored there first and the displays are recomputed from it. Sizes rest on
 * the total seconds of list media and menu pages, summed afresh at each calculation. In the
 * dialog, slider and field both feed m_qualityValue in megabytes, and doCustomQualityOk() turns
 * that into a rate. Without a project the rate reads as 0 and nothing is stored.
 */
#include "Controller/MainWindowQuality.h"

#include "AppDelegate.h"
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/DataResource.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/MediaSectionItem.h"
#include "AppExtention/Convert/MovieTrimItem.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AppExtention/Function/BoundValue.h"
#include "AppExtention/Function/CustomDigitFomatter.h"
#include "ControllerFunction.h"
#include "DVDProduction/MakeDVDVideo.h"
#include "View/CustomCapacityView.h"

#include "Korrafin/Base/LMFunctions.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

Q_LOGGING_CATEGORY(lcQuality, "plenwick.window.quality")

namespace {

std::shared_ptr<DVDResource> projectDisc()
{
    auto delegate = ControllerFunction::appDelegate();
    return delegate ? delegate->dvd() : nullptr;
}

std::shared_ptr<DataResource> projectList()
{
    auto delegate = ControllerFunction::appDelegate();
    return delegate ? delegate->dateResource() : nullptr;
}

// Production encodes at 500..8000 kbps, whatever the project holds; 8000 / b needs b > 0.
int64_t encodedBitrate(int64_t kbps)
{
    return std::clamp(kbps, MainWindowQuality::kMinBitrate, MainWindowQuality::kMaxBitrate);
}

double keptLength(const std::shared_ptr<MediaData>& media)
{
    double seconds = 0;
    if (auto movie = media->tqmovie()) {
        for (const auto& trim : movie->validTrimArray())
            seconds += trim->stop() - trim->start();
    }
    return seconds;
}

// NaN says that there is no section at all, which keeps that case apart from a section of zero
// length.
double sectionLength(const std::shared_ptr<MediaData>& media)
{
    const auto section = media->sectionItem();
    if (!section)
        return std::numeric_limits<double>::quiet_NaN();
    return lm_ff_time_to_double(section->endTimeInMedia()) - lm_ff_time_to_double(section->startTimeInMedia());
}

// The shorter of what is kept and the range it lies in, compared in single precision.
double keptWithinSection(const std::shared_ptr<MediaData>& media)
{
    if (!media)
        return 0;
    const float kept = float(keptLength(media));
    const float section = float(sectionLength(media));
    // Without a section nothing limits the kept parts. With one, 90 s kept in a 60 s section
    // counts as 60 s.
    if (std::isnan(section))
        return kept;
    return std::min(kept, section);
}

} // namespace

MainWindowQuality::MainWindowQuality(
    QComboBox* dvdQualityPopBtn, CustomCapacityView* capacityView, QComboBox* dvdModelPopButton, QWidget* window)
    : m_dvdQualityPopBtn(dvdQualityPopBtn)
    , m_capacityView(capacityView)
    , m_dvdModelPopButton(dvdModelPopButton)
{
    makeCustomQualityWindow(window);
    if (m_dvdQualityPopBtn) {
        // QComboBox sends activated only for a user's choice, so the setCurrentIndex() in
        // setDvdQualityMenu() does not come back here.
        m_connections.push_back(QObject::connect(m_dvdQualityPopBtn, &QComboBox::activated, [this](int index) {
            if (!m_dvdQualityPopBtn)
                return;
            const QVariant action = m_dvdQualityPopBtn->itemData(index);
            // Needed because toInt() of missing data is 0, which is also the tag of the first
            // table entry.
            if (!action.isValid())
                return;
            const int kind = action.toInt();
            if (kind == kUseExistQualityItem)
                useExistQualityAction(m_dvdQualityPopBtn->itemText(index));
            else if (kind == kCustomSizeItem)
                openCustomDvdQualityWnd();
            else
                menuItemDVDQualityAction(kind);
        }));
    }
    if (m_dvdModelPopButton) {
        m_connections.push_back(
            QObject::connect(m_dvdModelPopButton, &QComboBox::activated, [this](int) { dvdModelChangedAction(); }));
    }
    setDvdQualityMenu();
}

// The dialog's handlers capture this, so the dialog must not outlive it on the parent window. The
// pop-up connections have no context object that would end them, so they are cut by hand.
MainWindowQuality::~MainWindowQuality()
{
    // Unless the window it sits on has already taken it down.
    delete m_customQualityWindow.data();
    for (const auto& connection : m_connections)
        QObject::disconnect(connection);
}

QStringList MainWindowQuality::menuItemTitles()
{
    return { tr("Higher"), tr("High"), tr("Standard"), tr("Smaller"), tr("Lower") };
}

// Runs parallel to menuItemTitles(): the position is the tag, so both lists must change together.
// kExistQualityIndex also depends on the count of five, and tags must stay below
// kUseExistQualityItem.
std::vector<int64_t> MainWindowQuality::qualityValueArray()
{
    return { 8000, 6000, 4000, 2000, 500 };
}

void MainWindowQuality::fillDvdModelPopButton(QComboBox* popButton)
{
    if (!popButton)
        return;
    // The order matters: changeCapacityValue() takes index 0 as D5 and any other index as D9.
    popButton->clear();
    popButton->addItem(tr("D5 / 4.7GB"));
    popButton->addItem(tr("D9 / 8.3GB"));
    popButton->setCurrentIndex(0);
}

int64_t MainWindowQuality::projectBitrate() const
{
    auto disc = projectDisc();
    return disc ? disc->dvdBitrate() : 0;
}

void MainWindowQuality::setDvdQualityMenu()
{
    if (!m_dvdQualityPopBtn)
        return;
    QComboBox* popUp = m_dvdQualityPopBtn;
    const QSignalBlocker blocker(popUp);
    popUp->clear();
    const QStringList titles = menuItemTitles();
    const std::vector<int64_t> values = qualityValueArray();
    for (int tag = 0; tag < titles.size(); ++tag)
        popUp->addItem(titles[tag], tag);
    popUp->insertSeparator(popUp->count());

    const int64_t bitrate = projectBitrate();
    const auto match = std::find(values.begin(), values.end(), bitrate);
    // Tags 0 to 4 take indexes 0 to 4 and the separator 5, so this item lands on
    // kExistQualityIndex, 6. A rate of 5200 adds "5200 kbps"; a rate of 4000 adds nothing and
    // index 2 is selected. Without a project it reads "0 kbps".
    if (match == values.end())
        popUp->addItem(QString::asprintf("%ld kbps", long(bitrate)), kUseExistQualityItem);
    popUp->addItem(tr("Custom Size"), kCustomSizeItem);
    popUp->setCurrentIndex(match != values.end() ? int(match - values.begin()) : kExistQualityIndex);
}

// The pop-up is not rebuilt here, so an item with the project's earlier rate stays available until
// the next setDvdQualityMenu().
void MainWindowQuality::menuItemDVDQualityAction(int tag)
{
    const std::vector<int64_t> values = qualityValueArray();
    if (tag < 0 || size_t(tag) >= values.size())
        return;
    if (auto disc = projectDisc())
        disc->setDvdBitrate(values[size_t(tag)]);
    changeCapacityValue();
}

// The rate comes from the item's text, not from the project, whose rate may have changed since the
// item was made. Text without a leading number leaves the rate alone.
void MainWindowQuality::useExistQualityAction(const QString& title)
{
    // The item reads "<rate> kbps": its leading number.
    const QString number = title.section(QLatin1Char(' '), 0, 0);
    bool ok = false;
    const int64_t bitrate = number.toLongLong(&ok);
    if (auto disc = projectDisc(); disc && ok)
        disc->setDvdBitrate(bitrate);
    changeCapacityValue();
}

void MainWindowQuality::dvdModelChangedAction()
{
    qCInfo(lcQuality) << "dvd model change";
    changeCapacityValue();
}

// --- the custom-size dialog

void MainWindowQuality::makeCustomQualityWindow(QWidget* window)
{
    auto* dialog = new QDialog(window);
    dialog->setWindowTitle(tr("Custom Size"));
    dialog->setWindowModality(Qt::ApplicationModal);
    m_customQualityWindow = dialog;

    auto* layout = new QVBoxLayout(dialog);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(new QLabel(tr("DVD Size:"), dialog));
    m_customQualityField = new QLineEdit(dialog);
    m_customQualityFormatter = new CustomDigitFomatter(m_customQualityField);
    sizeRow->addWidget(m_customQualityField);
    sizeRow->addWidget(new QLabel(tr("MB"), dialog));
    layout->addLayout(sizeRow);
    m_customQualitySlider = new QSlider(Qt::Horizontal, dialog);
    layout->addWidget(m_customQualitySlider);
    m_customBitrateLabel = new QLabel(dialog);
    layout->addWidget(m_customBitrateLabel);
    m_customQualityOkButton = new QPushButton(tr("OK"), dialog);
    m_customQualityOkButton->setDefault(true);
    layout->addWidget(m_customQualityOkButton, 0, Qt::AlignRight);

    QObject::connect(m_customQualityField, &QLineEdit::editingFinished, dialog, [this] { changedQualityUseField(); });
    // The slider's new value is stored first, because changeQualityUseSlider() applies whatever
    // m_qualityValue holds.
    QObject::connect(m_customQualitySlider, &QSlider::valueChanged, dialog, [this](int value) {
        setQualityValue(value);
        changeQualityUseSlider();
    });
    QObject::connect(m_customQualityOkButton, &QPushButton::clicked, dialog, [this] { customQualityOkAction(); });
    // However the dialog closes, the last value is applied once more.
    QObject::connect(dialog, &QDialog::finished, dialog, [this](int) { doCustomQualityOk(); });
}

void MainWindowQuality::setModalRunner(ModalRunner runner)
{
    m_modalRunner = std::move(runner);
}

// Only stores and shows the size; the project's rate changes in doCustomQualityOk(). Opening the
// dialog can therefore fill the controls without touching the project.
void MainWindowQuality::setQualityValue(int64_t megabytes)
{
    m_qualityValue = megabytes;
    showQualityValue();
}

void MainWindowQuality::showQualityValue()
{
    if (m_customQualitySlider) {
        // Without the blocker, setRange() or setValue() could send valueChanged and apply a rate
        // from inside a mere refresh. The range goes first because setValue() clamps to it.
        const QSignalBlocker blocker(m_customQualitySlider);
        m_customQualitySlider->setRange(int(m_minQualityValue), int(m_maxQualityValue));
        m_customQualitySlider->setValue(int(m_qualityValue));
    }
    if (m_customQualityField)
        m_customQualityField->setText(BoundValue::text("IntToStringTransformer", m_qualityValue));
}

void MainWindowQuality::openCustomDvdQualityWnd()
{
    // The limits depend on the current material, so they are worked out at each opening, and
    // before setQualityValue(), which hands them to the slider. One hour of material gives 532 to
    // 3865 MB.
    m_minQualityValue = int64_t(p_dvdBitrateToSize(kMinBitrate));
    m_maxQualityValue = int64_t(p_dvdBitrateToSize(kMaxBitrate));
    // The size field takes digits only, as many as the largest size has.
    if (m_customQualityFormatter)
        m_customQualityFormatter->setMaxLength(int(QString::number(m_maxQualityValue).size()));
    setQualityValue(int64_t(p_dvdBitrateToSize(projectBitrate())));
    p_updateCustomBitrateQualityString();
    if (!m_customQualityWindow)
        return;
    if (m_modalRunner)
        m_modalRunner(*m_customQualityWindow);
    else
        m_customQualityWindow->exec();
}

void MainWindowQuality::p_updateCustomBitrateQualityString()
{
    m_customDVDBitrateString = QString::asprintf("%ld Kbps", long(projectBitrate()));
    if (m_customBitrateLabel)
        m_customBitrateLabel->setText(m_customDVDBitrateString);
}

void MainWindowQuality::changedQualityUseField()
{
    if (!m_customQualityField)
        return;
    double value = BoundValue::number("IntToStringTransformer", m_customQualityField->text());
    // Written as a negated comparison so that NaN also falls to the minimum. With limits of 532
    // and 3865, 100 becomes 532 and 9000 becomes 3865.
    if (!(value >= double(m_minQualityValue)))
        value = double(m_minQualityValue);
    if (value > double(m_maxQualityValue))
        value = double(m_maxQualityValue);
    setQualityValue(int64_t(value));
    doCustomQualityOk();
}

void MainWindowQuality::changeQualityUseSlider()
{
    doCustomQualityOk();
}

// The rate must be stored before the three refreshes at the end, since they read it back from the
// project. Rebuilding the pop-up also moves its selection from "Custom Size" to the rate now in
// force. Repeated calls with the same size and material give the same rate.
void MainWindowQuality::doCustomQualityOk()
{
    setQualityValue(m_qualityValue);
    // With almost no material the size formula leaves the encodable range (or goes negative).
    const int64_t bitrate = encodedBitrate(p_dvdSizeToBitrate(float(m_qualityValue)));
    if (auto disc = projectDisc())
        disc->setDvdBitrate(bitrate);
    p_updateCustomBitrateQualityString();
    setDvdQualityMenu();
    changeCapacityValue();
}

void MainWindowQuality::customQualityOkAction()
{
    // A size still being typed counts, as if its editing had ended.
    if (m_customQualityField
        && m_customQualityField->text() != BoundValue::text("IntToStringTransformer", m_qualityValue))
        changedQualityUseField();
    // accept() then sends finished, which applies the same value again with the same result.
    doCustomQualityOk();
    if (m_customQualityWindow)
        m_customQualityWindow->accept();
}

// --- sizes

float MainWindowQuality::p_dvdBitrateToSize(int64_t kbps) const
{
    const double seconds = p_dvdTotalVideoTime();
    const double rate = double(encodedBitrate(kbps));
    // The bracket adds a share that grows as the rate falls: at 4000 kbps it is 1.08, at 8000 it
    // is 1. One hour at 4000 kbps gives 2087354105 bytes, shown as 2087 MB.
    const double bytes = std::trunc(seconds * rate / 8000 * 1048576 * 1.024 * (1 + 0.08 * (8000 / rate - 1)));
    return float(std::round(bytes / 1000000));
}

int64_t MainWindowQuality::p_dvdSizeToBitrate(float megabytes) const
{
    const float bytesFloat = 1000000.0f * megabytes;
    const int64_t bytes = std::isfinite(bytesFloat) ? int64_t(bytesFloat) : 0;
    double seconds = p_dvdTotalVideoTime();
    // Keeps the division below defined when the project has no material or its length is NaN.
    if (std::isnan(seconds) || seconds < 1)
        seconds = 1;
    // Inverts p_dvdBitrateToSize(), whose formula is linear in the rate: about 123.48 bytes per
    // second for each kbps, plus a fixed part worth 695.65 kbps. 2087 MB over 3600 s gives 3999,
    // not 4000, because the size was rounded to whole megabytes. 0 MB gives -695, so callers must
    // clamp.
    return int64_t(std::trunc(double(bytes) / seconds / 123.48 - 695.651117589893));
}

// An entry split into two or more pieces counts as the sum of its pieces; with one piece or none
// its own length is used. A piece is measured directly, whatever its own list holds.
double MainWindowQuality::totalMediaDataTime(const std::shared_ptr<MediaData>& media)
{
    if (!media)
        return 0;
    if (media->isSubMedia())
        return keptWithinSection(media);
    const auto pieces = media->subMediaArray();
    if (pieces.size() > 1) {
        double sum = 0;
        for (const auto& piece : pieces)
            sum += keptWithinSection(piece);
        return sum;
    }
    return keptWithinSection(media);
}

double MainWindowQuality::p_dvdTotalVideoTime() const
{
    double seconds = 0;
    if (auto list = projectList()) {
        for (const auto& page : list->dvdPageArray()) {
            if (!page)
                continue;
            for (const auto& title : page->titleDataArray()) {
                if (!title)
                    continue;
                for (const auto& media : title->mediaDataArray()) {
                    if (!media)
                        continue;
                    seconds += media->isImageData() ? media->imageDataDuration() : totalMediaDataTime(media);
                }
            }
        }
    }
    auto disc = projectDisc();
    if (disc && !disc->useNoMenu()) {
        // A page that is listed twice counts once, by its address.
        std::set<const DVDPage*> counted;
        for (const auto& page : disc->pageArray())
            if (page && counted.insert(page.get()).second)
                seconds += page->menuDuration();
    }
    return seconds;
}

// Same formula as p_dvdBitrateToSize(), but in unrounded bytes. The two must change together, or
// the dialog and the capacity bar would disagree.
int64_t MainWindowQuality::projectedBytes(double seconds, int64_t kbps)
{
    const double rate = double(encodedBitrate(kbps));
    const double bytes = std::trunc(seconds * rate / 1000 / 8 * 1048576 * 1.024 * (1 + 0.08 * (8000 / rate - 1)));
    // Catches NaN as well as negative lengths.
    if (!(bytes >= 0))
        return 0;
    // Converting a double beyond the int64_t range is undefined, so huge values are capped before
    // the cast.
    return bytes < 9.0e18 ? int64_t(bytes) : std::numeric_limits<int64_t>::max();
}

void MainWindowQuality::changeCapacityValue()
{
    // Set before the check for the bar, so totalUsedSpace() is current even without one.
    m_totalUsedSpace = projectedBytes(p_dvdTotalVideoTime(), projectBitrate());
    const int64_t capacity
        = (!m_dvdModelPopButton || m_dvdModelPopButton->currentIndex() == 0) ? kD5Capacity : kD9Capacity;
    if (!m_capacityView)
        return;
    // The translated text serves as the printf format, so a translation must keep exactly one %.0f
    // and write a literal percent sign as %%.
    const QByteArray format = tr("Need Spend DVD Space: %.0f MB").toUtf8();
    m_capacityView->setShowString(QString::asprintf(format.constData(), double(m_totalUsedSpace) / 1000000));
    // The used share of the disc, not capped here: 2087354105 bytes on a D5 give about 0.44, and a
    // project too large for the disc gives more than 1.
    m_capacityView->setCapacityValue(float(double(m_totalUsedSpace) / double(capacity)));
}

bool MainWindowQuality::hasMediaInList()
{
    // A new project always has an empty list page, so pages alone say nothing.
    auto list = projectList();
    if (!list)
        return false;
    for (const auto& page : list->dvdPageArray()) {
        if (!page)
            continue;
        for (const auto& title : page->titleDataArray())
            if (title && !title->mediaDataArray().empty())
                return true;
    }
    return false;
}

// Uses production's own calculation; the custom-size dialog goes through p_dvdSizeToBitrate()
// instead.
int MainWindowQuality::getDvdSizeToBitrate(int64_t bytes, double seconds)
{
    return MakeDVDVideo::getDvdSizeToBitrate(bytes, seconds);
}
