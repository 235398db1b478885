/*
 * Adapts a DVDBurn to the burner interface the burn step talks to. The adapter shares ownership of
 * the DVDBurn and passes each call straight on, keeping no state of its own; only the status text
 * is put together here. Callers get the adapter from forDVDBurn and know it by its interface
 * alone.
 */
#include "DVDProduction/BurnDVDBurner.h"

#include "DVDLibrary/DVDBurn.h"

namespace production {

BurnDVDBurner::~BurnDVDBurner() = default;

namespace {

class DVDBurnBurner final : public BurnDVDBurner {
public:
    explicit DVDBurnBurner(std::shared_ptr<DVDBurn> burn)
        : m_burn(std::move(burn))
    {
    }

    bool mediaIsBlank() const override { return m_burn->mediaIsBlank(); }
    int64_t mediaWritableSpace() const override { return m_burn->mediaWritableSpace(); }
    void prepareForBurn() override { m_burn->prepareForBurn(); }
    bool burnISOPath(const QString& path) override { return m_burn->burnISOPath(path); }
    bool isFinished() const override { return m_burn->isFinished(); }
    bool isFailed() const override { return m_burn->isFailed(); }
    double progress() override { return m_burn->progress(); }
    void cancel() override { m_burn->cancel(); }
    QString statusText() const override
    {
        // One copy serves the whole text, so phase, percent and sectors come from the same
        // reading.
        const pf::burn::Status status = m_burn->status();
        QString text = QStringLiteral("{phase = %1; percent = %2; sector = %3; sectors = %4;")
                           .arg(pf::burn::phaseName(status.phase))
                           .arg(status.percentComplete)
                           .arg(status.sector)
                           .arg(status.sectors);
        if (!status.error.isEmpty())
            text += QStringLiteral(" error = \"%1\";").arg(status.error);
        return text + QLatin1Char('}');
    }

private:
    std::shared_ptr<DVDBurn> m_burn;
};

} // namespace

std::shared_ptr<BurnDVDBurner> BurnDVDBurner::forDVDBurn(std::shared_ptr<DVDBurn> burn)
{
    // A null burner stays null, which the workflow's burn reports as a failure, instead of
    // becoming an adapter that would dereference it.
    if (!burn)
        return nullptr;
    return std::make_shared<DVDBurnBurner>(std::move(burn));
}

} // namespace production
