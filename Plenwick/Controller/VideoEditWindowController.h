// The video editing sheet: edits one media of the list with a live preview — its kept pieces
// (trims), crop and zoom, colour effect, rotation and flips, watermark, subtitles, audio track
// and volume. Every edit goes straight into the media's edit record or its engine effector:
// there is no working copy and no Cancel, whatever was changed stays when the sheet closes.
//
// One controller lives as long as the main window; its window is a window-modal dialog shown
// on the main window for each opening. Controls follow the computed keys below, re-announced
// with CommonFunction::flushObject after each change. Main thread only.
//
// Sources: PlayerSheetController.cpp (the window's life, the player's transport),
// VideoEditWindowController.cpp (window, opening, layout, player, audio),
// VideoEdit/VideoEditSetting.cpp (crop, effect, rotation, watermark keys),
// VideoEdit/VideoEditSubtitle.cpp (subtitle keys) and VideoEdit/VideoEditTrim.cpp (trim list).
#pragma once

#include "Controller/PlayerSheetController.h"
#include "Korrafin/Base/LMFormats.h"

#include "Core/Object.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class LMFFMovie;
class LMFFMovieEffector;
class MediaData;
class MenuPictureShowView;
class MovieTrimItem;
class QAction;
class QComboBox;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class QWidget;
class TQMovie;
class VEMoviePlayerDisplayView;
class VEPlayerCropView;
class VEPlayerProgressBarView;
class VideoEditPlayer;
class VideoEditTabView;
class WaterMarkTextViewController;

class VideoEditWindowController : public PlayerSheetController {
    PF_OBJECT(VideoEditWindowController, PlayerSheetController)

public:
    static constexpr int kNoTrimSelection = 10000;
    static constexpr int kMaxTrimCount = 9999;
    static constexpr int kAllTracksTag = 99;
    // The zoom type offered as "Keep Aspect".
    static constexpr int kKeepAspectZoomType = 2;
    // The first entry of the subtitle file list: choosing it opens the file panel.
    static constexpr const char* kLoadSubtitleAction = "load-action/Load Subtitle";
    // How a file is chosen (a picture or a subtitle); tests replace it. An empty answer is
    // Cancel.
    using FileQuestion = std::function<QString(QWidget* sheet, const QString& title, const QStringList& patterns)>;
    static void setFileQuestion(FileQuestion question);

    VideoEditWindowController();
    ~VideoEditWindowController() override;

    QString windowNibName() const { return QStringLiteral("VideoEditWindowController"); }

    // Opening and closing.
    void updateWindowWithMedia(const std::shared_ptr<MediaData>& media);
    void doneVideoEdit();
    void windowWillClose() override;

    // Tabs and layout. Identifiers: "trim", "crop", "watermark", "subtitle", "audio".
    void segmentSelectChanged(int segment);
    void tabViewDidSelectTabViewItem();
    bool currentEditTypeIsString(const QString& identifier) const;
    QString currentEditType() const;
    bool isEditWaterMark() const;
    void updateForTabViewSelectedItem();
    void updatePlayCropViewPlace();

    // The rectangle editor's points and video pixels (both y up, editor bounds origin not
    // added): the crop over the unedited frame, the watermark over the edited frame.
    QRectF mediaCropToCropViewWithFrame(const QRectF& rect, bool forWaterMark) const;
    QRectF cropViewRectToMediaCrop(const QRectF& rect, bool forWaterMark) const;
    // The rectangle editor changed its cropRect.
    void playerCropDidChanged();

    // Player and display.
    void flushPlayerProgress() override;
    void flushPlayerProgressTimeStr();
    void flushPlayerStatusImage() override;
    void flushProgressTimeLabel();
    QString currentTimeStr() const;
    QString currentLeftTimeStr() const;
    QString playPauseImageName() const;
    QImage playPauseImage() const;
    QString playPreviewImageName() const;
    QImage playPreviewImage() const;

