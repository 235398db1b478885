// The menu editor's background sheet. It sets the background of the page shown in the menu
// pane to a still picture (a library background or a picture file, seen through a crop
// rectangle chosen on a 16:9 canvas), a photo slideshow or a background video, on a working
// state of its own: nothing reaches the page until Apply (this page) or Apply to all (every
// page of the disc). The pane makes one controller and reuses its sheet at every opening.
#pragma once

#include "AppExtention/Convert/DVDResource.h"

#include "View/BackgroundSheet/VideoPlayerCropView.h"
#include "View/MenuSheets/BgPicVideoProgressView.h"

#include "Korrafin/Base/LMFormats.h"
#include "Korrafin/Movie/LMMoviePlayerDelegate.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class BackPictureItem;
class BackPicTableView;
class BackgroundRenderData;
class BgPicVideoDisplayView;
class BgPicVideoProgressView;
class TQMovie;
class LMFFMovieInterface;
class BgPictureCanvasView;
class BgPictureTableView;
class DVDMenuBackgroundResource;
class DVDPage;
class ImportProgressSheet;
class MenuBackVideoData;
class MoviePlayer;
class MultiBackPicturePreviewView;
class MultiListImageItemView;
class QAbstractButton;
class QComboBox;
class QDialog;
class QFileDialog;
class QLabel;
class QLineEdit;
class QSlider;
class QDoubleSpinBox;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QWidget;

