// The button item editor of the menu pane: edits the play, previous or next button of the page
// shown, as a picture (a library picture or one of the user's own, chosen from the tiles of the
// button's kind, zoomed about its centre) or as a styled text with a shadow. It runs
// application-modally and writes every change into the item at once; closing marks the
// document edited. Text and style changes can be undone.
//
// The item edited is always the menu pane's current item. One controller lives as long as the
// menu pane. Main thread only.
#pragma once

#include "Controller/MenuItemEditing.h"

#include <QPointer>

#include <memory>

class DVDLibraryButtonResource;
class QStackedWidget;
class QWidget;
class TileGridView;

class ButtonEditWindowController : public MenuItemEditing {
    PF_OBJECT_NO_KEYS(ButtonEditWindowController, MenuItemEditing)

public:
    ButtonEditWindowController();
    ~ButtonEditWindowController() override;

    // The editor window is named after the controller.
    QString windowNibName() const { return QStringLiteral("ButtonEditWindowController"); }

    // Loads the pane's current item into the editor.
    void updateButtonAttributes();
    // The kind of a picture from the end of its name: 1 "-pre", 2 "-play", 3 "-next", else 0.
    static int64_t buttonType(const std::shared_ptr<DVDLibraryButtonResource>& picture);
    // Appends the tiles of one kind (0: every library picture and the user pictures of kind 0)
    // and lays the grid out.
    void loadButtonVieWithType(int64_t kind);
    void layoutButtonView();
    TileGridView* buttonTabLeView() const;
    QStackedWidget* tabView() const;
    QWidget* zoomControlView() const;
    QWidget* tempZoomContainerView() const;

    void flushZoomControlViewSuperview();
    float getMaxZoomFunction() const;
    // The zoomed frame is also the one the picture look comes back to from the text look.
    void zoomChangedAction() override;
    void useImageOrTextAction();
    void chooseButtonLocalImageAction();
    void openNSOpenPanelToSelectLocalImage();
    void initDefaultButtonMediaTextSource();
    void updateButtonMediaTextAttributes();
    void enableAllControls(bool enabled);

    // Typing goes through the undoable writer here.
    void setTextViewString(const QString& string) override;

    int64_t buttonUseType() const { return lookIndex(); }
    void setButtonUseType(int64_t type);
    bool isButtonType() const { return m_isButtonType; }

protected:
    bool panelLoadsText(const DVDPageItem& item) const override;
    QDialog* buildWindow() override;
    void awakeFromNib() override;
    void lookChosen() override;
    // The text look keeps the picture look's frame to zoom from when it comes back.
    bool keepsZoomStartFrame() const override { return buttonUseType() == 1; }

private:
    void reloadGrid(int64_t kind);

    QPointer<QStackedWidget> m_tabView;
    QPointer<TileGridView> m_buttonTabLeView;
    QPointer<QWidget> m_zoomControlView;
    QPointer<QWidget> m_tempZoomContainerView;
    QPointer<QWidget> m_textHolder;
    bool m_isButtonType = false;
};
