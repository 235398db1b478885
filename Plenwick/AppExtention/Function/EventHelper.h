// Click, modifier and key tests on Qt's input events, under the names the controllers use.
// A press is a single click and Qt's double-click event the double; Command is Control here;
// the delete key is Backspace or a PC keyboard's Delete. Other kinds of event answer false.
#pragma once

class QEvent;

namespace EventHelper {

bool kzIsClickSingle(const QEvent& event);
bool kzIsClickDouble(const QEvent& event);
bool kzIsMaskCommand(const QEvent& event);
bool kzIsMaskShift(const QEvent& event);
bool kzIsKeyDelete(const QEvent& event);
bool kzIsKeyLeft(const QEvent& event);
bool kzIsKeyRight(const QEvent& event);
bool kzIsKeyDown(const QEvent& event);
bool kzIsKeyUp(const QEvent& event);

} // namespace EventHelper
