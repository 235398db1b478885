/*
 * Converts between a fraction and a whole-number percentage, multiplying by 100 and truncating,
 * then by 0.01 on return: 0.5 gives 50, and 50 gives 0.5.
 */
#include "AppExtention/Function/Int2PercentTransformer.h"

#include "AppExtention/Function/ValueNumbers.h"

PF_REGISTER_VALUE_TRANSFORMER(Int2PercentTransformer)

pf::Value Int2PercentTransformer::transformedValue(const pf::Value& value) const
{
    return pf::Value(ValueNumbers::truncatedInt(ValueNumbers::floatValue(value) * 100.0f));
}

pf::Value Int2PercentTransformer::reverseTransformedValue(const pf::Value& value) const
{
    return pf::Value(float(ValueNumbers::intValue(value) * 0.01));
}
