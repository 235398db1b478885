// The background-music sheet's seek and trim bar: the sheet's music over its whole file, with
// the music's kept range.
#pragma once

#include "View/MenuSheets/TrimProgressView.h"

class BgMusicProgressView : public TrimProgressView {
    Q_OBJECT

public:
    explicit BgMusicProgressView(QWidget* parent = nullptr);
    ~BgMusicProgressView() override;

    // The music sheet's music; nil without one.
    std::shared_ptr<FileMovieData> currentMedia() const override;
};
