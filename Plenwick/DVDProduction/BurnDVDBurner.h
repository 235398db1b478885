// The disc burner as the burn step talks to it. DVDBurn is the real one (forDVDBurn); the
// step's conversation with the disc (space, loading, polling, retries) is the same for any
// burner, so tests can give it one whose disc and answers they script.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class DVDBurn;

namespace production {

class BurnDVDBurner {
public:
    virtual ~BurnDVDBurner();

    virtual bool mediaIsBlank() const = 0;
    virtual int64_t mediaWritableSpace() const = 0;
    // Starts afresh for the current disc; main thread.
    virtual void prepareForBurn() = 0;
    // Starts writing the image; false when nothing was started. Main thread.
    virtual bool burnISOPath(const QString& path) = 0;
    virtual bool isFinished() const = 0;
    virtual bool isFailed() const = 0;
    // 0..1 of the burn.
    virtual double progress() = 0;
    virtual void cancel() = 0;
    // The burn's last status, as words for the log and the failure alert.
    virtual QString statusText() const = 0;

    static std::shared_ptr<BurnDVDBurner> forDVDBurn(std::shared_ptr<DVDBurn> burn);
};

} // namespace production
