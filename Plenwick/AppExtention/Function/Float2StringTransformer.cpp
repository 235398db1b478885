/*
 * Formats a number with one decimal and reads the text back; "%.1f" rounds instead of truncating,
 * so 2.46 shows as "2.5" and returns as 2.5.
 */
#include "AppExtention/Function/Float2StringTransformer.h"

#include "AppExtention/Function/ValueNumbers.h"

PF_REGISTER_VALUE_TRANSFORMER(Float2StringTransformer)

pf::Value Float2StringTransformer::transformedValue(const pf::Value& value) const
{
    return pf::Value(QString::asprintf("%.1f", ValueNumbers::doubleValue(value)));
}

pf::Value Float2StringTransformer::reverseTransformedValue(const pf::Value& value) const
{
    return pf::Value(ValueNumbers::floatValue(value));
}
