/*
 * Holds one process-wide project reader behind a mutex, with a fallback that asks the application
 * delegate. current() hands out shared ownership, so a caller's reader outlives its replacement by
 * setCurrent().
 */
#include "DVDProduction/ProductionProject.h"

#include "AppDelegate.h"
#include "ControllerFunction.h"

#include <mutex>

namespace production {

namespace {

class DelegateReader : public ProjectReader {
public:
    std::shared_ptr<DVDResource> dvd() const override
    {
        const auto delegate = ControllerFunction::appDelegate();
        return delegate ? delegate->dvd() : nullptr;
    }
};

std::mutex& readerMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<ProjectReader>& installed()
{
    static std::shared_ptr<ProjectReader> reader;
    return reader;
}

} // namespace

ProjectReader::~ProjectReader() = default;

std::shared_ptr<ProjectReader> ProjectReader::current()
{
    {
        std::lock_guard lock(readerMutex());
        // The pointer is copied while the lock is held, so a concurrent setCurrent() cannot change
        // it midway.
        if (installed())
            return installed();
    }
    static const auto fallback = std::make_shared<DelegateReader>();
    return fallback;
}

void ProjectReader::setCurrent(std::shared_ptr<ProjectReader> reader)
{
    std::lock_guard lock(readerMutex());
    // The replaced reader may be destroyed here under the lock, so its destructor must not call
    // current().
    installed() = std::move(reader);
}

} // namespace production
