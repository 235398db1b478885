/*
 * Keeps one mutex-guarded table, shared by the whole process, from name to transformer, and
 * supplies the default way back for values.
 */
#include "Core/ValueTransformer.h"

#include "Core/Log.h"

#include <QHash>

#include <mutex>

namespace pf {

namespace {
struct Registry {
    std::mutex mutex;
    QHash<QString, std::shared_ptr<ValueTransformer>> transformers;
};

Registry& registry()
{
    // Built on the first call, so transformers registered while other source files' statics are
    // initialised find the table ready whatever the order.
    static Registry shared;
    return shared;
}
} // namespace

Value ValueTransformer::reverseTransformedValue(const Value& value) const
{
    return allowsReverseTransformation() ? value : Value();
}

bool ValueTransformer::setValueTransformer(std::shared_ptr<ValueTransformer> transformer, const QString& name)
{
    if (!transformer || name.isEmpty())
        return false;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (r.transformers.contains(name)) {
        qCWarning(lcObject).noquote() << "the value transformer name" << name
                                      << "is already registered; the second transformer is refused";
        return false;
    }
    r.transformers.insert(name, std::move(transformer));
    return true;
}

std::shared_ptr<ValueTransformer> ValueTransformer::valueTransformerForName(const QString& name)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // An unknown name gives a null pointer; otherwise the returned copy shares ownership with the
    // table.
    return r.transformers.value(name);
}

} // namespace pf