class BackgroundPictureWindowController : public LMMoviePlayerDelegate,
                                          public BgPicVideoProgressOwner,
                                          public TrimProgressDelegate,
                                          public VideoPlayerCropViewDelegate,
                                          public std::enable_shared_from_this<BackgroundPictureWindowController> {
public:
    using PictureList = std::vector<std::shared_ptr<BackPictureItem>>;
    using CellList = std::vector<QPointer<MultiListImageItemView>>;

    enum Tab { StillPictureTab = 0, SlideshowTab = 1, VideoTab = 2 };

    BackgroundPictureWindowController();
    ~BackgroundPictureWindowController() override;

    // The sheet, built (awakeFromNib) on first use and kept for the controller's life.
    QDialog* window();
    // Opens the sheet over the main window for the menu pane's current page.
    void showWindowInModel();

    // ---- Outlets.
    BgPictureCanvasView* canvasView() const;
    BgPictureTableView* pictureTableView() const;
    QScrollArea* pictureScrollView() const;
    QStackedWidget* imageModeTabView() const;
    BackPicTableView* listTableView() const;
    MultiBackPicturePreviewView* previewView() const;
    QComboBox* renderPopUpBtn() const;
    QComboBox* imageDurationPopBtn() const;
    QComboBox* transDurationPopBtn() const;
    QWidget* customImageDurationView() const;
    QWidget* customTransDurationView() const;
    QDialog* importPhotoWindow() const;

    // ---- Still picture.
    // The crop keeps 16:9 when YES, 4:3 when NO: the disc's aspect at the last opening.
    bool isDvd16_9() const { return m_isDvd16_9; }
    void setIsDvd16_9(bool value) { m_isDvd16_9 = value; }
    // The still background is the local picture rather than the library one.
    bool useLocal() const { return m_useLocal; }
    void setUseLocal(bool value);
    // The local picture's path; empty when the page's background is a library one.
    QString localPath() const { return m_localPath; }
    std::shared_ptr<DVDMenuBackgroundResource> templateSource() const { return m_templateSource; }
    void setTemplateSource(const std::shared_ptr<DVDMenuBackgroundResource>& source) { m_templateSource = source; }
    std::shared_ptr<DVDMenuBackgroundResource> localPicResource() const { return m_localPicResource; }
    // Picture points from the picture's lower left: the part shown on the canvas, and the part
    // used as the background.
    QRectF imageCanvasRect() const { return m_imageCanvasRect; }
    void setImageCanvasRect(const QRectF& rect) { m_imageCanvasRect = rect; }
    QRectF imageCropRect() const { return m_imageCropRect; }
    void setImageCropRect(const QRectF& rect) { m_imageCropRect = rect; }

    // ---- Kind of background: still (NO) or moving (YES); moving is 0 slideshow, 1 video.
    bool useDynamicBack() const { return m_useDynamicBack; }
    void setUseDynamicBack(bool value);
    int64_t dynamicType() const { return m_dynamicType; }
    void setDynamicType(int64_t value);

    // ---- Read from elsewhere at every use.
    static std::shared_ptr<DVDPage> currentMenu();
    static DVDResource::PageList dvdPageArray();
    // The full paths of the library's backgrounds, in library order.
    static QStringList backSourcePathArray();

    // The canvas rectangle: the canvas bounds inset by 10, a 16:9 rectangle of that height
    // centred across (wider than the inset when the view is narrower than 16:9).
    QRectF canvasRect() const;

    // Library grid geometry, for the content width of its scroll view.
    static int64_t numberOfColumnsForText(float width);
    static int64_t numberOfRowsForText(int64_t items, int64_t columns);
    static double realInterSpaceForText(float width, int64_t columns);
    static QRectF rectForSingleTextViewAtIndex(int64_t index, float width);
    void loadTemplatePictureResource();
    void layoutFrameView();

    // ---- Actions.
    void choosePictureAction();
    // The file chosen in the open panel (empty: cancelled).
    void didChooseLocalPicture(const QString& path);
    void checkUseLocalPicture();
    void useDynamicShowChangedAction();
    void dynamciTypeChangedAction();
    void cancelAction();
    void applyAction();
    void applyToAllAction();

    // A new picture on the canvas: the largest centred 16:9 part is shown and the crop reset to
    // it (16:9) or to its centred 4:3 part.
    void flushCanvasImageWhenChanged(const QImage& image);
    void updateSettingWhenPageChanged();
    void p_changeTabviewShow();
    void p_updateSliderShowSettingWhenPageChanged();
    // Whenever the sheet closes, also after Cancel.
    void windowWillClose();

    // ---- Background video: the working video, written into the pages by Apply.
    std::shared_ptr<MenuBackVideoData> currentVideoData() const override { return m_currentVideoData; }
    void setCurrentVideoData(const std::shared_ptr<MenuBackVideoData>& video);
    // A separate copy through the project archive, with its movie rebuilt; nil for nil.
    static std::shared_ptr<MenuBackVideoData> copyOfVideoData(const std::shared_ptr<MenuBackVideoData>& video);
    // The file becomes the background video, trimmed to its whole length, when it has video and
    // sound and lasts at least half a second; otherwise nothing changes.
    void createBackVideoDataWithPath(const QString& path);
    // Shows the video in the preview, at its start.
    void updateVideoPlayerWithMedia(const std::shared_ptr<MenuBackVideoData>& video);
    std::shared_ptr<MoviePlayer> player() const { return m_player; }
    BgPicVideoDisplayView* videoPlayerDisplayView() const;
    // A new preview frame.
    void imageDidFlushInPlayer(LMMoviePlayer* player) override;

    // Video tab outlets.
    BgPicVideoProgressView* videpPlayerProgressView() const;
    VideoPlayerCropView* playerCropView() const;
    QLineEdit* trimStartField() const;
    QLineEdit* trimEndFiled() const;
    QLineEdit* trimDurationField() const;
    QSlider* volumeSlider() const;
    QLineEdit* volumeField() const;
    QAbstractButton* videoPlayPauseButton() const;
    QLabel* videoPlayTimeLabel() const;

    // The player's edited movie and its source movie (whose duration is the whole file's).
    std::shared_ptr<TQMovie> tqMovie() const;
    void setTqMovie(const std::shared_ptr<TQMovie>& movie);
    std::shared_ptr<LMFFMovieInterface> movie() const;
    QString videoDataPath() const { return m_videoDataPath; }
    bool hasVideoData() const { return m_currentVideoData != nullptr; }
    // "current/whole" in whole seconds.
    QString videoPlayTimeStr() const;
    // "Clip_Pause" while the preview plays, else "Clip_Play".
    QString playPauseImage() const;
    QSizeF validOriginVideoSize() const;
    QSizeF validVideoOutputSize() const;

    // The movie's crop in video pixels, and its parts with their largest values. The setters
    // write the movie's crop only: the overlay and the output size stay.
    QRectF cropRect() const;
    void setCropRect(const QRectF& rect);
    QRectF maxCropRect() const;
    float cropRectX() const;
    void setCropRectX(float value);
    float cropRectY() const;
    void setCropRectY(float value);
    float cropRectWidth() const;
    void setCropRectWidth(float value);
    float cropRectHeight() const;
    void setCropRectHeight(float value);
    float maxCropRectX() const;
    float maxCropRectY() const;
    float maxCropRectWidth() const;
    float maxCropRectHeight() const;
    void flushCropRectAttribute();

    // Between the overlay's coordinates and video pixels, each axis scaled on its own. The
    // flag picks the output size instead of the source size as the video's.
    QRectF mediaCropToCropViewWithFrame(const QRectF& crop, bool forWaterMark) const;
    QRectF cropViewRectToMediaCrop(const QRectF& rect, bool forWaterMark) const;
    // Puts the overlay over the picture and starts it with the largest crop of the disc's
    // aspect inside the movie's crop.
    void flushCropViewFrame();
    void playerCropDidChanged() override;

    // Video actions.
    void chooseVideoDataAction();
    void playOrPausePlayer();
    void pause();
    void flushPlayerImage();
    void useCurrentTimeAsTrimStart();
    void trimStartChangeAction();
    void useCurrentTimeAsTrimStop();
    void trimEndChangeAction();
    void updateTrimStart(double seconds);
    void updateTrimStop(double seconds);
    // Volume of the video's sound, 0 to 3.
    float volumeValue() const { return m_volumeValue; }
    void setVolumeValue(float value);
    void volumeChangedFromSlider();
    void volumeChangedFromField();

    // The play head seeks here (from the bar).
    void seek(fftime time) override;
    // The trim fields and the bar after a trim change.
    void flushProgressTimeLabel() override;
    void flushVideoLenghtTextField();
    void flushPlayerProgress();

    // ---- Photo slideshow.
    // The photos being edited, in showing order (the grid reorders and cuts it in place).
    PictureList& multiSourceArray() { return m_multiSourceArray; }
    // The cells the grid made, one per photo.
    CellList& multiSourceViewArray() { return m_multiSourceViewArray; }
    std::shared_ptr<BackPictureItem> selectedImageItem() const { return m_selectedImageItem; }
    int64_t insertIndex() const { return m_insertIndex; }
    void setInsertIndex(int64_t index) { m_insertIndex = index; }
    std::shared_ptr<BackgroundRenderData> currentRenderData() const { return m_currentRenderData; }

    MultiListImageItemView* b_findImageDataViewWithData(const std::shared_ptr<BackPictureItem>& item) const;
    void b_selectBackImageItem(const std::shared_ptr<BackPictureItem>& item);
    void b_selectNextImageDataWhenDelete();
    void b_imageSourceHasChanged();
    void reloadTableViewAndSelectionAfterImport();

    void addPictureToSouceAction();
    // The Delete command: the selected photo goes. Offered only while the slideshow is the
    // chosen kind and a photo is selected.
    bool validateDelete() const;
    void delete_();
    // Imports the files at insertIndex (the end when unset) behind a progress sheet; decoding
    // runs on a thread of its own. Files that are no picture are skipped.
    void importImageDataFromFileWithSheet(const QStringList& paths);
    // Whether an import is under way.
    bool isImporting() const { return m_importing; }
    static std::shared_ptr<BackPictureItem> createImageDataWithPath(const QString& path);
    // The picture cut at its centre to the container's proportions and scaled to fill it.
    static QImage imageWithPath(const QString& path, const QSizeF& containerSize);
    static QImage imageWithPicture(const QImage& picture, const QSizeF& containerSize);

    void renderPopUpButtonChangedAction();
    void imageDurationPopBtnAction();
    void customImageDurationFieldChanged();
    void transiDurationPopBtnAction();
    void customTransiDurationFieldChanged();

    // Preview.
    bool isPlay() const { return m_isPlay; }
    double playerTime_() const { return m_playerTime; }
    double totalPreviewTime() const;
    QString playerTimeString() const;
    QString playButtonImage() const;
    void playButtonAction();
    void play();
    void stop();
    void updateBackPreviewImage();

private:
    void awakeFromNib();
    // A non-native open panel, window-modal on the sheet and gone once closed; the caller
    // connects its choice and opens it.
    QFileDialog* makeOpenPanel(const char* name, const QString& title, bool many, bool pictures) const;
    QWidget* makeStillPictureTab();
    QWidget* makeSlideshowTab();
    QWidget* makeVideoTab();
    void syncKindControls();
    bool checkBeforeApply();
    void showApplyAlert(const QString& text);
    void writeSlideshowInto(const std::shared_ptr<DVDPage>& page) const;
    std::shared_ptr<DVDMenuBackgroundResource> chosenStillResource() const;
    void updateMainWindowAfterApply();
    void fillDurationPopUp(QComboBox* popUp, double value, QWidget* customView);
    void refreshPreviewLabels();
    void openImportWindow();
    void closeImportWindow();
    void insertImported(PictureList items);

    QPointer<QDialog> m_window;
    bool m_awake = false;

    // Still picture.
    QPointer<BgPictureCanvasView> m_canvasView;
    bool m_isDvd16_9 = true;
    bool m_useLocal = false;
    QString m_localPath;
    QPointer<BgPictureTableView> m_pictureTableView;
    QPointer<QScrollArea> m_pictureScrollView;
    std::shared_ptr<DVDMenuBackgroundResource> m_templateSource;
    std::shared_ptr<DVDMenuBackgroundResource> m_localPicResource;
    QRectF m_imageCanvasRect;
    QRectF m_imageCropRect;
    bool m_useDynamicBack = false;
    int64_t m_dynamicType = 0;
    QPointer<QStackedWidget> m_imageModeTabView;
    QPointer<QAbstractButton> m_libraryButton;
    QPointer<QAbstractButton> m_localButton;
    QPointer<QAbstractButton> m_stillButton;
    QPointer<QAbstractButton> m_dynamicButton;
    QPointer<QComboBox> m_dynamicTypePopUp;

    // Slideshow.
    QPointer<BackPicTableView> m_listTableView;
    QPointer<ImportProgressSheet> m_importPhotoWindow;
    PictureList m_multiSourceArray;
    CellList m_multiSourceViewArray;
    std::shared_ptr<BackPictureItem> m_selectedImageItem;
    int64_t m_insertIndex = -1;
    std::shared_ptr<BackgroundRenderData> m_currentRenderData;
    QPointer<QComboBox> m_imageDurationPopBtn;
    QPointer<QWidget> m_customImageDurationView;
    QPointer<QDoubleSpinBox> m_customImageDurationField;
    QPointer<QComboBox> m_transDurationPopBtn;
    QPointer<QWidget> m_customTransDurationView;
    QPointer<QDoubleSpinBox> m_customTransDurationField;
    QPointer<QComboBox> m_renderPopUpBtn;
    QPointer<MultiBackPicturePreviewView> m_previewView;
    QPointer<QTimer> m_playerTimer;
    QPointer<QPushButton> m_playButton;
    QPointer<QLabel> m_playerTimeLabel;
    bool m_isPlay = false;
    double m_playerTime = 0;
    bool m_importing = false;

    // Video.
    std::shared_ptr<MenuBackVideoData> m_currentVideoData;
    std::shared_ptr<MoviePlayer> m_player;
    QPointer<BgPicVideoDisplayView> m_videoPlayerDisplayView;
    QPointer<QLabel> m_videoPathLabel;
    QString m_videoDataPath;
    QPointer<BgPicVideoProgressView> m_videpPlayerProgressView;
    QPointer<VideoPlayerCropView> m_playerCropView;
    QPointer<QLineEdit> m_trimStartField;
    QPointer<QLineEdit> m_trimEndFiled;
    QPointer<QLineEdit> m_trimDurationField;
    QPointer<QSlider> m_volumeSlider;
    QPointer<QLineEdit> m_volumeField;
    QPointer<QAbstractButton> m_videoPlayPauseButton;
    QPointer<QLabel> m_videoPlayTimeLabel;
    QPointer<QLabel> m_cropLabel;
    QList<QPointer<QWidget>> m_videoControls;
    float m_volumeValue = 1.0f;

    // The overlay over the picture, its rectangle mapped from the movie's crop.
    void layoutPlayerCropView();
    void flushHasVideoData();
    void flushVideoPlayState();
};
