// One library frame tile of the title editor: a click puts its frame round the menu pane's
// current item; the tile of the item's frame is marked.
#pragma once

#include "View/MenuEditView/LibraryTileView.h"

#include <memory>

class DVDLibraryFrameResource;

class SingleFrameView : public LibraryTileView {
    Q_OBJECT

public:
    explicit SingleFrameView(QWidget* parent = nullptr);

    // Not owned: the library keeps its frames for the life of the process.
    std::shared_ptr<DVDLibraryFrameResource> frameSource() const { return m_frameSource.lock(); }
    void setFrameSource(const std::shared_ptr<DVDLibraryFrameResource>& source) { m_frameSource = source; }

    bool isChosen() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::weak_ptr<DVDLibraryFrameResource> m_frameSource;
};
