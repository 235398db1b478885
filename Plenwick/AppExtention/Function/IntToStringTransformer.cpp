/*
 * Writes the value's integer form as decimal text and reads such text back as an integer, so 42
 * gives "42" and returns as 42.
 */
#include "AppExtention/Function/IntToStringTransformer.h"

#include "AppExtention/Function/ValueNumbers.h"

PF_REGISTER_VALUE_TRANSFORMER(IntToStringTransformer)

pf::Value IntToStringTransformer::transformedValue(const pf::Value& value) const
{
    return pf::Value(QString::asprintf("%d", ValueNumbers::intValue(value)));
}

pf::Value IntToStringTransformer::reverseTransformedValue(const pf::Value& value) const
{
    return pf::Value(ValueNumbers::intValue(value));
}
