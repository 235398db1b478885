/*
 * Converts stored numbers to the form shown in controls and back: times to clock text, numbers to
 * two-decimal text, and a percentage to an offset around zero. Each class is registered by macro
 * and offers a forward and a reverse call. The time class leaves the work to two helpers that
 * share the default time base.
 */
#include "Controller/VideoEdit/VideoEditTransformers.h"

#include "AppExtention/Function/ValueNumbers.h"

#include "Korrafin/Base/LMFunctions.h"

#include <QRegularExpression>

#include <algorithm>

#include <limits>

PF_REGISTER_VALUE_TRANSFORMER(FFMovieTime2PlayTimeStringTransformer)
PF_REGISTER_VALUE_TRANSFORMER(Float2_2StringTransformer)
PF_REGISTER_VALUE_TRANSFORMER(FontSizeScaleToPercentValueTransformer)

QString FFMovieTime2PlayTimeStringTransformer::timeText(fftime time)
{
    // Fractions of a second are dropped. 3725 seconds gives 01:02:05, and hours are not wrapped at
    // 24.
    const int64_t seconds = time / lm_default_time_base();
    return QString::asprintf("%02d:%02d:%02d", int(seconds / 3600), int((seconds / 60) % 60), int(seconds % 60));
}

// Text without exactly three fields gives 0, as does a field with no leading number. Fields above
// 59 carry over, so 0:90:0 is 5400 seconds.
fftime FFMovieTime2PlayTimeStringTransformer::timeOfText(const QString& text)
{
    const QStringList fields = text.split(QLatin1Char(':'));
    if (fields.size() != 3)
        return 0;
    static const QRegularExpression leading(QStringLiteral("^\\s*[+-]?\\d+"));
    auto number = [&](int index) -> int64_t {
        const auto match = leading.match(fields.at(index));
        // Bounded so that a long run of digits cannot overflow the sum.
        return match.hasMatch() ? std::clamp<int64_t>(match.captured().trimmed().toLongLong(), -1000000, 1000000) : 0;
    };
    return ((number(0) * 60 + number(1)) * 60 + number(2)) * lm_default_time_base();
}

pf::Value FFMovieTime2PlayTimeStringTransformer::transformedValue(const pf::Value& value) const
{
    return pf::Value(timeText(value.toInt64()));
}

pf::Value FFMovieTime2PlayTimeStringTransformer::reverseTransformedValue(const pf::Value& value) const
{
    return pf::Value(int64_t(timeOfText(value.toString())));
}

pf::Value Float2_2StringTransformer::transformedValue(const pf::Value& value) const
{
    return pf::Value(QString::asprintf("%.2f", ValueNumbers::doubleValue(value)));
}

pf::Value Float2_2StringTransformer::reverseTransformedValue(const pf::Value& value) const
{
    return pf::Value(ValueNumbers::floatValue(value));
}

pf::Value FontSizeScaleToPercentValueTransformer::transformedValue(const pf::Value& value) const
{
    // 150 becomes 0.5, 100 becomes 0 and 50 becomes -0.5; the reverse call undoes this.
    return pf::Value((ValueNumbers::floatValue(value) - 100.0f) / 100.0f);
}

pf::Value FontSizeScaleToPercentValueTransformer::reverseTransformedValue(const pf::Value& value) const
{
    return pf::Value(100.0f + 100.0f * ValueNumbers::floatValue(value));
}
