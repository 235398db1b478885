/*
 * Looks the sheet up at each call instead of keeping a pointer, reads its video for the base bar
 * and passes drag steps on to it. Without a sheet both quietly do nothing.
 */
#include "View/MenuSheets/BgPicVideoProgressView.h"

#include "AppExtention/Convert/MenuBackVideoData.h"
#include "Controller/BackgroundPictureWindowController.h"
#include "ControllerFunction.h"

BgPicVideoProgressOwner::~BgPicVideoProgressOwner() = default;

BgPicVideoProgressView::BgPicVideoProgressView(QWidget* parent)
    : TrimProgressView(parent)
{
}

BgPicVideoProgressView::~BgPicVideoProgressView() = default;

std::shared_ptr<BgPicVideoProgressOwner> BgPicVideoProgressView::controller() const
{
    // The cast gives null for a controller that does not implement BgPicVideoProgressOwner, so
    // callers must test the result.
    return std::dynamic_pointer_cast<BgPicVideoProgressOwner>(ControllerFunction::bgPictureController());
}

std::shared_ptr<FileMovieData> BgPicVideoProgressView::currentMedia() const
{
    auto sheet = controller();
    return sheet ? sheet->currentVideoData() : nullptr;
}

void BgPicVideoProgressView::trimDidChangeByDrag()
{
    if (auto sheet = controller())
        sheet->flushProgressTimeLabel();
}
