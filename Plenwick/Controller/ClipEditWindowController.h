// The chapter-marker sheet: cuts the whole source file of one imported video at markers and
// writes the segments back into the list, either as the chapters of one video (apply to video)
// or as separate media of a title (apply to submenu). Every section end of the source is a
// marker, with a start marker at 0; only the markers between the first and the last are shown
// as flags and can be selected, moved and deleted. Markers reach the project only when applied.
//
// One controller lives as long as the main window; its window is a window-modal dialog shown
// on the main window for each opening. Main thread only.
#pragma once

#include "Controller/PlayerSheetController.h"
#include "Korrafin/Base/LMFormats.h"

#include "Core/Object.h"

#include <QImage>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class ClipDownControlView;
class ClipEditMovieDisplayView;
class ClipEditPlayerProgressView;
class LMFFMovieInterface;
class MediaData;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class SectionDataResource;
class TQMovie;

// One chapter marker. Markers compare by identity.
class ClipMarker : public pf::Object {
    PF_OBJECT(ClipMarker, pf::Object)

public:
    explicit ClipMarker(fftime time = 0)
        : m_markTime(time)
    {
    }

    double markDoubleTime() const;
    fftime markTime() const { return m_markTime; }
    void setMarkTime(fftime time) { m_markTime = time; }

private:
    fftime m_markTime = 0;
};

class ClipEditWindowController : public PlayerSheetController {
    PF_OBJECT(ClipEditWindowController, PlayerSheetController)

public:
    using MarkerList = std::vector<std::shared_ptr<ClipMarker>>;
    using MediaList = std::vector<std::shared_ptr<MediaData>>;
    // The question before applying: YES only for "Apply". Tests replace it.
    using ApplyQuestion = std::function<bool(QWidget* sheet, const QString& message)>;
    static void setApplyQuestion(ApplyQuestion question);
    static constexpr const char* kApplyToVideoMessage = "Do you want to apply the chapter markers to Video ?";
    static constexpr const char* kApplyToSubmenuMessage = "Do you want to apply the chapter markers to Submenu ?";

    ClipEditWindowController();
    ~ClipEditWindowController() override;

    QString windowNibName() const { return QStringLiteral("ClipEditWindowController"); }
    void awakeFromNib() override;

    // Opens the sheet on the main window for a video entry (a plain media or a chapter) and
    // starts playing its whole source from 0. Returns at once.
    void showWindowWithMediaData(const std::shared_ptr<MediaData>& media);
    bool importMediaIsSubMedia() const;
    void updateOldMediaArrayWithResourse(const std::shared_ptr<SectionDataResource>& resource);
    void updateClipMarkerArrayWithResourse(const std::shared_ptr<SectionDataResource>& resource);
    // The sheet went away, however it was closed: the player pauses and the markers go.
    void windowWillClose() override;

    // Actions.
    void cancelButtonAction();
    void applyToSubmenuAction();
    void applyToVideoAction();

    // A fresh thumbnail from a frame inside the entry's range; photo slideshows keep theirs.
    void resetMediaPreviewImage(const std::shared_ptr<MediaData>& media);
    void resetMediaTrim(const std::shared_ptr<MediaData>& media);
    // After importMedia: chapters of its group when it is a chapter, else media of its title.
    void insertMediaArrayToListTable(const MediaList& medias);
    // The media become chapters of importMedia.
    void mergeMediaArrayToListTable(const MediaList& medias);
    // Takes the entries out of the list keeping their sections (the caller removed those).
    void removeMediaArrayInListTable(const MediaList& medias);
    void listTableReloadView();

    // Player facade.
    std::shared_ptr<LMFFMovieInterface> movie() const;

    void flushPreNextMarkerEnable();
    // The marker list without its first and last marker.
    MarkerList markerArrayWithoutStartEnd() const;
    bool preMarkerEnable() const;
    bool nextMarkerEnable() const;
    void preMarkerAction();
    void nextMarkerAction();

    void flushPlayerStatusImage() override;
    QImage playPauseImage() const;
    QString playPauseImageName() const;
    void flushPlayerProgressTimeStr();
    // "00:01:05.250/00:45:10": the timeline's time, then its duration in whole seconds.
    QString playTimeString() const;
    void flushPlayerProgress() override;
    void flushAddMarkButtonEnable();
    // NO within 1 s of any marker, the start and end included.
    bool addMarkButtonEnable() const;
    void flushSelectedMarkTimeLabel();
    // The time field, its enabling and the walk buttons, after the selection changed.
    void flushSelectionKeys();
    fftime selectedMarkerTime() const;
    // Kept at least 1 s from both neighbours; the list's order never changes.
    void setSelectedMarkerTime(fftime time);
    // The time field's editing ended: it shows the time actually kept.
    void controlTextDidEndEditing();
    void flushSelectedMarkTimeLabelEnable();
    bool selectedMarkTimeLabelEnable() const;
    // The arrow keys: 0.05 s back or on, within the video.
    void moveLeft();
    void moveRight();
    void addMarkButtonAction();
    void removeSelectedMarker();
    // The Delete command.
    void deleteAction();
    // The Delete command only while a marker is selected; every other command stays enabled.
    bool validateMenuItem(const QAction* item) const;

    // Properties.
    std::shared_ptr<SectionDataResource> dateResource() const { return m_dateResource.lock(); }
    void setDateResource(const std::shared_ptr<SectionDataResource>& resource) { m_dateResource = resource; }
    const MediaList& oldMediaArray() const { return m_oldMediaArray; }
    void setOldMediaArray(MediaList medias) { m_oldMediaArray = std::move(medias); }
    const MarkerList& markerArray() const { return m_markerArray; }
    void setMarkerArray(MarkerList markers) { m_markerArray = std::move(markers); }
    std::shared_ptr<MediaData> importMedia() const { return m_importMedia.lock(); }
    void setImportMedia(const std::shared_ptr<MediaData>& media) { m_importMedia = media; }
    std::shared_ptr<MoviePlayer> player() const { return m_player; }
    ClipEditMovieDisplayView* movieDisplayView() const;
    ClipEditPlayerProgressView* playerProgressView() const;
    std::shared_ptr<ClipMarker> selectedMarker() const { return m_selectedMarker.lock(); }
    void setSelectedMarker(const std::shared_ptr<ClipMarker>& marker) { m_selectedMarker = marker; }
    QAction* deleteCommand() const;

protected:
    void loadWindow() override;

private:
    void bindControls();
    void updateControl(const QString& key);
    void applyMarkers(bool toSubmenu);
    bool askApply(const QString& message);
    std::ptrdiff_t indexOfSelectedInner() const;
    void selectInnerMarker(std::ptrdiff_t step);
    void stepPlayHead(fftime delta);

    std::weak_ptr<SectionDataResource> m_dateResource;
    MediaList m_oldMediaArray;
    MarkerList m_markerArray;
    std::weak_ptr<MediaData> m_importMedia;
    QPointer<ClipEditMovieDisplayView> m_movieDisplayView;
    QPointer<ClipEditPlayerProgressView> m_playerProgressView;
    std::weak_ptr<ClipMarker> m_selectedMarker;

    // Controls bound to the computed keys.
    QPointer<QPushButton> m_playPauseButton;
    QPointer<QLabel> m_playTimeLabel;
    QPointer<QPushButton> m_preMarkerButton;
    QPointer<QPushButton> m_nextMarkerButton;
    QPointer<QPushButton> m_addMarkButton;
    QPointer<QLineEdit> m_timeField;
    QPointer<QPushButton> m_applyToVideoButton;
    QPointer<QAction> m_deleteCommand;
};
