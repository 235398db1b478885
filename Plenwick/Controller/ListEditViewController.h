// The main window's list of sources, titles and menu pages.
// Only what the controller registry needs is declared so far; the controller itself adds its
// operations as it is built.
#pragma once

class ListEditViewController {
public:
    virtual ~ListEditViewController();
};