    // Crop size fields.
    void initCropFileds();
    float minLengthOfCropToVideo() const;
    void cropWidthChanged(float width);
    void cropHeightChanged(float height);
    // A typed side limited to the frame; with Keep Aspect the other side follows.
    void typedCropSide(float side, bool isWidth);

    // Audio.
    void updateAudioTrackVolumePopBtn();
    void submenuStreamsItemAction(int tag);
    float volume() const { return m_volume; }
    void setVolume(float volume);
    void changeVolumeUseSlider();
    // The field takes a percentage.
    void changeVolumeUseField(float percent);

    // Model facade.
    std::shared_ptr<MediaData> media() const { return m_media; }
    std::shared_ptr<VideoEditPlayer> player() const;
    // Also gives the player the movie's range first.
    void setTqMovie(const std::shared_ptr<TQMovie>& movie) override;
    std::shared_ptr<LMFFMovie> movie() const;
    std::shared_ptr<LMFFMovieEffector> effector() const;
    QSizeF validOriginVideoSize() const;
    QSizeF validVideoOutputSize() const;
    fftime importMovieStart() const { return m_importMovieStart; }
    fftime importMovieStop() const { return m_importMovieStop; }
    bool isPlayTrim() const { return m_isPlayTrim; }
    bool doSeek() const { return m_doSeek; }

    // Crop, zoom, effect and orientation keys (VideoEditSetting.cpp).
    QRectF cropRect() const;
    void setCropRect(const QRectF& rect);
    QRectF maxCropRect() const;
    float cropRectX() const { return float(cropRect().x()); }
    float cropRectY() const { return float(cropRect().y()); }
    float cropRectWidth() const { return float(cropRect().width()); }
    float cropRectHeight() const { return float(cropRect().height()); }
    void setCropRectX(float value);
    void setCropRectY(float value);
    void setCropRectWidth(float value);
    void setCropRectHeight(float value);
    float maxCropRectX() const;
    float maxCropRectY() const;
    float maxCropRectWidth() const;
    float maxCropRectHeight() const;
    int zoomType() const;
    void setZoomType(int type);
    QString effectName() const;
    void setEffectName(const QString& name);
    QStringList allFilterNames() const;
    float saturation() const;
    void setSaturation(float value);
    float brightness() const;
    void setBrightness(float value);
    float contrast() const;
    void setContrast(float value);
    float hue() const;
    void setHue(float value);
    float rotate() const;
    void setRotate(float degrees);
    bool hflip() const;
    void setHflip(bool flip);
    bool vflip() const;
    void setVflip(bool flip);

    // Watermark keys; pixels of the edited output frame, y up.
    bool enableWatermark() const;
    void setEnableWatermark(bool enable);
    int watermarkType() const;
    void setWatermarkType(int type);
    float watermarkOpacity() const;
    void setWatermarkOpacity(float opacity);
    QString watermarkText() const;
    void setWatermarkText(const QString& text);
    QImage watermarkImage() const;
    void setWatermarkImage(const QImage& image);
    QPointF watermarkPoint() const;
    void setWatermarkPoint(const QPointF& point);
    QSizeF watermarkImageDisplaySize() const;
    void setWatermarkImageDisplaySize(const QSizeF& size);
    float watermarkPointX() const { return float(watermarkPoint().x()); }
    float watermarkPointY() const { return float(watermarkPoint().y()); }
    void setWatermarkPointX(float value);
    void setWatermarkPointY(float value);
    float watermarkImageDisplayWidth() const { return float(watermarkImageDisplaySize().width()); }
    float watermarkImageDisplayHeight() const { return float(watermarkImageDisplaySize().height()); }
    void setWatermarkImageDisplayWidth(float value);
    void setWatermarkImageDisplayHeight(float value);
    QRectF maxWatermarkRect() const;
    float maxWatermarkPointX() const;
    float maxWatermarkPointY() const;
    float maxWatermarkImageDisplayWidth() const;
    float maxWatermarkImageDisplayHeight() const;
    fftime trimDuration() const;
    // Kept for old bindings: they read 0 and only limit and re-announce.
    fftime trimStart() const { return 0; }
    fftime trimStop() const { return 0; }
    void setTrimStart(fftime time);
    void setTrimStop(fftime time);
    void leftTrim();
    void rightTrim();

