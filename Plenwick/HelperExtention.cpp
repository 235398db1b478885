#include "HelperExtention.h"

#include "AppDelegate.h"
#include "KZ/UI/NoCenterWindow.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// Where centreOnScreen put the window, while it is to be centred again when shown.
const char* const kCentredProperty = "plenwickCentredAt";
const char* const kScrolledProperty = "plenwickScrolledToFit";
const char* const kKeeperProperty = "plenwickKeepsWindowsOnScreen";
// Shown, and not yet seen in the window manager's frame.
const char* const kSettlingProperty = "plenwickSettlingOnScreen";

// The frame the window manager has put around the window, as the platform reports it now;
// none before the window is on the screen.
QMargins ownFrame(const QWidget* window)
{
    if (const QWindow* native = window->windowHandle()) {
        if (const QMargins margins = native->frameMargins(); !margins.isNull())
            return margins;
    }
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return { inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
        frame.bottom() - inner.bottom() };
}

QScreen* screenOf(const QWidget* window)
{
    if (const QWidget* parent = window->parentWidget())
        if (QScreen* screen = parent->window()->screen())
            return screen;
    return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

// The window's frame, or while it has none yet that of its parent, which it will get alike.
QMargins frameMargins(const QWidget* window)
{
    for (const QWidget* w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (const QMargins margins = ownFrame(w); !margins.isNull())
            return margins;
        if (w->windowFlags().testFlag(Qt::FramelessWindowHint))
            break;
    }
    return {};
}

QPoint centredIn(const QRect& area, const QSize& outer)
{
    return { area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2 };
}

QSize smallestSize(const QWidget* window)
{
    QSize least = window->minimumSize();
    if (const QLayout* layout = window->layout())
        least = least.expandedTo(layout->totalMinimumSize());
    return least;
}

// Puts the window's content in a scroll view the window can shrink around; the content keeps
// the size it needs.
bool scrollContent(QWidget* window)
{
    if (window->property(kScrolledProperty).toBool())
        return true;
    const QSize needed = smallestSize(window);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    if (auto* main = qobject_cast<QMainWindow*>(window)) {
        QWidget* central = main->takeCentralWidget();
        if (!central) {
            delete scroll;
            return false;
        }
        central->setMinimumSize(central->minimumSize().expandedTo(central->minimumSizeHint()));
        scroll->setWidget(central);
        main->setCentralWidget(scroll);
    } else {
        QLayout* layout = window->layout();
        if (!layout) {
            delete scroll;
            return false;
        }
        // The content takes the window's layout and, with it, every widget the layout holds.
        auto* content = new QWidget;
        content->setLayout(layout);
        content->setMinimumSize(needed - QSize(window->contentsMargins().left() + window->contentsMargins().right(),
                                    window->contentsMargins().top() + window->contentsMargins().bottom()));
        scroll->setWidget(content);
        auto* column = new QVBoxLayout(window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(scroll);
    }
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->setProperty(kScrolledProperty, true);
    return true;
}

bool isKeptWindow(const QObject* object)
{
    if (!object->isWidgetType())
        return false;
    const auto* widget = static_cast<const QWidget*>(object);
    if (!widget->isWindow())
        return false;
    // Menus, tool tips and pop-ups place themselves. (A sheet is a dialog with the sheet flag,
    // which reads as a drawer.)
    const Qt::WindowType type = widget->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop && type != Qt::ForeignWindow;
}

void fit(QWidget* window, bool placeUnmovedDialogs)
{
    QScreen* screen = screenOf(window);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins margins = frameMargins(window);
    const QSize room(area.width() - margins.left() - margins.right(), area.height() - margins.top() - margins.bottom());
    if (room.isEmpty())
        return;

    if (window->width() > room.width() || window->height() > room.height()) {
        const QSize least = smallestSize(window);
        if ((least.width() > room.width() || least.height() > room.height()) && !scrollContent(window))
            return;
        window->resize(window->size().boundedTo(room));
    }

    // Centred once more, at its real size, unless something has placed it since; shown again
    // later, it stays where it was.
    const QVariant centredAt = window->property(kCentredProperty);
    const bool centred = centredAt.isValid() && centredAt.toPoint() == window->pos();
    window->setProperty(kCentredProperty, QVariant());
    // A dialog nobody placed is placed by Qt over its parent when shown, inside the screen.
    if (!placeUnmovedDialogs && !centred && qobject_cast<QDialog*>(window) && !window->testAttribute(Qt::WA_Moved))
        return;
    const QSize outer = window->size().grownBy(margins);
    QPoint at = centred ? centredIn(area, outer) : window->pos();
    // The top left stays on the screen when nothing else can.
    at.setX(std::max(area.left(), std::min(at.x(), area.left() + area.width() - outer.width())));
    at.setY(std::max(area.top(), std::min(at.y(), area.top() + area.height() - outer.height())));
    // Before the window has its frame, Qt places the window itself, not the frame: the frame
    // will go around the place given.
    if (ownFrame(window).isNull() && !margins.isNull())
        window->setGeometry(QRect(at + QPoint(margins.left(), margins.top()), window->size()));
    else if (at != window->pos())
        window->move(at);
}

class ScreenKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Resize && type != QEvent::Move)
            return false;
        if (!isKeptWindow(object))
            return false;
        auto* window = static_cast<QWidget*>(object);
        if (type == QEvent::Show) {
            fit(window, false);
            // Where the window was put, kept until the window manager has framed it.
            window->setProperty(kSettlingProperty, window->geometry().topLeft());
            return false;
        }
        // A window that grew is put back, and so is one the window manager has just framed:
        // its frame was not known when it was shown. Later moves are the user's.
        if (!window->isVisible() || (type == QEvent::Move && !window->property(kSettlingProperty).isValid()))
            return false;
        QMetaObject::invokeMethod(
            this,
            [w = QPointer<QWidget>(window), moved = type == QEvent::Move] {
                if (!w || !w->isVisible())
                    return;
                const QVariant placed = w->property(kSettlingProperty);
                // While it is being framed, a window may report the corner of its frame as
                // its place for a moment: that is no place to put it back from.
                if (moved && placed.isValid() && w->geometry().topLeft() == QPoint()
                    && placed.toPoint() != QPoint())
                    return;
                fit(w, false);
                if (!ownFrame(w).isNull())
                    w->setProperty(kSettlingProperty, QVariant());
            },
            Qt::QueuedConnection);
        return false;
    }
};

} // namespace

namespace HelperExtention {

std::shared_ptr<AppDelegate> current()
{
    return AppDelegate::shared();
}

void windowSetupForMain(QWidget* window)
{
    if (window)
        window->setWindowTitle(QCoreApplication::applicationName());
}

void centreOnScreen(QWidget* window)
{
    if (!window)
        return;
    if (auto* keeper = qobject_cast<NoCenterWindow*>(window)) {
        keeper->center();
        return;
    }
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    window->move(centredIn(screen->availableGeometry(), window->frameGeometry().size()));
    window->setProperty(kCentredProperty, window->pos());
}

void keepWindowsOnScreen()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || application->property(kKeeperProperty).toBool())
        return;
    application->setProperty(kKeeperProperty, true);
    application->installEventFilter(new ScreenKeeper(application));
}

void fitWindowInScreen(QWidget* window)
{
    if (window && window->isWindow())
        fit(window, true);
}

} // namespace HelperExtention
