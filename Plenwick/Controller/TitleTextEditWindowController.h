// The menu editor's title-text panel.
// Only what the controller registry needs is declared so far; the controller itself adds its
// operations as it is built.
#pragma once

class TitleTextEditWindowController {
public:
    virtual ~TitleTextEditWindowController();
};
