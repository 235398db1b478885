// The button item editor of the menu pane: edits the play, previous or next button of the page
// shown, as a picture (a library picture or one of the user's own, chosen from the tiles of the
// button's kind, zoomed about its centre) or as a styled text with a shadow. It runs
// application-modally and writes every change into the item at once; closing marks the
// document edited. Text and style changes can be undone.
//
// The item edited is always the menu pane's current item. One controller lives as long as the
// menu pane. Main thread only.
#pragma once

#include "Controller/TextStyleEditing.h"

#include <QPointer>
#include <QRectF>

#include <memory>

class DVDLibraryButtonResource;
class QAbstractButton;
class QDialog;
class QSlider;
class QStackedWidget;
class QWidget;
class TileGridView;

class ButtonEditWindowController : public TextStyleEditing {
    PF_OBJECT_NO_KEYS(ButtonEditWindowController, TextStyleEditing)

public:
    ButtonEditWindowController();
    ~ButtonEditWindowController() override;

    QString windowNibName() const { return QStringLiteral("ButtonEditWindowController"); }
    // Made (with the editor's set-up), named after the controller and centred on first use.
    QDialog* window() override;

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
    void updateSelfZoomSlider();
    float getMaxZoomFunction() const;
    QRectF getValidBigRectWithRect(const QRectF& rect) const;
    void zoomChangedAction();
    void useImageOrTextAction();
    void chooseButtonLocalImageAction();
    void openNSOpenPanelToSelectLocalImage();
    void initDefaultButtonMediaTextSource();
    void updateButtonMediaTextAttributes();
    void enableAllControls(bool enabled);
    void windowWillClose();

    // Typing goes through the undoable writer here.
    void setTextViewString(const QString& string) override;

    int64_t buttonUseType() const { return m_buttonUseType; }
    void setButtonUseType(int64_t type);
    bool isButtonType() const { return m_isButtonType; }
    float minZoom() const { return m_minZoom; }
    float maxZoom() const { return m_maxZoom; }
    float zoomValue() const { return m_zoomValue; }
    void setZoomValue(float value);
    QRectF oldFrame() const { return m_oldFrame; }

protected:
    bool panelLoadsText(const DVDPageItem& item) const override;

private:
    void buildWindow();
    void awakeFromNib();
    void showZoom();
    void reloadGrid(int64_t kind);

    QPointer<QDialog> m_window;
    QPointer<QAbstractButton> m_pictureRadio;
    QPointer<QAbstractButton> m_textRadio;
    QPointer<QStackedWidget> m_tabView;
    QPointer<TileGridView> m_buttonTabLeView;
    QPointer<QWidget> m_zoomControlView;
    QPointer<QSlider> m_zoomSlider;
    QPointer<QWidget> m_tempZoomContainerView;
    QPointer<QWidget> m_textHolder;
    int64_t m_buttonUseType = 0;
    bool m_isButtonType = false;
    float m_minZoom = 0;
    float m_maxZoom = 1;
    float m_zoomValue = 1;
    QRectF m_oldFrame;
};
