/*
 * Shows an edit button and a sub-menu button for the pane's current item, and opens the editor
 * that suits the item's type. Captions, visibility and actions all start from currentItem, which
 * asks the controller again on each call, so flushControlViewButtonEnable has to run whenever the
 * selection changes. Positions are kept in page units and multiplied by the canvas scale when the
 * buttons are laid out. An editor is first filled from the item, then moved beside it, and only
 * then run, because running it blocks until it closes.
 */
#include "View/MenuEditView/ItemControlView.h"

#include "AppExtention/Convert/DVDPageItem.h"
#include "Controller/ButtonEditWindowController.h"
#include "Controller/MenuEditViewController.h"
#include "Controller/MenuSheetWindow.h"
#include "Controller/TitleTextEditWindowController.h"
#include "ControllerFunction.h"
#include "View/MenuEditView/MenuEditCanvasView.h"
#include "View/MenuEditView/MenuEditShapeView.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {

void fillPolygon(QPainter& painter, const QPolygonF& outline, const QColor& colour)
{
    // Filling through a path draws no pen outline, so the pen set by the caller has no effect on
    // the shape.
    QPainterPath path;
    path.addPolygon(outline);
    path.closeSubpath();
    painter.fillPath(path, colour);
}

// A pencil over a frame corner.
QImage editPicture()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before drawing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(70, 70, 70), 1.5));
    painter.drawPolyline(QPolygonF({ { 2, 8 }, { 2, 14 }, { 8, 14 } }));
    fillPolygon(painter, { { 5, 11 }, { 6, 8 }, { 12, 2 }, { 14, 4 }, { 8, 10 } }, QColor(230, 140, 40));
    return image;
}

// A page with an arrow leading into it.
QImage subMenuPicture()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(70, 70, 70), 1.2));
    painter.drawRect(QRectF(6.5, 1.5, 8, 11));
    fillPolygon(
        painter, { { 1, 7 }, { 7, 7 }, { 7, 4 }, { 12, 8.5 }, { 7, 13 }, { 7, 10 }, { 1, 10 } }, QColor(40, 120, 220));
    return image;
}

QPushButton* makeButton(const char* name, const QString& picture, QWidget* parent)
{
    // The picture must be a name namedImage knows; another name gives a null image and so an empty
    // icon.
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon(QPixmap::fromImage(ItemControlView::namedImage(picture))));
    // The overlay keeps the keyboard for nudging.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

ItemControlView::ItemControlView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("itemControlView"));
    m_editButton = makeButton("controlEditBtn", QStringLiteral("ItemEdit"), this);
    m_menuButton = makeButton("controlMenuBtn", QStringLiteral("ItemSubMenu"), this);
    m_menuButton->setText(tr("Sub-menu"));
    m_menuButton->setToolTip(tr("Show the title's sub-menu page"));
    connect(m_editButton, &QPushButton::clicked, this, [this] { editButtonAction(); });
    connect(m_menuButton, &QPushButton::clicked, this, [this] { gotoSubmenuAction(); });
    // Gives the buttons their first caption and geometry. Without a pane or an item this still
    // works: the menu button is hidden and the scale is 1.
    flushControlViewButtonEnable();
}

std::shared_ptr<MenuEditViewController> ItemControlView::controller() const
{
    return ControllerFunction::menuEditController();
}

std::shared_ptr<DVDPageItem> ItemControlView::currentItem() const
{
    // Null when there is no pane or nothing is current, so callers have to check the result.
    auto pane = controller();
    return pane ? pane->currentItem() : nullptr;
}

QString ItemControlView::controlEditTitle() const
{
    auto item = currentItem();
    switch (item ? item->type() : 0) {
    case DVDPageItem::Title:
    case DVDPageItem::TextTitle:
        return QStringLiteral("Edit Frame");
    case DVDPageItem::StaticText:
        return QStringLiteral("Edit Text");
    default:
        return QStringLiteral("Edit");
    }
}

bool ItemControlView::controlGotoSubMenuEnable() const
{
    auto item = currentItem();
    return item && item->type() != DVDPageItem::StaticText && item->hasSubPage();
}

void ItemControlView::flushControlViewButtonEnable()
{
    m_editButton->setText(controlEditTitle());
    m_menuButton->setEnabled(controlGotoSubMenuEnable());
    flushButtonFrameInView();
}

void ItemControlView::flushButtonFrameInView()
{
    // With both buttons shown, the edit button spans 3 to 113 and the menu button 116 to 254,
    // which leaves gaps of 3 in a bar 257 wide. moveLeft changes only the position and keeps the
    // width.
    if (controlGotoSubMenuEnable()) {
        m_menuButton->show();
        m_editFrame.moveLeft(3);
        m_menuFrame.moveLeft(116);
    } else {
        m_menuButton->hide();
        m_editFrame.moveLeft(4);
    }
    // The bar is laid out in page units; its buttons scale with the canvas.
    const double scale = pageScale();
    // At scale 2 the edit frame (3, 5, 110, 30) becomes (6, 10, 220, 60). The stored frames stay
    // unscaled, so repeated layouts do not add up.
    const auto place = [scale](QWidget* button, const QRectF& frame) {
        button->setGeometry(
            QRectF(frame.x() * scale, frame.y() * scale, frame.width() * scale, frame.height() * scale).toRect());
    };
    place(m_editButton, m_editFrame);
    place(m_menuButton, m_menuFrame);
    update();
}

