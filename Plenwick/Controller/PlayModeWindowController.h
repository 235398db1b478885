// The menu editor's play-mode panel.
// Only what the controller registry needs is declared so far; the controller itself adds its
// operations as it is built.
#pragma once

class PlayModeWindowController {
public:
    virtual ~PlayModeWindowController();
};
