// One tile of the background-picture sheet's library: a background's thumbnail, marked when it
// is the sheet's chosen library background (and the sheet is not on a local picture); a click
// chooses it.
#pragma once

#include "View/MenuEditView/LibraryTileView.h"

#include <memory>

class DVDMenuBackgroundResource;

class SingleBackgroundView : public LibraryTileView {
    Q_OBJECT

public:
    explicit SingleBackgroundView(QWidget* parent = nullptr);

    // Not retained: the library keeps its backgrounds for the life of the application.
    std::shared_ptr<DVDMenuBackgroundResource> backSource() const { return m_backSource.lock(); }
    void setBackSource(const std::shared_ptr<DVDMenuBackgroundResource>& source) { m_backSource = source; }

    // The sheet's chosen library background is this one and no local picture is in use.
    bool isChosen() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::weak_ptr<DVDMenuBackgroundResource> m_backSource;
};
