/*
 * Checks the registry that finds value transformers by name, and what the base class does by
 * default. One test class negates in both directions and is registered by macro; the other
 * overrides nothing and is registered by the test that needs it.
 */
#include "Core/ValueTransformer.h"

#include <gtest/gtest.h>

namespace {

class NegatingTransformer : public pf::ValueTransformer {
    PF_OBJECT_NO_KEYS(NegatingTransformer, pf::ValueTransformer)

public:
    pf::Value::Kind transformedValueKind() const override { return pf::Value::Kind::Double; }
    bool allowsReverseTransformation() const override { return true; }
    // Negation undoes itself, so both directions share the same formula: 2.5 becomes -2.5, and
    // -1.0 goes back to 1.0.
    pf::Value transformedValue(const pf::Value& value) const override { return pf::Value(-value.toDouble()); }
    pf::Value reverseTransformedValue(const pf::Value& value) const override { return pf::Value(-value.toDouble()); }
};
// Makes the class available under its own name, so the first test finds it without registering
// anything.
PF_REGISTER_VALUE_TRANSFORMER(NegatingTransformer)

class OneWayTransformer : public pf::ValueTransformer {
    // Overrides nothing, so every answer comes from the base class.
    PF_OBJECT_NO_KEYS(OneWayTransformer, pf::ValueTransformer)
};

} // namespace

TEST(ValueTransformer, FoundByClassNameAndATakenNameIsRefused)
{
    auto found = pf::ValueTransformer::valueTransformerForName(QStringLiteral("NegatingTransformer"));
    ASSERT_TRUE(std::dynamic_pointer_cast<NegatingTransformer>(found));
    EXPECT_EQ(found->transformedValue(pf::Value(2.5)), pf::Value(-2.5));
    EXPECT_EQ(found->reverseTransformedValue(pf::Value(-1.0)), pf::Value(1.0));

    // A taken name answers false and keeps its old transformer, which the lookup after this
    // confirms by type.
    EXPECT_FALSE(pf::ValueTransformer::setValueTransformer(
        std::make_shared<OneWayTransformer>(), QStringLiteral("NegatingTransformer")));
    EXPECT_TRUE(std::dynamic_pointer_cast<NegatingTransformer>(
        pf::ValueTransformer::valueTransformerForName(QStringLiteral("NegatingTransformer"))));

    EXPECT_FALSE(pf::ValueTransformer::valueTransformerForName(QStringLiteral("NoSuchTransformer")));
    // A null transformer is refused as well, and the name stays unknown afterwards.
    EXPECT_FALSE(pf::ValueTransformer::setValueTransformer(nullptr, QStringLiteral("Empty")));
    EXPECT_FALSE(pf::ValueTransformer::valueTransformerForName(QStringLiteral("Empty")));
}

TEST(ValueTransformer, OneWayTransformerGivesNothingBack)
{
    ASSERT_TRUE(pf::ValueTransformer::setValueTransformer(
        std::make_shared<OneWayTransformer>(), QStringLiteral("OneWayTransformer")));
    auto t = pf::ValueTransformer::valueTransformerForName(QStringLiteral("OneWayTransformer"));
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->allowsReverseTransformation());
    // By default a value passes through unchanged, 3 stays 3, while the way back gives nil and
    // does not echo the value.
    EXPECT_EQ(t->transformedValue(pf::Value(3)), pf::Value(3));
    EXPECT_TRUE(t->reverseTransformedValue(pf::Value(3)).isNil());
}
