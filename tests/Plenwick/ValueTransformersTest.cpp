/*
 * Checks the converters between model values and the texts or numbers shown for them, and the
 * validator that keeps a field to a few digits. Each converter is fetched by name and run over a
 * table of cases, first from model to shown value and then back, with kind and value compared
 * separately. The validator is tried twice: called directly with a proposed text, caret and edit
 * start, and then installed in a line edit, where the field supplies those itself and restores its
 * old text when an edit is refused.
 */
#include "AppExtention/Function/CustomDigitFomatter.h"

#include "Core/ValueTransformer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Looks the converter up by name on every call, so each test also depends on its registration.
std::shared_ptr<pf::ValueTransformer> transformer(const char* name)
{
    return pf::ValueTransformer::valueTransformerForName(QString::fromLatin1(name));
}

} // namespace

// The interface files name them, so each must be found by its class name.
TEST(ValueTransformers, AreRegisteredByClassName)
{
    struct Case {
        const char* name;
        bool reversible;
        pf::Value::Kind kind;
    };
    // The kind is that of the shown value. Time2TimeStringTransformer is the only one of these
    // that does not convert back.
    const Case cases[] = {
        { "Int2PercentTransformer", true, pf::Value::Kind::Int },
        { "Float2IntegerTransformer", true, pf::Value::Kind::Int },
        { "Time2TimeStringTransformer", false, pf::Value::Kind::String },
        { "Float2PercentTransformer", true, pf::Value::Kind::String },
        { "Float2AngleTransformer", true, pf::Value::Kind::String },
        { "FloatSecondStringTransformer", true, pf::Value::Kind::String },
        { "IntToStringTransformer", true, pf::Value::Kind::String },
        { "Float2StringTransformer", true, pf::Value::Kind::String },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = transformer(c.name);
        // Fatal, because the next lines use the pointer; a missing converter ends the test here.
        ASSERT_TRUE(t);
        EXPECT_EQ(t->className(), QString::fromLatin1(c.name));
        EXPECT_EQ(t->allowsReverseTransformation(), c.reversible);
        EXPECT_EQ(t->transformedValueKind(), c.kind);
    }
    // Even a text this converter would itself produce, for 65 seconds, gives nil.
    EXPECT_TRUE(transformer("Time2TimeStringTransformer")->reverseTransformedValue(pf::Value("00:01:05")).isNil());
}

TEST(ValueTransformers, ShowModelValues)
{
    struct Case {
        const char* name;
        pf::Value model;
        pf::Value shown;
    };
    // Whole numbers are cut towards zero, not rounded: 3.9 gives 3, -3.9 gives -3 and 0.999 gives
    // 99%. Texts with one decimal are rounded instead, 1234.56 to 1234.6, and a small negative
    // keeps its sign. Hours do not wrap at 24: 100000 seconds are 27 hours (97200), 46 minutes
    // (2760) and 40 seconds. Negative and not-a-number times show as zero.
    const Case cases[] = {
        // The single-precision product is truncated: 0.255f * 100 is 25.4999...
        { "Int2PercentTransformer", 0.255, 25 },
        // In double precision 0.57 * 100 is 56.999...
        { "Int2PercentTransformer", 0.57, 57 },
        { "Int2PercentTransformer", 1.0, 100 },
        { "Int2PercentTransformer", -0.5f, -50 },
        { "Float2IntegerTransformer", 3.9, 3 },
        { "Float2IntegerTransformer", -3.9, -3 },
        { "Float2IntegerTransformer", kNaN, 0 },
        { "Time2TimeStringTransformer", 65.0, "00:01:05" },
        { "Time2TimeStringTransformer", 65.99f, "00:01:05" },
        { "Time2TimeStringTransformer", 100000, "27:46:40" },
        { "Time2TimeStringTransformer", -5.0, "00:00:00" },
        { "Time2TimeStringTransformer", kNaN, "00:00:00" },
        { "Float2PercentTransformer", 0.5, "50%" },
        { "Float2PercentTransformer", 0.999, "99%" },
        { "Float2AngleTransformer", -12.7, "-12°" },
        { "Float2AngleTransformer", 45.0f, "45°" },
        { "FloatSecondStringTransformer", 2.5, "2.5S" },
        { "FloatSecondStringTransformer", 10, "10.0S" },
        { "IntToStringTransformer", 42, "42" },
        { "IntToStringTransformer", 3.9, "3" },
        { "IntToStringTransformer", "17 items", "17" },
        { "Float2StringTransformer", 3.14159, "3.1" },
        { "Float2StringTransformer", -0.04, "-0.0" },
        // Numbers print in the C locale whatever the user's is.
        { "Float2StringTransformer", 1234.56, "1234.6" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.model.debugString().toStdString());
        const pf::Value shown = transformer(c.name)->transformedValue(c.model);
        // Checked apart from the value, so a result of the wrong kind, such as a number where a
        // text is due, is reported as that.
        EXPECT_EQ(shown.kind(), c.shown.kind());
        EXPECT_EQ(shown, c.shown) << shown.debugString().toStdString();
    }
}