    // Refresh groups.
    void flushCropRectAttribute();
    void flushZoomTypeAttribute();
    void flushEffectAttribute();
    void flushTrimAttribute();
    void updateWatermarkImage();
    void updateWatermarkFontImage();
    void flushWatermarkType();
    void updateWatermarkRect();
    void updateWatermark();
    void flushMovieAttribute();

    // Actions of the crop, effect and watermark tabs.
    void rotateLeft();
    void rotateRight();
    void hvFlip(bool vertical);
    void horizontalFlip() { hvFlip(false); }
    void verticalFlip() { hvFlip(true); }
    void changeWatermarkImage();
    void choosewatermarkImagePath(const QString& path);
    // Shows the text popover beside the sender.
    void changeWatermarkFont(QWidget* sender);
    // The font and colour dialogs of the sheet report here; they act on the subtitle or the
    // watermark text by tab.
    void changeFont(const QFont& font);
    void colorPanelColorDidChange(const QColor& color);
    void resetCrop();
    void resetEffect();
    void resetRotate();
    void resetWatermark();
    void resetTrimEdit();

    // Subtitle keys (VideoEditSubtitle.cpp).
    std::optional<QFont> subtitleFont() const;
    void setSubtitleFont(const QFont& font);
    QString subtitleFontName() const;
    void setSubtitleFontName(const QString& name);
    int subtitleFontSize() const;
    void setSubtitleFontSize(int size);
    QColor subtitleColor() const;
    void setSubtitleColor(const QColor& color);
    float subtitlePosition() const;
    void setSubtitlePosition(float position);
    uint64_t subtitleEncoding() const;
    void setSubtitleEncoding(uint64_t encoding);
    QString subtitlePath() const;
    void setSubtitlePath(const QString& path);
    // {"object": path, "title": file name}.
    const std::vector<QVariantMap>& subtitlePaths() const { return m_subtitlePaths; }
    // {"encoding": number, "name": text}, in menu order.
    static std::vector<QVariantMap> makeSubtitleeEncodings();
    static const std::vector<QVariantMap>& subtitleeEncodings();
    static QStringList availableFonts();
    void flushSubtitleAttribute();
    // False when nothing could be read; the path is stored either way.
    bool openSubtitlePath(const QString& path);
    void addSubtitlePathToList(const QString& path);
    void subtitleChooseFile();
    void subtitleChooseEncoding();
    // The text of a subtitle file in the chosen encoding, by detection, then by the table;
    // nothing when no way reads it.
    static std::optional<QString> readSubtitleText(const QString& path, uint64_t encoding);

    // Trim list (VideoEditTrim.cpp).
    bool trimCountLessThanFive() const;
    bool deleteTrimButtonEnable() const;
    bool previewTrimEnable() const;
    bool addTrimEnable() const;
    fftime selectedStartTime() const;
    void setSelectedStartTime(fftime time);
    fftime selectedEndTime() const;
    void setSelectedEndTime(fftime time);
    std::shared_ptr<MovieTrimItem> selectedTrimItem() const;
    void addTrimAction();
    void deleteTrimAction();
    void playTrimAction();
    void resetTrimAction();
    // The Delete command.
    void deleteAction() { deleteTrimAction(); }
    bool validateMenuItem(const QAction* item) const;
    // A time field's editing ended (0 start, 1 end); its typed value was already written.
    void controlTextDidEndEditing(QLineEdit* field);
    // A typed time not yet written goes into the piece it was typed for (true when there was
    // such a piece); both fields are committed before any press or command of the sheet.
    bool commitTrimTimeField(QLineEdit* field);
    void commitTrimTimeFields();
    void flushSelectedTrimStartStop();

