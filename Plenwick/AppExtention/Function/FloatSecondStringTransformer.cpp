/*
 * Formats seconds with one rounded decimal and an "S", which the way back ignores by reading the
 * leading number: 2.46 gives "2.5S", then 2.5.
 */
#include "AppExtention/Function/FloatSecondStringTransformer.h"

#include "AppExtention/Function/ValueNumbers.h"

PF_REGISTER_VALUE_TRANSFORMER(FloatSecondStringTransformer)

pf::Value FloatSecondStringTransformer::transformedValue(const pf::Value& value) const
{
    return pf::Value(QString::asprintf("%.1fS", ValueNumbers::doubleValue(value)));
}

pf::Value FloatSecondStringTransformer::reverseTransformedValue(const pf::Value& value) const
{
    return pf::Value(ValueNumbers::floatValue(value));
}
