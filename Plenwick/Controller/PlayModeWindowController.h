// The play-mode sheet: the disc-wide play settings (play button on the menus, start the first
// title by itself, titles one after another, loop the video), how long each menu page lasts (a
// fixed number of seconds, or its background music's length) and the look of a selected menu
// button (border colour, width and opacity, fill colour and opacity), with a preview of that
// highlight. Every control writes into the disc at once; Done only closes the sheet and marks
// the document edited. There is no cancel.
//
// One controller lives as long as the menu pane; its window is loaded when the pane makes it and
// is shown window-modally on the main window for each opening. Main thread only.
#pragma once

#include "Controller/MenuSheetController.h"

#include <QColor>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class ChooseBorderPreviewView;
class DVDResource;
class QCheckBox;
class QColorDialog;
class QComboBox;
class QDialog;
class QPushButton;
class QSlider;
class QTimer;

class PlayModeWindowController : public MenuSheetController {
    PF_OBJECT(PlayModeWindowController, MenuSheetController)

public:
    // The loop length choices: tags 1 to 12 stand for 5 to 60 seconds.
    static constexpr int kBackMusicLengthTag = 9999;
    static constexpr const char* kBackMusicLengthTitle = "Background Music Length";
    // How long a change keeps the highlight shown in the preview.
    static constexpr int kPreviewDisplayMilliseconds = 2000;

    PlayModeWindowController();
    ~PlayModeWindowController() override;

    QString windowNibName() const override { return QStringLiteral("PlayModeWindowController"); }
    void awakeFromNib() override;

    // Loads the disc's settings into the sheet and opens it on the main window.
    void showWindowInModel();
    void doneAction();

    // Play settings, each written to the disc from its property.
    void showPlayBtnOnMenuAction();
    void checkAutoPlayFirstAction();
    void checkPlayByTurnAction();
    void checkLoopVideoAction();

    // The loop length pop-up.
    void secChangedAction();
    void secChooseBackMusicAction();
    // Every page's duration from the pop-up's selection, then the window recomputes.
    void saveMenuDurationToPages();
    void initSecPopBtn();
    // Rebuilt, with the item matching the disc selected (none when no title matches).
    void updateSecPopBtnSelect();

    // Highlight look: each writes the disc, then shows the preview.
    void borderColorChangedAction();
    void borderColorAlphaChanged();
    void borderWidthSliderChangedAction();
    void fillColorChangedAction();
    void fillColorAlphaChanged();
    // Shows the highlight and schedules its hiding; the first scheduled hiding cancels the rest.
    void displayPreviewView();
    void closePreviewDisplay();

    // Properties the controls are bound to.
    bool showPlayButton() const { return m_showPlayButton; }
    void setShowPlayButton(bool show) { assign(m_showPlayButton, show, "showPlayButton"); }
    bool autoPlayWhenInsert() const { return m_autoPlayWhenInsert; }
    void setAutoPlayWhenInsert(bool autoPlay) { assign(m_autoPlayWhenInsert, autoPlay, "autoPlayWhenInsert"); }
    bool playByTurn() const { return m_playByTurn; }
    void setPlayByTurn(bool byTurn) { assign(m_playByTurn, byTurn, "playByTurn"); }
    bool loopVideo() const { return m_loopVideo; }
    void setLoopVideo(bool loop) { assign(m_loopVideo, loop, "loopVideo"); }
    // Opaque; the opacity is kept apart.
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& colour) { assign(m_borderColor, colour, "borderColor"); }
    double borderColorAlpha() const { return m_borderColorAlpha; }
    void setBorderColorAlpha(double alpha) { assign(m_borderColorAlpha, alpha, "borderColorAlpha"); }
    float borderWidth() const { return m_borderWidth; }
    void setBorderWidth(float width) { assign(m_borderWidth, width, "borderWidth"); }
    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor& colour) { assign(m_fillColor, colour, "fillColor"); }
    double fillColorAlpha() const { return m_fillColorAlpha; }
    void setFillColorAlpha(double alpha) { assign(m_fillColorAlpha, alpha, "fillColorAlpha"); }

    // Outlets.
    QComboBox* loopSecPopButton() const;
    ChooseBorderPreviewView* previewView() const;
    // The hidings scheduled and not yet run.
    std::vector<QTimer*> pendingPreviewCloses() const;

protected:
    void loadWindow() override;
    void updateControl(const QString& key) override;
    // The colour panel goes.
    void sheetWillClose() override;

private:
    void openColorPanel(bool border);
    void sliderTrackingEnded();

    bool m_showPlayButton = false;
    bool m_autoPlayWhenInsert = false;
    bool m_playByTurn = false;
    bool m_loopVideo = false;
    QColor m_borderColor;
    double m_borderColorAlpha = 1.0;
    float m_borderWidth = 0;
    QColor m_fillColor;
    double m_fillColorAlpha = 1.0;

    QPointer<QComboBox> m_loopSecPopButton;
    QPointer<ChooseBorderPreviewView> m_previewView;
    QPointer<QCheckBox> m_showPlayButtonCheck;
    QPointer<QCheckBox> m_autoPlayCheck;
    QPointer<QCheckBox> m_playByTurnCheck;
    QPointer<QCheckBox> m_loopVideoCheck;
    QPointer<QPushButton> m_borderColorWell;
    QPointer<QPushButton> m_fillColorWell;
    QPointer<QSlider> m_borderAlphaSlider;
    QPointer<QSlider> m_borderWidthSlider;
    QPointer<QSlider> m_fillAlphaSlider;
    QPointer<QColorDialog> m_colorPanel;
    // Which colour the panel edits.
    bool m_colorPanelEditsBorder = true;
    // The hidings of the preview, owned by the window.
    QPointer<QObject> m_previewCloses;
    // A hiding that came due while a slider was dragged waits for its release.
    bool m_closeDueAfterTracking = false;
};
