// The open project as production reads it. Production runs on its own thread, so it does not
// walk the application delegate itself: it asks the reader installed here, which by default
// forwards to ControllerFunction::appDelegate(). Tests install a stand-in.
#pragma once

#include <memory>

class DVDResource;

namespace production {

class ProjectReader {
public:
    virtual ~ProjectReader();
    // The disc settings of the open project; nil without one.
    virtual std::shared_ptr<DVDResource> dvd() const = 0;

    // The installed reader (never nil: the delegate's when none is installed). Safe from any thread.
    static std::shared_ptr<ProjectReader> current();
    // Nil restores the delegate's reader.
    static void setCurrent(std::shared_ptr<ProjectReader> reader);
};

} // namespace production
