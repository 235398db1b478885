/*
 * Converts between a fraction and percent text, keeping whole percents only: 0.255 shows as "25%",
 * which reads back as 0.25.
 */
#include "AppExtention/Function/Float2PercentTransformer.h"

#include "AppExtention/Function/ValueNumbers.h"

PF_REGISTER_VALUE_TRANSFORMER(Float2PercentTransformer)

pf::Value Float2PercentTransformer::transformedValue(const pf::Value& value) const
{
    return pf::Value(QString::asprintf("%d%%", ValueNumbers::truncatedInt(ValueNumbers::floatValue(value) * 100.0f)));
}

pf::Value Float2PercentTransformer::reverseTransformedValue(const pf::Value& value) const
{
    // The product is formed in double, then narrowed to float.
    return pf::Value(float(ValueNumbers::floatValue(value) * 0.01));
}
