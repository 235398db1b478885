// A value transformer for bindings: turns a value into another and, when it allows, back.
// Bindings find a transformer by name, so each one is registered under its class name.
#pragma once

#include "Core/Object.h"

#include <QString>

#include <memory>

namespace pf {

class ValueTransformer : public Object {
    PF_OBJECT_NO_KEYS(ValueTransformer, Object)

public:
    // The kind of value transformedValue answers.
    virtual Value::Kind transformedValueKind() const { return Value::Kind::Object; }
    virtual bool allowsReverseTransformation() const { return false; }
    // The default answers the value unchanged.
    virtual Value transformedValue(const Value& value) const { return value; }
    // nil unless the transformer allows the way back.
    virtual Value reverseTransformedValue(const Value& value) const;

    // Registers a transformer under a name. A name that is already taken is refused and
    // logged: the first one stays.
    static bool setValueTransformer(std::shared_ptr<ValueTransformer> transformer, const QString& name);
    // The transformer registered under a name, or nil.
    static std::shared_ptr<ValueTransformer> valueTransformerForName(const QString& name);
};

namespace detail {
template <class T> struct ValueTransformerRegistrar {
    ValueTransformerRegistrar() { ValueTransformer::setValueTransformer(std::make_shared<T>(), T::staticClassName()); }
};
} // namespace detail

// Registers one instance of a transformer under its class name at load time. Use once, in the
// class's source file.
#define PF_REGISTER_VALUE_TRANSFORMER(Class)                                                                           \
    static const pf::detail::ValueTransformerRegistrar<Class> pf_transformer_registrar_##Class;

} // namespace pf
