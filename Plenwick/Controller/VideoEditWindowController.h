// The video edit sheet of the main window.
// Only what the main window and the controller registry use is declared so far.
#pragma once

#include <QPointer>

#include <memory>

class MediaData;
class QDialog;

class VideoEditWindowController {
public:
    VideoEditWindowController();
    virtual ~VideoEditWindowController();

    // The sheet's window, made and centred on the screen on first use.
    QDialog* window();

    // Opens the sheet on the main window for the media (the call returns at once): the edit
    // record's trim bounds become its section's range. Closing the sheet refreshes the media's
    // row durations and marks the document edited.
    void updateWindowWithMedia(const std::shared_ptr<MediaData>& media);
    std::shared_ptr<MediaData> media() const { return m_media; }

private:
    void sheetClosed();

    QPointer<QDialog> m_window;
    std::shared_ptr<MediaData> m_media;
};
