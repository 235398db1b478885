// The arrow-key nudges of an editing overlay whose y grows upwards: one step of one unit a
// press or repeat. Only plain arrows nudge (the keypad's count as plain); with a modifier the
// platform's key bindings make them other commands.
#pragma once

#include <QPointF>

class QKeyEvent;

class ArrowKeyNudging {
public:
    virtual ~ArrowKeyNudging() = default;

    void moveUp() { nudge({ 0, 1 }); }
    void moveDown() { nudge({ 0, -1 }); }
    void moveLeft() { nudge({ -1, 0 }); }
    void moveRight() { nudge({ 1, 0 }); }

protected:
    // Nudges for a plain arrow key and answers true; false leaves the key to the caller.
    bool nudgeForKey(const QKeyEvent* event);
    virtual void nudge(const QPointF& by) = 0;
};
