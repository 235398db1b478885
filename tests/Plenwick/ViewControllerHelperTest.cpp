/*
 * Checks the functions that turn numbers into text-field text and back, and the call that puts a
 * controller behind a view for key presses. The number tests mostly run a table of inputs through
 * one loop and stream the failing row's input into the message. The last test sends key clicks to
 * a child widget and reads what the view, the controller and the parent have recorded. Those
 * records are never cleared, so each expectation there depends on the clicks before it.
 */
#include "AppExtention/Function/ViewControllerHelper.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

using namespace ViewControllerHelper;

namespace {

const QString kPercent = QStringLiteral("%");

// A controller that takes key presses (or declines them) and remembers them.
class KeyController : public QObject {
public:
    bool takes = true;
    std::vector<int> keys;

protected:
    bool event(QEvent* event) override
    {
        // Other events, such as the release that follows each press in a key click, get the
        // default handling and leave no entry.
        if (event->type() != QEvent::KeyPress)
            return QObject::event(event);
        keys.push_back(static_cast<QKeyEvent*>(event)->key());
        // The key is recorded before this answer, so a declined key still shows up in the
        // controller's list.
        return takes;
    }
};

// Handles the space key itself and ignores every other one; as a parent it takes all.
class KeyView : public QWidget {
public:
    using QWidget::QWidget;
    bool takesAll = false;
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!takesAll && event->key() != Qt::Key_Space) {
            // An ignored key press is passed on by Qt to the parent widget; an accepted one stops
            // here.
            event->ignore();
            return;
        }
        keys.push_back(event->key());
        event->accept();
    }
};

} // namespace

