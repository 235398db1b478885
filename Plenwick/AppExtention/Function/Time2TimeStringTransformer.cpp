/*
 * Reads the value as a float through ValueNumbers, so seconds given as text work too, then has
 * CommonFunction format them.
 */
#include "AppExtention/Function/Time2TimeStringTransformer.h"

#include "AppExtention/Function/CommonFunction.h"
#include "AppExtention/Function/ValueNumbers.h"

PF_REGISTER_VALUE_TRANSFORMER(Time2TimeStringTransformer)

pf::Value Time2TimeStringTransformer::transformedValue(const pf::Value& value) const
{
    return pf::Value(CommonFunction::timeStrFromSecond(ValueNumbers::floatValue(value)));
}
