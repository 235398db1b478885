// What the title and button editors of the menu pane share past the text panels: a dark
// application-modal window whose closing marks the document edited, the choice between a
// picture and a text look, and the zoom of the item about its centre, from 30 points wide up to
// where it meets the page's edge or another item. The item is always the menu pane's current
// item. Main thread only.
#pragma once

#include "Controller/TextStyleEditing.h"

#include <QPointer>
#include <QRectF>

#include <memory>

class QAbstractButton;
class QBoxLayout;
class QSlider;
class QVBoxLayout;

class MenuItemEditing : public TextStyleEditing {
    PF_OBJECT_NO_KEYS(MenuItemEditing, TextStyleEditing)

public:
    MenuItemEditing();
    ~MenuItemEditing() override;

    // Made (with the editor's set-up) and centred on first use.
    QDialog* window() override;

    // The zoom: 1 is oldFrame(), the frame it started from.
    float minZoom() const { return m_minZoom; }
    float maxZoom() const { return m_maxZoom; }
    float zoomValue() const { return m_zoomValue; }
    void setZoomValue(float value);
    QRectF oldFrame() const { return m_oldFrame; }
    QSlider* zoomSlider() const;
    // Starts the zoom over at 1 on the current item's frame.
    void updateSelfZoomSlider();
    // Scales the frame the zoom started from about its centre and gives the item the result.
    virtual void zoomChangedAction();

    // The smallest zoom of an item: 30 points wide.
    static float minZoomForItem(const std::shared_ptr<DVDPageItem>& item);
    // The largest zoom about the item's centre that keeps it on the menu pane's page and off
    // the page's other items (static texts may be overlapped).
    static float maxZoomForItem(const std::shared_ptr<DVDPageItem>& item);
    // The union of the rectangle and the current item's frame, in single precision.
    QRectF getValidBigRectWithRect(const QRectF& rect) const;
    static QRectF unionInSinglePrecision(const QRectF& frame, const QRectF& rect);

    // Closing any of the editor's windows.
    void windowWillClose();

protected:
    // The editor's main window with its controls (and any other window it has), then their
    // start state; window() runs both once.
    virtual QDialog* buildWindow() = 0;
    virtual void awakeFromNib() = 0;

    // A dark application-modal window, named, whose closing marks the document edited. Its
    // controls go in editorColumn().
    QDialog* makeEditorWindow(const QString& name, const QString& title);
    static QVBoxLayout* editorColumn(QDialog* window);

    // The picture look (0) or the text look (1), as the radios show it.
    int64_t lookIndex() const { return m_lookIndex; }
    void setLookIndex(int64_t index);
    // The picture and text radios, into the row; a click on the other look sets it and runs
    // lookChosen().
    void addLookRadios(QBoxLayout* row, QWidget* parent, const char* pictureName, const char* textName);
    virtual void lookChosen() = 0;

    // A row with the zoom slider.
    QWidget* makeZoomRow(QWidget* parent);
    void resetZoom(float minimum, float maximum, float value);
    // Whether starting the zoom over keeps the frame it started from.
    virtual bool keepsZoomStartFrame() const { return false; }

    // A first text for the item, on the purple backdrop colour every first text gets; the
    // caller gives it to the item.
    static std::shared_ptr<EffectTextImage> newItemText(
        const std::shared_ptr<DVDPageItem>& item, const QString& string, uint64_t backgroundType);

private:
    void showZoom();

    QPointer<QDialog> m_window;
    QPointer<QAbstractButton> m_pictureRadio;
    QPointer<QAbstractButton> m_textRadio;
    QPointer<QSlider> m_zoomSlider;
    int64_t m_lookIndex = 0;
    float m_minZoom = 0;
    float m_maxZoom = 1;
    float m_zoomValue = 1;
    QRectF m_oldFrame;
};
