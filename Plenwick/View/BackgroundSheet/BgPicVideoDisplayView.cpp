/*
 * Takes video files dropped on the preview. Enter and move events accept a drag that carries URLs
 * unless a foreign modal window is up, and the drop hands the first URL's local path to the sheet,
 * if there is one. Drawing is left to the base class.
 */
#include "View/BackgroundSheet/BgPicVideoDisplayView.h"

#include "Controller/BackgroundPictureWindowController.h"
#include "ControllerFunction.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>

BgPicVideoDisplayView::BgPicVideoDisplayView(QWidget* parent)
    : PlayerFrameView(QColor::fromRgbF(0.1, 0.1, 0.1, 1.0), parent)
{
    setAcceptDrops(true);
}

bool BgPicVideoDisplayView::dropsRefused() const
{
    // The view's own window may itself be the modal one, so only a different modal window refuses
    // drops.
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != window();
}

void BgPicVideoDisplayView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!dropsRefused() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void BgPicVideoDisplayView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!dropsRefused() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void BgPicVideoDisplayView::dragLeaveEvent(QDragLeaveEvent*)
{
    update();
}

void BgPicVideoDisplayView::dropEvent(QDropEvent* event)
{
    event->acceptProposedAction();
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile())
        return;
    // Only the first file counts.
    if (auto sheet = ControllerFunction::bgPictureController())
        sheet->createBackVideoDataWithPath(urls.front().toLocalFile());
}
