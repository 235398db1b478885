// The menu editor's title-text panel.
// Only what the controller registry and the canvas's resizing need is declared so far; the
// controller itself adds its operations as it is built.
#pragma once

#include <memory>

class DVDPageItem;

class TitleTextEditWindowController {
public:
    virtual ~TitleTextEditWindowController();

    // The smallest zoom of the item: 30 points wide.
    float getMinZoomWithMedia(const std::shared_ptr<DVDPageItem>& item) const;
    // The largest zoom about the item's centre that keeps it on the menu page and off the
    // page's other items (static texts may be overlapped).
    float getMaxZoomWithMedia(const std::shared_ptr<DVDPageItem>& item) const;
};
