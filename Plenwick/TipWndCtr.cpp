/*
 * Builds the rating prompt on the first call of window() and ties its check box and buttons to the
 * methods that store the choice, open the page or close the window. Closing only hides the window,
 * so later calls return the same one. The counters and the page's address go through
 * preferenceValueForKey and setPreferenceValue, which use the application's QSettings and need no
 * prompt to exist.
 */
#include "TipWndCtr.h"
#include "HelperExtention.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace {

Q_LOGGING_CATEGORY(lcTip, "plenwick.tip")

int64_t integerPreference(const char* key)
{
    bool ok = false;
    const qlonglong value = TipWndCtr::preferenceValueForKey(QString::fromLatin1(key), 0).toLongLong(&ok);
    return ok ? value : 0;
}

} // namespace

TipWndCtr::TipWndCtr() = default;
TipWndCtr::~TipWndCtr() = default;

QWidget* TipWndCtr::window()
{
    if (m_window)
        return m_window.get();
    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(windowNibName());
    m_window->setWindowTitle(QCoreApplication::applicationName());
    auto* layout = new QVBoxLayout(m_window.get());
    auto* text = new QLabel(QCoreApplication::translate(
        "TipWndCtr", "If you enjoy %1, would you take a moment to rate it? Thank you for your support!")
                                .arg(QCoreApplication::applicationName()));
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* donotShow = new QCheckBox(QCoreApplication::translate("TipWndCtr", "Don't show this again"));
    donotShow->setObjectName(QStringLiteral("donotShowRateWindow"));
    layout->addWidget(donotShow);
    auto* buttons = new QHBoxLayout;
    auto* noThanksButton = new QPushButton(QCoreApplication::translate("TipWndCtr", "No, Thanks"));
    noThanksButton->setObjectName(QStringLiteral("noThanks"));
    auto* rateButton = new QPushButton(QCoreApplication::translate("TipWndCtr", "Rate It"));
    rateButton->setObjectName(QStringLiteral("yesRateIt"));
    rateButton->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(noThanksButton);
    buttons->addWidget(rateButton);
    layout->addLayout(buttons);
    // The window is the connections' context, so they end with it. This object owns the window, so
    // the captured this outlives them. The choice is stored at each toggle, whichever button is
    // pressed afterwards.
    QObject::connect(
        donotShow, &QCheckBox::toggled, m_window.get(), [this](bool on) { donotShowRateWindow(on ? 1 : 0); });
    QObject::connect(noThanksButton, &QPushButton::clicked, m_window.get(), [this] { noThanks(); });
    QObject::connect(rateButton, &QPushButton::clicked, m_window.get(), [this] { yesRateIt(); });
    // Comes last because it sizes the window from the finished layout. The window is returned
    // without being shown.
    windowDidLoad();
    return m_window.get();
}

void TipWndCtr::windowDidLoad()
{
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.7f, 0.7f, 0.7f, 1.0f));
    m_window->setPalette(palette);
    m_window->setAutoFillBackground(true);
    // Changing a window flag hides a window that is already visible, so it is done here, before
    // the first show.
    m_window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Must come before the centring, which needs the final size.
    m_window->adjustSize();
    HelperExtention::centreOnScreen(m_window.get());
}

void TipWndCtr::donotShowRateWindow(int value)
{
    setPreferenceValue(value, QString::fromLatin1(kDonotShowKey));
}

// The address comes from the settings when one is stored there, else from the built-in default. A
// failure to open it is only logged, and the window closes either way.
void TipWndCtr::yesRateIt()
{
    const QUrl address(
        preferenceValueForKey(QString::fromLatin1(kRateAddressKey), QString::fromLatin1(kDefaultRateAddress))
            .toString());
    if (!QDesktopServices::openUrl(address))
        qCWarning(lcTip).noquote() << "cannot open" << address.toString();
    if (m_window)
        m_window->close();
}

void TipWndCtr::noThanks()
{
    // The test lets this be called before window() has built anything.
    if (m_window)
        m_window->close();
}

void TipWndCtr::setUsedCount(int32_t count)
{
    setPreferenceValue(count, QString::fromLatin1(kUsedCountKey));
}

int64_t TipWndCtr::usedCount()
{
    return integerPreference(kUsedCountKey);
}

int64_t TipWndCtr::nonotShowRate()
{
    return integerPreference(kDonotShowKey);
}

QVariant TipWndCtr::preferenceValueForKey(const QString& key, const QVariant& defaultValue)
{
    return QSettings().value(key, defaultValue);
}

bool TipWndCtr::setPreferenceValue(const QVariant& value, const QString& key)
{
    QSettings settings;
    settings.setValue(key, value);
    // setValue alone may put the writing off; sync writes now, so that the status below tells
    // whether this value reached the storage.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        qCWarning(lcTip).noquote() << "cannot store the setting" << key << "in" << settings.fileName();
        return false;
    }
    return true;
}

void TipWndCtr::showRateApplicationWindow() { }
