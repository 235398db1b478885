/*
 * Drops a number's fraction for display and hands the integer back as a float, so 2.7 shows as 2
 * and returns as 2.0.
 */
#include "AppExtention/Function/Float2IntegerTransformer.h"

#include "AppExtention/Function/ValueNumbers.h"

PF_REGISTER_VALUE_TRANSFORMER(Float2IntegerTransformer)

pf::Value Float2IntegerTransformer::transformedValue(const pf::Value& value) const
{
    return pf::Value(ValueNumbers::truncatedInt(ValueNumbers::doubleValue(value)));
}

pf::Value Float2IntegerTransformer::reverseTransformedValue(const pf::Value& value) const
{
    return pf::Value(float(ValueNumbers::intValue(value)));
}
