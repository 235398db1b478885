/*
 * Converts between engine times and the text of a time field. Going out, the time becomes seconds
 * and then text; coming back, the text is split at its colons, summed to seconds and multiplied by
 * the time base.
 */
#include "AppExtention/Function/FFMovieTime2PlayTimeMsStringTransformer.h"

#include "AppExtention/Function/CommonFunction.h"
#include "AppExtention/Function/ValueNumbers.h"

#include "Korrafin/Base/LMFunctions.h"

#include <algorithm>
#include <cmath>

PF_REGISTER_VALUE_TRANSFORMER(FFMovieTime2PlayTimeMsStringTransformer)

QString FFMovieTime2PlayTimeMsStringTransformer::timeText(fftime time)
{
    // Single precision on purpose: the texts users have seen so far were made this way.
    return CommonFunction::msTimeStrFromSecond(float(lm_ff_time_to_double(time)));
}

pf::Value FFMovieTime2PlayTimeMsStringTransformer::transformedValue(const pf::Value& value) const
{
    return pf::Value(timeText(value.toInt64()));
}

double FFMovieTime2PlayTimeMsStringTransformer::stringToSecond(const QString& text)
{
    // "1:02:03.5" gives 3600 + 120 + 3.5 = 3723.5. Empty text still splits into one empty field,
    // which counts as 0.
    const QStringList fields = text.split(QLatin1Char(':'));
    auto number = [&](int index) { return ValueNumbers::doubleValue(pf::Value(fields.at(index))); };
    switch (fields.size()) {
    case 3:
        return number(0) * 3600 + number(1) * 60 + number(2);
    case 2:
        return number(0) * 60 + number(1);
    case 1:
        return number(0);
    default:
        return 0;
    }
}

pf::Value FFMovieTime2PlayTimeMsStringTransformer::reverseTransformedValue(const pf::Value& value) const
{
    const double time = std::trunc(stringToSecond(value.toString()) * double(lm_default_time_base()));
    // "nan" or "1e300" typed into the field must not become an undefined conversion.
    if (!std::isfinite(time))
        return pf::Value(int64_t(0));
    // The bounds lie just inside the 64-bit range of about 9.22e18, since converting a double
    // beyond it is undefined. NaN must be caught before this, as clamp would let it through.
    return pf::Value(int64_t(std::clamp(time, -9.0e18, 9.0e18)));
}
