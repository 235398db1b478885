// The menu editor's button panel.
// Only what the controller registry needs is declared so far; the controller itself adds its
// operations as it is built.
#pragma once

class ButtonEditWindowController {
public:
    virtual ~ButtonEditWindowController();
};
