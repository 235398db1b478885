// A composition: a property-list file naming one of the engine's built-in renderers and the
// parameters it draws with. Compositions are immutable once loaded and shared by every
// renderer made from them.
//
// File layout (XML or binary property list):
//   { "Renderer": <built-in renderer name>, "Parameters": { ... } }
#pragma once

#include "Core/Value.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace pf::composition {

class Composition {
public:
    // The composition of a file, or null (logged) when the file does not read as a property-list
    // dictionary, names no built-in renderer, or its parameters do not suit that renderer.
    static std::shared_ptr<const Composition> compositionWithFile(const QString& path);
    // The same checks over a dictionary already in memory; error says why it is refused.
    static std::shared_ptr<const Composition> compositionWithDictionary(
        const ValueDictionary& dictionary, QString* error = nullptr, const QString& path = {});

    // The names of the built-in renderers.
    static QStringList rendererNames();

    const QString& path() const { return m_path; }
    const QString& rendererName() const { return m_rendererName; }
    const ValueDictionary& parameters() const { return m_parameters; }
    // The dictionary the composition was read from (what a file of it holds).
    ValueDictionary dictionary() const;

    Composition(QString path, QString rendererName, ValueDictionary parameters);

private:
    QString m_path;
    QString m_rendererName;
    ValueDictionary m_parameters;
};

inline const QString kCompositionRendererKey = QStringLiteral("Renderer");
inline const QString kCompositionParametersKey = QStringLiteral("Parameters");

} // namespace pf::composition
