// The clip editor window of the main window's list.
// Only what the controller registry needs is declared so far; the controller itself adds its
// operations as it is built.
#pragma once

class ClipEditWindowController {
public:
    virtual ~ClipEditWindowController();
};
