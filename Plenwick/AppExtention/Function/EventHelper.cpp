/*
 * Answers yes-or-no questions about a Qt event without changing it. Clicks are told by the event's
 * type, modifiers and keys by casting to the event class that carries them.
 */
#include "AppExtention/Function/EventHelper.h"

#include <QInputEvent>
#include <QKeyEvent>

namespace {

bool hasModifier(const QEvent& event, Qt::KeyboardModifier modifier)
{
    // The cast gives null for an event without modifiers, which then answers false.
    const auto* input = dynamic_cast<const QInputEvent*>(&event);
    return input && input->modifiers().testFlag(modifier);
}

bool isKey(const QEvent& event, Qt::Key key, Qt::Key other = Qt::Key_unknown)
{
    // The event's type is not looked at, so a key release matches as well as a press.
    const auto* keyEvent = dynamic_cast<const QKeyEvent*>(&event);
    return keyEvent && (keyEvent->key() == key || keyEvent->key() == other);
}

} // namespace

namespace EventHelper {

bool kzIsClickSingle(const QEvent& event)
{
    // Qt sends a press before a double-click event, so a double click has already answered true
    // here once.
    return event.type() == QEvent::MouseButtonPress;
}

bool kzIsClickDouble(const QEvent& event)
{
    return event.type() == QEvent::MouseButtonDblClick;
}

bool kzIsMaskCommand(const QEvent& event)
{
    return hasModifier(event, Qt::ControlModifier);
}

bool kzIsMaskShift(const QEvent& event)
{
    return hasModifier(event, Qt::ShiftModifier);
}

bool kzIsKeyDelete(const QEvent& event)
{
    return isKey(event, Qt::Key_Backspace, Qt::Key_Delete);
}

bool kzIsKeyLeft(const QEvent& event)
{
    return isKey(event, Qt::Key_Left);
}

bool kzIsKeyRight(const QEvent& event)
{
    return isKey(event, Qt::Key_Right);
}

bool kzIsKeyDown(const QEvent& event)
{
    return isKey(event, Qt::Key_Down);
}

bool kzIsKeyUp(const QEvent& event)
{
    return isKey(event, Qt::Key_Up);
}

} // namespace EventHelper
