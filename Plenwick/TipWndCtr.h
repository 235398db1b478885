// The rate-the-application prompt: a small window with three answers, and the two counters it
// keeps in the user defaults. Nothing shows it yet: showRateApplicationWindow does nothing.
#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>

class QWidget;

class TipWndCtr {
public:
    static constexpr const char* kUsedCountKey = "UsedTheAppCount5";
    static constexpr const char* kDonotShowKey = "DonotShowRateApp5";
    // The settings that hold the application page's address, and its default.
    static constexpr const char* kRateAddressKey = "RateApplicationAddress";
    static constexpr const char* kDefaultRateAddress = "https://plenwick.org/rate";

    TipWndCtr();
    ~TipWndCtr();
    TipWndCtr(const TipWndCtr&) = delete;
    TipWndCtr& operator=(const TipWndCtr&) = delete;

    static QString windowNibName() { return QStringLiteral("TipWndCtr"); }
    // The prompt's window, built (and set up by windowDidLoad) on first use.
    QWidget* window();

    // Stores whether the user asked not to see the prompt again.
    void donotShowRateWindow(int value);
    // Opens the application's page and closes the window.
    void yesRateIt();
    void noThanks();

    static void setUsedCount(int32_t count);
    static int64_t usedCount();
    static int64_t nonotShowRate();
    // The user defaults' value for the key, or the default when there is none.
    static QVariant preferenceValueForKey(const QString& key, const QVariant& defaultValue);
    // Stores the value; a write that fails is logged and answered false.
    static bool setPreferenceValue(const QVariant& value, const QString& key);

    // Called after a burn. The prompt is not shown.
    static void showRateApplicationWindow();

private:
    void windowDidLoad();

    std::unique_ptr<QWidget> m_window;
};