TEST(ValueTransformers, ReadShownValuesBack)
{
    struct Case {
        const char* name;
        pf::Value shown;
        pf::Value model;
    };
    // The expected models have the type each converter hands back: int for IntToStringTransformer
    // and float for the others. Fractions are dropped where the model is whole, so 7.8 reads as 7
    // and "12.7" as 12. Anything after the leading number is ignored, and a text without one, such
    // as "abc", reads as 0.
    const Case cases[] = {
        { "Int2PercentTransformer", 25, 0.25f },
        { "Int2PercentTransformer", "25", 0.25f },
        { "Float2IntegerTransformer", 7, 7.0f },
        { "Float2IntegerTransformer", 7.8, 7.0f },
        // A text's value is its leading number.
        { "Float2PercentTransformer", "50%", 0.5f },
        { "Float2PercentTransformer", "12.5%", float(12.5 * 0.01) },
        { "Float2AngleTransformer", "45°", 45.0f },
        { "Float2AngleTransformer", "-12°", -12.0f },
        { "FloatSecondStringTransformer", "2.5S", 2.5f },
        { "FloatSecondStringTransformer", "  2.5S", 2.5f },
        { "IntToStringTransformer", "17", 17 },
        { "IntToStringTransformer", "12.7", 12 },
        { "IntToStringTransformer", "abc", 0 },
        { "Float2StringTransformer", "3.1", 3.1f },
        { "Float2StringTransformer", "2.5abc", 2.5f },
        { "Float2StringTransformer", "", 0.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.shown.debugString().toStdString());
        const pf::Value model = transformer(c.name)->reverseTransformedValue(c.shown);
        EXPECT_EQ(model.kind(), c.model.kind());
        // Exact equality, even for floats, so the expected values must be rounded in the same way;
        // that is why 12.5 * 0.01 is worked out in double precision and narrowed once.
        EXPECT_EQ(model, c.model) << model.debugString().toStdString();
    }
}

TEST(CustomDigitFomatter, ChecksEachEdit)
{
    struct Case {
        int maxLength;
        const char* proposed;
        int caret;
        int selectionStart;
        bool accepted;
        const char* error;
    };
    // The inserted part runs from selectionStart to the caret. In "1x34" with 1 and 2 it is "x",
    // which is refused; in "ab12" with 3 and 4 it is "2", which is accepted although letters stand
    // before it. The length limit applies to the whole proposed text.
    const Case cases[] = {
        { 4, "123", 3, 2, true, "" },
        // A fifth character is refused without an error text.
        { 4, "12345", 5, 4, false, "" },
        { 2, "123", 3, 2, false, "" },
        // A paste of "12a" into an empty field.
        { 4, "12a", 3, 0, false, "不是数字" },
        // Typing over a selection.
        { 4, "x", 1, 0, false, "不是数字" },
        { 4, "1x34", 2, 1, false, "不是数字" },
        // Only what was inserted counts, not what was there.
        { 4, "ab12", 4, 3, true, "" },
        // Deleting is always accepted: the caret is left of where the edit began.
        { 4, "ab1", 3, 4, true, "" },
        { 4, "", 0, 3, true, "" },
        // Digits are Unicode's.
        { 4, "1٣", 2, 1, true, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proposed);
        // A new formatter for each case, so nothing remembered from one edit can affect the next.
        CustomDigitFomatter formatter;
        formatter.setMaxLength(c.maxLength);
        // Starts with a text that is never expected, so a case with an empty error also proves
        // that the formatter cleared it.
        QString error = QStringLiteral("stale");
        EXPECT_EQ(formatter.isPartialStringValid(QString::fromUtf8(c.proposed), c.caret, c.selectionStart, &error),
            c.accepted);
        EXPECT_EQ(error, QString::fromUtf8(c.error));
    }
    // The default limit, on which the field test below relies without setting one.
    EXPECT_EQ(CustomDigitFomatter().maxLength(), 4);
}

// In a real field the validator learns where each edit began from the field itself.
TEST(CustomDigitFomatter, KeepsAFieldToFourDigits)
{
    QLineEdit field;
    // The constructor installs the formatter as the field's validator, as the next line confirms.
    // The field is also its parent and deletes it.
    auto* formatter = new CustomDigitFomatter(&field);
    EXPECT_EQ(field.validator(), formatter);

    field.insert(QStringLiteral("1234"));
    EXPECT_EQ(field.text(), QStringLiteral("1234"));
    // The field is full, so the whole insertion is refused and the four digits stay.
    field.insert(QStringLiteral("5"));
    EXPECT_EQ(field.text(), QStringLiteral("1234"));

    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    // Delivered straight to the field and handled before the call returns, so the field needs
    // neither focus nor a window on screen.
    QApplication::sendEvent(&field, &backspace);
    EXPECT_EQ(field.text(), QStringLiteral("123"));

    // An edit in the middle: 9 goes in after the 1, turning 123 into 1923 and filling the field
    // again.
    field.setCursorPosition(1);
    field.insert(QStringLiteral("9"));
    EXPECT_EQ(field.text(), QStringLiteral("1923"));

    field.selectAll();
    // A refused replacement must bring back the selected text too, not only leave out the letter.
    field.insert(QStringLiteral("a"));
    EXPECT_EQ(field.text(), QStringLiteral("1923"));
    // Selected again, so the next insertion does not depend on what the refused one left of the
    // selection.
    field.selectAll();
    // Four characters go and one comes in, so the limit is checked on the resulting "7" and a full
    // field can still be overwritten.
    field.insert(QStringLiteral("7"));
    EXPECT_EQ(field.text(), QStringLiteral("7"));

    field.selectAll();
    // One letter refuses the whole paste; the leading "12" is not kept.
    field.insert(QStringLiteral("12a"));
    EXPECT_EQ(field.text(), QStringLiteral("7"));
    field.selectAll();
    // Emptying the field counts as a deletion and is accepted.
    field.del();
    EXPECT_EQ(field.text(), QString());
}
