// The menu editor's background-music panel.
// Only what the controller registry needs is declared so far; the controller itself adds its
// operations as it is built.
#pragma once

class BackgroundMusicWindowController {
public:
    virtual ~BackgroundMusicWindowController();
};
