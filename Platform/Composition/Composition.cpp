/*
 * Turns a dictionary or a property list file into an immutable composition: a renderer name with
 * its parameters. Loading from a file goes through compositionWithDictionary(), so both ways apply
 * the same checks. A composition is built only after the renderer is known and has accepted the
 * parameters; otherwise the result is null.
 */
#include "Composition/Composition.h"

#include "Composition/Program.h"
#include "Core/PropertyList.h"

#include <QDebug>

namespace pf::composition {

Composition::Composition(QString path, QString rendererName, ValueDictionary parameters)
    : m_path(std::move(path))
    , m_rendererName(std::move(rendererName))
    , m_parameters(std::move(parameters))
{
}

// Uses the same keys that compositionWithDictionary() reads. The path isn't included, so it has to
// be passed again when rebuilding from this.
ValueDictionary Composition::dictionary() const
{
    return {{kCompositionRendererKey, m_rendererName}, {kCompositionParametersKey, m_parameters}};
}

QStringList Composition::rendererNames()
{
    QStringList names;
    for (const RendererKind& kind : rendererKinds())
        names.append(kind.name);
    return names;
}

std::shared_ptr<const Composition> Composition::compositionWithDictionary(
    const ValueDictionary& dictionary, QString* error, const QString& path)
{
    // Every refusal goes through here, so the reason is stored only when the caller asked for one.
    auto refuse = [&](const QString& why) -> std::shared_ptr<const Composition> {
        if (error)
            *error = why;
        return nullptr;
    };
    const auto renderer = dictionary.find(kCompositionRendererKey);
    if (renderer == dictionary.end() || renderer->second.kind() != Value::Kind::String)
        return refuse(QStringLiteral("no renderer named"));
    const QString name = renderer->second.toString();
    const RendererKind* kind = rendererKind(name);
    if (!kind)
        return refuse(QStringLiteral("unknown renderer \"%1\"").arg(name));
    // Parameters may be left out; an empty dictionary then goes to the renderer's check, which can
    // still refuse it. A value of another kind is refused outright.
    ValueDictionary parameters;
    if (const auto found = dictionary.find(kCompositionParametersKey); found != dictionary.end()) {
        bool ok = false;
        parameters = found->second.toDictionary(&ok);
        if (!ok)
            return refuse(QStringLiteral("parameters are no dictionary"));
    }
    QString why;
    // The renderer kind judges its own parameters, and its reason becomes part of the error.
    if (!kind->accepts(parameters, &why))
        return refuse(QStringLiteral("parameters do not suit \"%1\": %2").arg(name, why));
    return std::make_shared<const Composition>(path, name, std::move(parameters));
}

// Logs the reason for a failure and returns null, since the caller gets no error text.
std::shared_ptr<const Composition> Composition::compositionWithFile(const QString& path)
{
    QString error;
    const Value root = readPropertyList(path, &error);
    bool ok = false;
    // The reference stays valid because root lives until the end of the function.
    const ValueDictionary& dictionary = root.toDictionary(&ok);
    if (!ok) {
        qWarning().noquote() << "composition" << path << "is no dictionary" << error;
        return nullptr;
    }
    auto composition = compositionWithDictionary(dictionary, &error, path);
    if (!composition)
        qWarning().noquote() << "composition" << path << "refused:" << error;
    return composition;
}

} // namespace pf::composition
