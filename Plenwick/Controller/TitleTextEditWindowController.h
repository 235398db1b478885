// The title item editor and the static-text editor of the menu pane. The main window edits a
// title item of the current page as a round-cornered picture, a picture in a library frame or
// a text title: its kind, frame, zoom about its centre, corner rounding and picture source (the
// title's video, a still from it, or a picture file), or its styled text and shadow. The second
// window edits a static text. Both run application-modally and write every change into the item
// at once; closing either marks the document edited. It also adds static texts to the page and
// copies one text's style to every text of its kind on the disc.
//
// The item edited is always the menu pane's current item; the controller keeps none of its own.
// One controller lives as long as the menu pane. Main thread only.
#pragma once

#include "Controller/MenuItemEditing.h"

#include "Korrafin/Base/LMFormats.h"

#include <QImage>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>

class DVDPageItem;
class FlippedView;
class ImageWell;
class MediaData;
class MenuEditCanvasView;
class MenuEditViewController;
class QCheckBox;
class QComboBox;
class QDialog;
class QLineEdit;
class QSlider;
class QStackedWidget;
class QWidget;
class TileGridView;

class TitleTextEditWindowController : public MenuItemEditing {
    PF_OBJECT_NO_KEYS(TitleTextEditWindowController, MenuItemEditing)

public:
    // "Apply to all" asks first; YES applies. Tests replace the question.
    using ApplyToAllQuestion = std::function<bool(QWidget* window, const QString& message)>;
    static void setApplyToAllQuestion(ApplyToAllQuestion question);
    static constexpr const char* kApplyToTextTitlesMessage
        = "Do you want to apply the text setting to all text titles ?";
    static constexpr const char* kApplyToStaticTextsMessage
        = "Do you want to apply the text setting to all static texts ?";

    TitleTextEditWindowController();
    ~TitleTextEditWindowController() override;

    QString windowNibName() const { return QStringLiteral("TitleTextEditWindowController"); }
    // The static-text window, made and centred with the title editor's window.
    QDialog* staticTextEditWindow();

    // Loads the pane's current title item into the editor; titles the window "Frame Edit".
    void updateWndSettingWhenEditTitleMedia();
    void updateAllAttriWhenWindowOpen();
    void updateFrameAttributes();
    void updateTitleUseImage();
    // Loads the current static text and runs the static-text window application-modally;
    // returns once it is closed.
    void showStaticTextEditWindow();
    // Adds a new static text in the middle of the current page, as its last item.
    void addTextMediaAction();

    // The item's smallest and largest zoom (minZoomForItem, maxZoomForItem).
    float getMinZoomWithMedia(const std::shared_ptr<DVDPageItem>& item) const;
    float getMaxZoomWithMedia(const std::shared_ptr<DVDPageItem>& item) const;
    float getMaxZoomFunction(const std::shared_ptr<DVDPageItem>& item) const;

    // The video behind a title item: its media, or its title's first media; nil otherwise.
    std::shared_ptr<MediaData> currentMediaMediaData() const;

    // Actions.
    void useImageOrTextTitleRadioAction();
    void checkUseFrameButtonAction();
    void roundChangeUseSlider();
    void roundChangeUseField();
    void imageFromTypePopBtnChanged();
    void videoImageFromTimeSliderChanged();
    void videoImageFromTimeFieldChanged();
    void loadLocalImageAction();
    // Takes the picture of the well it was dropped on (none clears the picture).
    void localImageDragInAction(ImageWell* sender);
    void applyTextTitleEditToAllTextTitle();
    void applyStaticTextEditToAllAction();
    void saveCurrentItemVideoImage();

    // The frame grid: one tile per library frame, laid out in the grid's scroll view.
    void loadFrameView();
    void layoutFrameView();
    TileGridView* frameTableView() const;

    // The shadow panel moves into the holder given (nothing when it is there already).
    void addShadowControlViewToSuperView(QWidget* holder);
    void updateShadowAttributes() override;

