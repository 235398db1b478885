// The text style panel and the shadow panel of the menu item editors: the host side that both
// the title editor and the button editor carry. It edits the styled text of the menu pane's
// current item (its string, font, fill, outline and backdrop) and the item's own shadow.
//
// Every change goes into the model at once. Each style change made through the panel's writers
// is undoable on the host's undo stack (undo and redo go through the same writer); typing the
// text and changing the shadow are not. A change of the text's size first re-centres the item on
// the new size. Main thread only.
#pragma once

#include "Core/Gradient.h"
#include "Core/Object.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLoggingCategory>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

// The menu item editors' diagnostics.
Q_DECLARE_LOGGING_CATEGORY(lcMenuItemEditors)

class DVDPageItem;
class EffectTextImage;
class QDialog;
class QUndoStack;
class QWidget;
class ShadowControlView;
class TextStylePanelView;

class TextStyleEditing : public pf::Object {
    PF_OBJECT_NO_KEYS(TextStyleEditing, pf::Object)

public:
    // The picture file chosen in an open panel run as a sheet on the window; empty when
    // cancelled. Tests replace it.
    using ImageOpenPanel = std::function<QString(QWidget* window)>;
    static void setImageOpenPanel(ImageOpenPanel panel);
    static QString runImageOpenPanel(QWidget* window);

    TextStyleEditing();
    ~TextStyleEditing() override;

    // The host's main window; the open panels run on it.
    virtual QDialog* window() = 0;
    // The item edited: the menu pane's current item.
    std::shared_ptr<DVDPageItem> currentMedia() const;
    // The item's styled text; nil without one.
    std::shared_ptr<EffectTextImage> textView() const;
    QUndoStack* undoManager() const;
    // Marks the menu pane's canvas for redrawing.
    void displayCanvasView() const;

    // The two panels, made by setUpTextStylePanels; each is moved between holders by the host.
    TextStylePanelView* textEditView() const;
    ShadowControlView* shadowControlView() const;

    // Model writers: each registers its own call with the old value for undo, sets the value
    // and refreshes (the string and the font re-centre the item on the text's new size, the
    // others redraw the canvas). A nil text changes nothing.
    void textView_string(const std::shared_ptr<EffectTextImage>& text, const QString& value);
    void textView_font(const std::shared_ptr<EffectTextImage>& text, const QFont& value);
    void textView_alignment(const std::shared_ptr<EffectTextImage>& text, uint64_t value);
    void textView_textFillType(const std::shared_ptr<EffectTextImage>& text, uint64_t value);
    void textView_textColor(const std::shared_ptr<EffectTextImage>& text, const QColor& value);
    void textView_textGradient(const std::shared_ptr<EffectTextImage>& text, const pf::Gradient& value);
    void textView_textImage(const std::shared_ptr<EffectTextImage>& text, const QImage& value);
    void textView_outlineWidth(const std::shared_ptr<EffectTextImage>& text, float value);
    void textView_outlineColor(const std::shared_ptr<EffectTextImage>& text, const QColor& value);
    void textView_hasOutline(const std::shared_ptr<EffectTextImage>& text, bool value);
    void textView_backgroundType(const std::shared_ptr<EffectTextImage>& text, uint64_t value);
    void textView_backgroundColor(const std::shared_ptr<EffectTextImage>& text, const QColor& value);
    void textView_backgroundImage(const std::shared_ptr<EffectTextImage>& text, const QImage& value);
    void textView_backFilletValue(const std::shared_ptr<EffectTextImage>& text, float value);

    // The text field's value. Setting it writes the string (nil as empty) without undo and
    // re-centres the item; the button editor makes it undoable.
    QString textViewString() const;
    virtual void setTextViewString(const QString& string);
    // The fill and backdrop pictures; a picture set here (dropped on the well) is normalised
    // through PNG and switches the fill or backdrop to a picture.
    QImage textImage() const;
    void setTextImage(const QImage& image);
    QImage textBackgroundImage() const;
    void setTextBackgroundImage(const QImage& image);
    // Shows the text's two pictures in their wells again.
    void flushTextImage();

