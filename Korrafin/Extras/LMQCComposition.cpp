/*
 * Pairs a file path with the composition loaded from it on demand. getComposition() loads and
 * keeps it, composition() only looks at what is already there, and a new path discards it. One
 * lock guards both members, so the two stay matched.
 */
#include "Korrafin/Extras/LMQCComposition.h"

PF_REGISTER_CLASS(LMQCComposition)

const pf::KeyTable& LMQCComposition::staticKeyTable()
{
    static const pf::KeyTable table = pf::KeyTableBuilder<LMQCComposition>(Super::staticKeyTable())
                                          .property("path", &LMQCComposition::path, &LMQCComposition::setPath)
                                          .build();
    return table;
}

LMQCComposition::LMQCComposition() = default;

LMQCComposition::~LMQCComposition() = default;

std::shared_ptr<LMQCComposition> LMQCComposition::compositionWithPath(const QString& path)
{
    auto composition = std::make_shared<LMQCComposition>();
    // Set without the lock, since no other thread can know the new object yet.
    composition->m_path = path;
    return composition;
}

std::shared_ptr<LMQCComposition> LMQCComposition::compositionWithFile(const QString& path)
{
    return compositionWithPath(path);
}

QStringList LMQCComposition::allCoderKeys() const
{
    return { QStringLiteral("path") };
}

QString LMQCComposition::path() const
{
    std::lock_guard guard(m_lock);
    return m_path;
}

void LMQCComposition::setPath(const QString& path)
{
    std::lock_guard guard(m_lock);
    // Setting the same path again keeps the loaded composition.
    if (path == m_path)
        return;
    m_path = path;
    m_composition.reset();
}

std::shared_ptr<const pf::composition::Composition> LMQCComposition::getComposition()
{
    std::lock_guard guard(m_lock);
    // Loading under the lock lets simultaneous callers share one load. If it yields null, the next
    // call tries again.
    if (!m_composition && !m_path.isEmpty())
        m_composition = pf::composition::Composition::compositionWithFile(m_path);
    return m_composition;
}

std::shared_ptr<const pf::composition::Composition> LMQCComposition::composition() const
{
    std::lock_guard guard(m_lock);
    return m_composition;
}

bool LMQCComposition::isEqual(const LMQCComposition& other) const
{
    // Each path() takes and releases its own lock, so two are never held together and comparing an
    // object with itself cannot block.
    return path() == other.path();
}
