// The rate-the-application prompt and the user-default counters it keeps.
#include "TipWndCtr.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Points the user's settings at a folder for the object's life.
class SettingsFolder {
public:
    explicit SettingsFolder(const QString& folder)
    {
        // QSettings::setPath is process-wide and affects only QSettings objects constructed
        // afterwards, so this object must exist before the first settings access.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    }
    ~SettingsFolder()
    {
        // Qt has no getter for the earlier path, so the usual per-user configuration folder is
        // worked out again here.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }
};

} // namespace

TEST(TipWndCtr, CountersReadZeroUntilStoredAndTheWindowIsGreyOnTopAndCentred)
{
    QTemporaryDir dir;
    // Declared after dir so that it is destroyed first: the settings path is put back before the
    // temporary folder is deleted.
    SettingsFolder folder(dir.path());
    EXPECT_EQ(TipWndCtr::usedCount(), 0);
    EXPECT_EQ(TipWndCtr::nonotShowRate(), 0);
    TipWndCtr::setUsedCount(7);
    EXPECT_EQ(TipWndCtr::usedCount(), 7);
    // Reading through a separate QSettings pins the stored key name, which a setter and getter
    // that agree with each other would not reveal.
    EXPECT_EQ(QSettings().value(QStringLiteral("UsedTheAppCount5")).toInt(), 7);
    EXPECT_EQ(TipWndCtr::preferenceValueForKey(QStringLiteral("absent"), 3).toInt(), 3);

    const int windowsBefore = int(QApplication::topLevelWidgets().size());
    TipWndCtr::showRateApplicationWindow();
    EXPECT_EQ(int(QApplication::topLevelWidgets().size()), windowsBefore) << "the prompt is not shown";

    TipWndCtr prompt;
    QWidget* window = prompt.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor::fromRgbF(0.7f, 0.7f, 0.7f));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // QRect::center() rounds down to whole pixels, so odd and even widths can differ by one.
    EXPECT_NEAR(window->frameGeometry().center().x(), window->screen()->availableGeometry().center().x(), 1);

    auto* donotShow = window->findChild<QCheckBox*>(QStringLiteral("donotShowRateWindow"));
    ASSERT_NE(donotShow, nullptr);
    // click() toggles the box as a user would, so the stored flag goes from 0 to 1 while the use
    // count stays 7.
    donotShow->click();
    EXPECT_EQ(TipWndCtr::nonotShowRate(), 1);
    EXPECT_EQ(TipWndCtr::usedCount(), 7);
}

TEST(TipWndCtr, AFailedSettingsWriteIsReported)
{
    QTemporaryDir dir;
    const QString notAFolder = dir.filePath(QStringLiteral("file"));
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A regular file stands where the folder should be, so no settings file can be created beneath
    // it, whatever the user's permissions.
    SettingsFolder folder(notAFolder);
    EXPECT_FALSE(TipWndCtr::setPreferenceValue(1, QString::fromLatin1(TipWndCtr::kDonotShowKey)));
}
