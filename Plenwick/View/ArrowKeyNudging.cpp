/*
 * Turns an arrow key into one of the four moves and reports whether the key was used.
 */
#include "View/ArrowKeyNudging.h"

#include <QKeyEvent>

bool ArrowKeyNudging::nudgeForKey(const QKeyEvent* event)
{
    // Arrow keys can carry KeypadModifier, so it is masked out before the test.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Up:
        moveUp();
        return true;
    case Qt::Key_Down:
        moveDown();
        return true;
    case Qt::Key_Left:
        moveLeft();
        return true;
    case Qt::Key_Right:
        moveRight();
        return true;
    default:
        return false;
    }
}
