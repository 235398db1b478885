// What a control bound to a model value through a value transformer shows, and what it hands
// back: the transformer is found by its class name, as bindings find it.
#pragma once

#include "Core/Value.h"

#include <QString>

namespace BoundValue {

// The text a field or label shows for the model value.
QString text(const char* transformer, const pf::Value& value);
// The position a slider shows for the model value.
int position(const char* transformer, const pf::Value& value);
// What the control shows (a text or a position), read back into the model's terms.
double number(const char* transformer, const pf::Value& shown);

} // namespace BoundValue
