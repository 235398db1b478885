// The list pane's view of the project: one row per menu page, title and clip, in list order.
// Rebuilding it tells the list controller that the list changed.
#pragma once

#include <QListWidget>

#include <memory>

class ListEditViewController;

class ListTableView : public QListWidget {
public:
    explicit ListTableView(std::weak_ptr<ListEditViewController> controller, QWidget* parent = nullptr);
    ~ListTableView() override;

    // Rebuilds every row from the current project, then sends listSourceHasChanged.
    void reloadView();
    // Removes every page of the current project (with its titles and clips), then reloads.
    void removeAllWhenCloseProject();

private:
    std::weak_ptr<ListEditViewController> m_controller;
};
