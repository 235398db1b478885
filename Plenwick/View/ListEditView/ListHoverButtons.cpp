/*
 * Gives the list's entries small buttons that grow under the pointer and open an editor on a
 * click. The base class handles hover, face and mouse, and leaves the glyph and the editor to
 * drawGlyph and openEditor in its subclasses. A press is first passed on to the media's row, which
 * selects the clip; a release inside the button then opens the editor. The editors and the list
 * are reached through ControllerFunction, and each is checked for null before use.
 */
#include "View/ListEditView/ListHoverButtons.h"

#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/MediaSectionItem.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "Controller/ClipEditWindowController.h"
#include "Controller/ListEditViewController.h"
#include "Controller/VideoEditWindowController.h"
#include "ControllerFunction.h"
#include "KZ/Control/KZRenderEditWCtrl.h"
#include "View/ListEditView/ListRowViews.h"
#include "View/ListEditView/ListTableView.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

ListHoverButton::ListHoverButton(const QString& toolTip, QWidget* parent)
    : QWidget(parent)
{
    setToolTip(toolTip);
    setMouseTracking(true);
}

void ListHoverButton::paintEvent(QPaintEvent*)
{
    // At rest the face sits 5 points inside the bounds; under the pointer it fills them.
    const QRectF face = m_isMouseEntered ? QRectF(rect()) : QRectF(rect()).adjusted(5, 5, -5, -5);
    // A button 10 points wide or less has no face at rest, so nothing is drawn until the pointer
    // enters.
    if (face.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = face.width() * 0.2;
    QPainterPath ground;
    // The half-point inset keeps the one-wide outline within the face.
    ground.addRoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(ground, QColor::fromRgbF(0.22f, 0.22f, 0.24f, 1));
    painter.setPen(QPen(QColor::fromRgbF(0.55f, 0.55f, 0.58f, 1), 1));
    painter.drawPath(ground);
    drawGlyph(painter, face);
}

void ListHoverButton::enterEvent(QEnterEvent*)
{
    m_isMouseEntered = true;
    update();
}

void ListHoverButton::leaveEvent(QEvent*)
{
    m_isMouseEntered = false;
    update();
}

void ListHoverButton::mousePressEvent(QMouseEvent* event)
{
    // Set before the early returns below, so a release still opens the editor when there is no row
    // to pass the press to.
    m_selfMouseDown = true;
    auto media = this->media();
    auto row = media ? media->mediaDataView() : nullptr;
    if (!row) {
        event->accept();
        return;
    }
    // The list must not start a row drag from a press on a button.
    if (ListTableView* list = row->listTableView())
        list->setIsClickWndBtn(true);
    QWidget* rowWidget = row->hasWidget() ? row->widget() : nullptr;
    // mapTo needs an ancestor of this widget, so the press is passed on only if the button lies
    // inside the row's widget.
    if (!rowWidget || !rowWidget->isAncestorOf(this)) {
        event->accept();
        return;
    }
    // The press is rebuilt with its position in the row's coordinates, since the row would misread
    // one measured from the button's corner. The scene and global positions hold for both and are
    // kept.
    QMouseEvent press(event->type(), mapTo(rowWidget, event->position()), event->scenePosition(),
        event->globalPosition(), event->button(), event->buttons(), event->modifiers(), event->pointingDevice());
    row->mouseDown(&press);
    event->accept();
}

void ListHoverButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that leaves the button before the release only selects.
    const bool clicked = m_selfMouseDown && rect().contains(event->position().toPoint());
    // Cleared before openEditor, which may not return until an editor is closed.
    m_selfMouseDown = false;
    event->accept();
    if (clicked)
        openEditor();
}

ClipMarkEditView::ClipMarkEditView(QWidget* parent)
    : ListHoverButton(QStringLiteral("Chapter edit"), parent)
{
}

void ClipMarkEditView::drawGlyph(QPainter& painter, const QRectF& face) const
{
    // A strip with three chapter ticks.
    const QRectF strip
        = face.adjusted(face.width() * 0.2, face.height() * 0.38, -face.width() * 0.2, -face.height() * 0.38);
    painter.fillRect(strip, QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1));
    // The floor keeps the ticks visible on a small face: 20 wide would give 1.2 and gets 1.5,
    // while 40 wide gives 2.4.
    painter.setPen(QPen(QColor::fromRgbF(0.95f, 0.75f, 0.2f, 1), std::max(1.5, face.width() * 0.06)));
    for (double t : { 0.3, 0.5, 0.7 }) {
        const double x = face.left() + face.width() * t;
        // The ticks run over the middle half of the face's height and the strip over its middle 24
        // percent, so they stick out above and below it.
        painter.drawLine(
            QPointF(x, face.top() + face.height() * 0.25), QPointF(x, face.bottom() - face.height() * 0.25));
    }
}

void ClipMarkEditView::openEditor()
{
    if (auto controller = ControllerFunction::clipEditController())
        controller->showWindowWithMediaData(media());
}

void VideoEditBtnView::openEditor()
{
    auto media = this->media();
    if (!media)
        return;
    // Image clips go to the slideshow editor and the others to the video editor.
    if (media->isImageData()) {
        // The slideshow editor returns once closed; the list then refreshes the selected
        // clip, which the press has just made this one.
        auto item = media->sectionItem();
        auto resource = item ? item->superResource() : nullptr;
        auto editor = ControllerFunction::imageEditController();
        if (editor && resource)
            editor->startEditting(resource->imageSource());
        // The refresh runs even if the editor could not be started.
        if (auto list = ControllerFunction::listEditController())
            list->flushImageMediaDataWhenImageEditFinished();
        return;
    }
    if (auto controller = ControllerFunction::videoEditController())
        controller->updateWindowWithMedia(media);
}

VideoEditBtnView::VideoEditBtnView(QWidget* parent)
    : ListHoverButton(QStringLiteral("Video edit"), parent)
{
}

void VideoEditBtnView::drawGlyph(QPainter& painter, const QRectF& face) const
{
    // A film frame with a play mark.
    const QRectF frame
        = face.adjusted(face.width() * 0.22, face.height() * 0.28, -face.width() * 0.22, -face.height() * 0.28);
    painter.setPen(QPen(QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1), std::max(1.0, face.width() * 0.05)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    QPainterPath play;
    const QPointF c = frame.center();
    const double s = frame.height() * 0.3;
    // The triangle reaches 0.8 s to the left and s to the right of the centre, sized from the
    // frame's height so that it stays inside.
    play.moveTo(c.x() - s * 0.8, c.y() - s);
    play.lineTo(c.x() + s, c.y());
    play.lineTo(c.x() - s * 0.8, c.y() + s);
    play.closeSubpath();
    painter.fillPath(play, QColor::fromRgbF(0.95f, 0.75f, 0.2f, 1));
}