void ItemControlView::setPageFrame(const QRectF& frame)
{
    m_pageFrame = frame;
    auto pane = controller();
    MenuEditCanvasView* canvas = pane ? pane->canvasView() : nullptr;
    // mapRect returns an upright rectangle even where the transform flips y. Without a canvas the
    // page frame is used as it is.
    setGeometry(canvas ? canvas->pageToView().mapRect(frame).toRect() : frame.toRect());
}

double ItemControlView::pageScale() const
{
    auto pane = controller();
    MenuEditCanvasView* canvas = pane ? pane->canvasView() : nullptr;
    // m11 is the horizontal factor; the vertical one may be negative where y is flipped. Zero or
    // less falls back to 1, so the buttons never collapse.
    const double scale = canvas ? canvas->pageToView().m11() : 1.0;
    return scale > 0 ? scale : 1.0;
}

void ItemControlView::editButtonAction()
{
    auto item = currentItem();
    if (!item)
        return;
    // Each editor runs application-modally and returns once closed.
    switch (item->type()) {
    case DVDPageItem::Title:
    case DVDPageItem::TextTitle:
        if (auto editor = ControllerFunction::titleTextEditController()) {
            // The order matters: runModal returns only after the editor closes, so filling and
            // moving the window have to come first.
            editor->updateWndSettingWhenEditTitleMedia();
            resetWndFrame();
            MenuSheetWindow::runModal(editor->window());
        }
        break;
    case DVDPageItem::StaticText:
        if (auto editor = ControllerFunction::titleTextEditController()) {
            // Static text has a window of its own, so it is placed by its own method and not by
            // resetWndFrame.
            resetStaticTextWndFrame();
            editor->showStaticTextEditWindow();
        }
        break;
    case DVDPageItem::PlayButton:
    case DVDPageItem::PreviousButton:
    case DVDPageItem::NextButton:
        if (auto editor = ControllerFunction::buttonEditController()) {
            editor->updateButtonAttributes();
            resetWndFrame();
            MenuSheetWindow::runModal(editor->window());
        }
        break;
    default:
        break;
    }
}

void ItemControlView::gotoSubmenuAction()
{
    auto pane = controller();
    auto item = currentItem();
    if (!pane || !item)
        return;
    pane->updateMenuPage(item->subPage());
    // The page change can alter the current item, so caption and buttons are worked out again.
    flushControlViewButtonEnable();
}

void ItemControlView::resetWndFrame()
{
    auto item = currentItem();
    if (!item)
        return;
    QWidget* window = nullptr;
    const int64_t type = item->type();
    // The three button types match those in editButtonAction, so the window moved is the one about
    // to open. Any other type moves the title editor.
    if (type == DVDPageItem::PlayButton || type == DVDPageItem::PreviousButton || type == DVDPageItem::NextButton) {
        if (auto editor = ControllerFunction::buttonEditController())
            window = editor->window();
    } else if (auto editor = ControllerFunction::titleTextEditController()) {
        window = editor->window();
    }
    placeWindowBesideItem(window);
}

void ItemControlView::resetStaticTextWndFrame()
{
    if (auto editor = ControllerFunction::titleTextEditController())
        placeWindowBesideItem(editor->staticTextEditWindow());
}

// Does nothing unless window, item, overlay and screen all exist, so callers may pass a null
// window.
void ItemControlView::placeWindowBesideItem(QWidget* window)
{
    auto pane = controller();
    auto item = currentItem();
    MenuEditShapeView* overlay = pane ? pane->shapeView() : nullptr;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!window || !item || !overlay || !screen)
        return;
    const QRectF onOverlay(
        overlay->viewPointFromPage(item->frame().topLeft()), overlay->viewPointFromPage(item->frame().bottomRight()));
    // The page's y axis points up, so the mapped corners can arrive swapped; normalized puts them
    // in order before the shift to screen coordinates.
    const QRectF onScreen = onOverlay.normalized().translated(overlay->mapToGlobal(QPointF(0, 0)));
    const QRect screenFrame = screen->geometry();
    // On a screen 1440 wide starting at 0, a 400 wide window has its limit at 1040. An item ending
    // at 900 puts it at 950; one ending at 1100 would give 1150 and is held at 1040. x plus width
    // is used because QRect::right() is one less.
    const float right = float(screenFrame.x() + screenFrame.width()) - float(window->frameGeometry().width());
    const float x = std::min(float(onScreen.right()) + 50.0f, right);
    // Only the horizontal position changes.
    window->move(int(x), window->pos().y());
}

QImage ItemControlView::namedImage(const QString& name)
{
    // Drawn once; the bar is a main-thread view.
    static const QHash<QString, QImage> images {
        { QStringLiteral("ItemEdit"), editPicture() },
        { QStringLiteral("ItemSubMenu"), subMenuPicture() },
    };
    // QImage shares its pixels between copies, so returning by value is cheap.
    return images.value(name);
}
