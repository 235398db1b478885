// The fixed table of named video effects the user can put on a video; each name gives a
// fresh, preconfigured filter (or chain of filters).
#pragma once

#include "Core/Object.h"
#include "ImageFilter/Filter.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <vector>

class EffectManager : public pf::Object {
    PF_OBJECT_NO_KEYS(EffectManager, pf::Object)

public:
    // The table: names in display order, and each name's configured filter.
    struct Effects {
        QStringList effectNames;
        QHash<QString, std::shared_ptr<pf::image::Filter>> filters;
    };

    EffectManager();
    ~EffectManager() override;

    // The process-wide manager, made once (the filter chain class is registered first).
    static std::shared_ptr<EffectManager> manager();

    const Effects& effects() const { return m_effects; }
    Effects makeEffects() const;

    // A new copy of the named effect's filter, or null for a name outside the table.
    // (The instance forms; the class forms below go through the shared manager.)
    std::shared_ptr<pf::image::Filter> instanceFilterWithName(const QString& name) const;
    QStringList instanceAllFilterNames() const;

    static std::shared_ptr<pf::image::Filter> filterWithName(const QString& name);
    static QStringList allFilterNames();
    // Copies of all filters in the order of the names.
    static std::vector<std::shared_ptr<pf::image::Filter>> allFilters();

private:
    Effects m_effects;
};
