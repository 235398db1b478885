// The stream encoder as the production workflow drives it. The workflow makes one per run
// through a factory: by default MakeDVDVideo, in tests a stand-in whose progress and end they
// control.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class DVDLibrary;

namespace production {

class BurnDVDEncoder {
public:
    using Factory = std::function<std::unique_ptr<BurnDVDEncoder>()>;

    virtual ~BurnDVDEncoder();

    // Encodes the disc's streams into the folder; returns when done, cancelled or failed.
    virtual void makeDVDVideo(const std::shared_ptr<DVDLibrary>& library, const QString& folder) = 0;
    // 0..1 of the run.
    virtual double progress() const = 0;
    virtual void cancel() = 0;
    virtual bool isFailed() const = 0;
    // Names the failed step and why.
    virtual QString failureText() const = 0;

    // An encoder over MakeDVDVideo.
    static std::unique_ptr<BurnDVDEncoder> makeDVDVideoEncoder();
};

} // namespace production
