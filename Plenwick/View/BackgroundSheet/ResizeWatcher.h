// Calls back whenever the watched widget changes size: the sheet's grids lay their cells out
// across the width their scroll view's content area really gets.
#pragma once

#include <QEvent>
#include <QObject>

#include <functional>

class ResizeWatcher : public QObject {
public:
    // Watches the widget for as long as the watcher, a child of the widget, lives.
    ResizeWatcher(QObject* watched, std::function<void()> resized)
        : QObject(watched)
        , m_resized(std::move(resized))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            m_resized();
        return false;
    }

private:
    std::function<void()> m_resized;
};
