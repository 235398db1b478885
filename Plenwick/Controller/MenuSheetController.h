// What the menu pane's background-music and play-setting sheets share: a window-modal window
// loaded and centred on first use, whose every close the controller hears first and which then
// marks the document edited; controls that follow the controller's keys; and control signals
// that reach the controller for as long as it lives.
//
// The controller must be held by a shared pointer before its window is asked for. Main thread
// only.
#pragma once

#include "Core/Object.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <span>
#include <vector>

class DVDResource;
class QDialog;

class MenuSheetController : public pf::Object {
    PF_OBJECT_NO_KEYS(MenuSheetController, pf::Object)

public:
    ~MenuSheetController() override;

    virtual QString windowNibName() const = 0;
    // The sheet's window, loaded, set up and centred on first use.
    QDialog* window();
    virtual void awakeFromNib() = 0;

    // The open project's disc; nil without one.
    std::shared_ptr<DVDResource> dvd() const;

    // However the window closed: the sheet's own clean-up, then the document is marked edited.
    void windowWillClose();

protected:
    MenuSheetController();

    // Builds the window and its controls, starting with makeSheet.
    virtual void loadWindow() = 0;
    // The window, empty, named after the controller; window() keeps it.
    QDialog* makeSheet(const QString& title);
    // What closing the window ends besides: players, panels.
    virtual void sheetWillClose() { }

    // From now on each control follows its key, as a bound control would; each is set at once.
    void bindControls(std::span<const char* const> keys);
    virtual void updateControl(const QString& key) = 0;
    void announce(const QString& key);
    // A property's setter: the field takes the value, then its key is announced.
    template <class T, class V> void assign(T& field, V&& value, const char* key)
    {
        field = std::forward<V>(value);
        announce(QString::fromLatin1(key));
    }

    // A weak reference for the controls' connections: a signal after the controller has gone
    // does nothing.
    template <class Self> std::weak_ptr<Self> weakSelf() { return std::static_pointer_cast<Self>(shared_from_this()); }
    // Runs the action at each of the sender's signals; its arguments are dropped.
    template <class Self, class Sender, class Signal>
    void forward(Sender* sender, Signal signal, void (Self::*action)())
    {
        QObject::connect(sender, signal, sender, [weak = weakSelf<Self>(), action] {
            if (auto controller = weak.lock())
                (controller.get()->*action)();
        });
    }

    QPointer<QDialog> m_window;

private:
    std::vector<pf::Observation> m_observations;
};