    // Panel values.
    float fontSizeSliderValue() const { return m_fontSizeSliderValue; }
    void setFontSizeSliderValue(float value);
    float outlineSliderValue() const { return m_outlineSliderValue; }
    void setOutlineSliderValue(float value);
    float backFilletSliderValue() const { return m_backFilletSliderValue; }
    void setBackFilletSliderValue(float value);

    // Shadow values.
    bool hasShadow() const { return m_hasShadow; }
    void setHasShadow(bool value);
    int64_t shadowAngleValue() const { return m_shadowAngleValue; }
    void setShadowAngleValue(int64_t value);
    float shadowBlursizeValue() const { return m_shadowBlursizeValue; }
    void setShadowBlursizeValue(float value);
    float shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(float value);
    float shadowOpacityValue() const { return m_shadowOpacityValue; }
    void setShadowOpacityValue(float value);
    QColor shadowColor() const { return m_shadowColor; }
    void setShadowColor(const QColor& value);

    // Loads the panel from the current item's text (nothing past the string for an item that
    // is not a text item).
    virtual void updateTextMediaAttributes();
    // Loads the shadow panel from the current item.
    virtual void updateShadowAttributes();

    // The panel's actions.
    void fontSelectAction();
    void sizeSelectAction();
    void fillCategoryChangeAction();
    void changeFillColorAction();
    void fillGradientStartColorAction();
    void fillGradientEndColorAction();
    void setTextViewGradient();
    void chooseFillImageAction();
    void checkOutlineAction();
    void changeOutlineWidthAction();
    void changeOutlineColorAction();
    void checkBackdropAction();
    void backdropCategoryChangeAction();
    void backdropColorChangeAction();
    void backdropChooseImageAction();
    void backFilletSliderAction();
    void openNSOpenPanelToSelectImageFileAsText();
    void openNSOpenPanelToSelectImageFile();
    // The font menu: opening styles every entry in its own face (once), closing shows the
    // chosen entry in the normal face.
    void menuWillOpen();
    void menuDidClose();

    // The shadow panel's actions; each ends by redrawing the canvas.
    void hasShadowChangedAction();
    void changeShadowAngleUseSlider();
    void changeShadowAngleUseField();
    void setShadowAngleValueString();
    void shadowBlurSizeSliderChangedAction();
    void shadowBlurSizeFieldChangedAction();
    void shadowColorChangedAction();
    void shadowOffsetXSliderChanged();
    void shadowOffsetXChangedAction();
    void changeShadowOpacityUseSlider();
    void changeShadowOpacityUseField();
    void setShadowOpacityValueString();

    // The font of the name at a size (points count as pixels, as the text draws them).
    static QFont fontWithName(const QString& name, float size);

protected:
    // Whether loading the panel goes past the string for the item: for its text items.
    virtual bool panelLoadsText(const DVDPageItem& item) const;
    // Makes the two panels (once), connects them and sets their start state: every font in the
    // pop-up with the first chosen, size 50, fill "Gradient", outline off at 20, backdrop off
    // on "Solid Color", corner 0.3; then loads the panel.
    void setUpTextStylePanels();
    // The undo and redo commands of the stack, for the host's windows.
    void addUndoActionsTo(QWidget* window);

private:
    template <class T>
    void registerWrite(const std::shared_ptr<EffectTextImage>& text, T (EffectTextImage::*get)() const,
        void (EffectTextImage::*set)(T), T value, bool resizes);
    void showFillControls(uint64_t kind);
    void showBackdropControls(bool picture);
    void enableOutlineControls(bool on);
    void enableBackdropControls(bool on);
    void showShadowAngle();
    void showShadowValues();

    QPointer<TextStylePanelView> m_textEditView;
    QPointer<ShadowControlView> m_shadowControlView;
    std::unique_ptr<QUndoStack> m_undoStack;
    float m_fontSizeSliderValue = 50;
    float m_outlineSliderValue = 20;
    float m_backFilletSliderValue = 0.3f;
    bool m_hasShadow = false;
    int64_t m_shadowAngleValue = 0;
    float m_shadowBlursizeValue = 0;
    float m_shadowOffset = 0;
    float m_shadowOpacityValue = 1;
    QColor m_shadowColor = Qt::black;
};
