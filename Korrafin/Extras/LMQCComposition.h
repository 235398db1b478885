// Names a composition file of the composition engine (a property list naming a built-in
// renderer and its parameters). Only the path is archived and copied; the composition itself
// is read on first use, so a copy or an unarchived object loads it again on demand.
#pragma once

#include "Korrafin/Base/CodingBase.h"

#include "Composition/Composition.h"

#include <QString>

#include <memory>
#include <mutex>

class LMQCComposition : public CodingBase {
    PF_OBJECT(LMQCComposition, CodingBase)

public:
    LMQCComposition();
    ~LMQCComposition() override;

    static std::shared_ptr<LMQCComposition> compositionWithPath(const QString& path);
    static std::shared_ptr<LMQCComposition> compositionWithFile(const QString& path);

    QStringList allCoderKeys() const override;

    QString path() const;
    // A new path drops the composition read from the old one.
    void setPath(const QString& path);

    // The composition read from the path on the first call, then the same object; null while
    // the file does not read as a composition (the next call tries again). Safe from any
    // thread: one composition object may serve several renderers.
    std::shared_ptr<const pf::composition::Composition> getComposition();
    // What getComposition has read so far, without reading.
    std::shared_ptr<const pf::composition::Composition> composition() const;

    // Compositions are the same when they name the same file.
    bool isEqual(const LMQCComposition& other) const;

private:
    mutable std::mutex m_lock;
    QString m_path;
    std::shared_ptr<const pf::composition::Composition> m_composition;
};
