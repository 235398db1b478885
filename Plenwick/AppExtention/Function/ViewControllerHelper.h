// What every view controller does with its numeric text fields: a text is a plain unsigned
// decimal number (maybe followed by a fixed suffix such as "%"); an accepted value is clamped
// if asked and written back with fixed decimals, a rejected text gives way to the text the
// field had before editing. Numbers print and read in the C locale.
//
// Also links a controller behind its view, so that keys the view ignores reach the controller.
#pragma once

#include <QString>

#include <cstdint>

class QLineEdit;
class QObject;
class QWidget;

struct TextFieldValueRange {
    int8_t clamp = 0;
    float minimum = 0;
    float maximum = 0;
};

namespace ViewControllerHelper {

// Keys the view ignores go to the controller (its event() answering true and leaving the
// event accepted takes them), then on to the view's parent as before. A second call with the
// same controller changes nothing.
void kzAdjustResponderChain(QObject* controller, QWidget* view);

// Only the digits 0-9 and at most one "."; the empty text and a lone "." pass (their value is 0).
bool kzIsStringValid(const QString& text);
// "%.<decimals>f"; negative decimals count as 0.
QString kzStringOf(float value, int decimals);
// The text's leading number, as strtod reads it ("45°" is 45, "abc" 0).
float kzTextFieldValueOf(const QLineEdit* field);
void kzEndEditing(QLineEdit* field, int decimals, const TextFieldValueRange& range, const QString& former);

// The text without the suffix when it ends with it.
QString kzString(const QString& text, const QString& without);
bool kzIsStringValid(const QString& text, const QString& suffix);
QString kzStringOf(float value, int decimals, const QString& suffix);
// Takes the number typed with or without the suffix; the suffix is always shown afterwards.
void kzEndEditing(
    QLineEdit* field, int decimals, const TextFieldValueRange& range, const QString& former, const QString& suffix);
void kzTextField(QLineEdit* field, float value, int decimals, const QString& suffix);
float kzTextFieldValueOf(const QLineEdit* field, const QString& suffix);

// Fraction 0.25 with 0 decimals is "25%".
QString kzPercentageOf(float fraction, int decimals);
bool kzIsItPercentage(const QString& text, bool withSuffix);
// "25%" is 0.25.
float kzPercentValueOf(const QString& text);

} // namespace ViewControllerHelper
