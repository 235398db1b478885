/*
 * Shows a picture in a rounded box and takes image files dropped onto it, handing the first
 * readable one to the video edit sheet. The sheet is looked up again at each use, and its state
 * decides whether a drag is welcome. The drop does not set the shown picture here; that comes in
 * through setShowImage.
 */
#include "View/VideoEditView/MenuPictureShowView.h"

#include "Controller/VideoEditWindowController.h"
#include "ControllerFunction.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

MenuPictureShowView::MenuPictureShowView(QWidget* parent)
    : QWidget(parent)
{
    // Qt sends no drag events to a widget that has not asked for drops.
    setAcceptDrops(true);
}

MenuPictureShowView::~MenuPictureShowView() = default;

void MenuPictureShowView::setShowImage(const QImage& image)
{
    m_showImage = image;
    update();
}

QRectF MenuPictureShowView::sizeMaxInSourceRect(const QSizeF& size, const QRectF& dest)
{
    if (size.isEmpty() || dest.isEmpty())
        return {};
    // A 400 by 100 picture in a 100 by 50 rectangle has proportions 4 against 2, so the width
    // limits it: the height becomes 25, with 12.5 free above and below.
    if (size.width() / size.height() > dest.width() / dest.height()) {
        const double height = dest.width() / size.width() * size.height();
        return QRectF(dest.x(), dest.y() + (dest.height() - height) / 2, dest.width(), height);
    }
    const double width = dest.height() / size.height() * size.width();
    return QRectF(dest.x() + (dest.width() - width) / 2, dest.y(), width, dest.height());
}

bool MenuPictureShowView::videoEditCanUse()
{
    auto sheet = ControllerFunction::videoEditController();
    return sheet && sheet->enableWatermark() && sheet->watermarkType() == 0;
}

bool MenuPictureShowView::acceptsDropNow() const
{
    // The sheet must be the active modal window; with another modal window in front of it, or none
    // active, the drop is refused.
    if (!videoEditCanUse() || QApplication::activeModalWidget() != window())
        return false;
    // A panel attached to the sheet.
    for (QWidget* child : window()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // A visible modal window that is a direct child of the sheet blocks drops while it is
        // open.
        if (child->isWindow() && child->isVisible() && child->windowModality() != Qt::NonModal)
            return false;
    }
    return true;
}

bool MenuPictureShowView::performDropOfPaths(const QStringList& paths)
{
    auto sheet = ControllerFunction::videoEditController();
    for (const QString& path : paths) {
        QImageReader reader(path);
        // canRead alone does not prove that the file decodes, so the picture is read in full
        // before its path is passed on.
        if (reader.canRead() && !reader.read().isNull()) {
            if (sheet)
                sheet->choosewatermarkImagePath(path);
            // Only the first readable picture is used; unreadable paths before it are skipped and
            // later ones are not looked at.
            break;
        }
    }
    return true;
}

void MenuPictureShowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0.16f, 0.16f, 0.16f, 1.0f));
    painter.drawRoundedRect(QRectF(rect()), 4, 4);
    painter.setPen(QColor::fromRgbF(0.03f, 0.03f, 0.03f, 1.0f));
    painter.setBrush(Qt::NoBrush);
    // Inset by half a pixel so that the one-wide border lies inside the widget instead of being
    // half cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    if (m_showImage.isNull())
        return;
    // Computed y up, drawn top down: the fit is symmetric about the middle, so it is the same.
    const QRectF dest = QRectF(rect()).adjusted(10, 5, -10, -5);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(sizeMaxInSourceRect(m_showImage.size(), dest), m_showImage);
}

void MenuPictureShowView::dragEnterEvent(QDragEnterEvent* event)
{
    // A looser test than in dragMoveEvent. Qt sends no move events after a refused enter, so
    // panels are checked on each move, where the answer can still change during the drag.
    if (event->mimeData()->hasUrls() && videoEditCanUse())
        event->acceptProposedAction();
    else
        event->ignore();
}

void MenuPictureShowView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls() && acceptsDropNow())
        event->acceptProposedAction();
    else
        event->ignore();
}

void MenuPictureShowView::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        // The image reader needs a file path, so links that are not local files are left out; the
        // list may end up empty, and then nothing is chosen.
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    performDropOfPaths(paths);
    event->acceptProposedAction();
}
