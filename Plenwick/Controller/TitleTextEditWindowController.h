// The menu editor's title-text panel.
// Only what the controller registry, the canvas's resizing and the item control bar need is
// declared so far; the controller itself adds its operations as it is built.
#pragma once

#include <QPointer>

#include <memory>

class QDialog;

class DVDPageItem;

class TitleTextEditWindowController {
public:
    virtual ~TitleTextEditWindowController();

    // The smallest zoom of the item: 30 points wide.
    float getMinZoomWithMedia(const std::shared_ptr<DVDPageItem>& item) const;
    // The largest zoom about the item's centre that keeps it on the menu page and off the
    // page's other items (static texts may be overlapped).
    float getMaxZoomWithMedia(const std::shared_ptr<DVDPageItem>& item) const;

    // The title editor's window and the static-text window; stand-ins made and centred on
    // first use.
    QDialog* window();
    QDialog* staticTextEditWindow();
    // Loads the pane's current title item; titles the window "Frame Edit".
    void updateWndSettingWhenEditTitleMedia();
    // Runs the static-text window application-modally; returns once it is closed.
    void showStaticTextEditWindow();

private:
    QPointer<QDialog> m_window;
    QPointer<QDialog> m_textEditWindow;
};