TEST(ViewControllerHelper, NumberCheck)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // Valid means ASCII digits with at most one dot, and neither a digit nor any text is required.
    // Signs, exponents, commas and spaces fail, and so do full-width digits, which a Unicode digit
    // test would let through.
    const Case cases[] = {
        { "12.5", true },
        { "007", true },
        { "", true },
        { ".", true },
        { "1.2.3", false },
        { "-1", false },
        { "1,5", false },
        { "1e3", false },
        { " 1", false },
        { "+1", false },
        { "45°", false },
        { "１２", false },
        { "12.", true },
        { ".5", true },
        { "abc", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(kzIsStringValid(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST(ViewControllerHelper, PrintsAndReadsNumbers)
{
    struct Print {
        float value;
        int decimals;
        const char* expected;
    };
    // Negative decimals count as zero, so 3.14159 with -1 prints "3". The last row guards against
    // exponent notation for large values.
    const Print prints[] = {
        { 3.14159f, 2, "3.14" },
        { 3.14159f, -1, "3" },
        { 3.14159f, 0, "3" },
        { 1.0f, 3, "1.000" },
        { 1234567.0f, 1, "1234567.0" },
    };
    for (const Print& p : prints)
        EXPECT_EQ(kzStringOf(p.value, p.decimals), QLatin1String(p.expected)) << p.value << " " << p.decimals;
    EXPECT_EQ(kzStringOf(45.0f, 1, kPercent), QStringLiteral("45.0%"));

    // A text's value is its leading number.
    struct Read {
        const char* text;
        float value;
    };
    // Reading is more lenient than the validity check: leading spaces are skipped, "12,5" stops at
    // the comma and gives 12, and text without a leading number gives 0.
    const Read reads[] = {
        { "45°", 45.0f },
        { "abc", 0.0f },
        { "", 0.0f },
        { ".", 0.0f },
        { "  2.5x", 2.5f },
        { ".5", 0.5f },
        { "12,5", 12.0f },
    };
    QLineEdit field;
    for (const Read& r : reads) {
        field.setText(QString::fromUtf8(r.text));
        EXPECT_FLOAT_EQ(kzTextFieldValueOf(&field), r.value) << r.text;
    }
    field.setText(QStringLiteral("45%"));
    EXPECT_FLOAT_EQ(kzTextFieldValueOf(&field, kPercent), 45.0f);
}

TEST(ViewControllerHelper, EndOfEditing)
{
    // The first member switches the limits on: with 1, the text 1.7 becomes 1.00; with 0 it stays
    // 1.70.
    const TextFieldValueRange unit { 1, 0.0f, 1.0f };
    const TextFieldValueRange free { 0, 0.0f, 1.0f };
    const TextFieldValueRange percent { 1, 0.0f, 100.0f };
    struct Case {
        const char* text;
        int decimals;
        TextFieldValueRange range;
        const char* suffix; // null: without a suffix
        const char* expected;
    };
    const char* former = "former";
    // Accepted text loses its suffix, is read, limited, printed and given the suffix again: "150%"
    // becomes 150, then 100, then "100%". Empty text reads as 0 and is raised to the minimum, here
    // 2.0. Rejected text is replaced by the former text as it stands, with no suffix added. Just
    // one suffix is taken off, so "45%%" leaves "45%" and is rejected.
    const Case cases[] = {
        { "1.7", 2, unit, nullptr, "1.00" },
        { "1.7", 2, free, nullptr, "1.70" },
        // printf rounds an exact half to even.
        { "0.25", 1, unit, nullptr, "0.2" },
        { "", 1, TextFieldValueRange { 1, 2.0f, 5.0f }, nullptr, "2.0" },
        { "-1", 2, unit, nullptr, "former" },
        { "1,5", 2, unit, nullptr, "former" },
        { "45%", 2, unit, nullptr, "former" },
        { "45", 1, free, "%", "45.0%" },
        { "45%", 1, free, "%", "45.0%" },
        { "150%", 0, percent, "%", "100%" },
        { "%", 1, free, "%", "0.0%" },
        { "abc", 1, free, "%", "former" },
        { "45%%", 1, free, "%", "former" },
        { "4%5", 1, free, "%", "former" },
    };
    QLineEdit field;
    for (const Case& c : cases) {
        field.setText(QString::fromUtf8(c.text));
        if (c.suffix)
            kzEndEditing(&field, c.decimals, c.range, QLatin1String(former), QLatin1String(c.suffix));
        else
            kzEndEditing(&field, c.decimals, c.range, QLatin1String(former));
        EXPECT_EQ(field.text(), QString::fromUtf8(c.expected)) << c.text << " " << (c.suffix ? c.suffix : "");
    }

    kzTextField(&field, 12.345f, 1, QStringLiteral(" px"));
    EXPECT_EQ(field.text(), QStringLiteral("12.3 px"));
}

TEST(ViewControllerHelper, SuffixesAndPercentages)
{
    EXPECT_EQ(kzString(QStringLiteral("45%"), kPercent), QStringLiteral("45"));
    EXPECT_EQ(kzString(QStringLiteral("45"), kPercent), QStringLiteral("45"));
    EXPECT_TRUE(kzIsStringValid(QStringLiteral("45%"), kPercent));
    // With a suffix given, this check insists on it, whereas the end of editing accepts "45" and
    // adds the percent sign itself.
    EXPECT_FALSE(kzIsStringValid(QStringLiteral("45"), kPercent));

    struct Case {
        const char* text;
        bool withSuffix;
        bool percentage;
    };
    // The flag decides whether the percent sign must be there or must be absent. "-5%" has the
    // sign but fails because of its minus.
    const Case cases[] = {
        { "45%", true, true },
        { "45", true, false },
        { "45", false, true },
        { "45%", false, false },
        { "-5%", true, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(kzIsItPercentage(QLatin1String(c.text), c.withSuffix), c.percentage) << c.text << c.withSuffix;

    EXPECT_EQ(kzPercentageOf(0.25f, 0), QStringLiteral("25%"));
    // The value is a fraction, multiplied by 100 for display: 0.125 gives 12.5. Reading divides
    // again, with or without the percent sign.
    EXPECT_EQ(kzPercentageOf(0.125f, 1), QStringLiteral("12.5%"));
    EXPECT_FLOAT_EQ(kzPercentValueOf(QStringLiteral("25%")), 0.25f);
    EXPECT_FLOAT_EQ(kzPercentValueOf(QStringLiteral("12.5")), 0.125f);
}

TEST(ViewControllerHelper, ControllerGetsTheKeysItsViewIgnoresOnce)
{
    KeyView parent;
    parent.takesAll = true;
    // Declared after its parent, so it is destroyed first; the other way round, the parent would
    // delete a child that lives on the stack.
    KeyView view(&parent);
    KeyController controller;

    QTest::keyClick(&view, Qt::Key_A);
    EXPECT_EQ(parent.keys, std::vector<int> { Qt::Key_A });

    kzAdjustResponderChain(&controller, &view);
    // The repeated call must not add the controller twice, or B would be recorded two times below.
    kzAdjustResponderChain(&controller, &view);
    QTest::keyClick(&view, Qt::Key_B);
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_EQ(controller.keys, std::vector<int> { Qt::Key_B });
    EXPECT_EQ(view.keys, std::vector<int> { Qt::Key_Space });
    // B stopped at the controller and Space at the view, so the parent still has just the A from
    // before the chain was changed.
    EXPECT_EQ(parent.keys, std::vector<int> { Qt::Key_A });

    // What the controller declines goes on to the view's former next responder.
    controller.takes = false;
    QTest::keyClick(&view, Qt::Key_C);
    EXPECT_EQ(controller.keys, (std::vector<int> { Qt::Key_B, Qt::Key_C }));
    EXPECT_EQ(parent.keys, (std::vector<int> { Qt::Key_A, Qt::Key_C }));
}
