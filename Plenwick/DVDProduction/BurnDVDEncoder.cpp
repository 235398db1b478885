/*
 * Wraps MakeDVDVideo as the encoder the workflow uses when no factory has been set. Each wrapper
 * owns its own MakeDVDVideo and forwards to it, so progress and cancel reach the same object that
 * a blocking makeDVDVideo call is working in.
 */
#include "DVDProduction/BurnDVDEncoder.h"

#include "DVDProduction/MakeDVDVideo.h"

namespace production {

BurnDVDEncoder::~BurnDVDEncoder() = default;

namespace {

class MakeDVDVideoEncoder final : public BurnDVDEncoder {
public:
    void makeDVDVideo(const std::shared_ptr<DVDLibrary>& library, const QString& folder) override
    {
        m_make.makeDVDVideo(library, folder);
    }
    double progress() const override { return m_make.progress(); }
    void cancel() override { m_make.cancel(); }
    bool isFailed() const override { return m_make.isFailed(); }
    QString failureText() const override { return m_make.failureText(); }

private:
    MakeDVDVideo m_make;
};

} // namespace

std::unique_ptr<BurnDVDEncoder> BurnDVDEncoder::makeDVDVideoEncoder()
{
    return std::make_unique<MakeDVDVideoEncoder>();
}

} // namespace production