    // Editor state.
    int64_t radioSelectIndex() const { return lookIndex(); }
    void setRadioSelectIndex(int64_t index);
    bool useTextTitle() const { return m_useTextTitle; }
    void setUseTextTitle(bool value);
    bool useImageTitle() const { return m_useImageTitle; }
    void setUseImageTitle(bool value);
    bool useFrame() const { return m_useFrame; }
    void setUseFrame(bool value);
    double titleRoundValue() const { return m_titleRoundValue; }
    void setTitleRoundValue(double value);
    int64_t useImageType() const { return m_useImageType; }
    void setUseImageType(int64_t type);
    bool canEditVideoImage() const { return m_canEditVideoImage; }
    fftime videoImageFromTime() const { return m_videoImageFromTime; }
    // Every change takes a fresh still at the new time.
    void setVideoImageFromTime(fftime time);
    QImage videoImage() const { return m_videoImage; }
    QImage localImage() const { return m_localImage; }

    // Outlets.
    QCheckBox* useFrameCheckBox() const;
    QStackedWidget* titleTypeTabView() const;
    QStackedWidget* imageTabView() const;
    QSlider* imageFromTimeSlider() const;
    QWidget* textContainerView() const;
    QWidget* textEditContainerView() const;
    QWidget* textShadowContainerView() const;
    QWidget* roundShadowContainerView() const;
    QWidget* frameShadowContainerView() const;
    QWidget* textTitleShadowContainerView() const;
    QWidget* roundImageContainerView() const;
    QWidget* frameImageContainerView() const;
    QWidget* imageTypeControlView() const;

protected:
    QDialog* buildWindow() override;
    void awakeFromNib() override;
    void lookChosen() override;

private:
    void buildStaticTextWindow();
    QWidget* buildImageTypeControls();
    void moveView(QWidget* view, QWidget* holder);
    void showPictureHolders(bool framed);
    void showTitleTab(int tab);
    void showRound();
    void showImageSource();
    void applyTextEditToAll(int64_t type, const char* message);
    std::shared_ptr<MenuEditViewController> pane() const;
    QRectF boundInCanvasLimit(const QRectF& rect) const;

    QPointer<QDialog> m_textEditWindow;
    QPointer<QCheckBox> m_useFrameCheckBox;
    QPointer<QWidget> m_zoomRow;
    QPointer<QStackedWidget> m_titleTypeTabView;
    QPointer<QSlider> m_roundSlider;
    QPointer<QLineEdit> m_roundField;
    QPointer<TileGridView> m_frameTableView;
    QPointer<FlippedView> m_textContainerView;
    QPointer<QWidget> m_textEditContainerView;
    QPointer<QWidget> m_textShadowContainerView;
    QPointer<QWidget> m_roundShadowContainerView;
    QPointer<QWidget> m_frameShadowContainerView;
    QPointer<QWidget> m_textTitleShadowContainerView;
    QPointer<QWidget> m_roundImageContainerView;
    QPointer<QWidget> m_frameImageContainerView;
    QPointer<QWidget> m_imageTypeControlView;
    QPointer<QComboBox> m_imageTypePopUp;
    QPointer<QStackedWidget> m_imageTabView;
    QPointer<QSlider> m_imageFromTimeSlider;
    QPointer<QLineEdit> m_imageFromTimeField;
    QPointer<ImageWell> m_videoImageView;
    QPointer<ImageWell> m_localImageView;

    bool m_useTextTitle = false;
    bool m_useImageTitle = true;
    bool m_useFrame = true;
    double m_titleRoundValue = 0.1;
    int64_t m_useImageType = 0;
    bool m_canEditVideoImage = false;
    fftime m_videoImageFromTime = 0;
    fftime m_videoDuration = 0;
    QImage m_videoImage;
    QImage m_localImage;
};