    // Views, for the views themselves and for tests.
    VEPlayerProgressBarView* playerProgressBarView() const;
    VEMoviePlayerDisplayView* originPlayerView() const;
    VEMoviePlayerDisplayView* effectPlayerView() const;
    VEPlayerCropView* playerCropView() const;
    VideoEditTabView* tabview() const;
    MenuPictureShowView* watermarkShowView() const;
    WaterMarkTextViewController* watermarkTextController() const { return m_watermarkTextController.get(); }
    QFrame* textPopover() const;
    QLineEdit* trimStartField() const;
    QLineEdit* trimEndFiled() const;
    QAction* deleteCommand() const;
    // A control by its object name (tests and layout).
    template <class T> T* control(const QString& name) const;

protected:
    void loadWindow() override;

private:
    void buildTrimTab(QWidget* page);
    void buildCropTab(QWidget* page);
    void buildWatermarkTab(QWidget* page);
    void buildSubtitleTab(QWidget* page);
    void buildAudioTab(QWidget* page);
    void bindControls();
    void bindSettingControls();
    void bindSubtitleControls();
    // The control follows the key: its refresher runs now and on every announcement.
    void bindKey(const QString& key, std::function<void()> refresh);
    void refreshKey(const QString& key);
    void placePreviews();
    fftime timelineCurrentTime() const;
    fftime timelineDuration() const;
    void endTrimPreview();
    void setStartTimeOfTrim(const std::shared_ptr<MovieTrimItem>& trim, fftime time);
    void setEndTimeOfTrim(const std::shared_ptr<MovieTrimItem>& trim, fftime time);
    // The piece a field's typing is meant for, from its first typed key until it is written.
    std::optional<std::weak_ptr<MovieTrimItem>>& trimFieldTarget(const QLineEdit* field);
    QString chooseFile(const QString& title, const QStringList& patterns);

    std::shared_ptr<MediaData> m_media;
    fftime m_importMovieStart = 0;
    fftime m_importMovieStop = 0;
    float m_volume = 1.0f;
    bool m_isPlayTrim = false;
    bool m_doSeek = false;
    QPointer<QLineEdit> m_lastTimeField;
    std::optional<std::weak_ptr<MovieTrimItem>> m_trimStartFieldTarget;
    std::optional<std::weak_ptr<MovieTrimItem>> m_trimEndFieldTarget;
    std::vector<QVariantMap> m_subtitlePaths;
    std::shared_ptr<WaterMarkTextViewController> m_watermarkTextController;

    QPointer<QWidget> m_playerArea;
    QPointer<VEMoviePlayerDisplayView> m_originPlayerView;
    QPointer<VEMoviePlayerDisplayView> m_effectPlayerView;
    QPointer<VEPlayerCropView> m_playerCropView;
    QPointer<VEPlayerProgressBarView> m_playerProgressBarView;
    QPointer<VideoEditTabView> m_tabview;
    std::vector<QPointer<QPushButton>> m_editSegment;
    QPointer<QLineEdit> m_trimStartField;
    QPointer<QLineEdit> m_trimEndFiled;
    QPointer<QLineEdit> m_cropWidthField;
    QPointer<QLineEdit> m_cropHeightField;
    QPointer<MenuPictureShowView> m_watermarkShowView;
    QPointer<QFrame> m_textPopover;
    QPointer<QComboBox> m_audioTrackPopBtn;
    QPointer<QSlider> m_volumeSlider;
    QPointer<QLineEdit> m_volumeField;
    QPointer<QAction> m_deleteCommand;

    std::map<QString, std::vector<std::function<void()>>> m_refreshers;
};

template <class T> T* VideoEditWindowController::control(const QString& name) const
{
    return m_window ? m_window->findChild<T*>(name) : nullptr;
}
