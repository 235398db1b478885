/*
 * Converts values between engine time, read as a 64-bit integer, and seconds as a double, so that
 * bindings can work with times in seconds.
 */
#include "AppExtention/Convert/Double2LMFFTimeTransformer.h"

#include "AppExtention/Convert/MovieTrimItem.h"

#include "Korrafin/Base/LMFunctions.h"

PF_REGISTER_VALUE_TRANSFORMER(Double2LMFFTimeTransformer)

pf::Value Double2LMFFTimeTransformer::transformedValue(const pf::Value& value) const
{
    return pf::Value(lm_ff_time_to_double(value.toInt64()));
}

pf::Value Double2LMFFTimeTransformer::reverseTransformedValue(const pf::Value& value) const
{
    return pf::Value::integer(MovieTrimItem::fftimeFromSeconds(value.toDouble()));
}
