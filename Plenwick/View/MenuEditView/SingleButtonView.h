// One button picture tile of the button editor (a library picture or one of the user's own):
// while the editor edits a button item, a click makes it the item's picture; the tile of the
// item's picture is marked.
#pragma once

#include "View/MenuEditView/LibraryTileView.h"

#include <memory>

class DVDLibraryButtonResource;

class SingleButtonView : public LibraryTileView {
    Q_OBJECT

public:
    explicit SingleButtonView(QWidget* parent = nullptr);

    // Not owned: the library and the disc keep their pictures.
    std::shared_ptr<DVDLibraryButtonResource> btnSource() const { return m_btnSource.lock(); }
    void setBtnSource(const std::shared_ptr<DVDLibraryButtonResource>& source) { m_btnSource = source; }

    bool isChosen() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::weak_ptr<DVDLibraryButtonResource> m_btnSource;
};
