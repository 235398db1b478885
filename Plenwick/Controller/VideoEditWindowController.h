// The video editor window of the main window.
// Only what the controller registry needs is declared so far; the controller itself adds its
// operations as it is built.
#pragma once

class VideoEditWindowController {
public:
    virtual ~VideoEditWindowController();
};
