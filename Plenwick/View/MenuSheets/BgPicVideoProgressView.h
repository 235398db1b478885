// The background-video seek and trim bar of the background-picture sheet: the sheet's video
// over its whole file, with the video's kept range. After each trim step the sheet refreshes
// its trim fields.
#pragma once

#include "View/MenuSheets/TrimProgressView.h"

class MenuBackVideoData;

// What the bar asks of the background-picture sheet; the sheet's controller adopts it.
class BgPicVideoProgressOwner {
public:
    virtual ~BgPicVideoProgressOwner();
    // The video being edited; nil without one.
    virtual std::shared_ptr<MenuBackVideoData> currentVideoData() const = 0;
    // Writes the trim start, end and length into the sheet's fields and redraws the bar.
    virtual void flushProgressTimeLabel() = 0;
};

class BgPicVideoProgressView : public TrimProgressView {
    Q_OBJECT

public:
    explicit BgPicVideoProgressView(QWidget* parent = nullptr);
    ~BgPicVideoProgressView() override;

    // The background-picture sheet, when it edits videos; nil otherwise.
    std::shared_ptr<BgPicVideoProgressOwner> controller() const;
    std::shared_ptr<FileMovieData> currentMedia() const override;

protected:
    void trimDidChangeByDrag() override;
};
