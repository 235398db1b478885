// Fields and sliders of the real main window and its sheets that show their model values through
// the named value transformers and keep their text to digits: the burn sheet's copies, the
// custom-size dialog's size and the play sheet's border width.
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Function/CustomDigitFomatter.h"
#include "Controller/MainWindowBurn.h"
#include "Controller/MainWindowQuality.h"
#include "Controller/MenuEditViewController.h"
#include "Controller/PlayModeWindowController.h"

#include "BurnSheetDoubles.h"
#include "ListFixtures.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace listfixtures;

namespace {

struct Typed {
    const char* keys; // typed over the whole text; empty clears it
    const char* shown; // what the field holds then
    const char* ended; // what it holds once the focus has moved on
};

class BoundFields : public ListWindowTest {
protected:
    void SetUp() override
    {
        ListWindowTest::SetUp();
        showWindow();
    }

    // Types over the field's text as the user does, then moves the focus on with Tab.
    static void typeAndLeave(QLineEdit* field, const Typed& t)
    {
        field->setFocus();
        ASSERT_TRUE(field->hasFocus());
        field->selectAll();
        if (*t.keys)
            QTest::keyClicks(field, QString::fromLatin1(t.keys));
        else
            QTest::keyClick(field, Qt::Key_Backspace);
        EXPECT_EQ(field->text(), QString::fromLatin1(t.shown));
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_FALSE(field->hasFocus());
        EXPECT_EQ(field->text(), QString::fromLatin1(t.ended));
    }

    static bool keptToDigits(const QLineEdit* field)
    {
        return qobject_cast<const CustomDigitFomatter*>(field->validator()) != nullptr;
    }
};

} // namespace

// The copies field refuses anything but digits and a fifth digit, and ends at one copy at least.
TEST_F(BoundFields, TheCopiesFieldTakesFourDigitsAndAtLeastOneCopy)
{
    auto alerts = std::make_shared<burnsheet::TableAlerts>();
    MainWindowBurn& burn = m_controller->burn();
    burn.setUserInterface(alerts);
    QTest::mouseClick(m_controller->burnButton(), Qt::LeftButton);
    QDialog* sheet = burn.burnSettingWindow();
    ASSERT_TRUE(sheet && sheet->isVisible());
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));

    QLineEdit* copies = burn.burnToDiscTextLbl();
    ASSERT_TRUE(keptToDigits(copies));
    const Typed cases[] = {
        { "3x", "3", "3" },
        { "1a2-b", "12", "12" },
        { "123456", "1234", "1234" },
        { "0", "0", "1" },
        { "", "", "1" },
    };
    for (const Typed& t : cases) {
        SCOPED_TRACE(t.keys);
        typeAndLeave(copies, t);
    }
    sheet->reject();
}

// An hour of material puts the custom sizes between 532 and 3865 MB: the size field takes as
// many digits as the largest size has, digits only, and its value is the project's size.
TEST_F(BoundFields, TheCustomSizeFieldTakesTheDigitsOfTheLargestSize)
{
    auto hour = std::make_shared<MediaData>();
    hour->setIsImageData(true);
    hour->setImageDataDuration(3600);
    m_delegate->dateResource()->setDvdPageArray({ pageOf({ titleOf({ hour }) }) });
    m_delegate->dvd()->setDvdBitrate(4000);

    MainWindowQuality& quality = m_controller->quality();
    bool ran = false;
    quality.setModalRunner([&](QDialog& dialog) {
        ran = true;
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        ASSERT_EQ(quality.minQualityValue(), 532);
        ASSERT_EQ(quality.maxQualityValue(), 3865);
        QLineEdit* field = quality.customQualityField();
        ASSERT_TRUE(keptToDigits(field));
        EXPECT_EQ(field->text(), QStringLiteral("2087"));
        struct Case {
            Typed typed;
            int64_t megabytes;
        };
        const Case cases[] = {
            { { "2a1b0c0", "2100", "2100" }, 2100 },
            { { "38650", "3865", "3865" }, 3865 },
            { { "12345", "1234", "1234" }, 1234 },
            { { "9", "9", "532" }, 532 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed.keys);
            typeAndLeave(field, c.typed);
            EXPECT_EQ(quality.qualityValue(), c.megabytes);
            EXPECT_EQ(quality.customQualitySlider()->value(), int(c.megabytes));
        }
        dialog.reject();
    });
    QComboBox* popUp = m_controller->dvdQualityPopBtn();
    emit popUp->activated(popUp->count() - 1);
    EXPECT_TRUE(ran);
}

// The border width slider shows the whole part of the disc's width and hands whole widths back.
TEST_F(BoundFields, ThePlaySheetsBorderWidthSliderShowsTheWholePartOfTheWidth)
{
    QTabBar* tabs = m_controller->mainTabView()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    auto menu = m_controller->menuEditController();
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return menu->view()->isVisible(); }));

    auto disc = m_delegate->dvd();
    disc->setBorderWidth(6.7);
    QTest::mouseClick(
        menu->view()->findChild<QPushButton*>(QStringLiteral("showPlayModeWindowAction")), Qt::LeftButton);
    QDialog* sheet = menu->playModeController()->window();
    ASSERT_TRUE(sheet->isVisible());
    auto* width = sheet->findChild<QSlider*>(QStringLiteral("borderWidth"));
    ASSERT_TRUE(width);
    EXPECT_EQ(width->value(), 6);

    QTest::keyClick(width, Qt::Key_Right);
    EXPECT_EQ(width->value(), 7);
    EXPECT_DOUBLE_EQ(disc->borderWidth(), 7);
    sheet->reject();
}
