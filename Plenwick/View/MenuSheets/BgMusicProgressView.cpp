/*
 * Gives the base bar its media by asking the music sheet afresh at each call and storing nothing;
 * without a sheet the answer is null.
 */
#include "View/MenuSheets/BgMusicProgressView.h"

#include "AppExtention/Convert/MusicData.h"
#include "Controller/BackgroundMusicWindowController.h"
#include "ControllerFunction.h"

BgMusicProgressView::BgMusicProgressView(QWidget* parent)
    : TrimProgressView(parent)
{
}

BgMusicProgressView::~BgMusicProgressView() = default;

std::shared_ptr<FileMovieData> BgMusicProgressView::currentMedia() const
{
    auto sheet = ControllerFunction::bgMusicController();
    return sheet ? sheet->musicData() : nullptr;
}
