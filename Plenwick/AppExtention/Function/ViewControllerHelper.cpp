/*
 * Checks, reads, clamps and rewrites numeric text fields, and routes unhandled keys from a view to
 * its controllers. When editing ends, the text is validated, parsed, clamped and printed back, or
 * replaced by the former text. The suffix and percent functions strip or add their suffix around
 * the same plain-number functions. Key routing is separate: an event filter, owned by the view,
 * holds the list of controllers.
 */
#include "AppExtention/Function/ViewControllerHelper.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const QString kPercent = QStringLiteral("%");

locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

// strtod in the C locale, whatever LC_NUMERIC the application runs with.
double leadingNumber(const QString& text)
{
    // Named so that the bytes outlive the call that reads them.
    const QByteArray bytes = text.toUtf8();
    return strtod_l(bytes.constData(), nullptr, cLocale());
}

// printf's "%.*f" in the C locale. (Qt's own formatting rounds exact halves up; printf rounds
// them to even, 0.25 to "0.2".)
QString printFixed(double value, int decimals)
{
    // uselocale switches the calling thread only, so other threads keep their locale. The previous
    // one must be put back before returning, or later C formatting on this thread would change.
    const locale_t previous = uselocale(cLocale());
    // The first call only measures. The extra byte holds the terminator, and a failed measurement
    // still leaves a one-byte, zeroed buffer.
    const int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
    std::vector<char> buffer(size_t(std::max(length, 0)) + 1);
    std::snprintf(buffer.data(), buffer.size(), "%.*f", decimals, value);
    uselocale(previous);
    return QString::fromLatin1(buffer.data());
}

// The maximum is tested last, so it wins if the range is reversed. With 0 to 100, 120 becomes 100
// and 55 stays.
float clamped(float value, const TextFieldValueRange& range)
{
    if (!range.clamp)
        return value;
    if (value < range.minimum)
        value = range.minimum;
    if (value > range.maximum)
        value = range.maximum;
    return value;
}

// Sits on the view and hands the keys it ignores to the linked controllers, newest first.
class ResponderLink : public QObject {
public:
    // The view becomes the parent, so the link is deleted with it and m_view does not outlive its
    // target.
    explicit ResponderLink(QWidget* view)
        : QObject(view)
        , m_view(view)
    {
        view->installEventFilter(this);
    }

    bool isNext(QObject* controller) const { return !m_controllers.empty() && m_controllers.front() == controller; }
    void link(QObject* controller) { m_controllers.insert(m_controllers.begin(), controller); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_view || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // The view first, as if unfiltered.
        key->accept();
        // Called directly, since sending the event through the application would enter this filter
        // again without end. The cast is needed because event() is public in QObject but protected
        // in QWidget.
        static_cast<QObject*>(m_view)->event(key);
        // The view has now handled the key, so each path from here returns true; returning false
        // would deliver it to the view a second time.
        if (key->isAccepted())
            return true;
        for (const QPointer<QObject>& controller : m_controllers) {
            // A QPointer turns null when its controller is destroyed, so controllers need not
            // unlink themselves.
            if (!controller)
                continue;
            // Whoever had the key before left it ignored. Resetting the flag lets a controller
            // take the key just by returning true.
            key->accept();
            if (controller->event(key) && key->isAccepted())
                return true;
        }
        // Ignored by all: the application passes it on to the view's parent.
        key->ignore();
        return true;
    }

private:
    QWidget* m_view;
    std::vector<QPointer<QObject>> m_controllers;
};

} // namespace

namespace ViewControllerHelper {

void kzAdjustResponderChain(QObject* controller, QWidget* view)
{
    if (!controller || !view)
        return;
    ResponderLink* link = nullptr;
    for (QObject* child : view->children()) {
        // ResponderLink has no Q_OBJECT macro, so qobject_cast cannot find it. A failed cast sets
        // link back to null, so it is non-null after the loop only if a link was found.
        if ((link = dynamic_cast<ResponderLink*>(child)))
            break;
    }
    if (!link)
        link = new ResponderLink(view);
    if (!link->isNext(controller))
        link->link(controller);
}

// Signs, spaces and exponents are rejected, so "-1" and "1e5" fail while "1.5" and ".5" pass.
// Bytes of non-ASCII characters lie outside '0' to '9' and fail as well.
bool kzIsStringValid(const QString& text)
{
    bool point = false;
    for (const char byte : text.toUtf8()) {
        if (byte == '.') {
            if (point)
                return false;
            point = true;
        } else if (byte < '0' || byte > '9') {
            return false;
        }
    }
    return true;
}

QString kzStringOf(float value, int decimals)
{
    return printFixed(double(value), decimals < 0 ? 0 : decimals);
}

float kzTextFieldValueOf(const QLineEdit* field)
{
    return field ? float(leadingNumber(field->text())) : 0.0f;
}

void kzEndEditing(QLineEdit* field, int decimals, const TextFieldValueRange& range, const QString& former)
{
    if (!field)
        return;
    // With a range of 0 to 100 and one decimal, "120" becomes "100.0", while "12a" brings back the
    // former text unclamped and unformatted.
    if (kzIsStringValid(field->text()))
        field->setText(kzStringOf(clamped(kzTextFieldValueOf(field), range), decimals));
    else
        field->setText(former);
}

QString kzString(const QString& text, const QString& without)
{
    return text.endsWith(without) ? text.chopped(without.size()) : text;
}

bool kzIsStringValid(const QString& text, const QString& suffix)
{
    // One suffix is removed before the check, so with "%" the text "25%" passes and "25%%" fails
    // on the sign that is left.
    return text.endsWith(suffix) && kzIsStringValid(kzString(text, suffix));
}

QString kzStringOf(float value, int decimals, const QString& suffix)
{
    return kzStringOf(value, decimals) + suffix;
}

void kzEndEditing(
    QLineEdit* field, int decimals, const TextFieldValueRange& range, const QString& former, const QString& suffix)
{
    if (!field)
        return;
    const QString text = field->text();
    const bool plain = kzIsStringValid(text);
    if (!plain && !kzIsStringValid(text, suffix)) {
        field->setText(former);
        return;
    }
    // Leaves the bare number in the field, so both accepted forms are read the same way below.
    // Listeners to textChanged therefore see a text without the suffix before the final one.
    if (!plain)
        field->setText(kzString(text, suffix));
    kzTextField(field, clamped(kzTextFieldValueOf(field), range), decimals, suffix);
}

void kzTextField(QLineEdit* field, float value, int decimals, const QString& suffix)
{
    if (field)
        field->setText(kzStringOf(value, decimals, suffix));
}

float kzTextFieldValueOf(const QLineEdit* field, const QString& suffix)
{
    return field ? float(leadingNumber(kzString(field->text(), suffix))) : 0.0f;
}

QString kzPercentageOf(float fraction, int decimals)
{
    // Multiplied in double and then narrowed, as the formatter takes a float: 0.125 with one
    // decimal gives "12.5%".
    return kzStringOf(float(double(fraction) * 100.0), decimals, kPercent);
}

bool kzIsItPercentage(const QString& text, bool withSuffix)
{
    return withSuffix ? kzIsStringValid(text, kPercent) : kzIsStringValid(text);
}

float kzPercentValueOf(const QString& text)
{
    // The sign is optional and nothing is validated: "25" also gives 0.25, and text without a
    // leading number gives 0.
    return float(leadingNumber(kzString(text, kPercent)) / 100.0);
}

} // namespace ViewControllerHelper
