/*
 * Turns an angle into degree text and reads the number back; the fraction is lost on the way out,
 * so 45.9 shows as "45°" and returns as 45.
 */
#include "AppExtention/Function/Float2AngleTransformer.h"

#include "AppExtention/Function/ValueNumbers.h"

PF_REGISTER_VALUE_TRANSFORMER(Float2AngleTransformer)

pf::Value Float2AngleTransformer::transformedValue(const pf::Value& value) const
{
    return pf::Value(QString::asprintf("%d°", ValueNumbers::truncatedInt(ValueNumbers::doubleValue(value))));
}

pf::Value Float2AngleTransformer::reverseTransformedValue(const pf::Value& value) const
{
    return pf::Value(ValueNumbers::floatValue(value));
}
