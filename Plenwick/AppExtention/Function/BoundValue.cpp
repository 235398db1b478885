/*
 * Looks up a transformer by name for each call and converts a value for display or back again.
 * text and position apply the forward transformation; number applies the reverse one where the
 * transformer allows it. ValueNumbers does the final conversion to a number.
 */
#include "AppExtention/Function/BoundValue.h"

#include "AppExtention/Function/ValueNumbers.h"

#include "Core/ValueTransformer.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcBinding, "plenwick.binding")

// Without one of that name the value passes unchanged, as the platform's identity would.
std::shared_ptr<pf::ValueTransformer> named(const char* name)
{
    auto transformer = pf::ValueTransformer::valueTransformerForName(QString::fromLatin1(name));
    if (!transformer)
        qCWarning(lcBinding) << "no value transformer named" << name;
    return transformer;
}

} // namespace

namespace BoundValue {

QString text(const char* transformer, const pf::Value& value)
{
    const auto found = named(transformer);
    const pf::Value shown = found ? found->transformedValue(value) : value;
    // Text passes through as it is; other kinds are read as a number and written with up to six
    // significant digits, so 0.25 shows as "0.25".
    return shown.kind() == pf::Value::Kind::String ? shown.toString()
                                                   : QString::number(ValueNumbers::doubleValue(shown));
}

int position(const char* transformer, const pf::Value& value)
{
    const auto found = named(transformer);
    return ValueNumbers::intValue(found ? found->transformedValue(value) : value);
}

double number(const char* transformer, const pf::Value& shown)
{
    const auto found = named(transformer);
    // With a one-way transformer, or none, the shown value itself is read as the number.
    const pf::Value model
        = found && found->allowsReverseTransformation() ? found->reverseTransformedValue(shown) : shown;
    return ValueNumbers::doubleValue(model);
}

} // namespace BoundValue
