/*
 * Runs the chapter sheet, in which time markers cut a video into segments that are then written
 * back as sections and list entries. showWindowWithMediaData loads an entry, turns its sections
 * into m_markerArray and starts playback; the marker actions then change just that array, the
 * selection and the play head. The array is kept in time order, with the video's start first and
 * its end last, and two neighbours bound one segment. applyMarkers is the step that touches the
 * project, after asking the user, and it then closes the sheet, where windowWillClose drops the
 * session's lists. Control states are computed on demand and reach the widgets through key
 * announcements that updateControl answers.
 */
#include "Controller/ClipEditWindowController.h"

#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/MediaSectionItem.h"
#include "AppExtention/Convert/MoviePlayer.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AppExtention/Function/CommonFunction.h"
#include "AppExtention/Function/FFMovieTime2PlayTimeMsStringTransformer.h"
#include "AppExtention/Function/SlicedImage.h"
#include "Controller/ListEditViewController.h"
#include "Controller/MainWindowController.h"
#include "ControllerFunction.h"
#include "View/ClipEditView/ClipDownControlView.h"
#include "View/ClipEditView/ClipEditBackgroundView.h"
#include "View/ClipEditView/ClipEditMovieDisplayView.h"
#include "View/ClipEditView/ClipEditPlayerProgressView.h"
#include "View/ListEditView/ListTableView.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Movie/LMFFMovieInterface.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcClipEdit, "plenwick.clipedit")

const pf::KeyTable& ClipMarker::staticKeyTable()
{
    // Built once, on the first call, on top of the base class's keys. markDoubleTime is read-only
    // because it is derived from markTime.
    static const pf::KeyTable table = pf::KeyTableBuilder<ClipMarker>(Super::staticKeyTable())
                                          .property("markTime", &ClipMarker::markTime, &ClipMarker::setMarkTime)
                                          .readOnly("markDoubleTime", &ClipMarker::markDoubleTime)
                                          .build();
    return table;
}

double ClipMarker::markDoubleTime() const
{
    return lm_ff_time_to_double(m_markTime);
}

const pf::KeyTable& ClipEditWindowController::staticKeyTable()
{
    using C = ClipEditWindowController;
    // These are the same keys that bindControls observes. A key added for a new control belongs in
    // both places and needs a branch in updateControl. selectedMarkerTime is the one key that can
    // be written.
    static const pf::KeyTable table
        = pf::KeyTableBuilder<C>(Super::staticKeyTable())
              .readOnly("importMediaIsSubMedia", &C::importMediaIsSubMedia)
              .readOnly("playTimeString", &C::playTimeString)
              .readOnly("playPauseImage", &C::playPauseImage)
              .readOnly("addMarkButtonEnable", &C::addMarkButtonEnable)
              .property("selectedMarkerTime", &C::selectedMarkerTime, &C::setSelectedMarkerTime)
              .readOnly("selectedMarkTimeLabelEnable", &C::selectedMarkTimeLabelEnable)
              .readOnly("preMarkerEnable", &C::preMarkerEnable)
              .readOnly("nextMarkerEnable", &C::nextMarkerEnable)
              .build();
    return table;
}

namespace {

// 1 s and 0.05 s in engine time.
fftime oneSecond()
{
    return fftime(lm_default_time_base() * 1.0);
}

fftime arrowStep()
{
    // The product is cut to a whole number of engine ticks: with a time base of 1,000,000 a step
    // would be 50,000 ticks.
    return fftime(lm_default_time_base() * 0.05);
}

ClipEditWindowController::ApplyQuestion& applyQuestionHook()
{
    // One hook shared by all controllers and created on first use. While it is unset, askApply
    // shows the message box.
    static ClipEditWindowController::ApplyQuestion hook;
    return hook;
}

bool runApplyQuestion(QWidget* sheet, const QString& message)
{
    QMessageBox alert(sheet);
    alert.setText(message);
    alert.setInformativeText(QStringLiteral("This will reset the video edit."));
    QPushButton* apply = alert.addButton(QStringLiteral("Apply"), QMessageBox::AcceptRole);
    alert.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    alert.setDefaultButton(apply);
    alert.exec();
    // Closing the box in any way other than with Apply counts as a refusal. Return triggers Apply,
    // as it is the default button.
    return alert.clickedButton() == apply;
}

void removeSection(const std::shared_ptr<SectionDataResource>& resource, const std::shared_ptr<MediaSectionItem>& item)
{
    if (!resource || !item)
        return;
    // The list is copied, changed and set back, so the resource sees one change. Items are matched
    // by identity and not by their times; an item that is not in the list leaves it as it was. A
    // null item, such as the section of a group, is accepted and ignored.
    auto sections = resource->mediaSectionArray();
    std::erase(sections, item);
    resource->setMediaSectionArray(sections);
}

ListTableView* listTable()
{
    // Null while there is no list pane, so callers check the result before they use it.
    auto list = ControllerFunction::listEditController();
    return list ? list->listTableView() : nullptr;
}

// The arrow keys move the play head; Delete takes the selected marker out.
class ClipEditWindow : public PlayerSheetWindow {
public:
    explicit ClipEditWindow(const std::weak_ptr<ClipEditWindowController>& controller)
        : PlayerSheetWindow(controller)
        , m_controller(controller)
    {
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        auto controller = m_controller.lock();
        // Keys with a modifier go to the dialog, except that the keypad flag is ignored, so the
        // arrows and Delete on the numeric keypad work like the main ones.
        if (!controller || event->modifiers() & ~Qt::KeypadModifier)
            return QDialog::keyPressEvent(event);
        switch (event->key()) {
        case Qt::Key_Left:
            controller->moveLeft();
            return;
        case Qt::Key_Right:
            controller->moveRight();
            return;
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            // The key counts as handled even with no marker selected, so it does not travel on to
            // the dialog. The delete action created in loadWindow has the same keys as shortcuts;
            // both ways end in deleteAction, which checks the selection itself.
            if (controller->validateMenuItem(controller->deleteCommand()))
                controller->deleteAction();
            return;
        default:
            QDialog::keyPressEvent(event);
        }
    }

private:
    // Weak, so the sheet does not keep its controller alive; once the controller is gone the keys
    // fall back to the dialog's own handling.
    std::weak_ptr<ClipEditWindowController> m_controller;
};

} // namespace

void ClipEditWindowController::setApplyQuestion(ApplyQuestion question)
{
    applyQuestionHook() = std::move(question);
}

ClipEditWindowController::ClipEditWindowController() = default;

ClipEditWindowController::~ClipEditWindowController() = default;

void ClipEditWindowController::loadWindow()
{
    // Requires that a shared pointer already owns the controller, so this cannot run from the
    // constructor.
    auto self = std::static_pointer_cast<ClipEditWindowController>(shared_from_this());
    auto* sheet = new ClipEditWindow(self);
    adoptSheet(sheet, windowNibName(), QDialog::tr("Chapter Edit"), QSize(680, 560), QColor(31, 31, 31),
        QColor(210, 210, 210));

    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* background = new ClipEditBackgroundView(sheet);
    column->addWidget(background, 1);
    auto* content = new QVBoxLayout(background);
    content->setContentsMargins(12, 12, 12, 8);
    content->setSpacing(6);

    m_movieDisplayView = new ClipEditMovieDisplayView(background);
    m_movieDisplayView->setObjectName(QStringLiteral("movieDisplayView"));
    m_movieDisplayView->setMinimumSize(480, 270);
    content->addWidget(m_movieDisplayView, 1);

    m_playerProgressView = new ClipEditPlayerProgressView(background);
    m_playerProgressView->setObjectName(QStringLiteral("playerProgressView"));
    m_playerProgressView->setFixedHeight(50);
    m_playerProgressView->setDelegate(self);
    content->addWidget(m_playerProgressView);

    // The connections hold this weak pointer instead of self. A strong one stored in the widgets'
    // connections would keep the controller alive for as long as the widgets exist.
    std::weak_ptr<ClipEditWindowController> weak = self;
    auto button
        = [&](QWidget* parent, const char* name, const QString& title, void (ClipEditWindowController::*action)()) {
              auto* control = new QPushButton(title, parent);
              control->setObjectName(QString::fromLatin1(name));
              // Without focus a clicked button does not draw the arrow keys and Delete away from
              // the window's own key handling.
              control->setFocusPolicy(Qt::NoFocus);
              QObject::connect(control, &QPushButton::clicked, control, [weak, action] {
                  if (auto controller = weak.lock())
                      (controller.get()->*action)();
              });
              return control;
          };

    auto* controls = new QHBoxLayout;
    controls->setSpacing(6);
    content->addLayout(controls);
    m_playPauseButton
        = button(background, "playOrPausePlayer", QString(), &ClipEditWindowController::playOrPausePlayer);
    m_playPauseButton->setFlat(true);
    m_playPauseButton->setIconSize(QSize(24, 24));
    m_playTimeLabel = new QLabel(background);
    m_playTimeLabel->setObjectName(QStringLiteral("playTimeString"));
    m_preMarkerButton
        = button(background, "preMarkerAction", QDialog::tr("Previous"), &ClipEditWindowController::preMarkerAction);
    m_addMarkButton = button(
        background, "addMarkButtonAction", QDialog::tr("Add Chapter"), &ClipEditWindowController::addMarkButtonAction);
    m_nextMarkerButton
        = button(background, "nextMarkerAction", QDialog::tr("Next"), &ClipEditWindowController::nextMarkerAction);
    m_timeField = new QLineEdit(background);
    m_timeField->setObjectName(QStringLiteral("selectedMarkerTime"));
    m_timeField->setFixedWidth(110);
    m_timeField->setAlignment(Qt::AlignCenter);
    QObject::connect(m_timeField, &QLineEdit::editingFinished, m_timeField, [weak] {
        auto controller = weak.lock();
        if (!controller || !controller->m_timeField)
            return;
        // Only a typed value: the shown text is rounded and must not move the marker.
        if (controller->m_timeField->isModified()) {
            FFMovieTime2PlayTimeMsStringTransformer transformer;
            controller->setSelectedMarkerTime(
                transformer.reverseTransformedValue(pf::Value(controller->m_timeField->text())).toInt64());
        }
        // Runs for untouched text too and puts the marker's real time back into the field. This
        // matters when setSelectedMarkerTime refused the typed value or moved it to the nearest
        // allowed time.
        controller->controlTextDidEndEditing();
    });
    controls->addWidget(m_playPauseButton);
    controls->addWidget(m_playTimeLabel);
    controls->addStretch(1);
    controls->addWidget(m_preMarkerButton);
    controls->addWidget(m_addMarkButton);
    controls->addWidget(m_nextMarkerButton);
    controls->addWidget(m_timeField);

    auto* bar = new ClipDownControlView(sheet);
    bar->setFixedHeight(48);
    column->addWidget(bar);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 6, 12, 6);
    barRow->addStretch(1);
    barRow->addWidget(
        button(bar, "cancelButtonAction", QDialog::tr("Cancel"), &ClipEditWindowController::cancelButtonAction));
    barRow->addWidget(button(
        bar, "applyToSubmenuAction", QDialog::tr("Apply to Submenu"), &ClipEditWindowController::applyToSubmenuAction));
    m_applyToVideoButton = button(
        bar, "applyToVideoAction", QDialog::tr("Apply to Video"), &ClipEditWindowController::applyToVideoAction);
    barRow->addWidget(m_applyToVideoButton);

    // Its enabled state is not set here; updateControl does it when selectedMarkTimeLabelEnable is
    // announced, and bindControls does it for the first time.
    m_deleteCommand = new QAction(QDialog::tr("Delete"), sheet);
    m_deleteCommand->setObjectName(QStringLiteral("delete"));
    m_deleteCommand->setShortcuts({ QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace) });
    QObject::connect(m_deleteCommand, &QAction::triggered, sheet, [weak] {
        if (auto controller = weak.lock())
            controller->deleteAction();
    });
    sheet->addAction(m_deleteCommand);
}

void ClipEditWindowController::awakeFromNib()
{
    m_oldMediaArray.clear();
    m_markerArray.clear();
    // The player must be in place before the display view is given it, and bindControls comes last
    // because it reads the state of the controls and the player at once.
    setUpPlayer(std::make_shared<MoviePlayer>());
    if (m_movieDisplayView) {
        m_movieDisplayView->setPlayer(m_player);
        m_movieDisplayView->setShowOrigin(false);
    }
    bindControls();
}

void ClipEditWindowController::bindControls()
{
    // The controls follow the computed keys, as bound controls would.
    std::weak_ptr<pf::Object> weak = weak_from_this();
    // Earlier observations are dropped first, so the list holds one set even if this runs again.
    m_observations.clear();
    for (const char* key : { "importMediaIsSubMedia", "playTimeString", "playPauseImage", "addMarkButtonEnable",
             "selectedMarkerTime", "selectedMarkTimeLabelEnable", "preMarkerEnable", "nextMarkerEnable" }) {
        m_observations.push_back(
            observe(QString::fromLatin1(key), [weak](pf::Object&, const QString& changed, pf::ChangePhase phase) {
                // Acts after the change alone, because updateControl reads the value back through
                // the getter and would otherwise show the old one.
                if (phase != pf::ChangePhase::DidChange)
                    return;
                if (auto self = std::static_pointer_cast<ClipEditWindowController>(weak.lock()))
                    self->updateControl(changed);
            }));
        // Fills in the first value by hand, since an observer is told of changes and not of the
        // present state.
        updateControl(QString::fromLatin1(key));
    }
}

void ClipEditWindowController::updateControl(const QString& key)
{
    if (key == QLatin1String("importMediaIsSubMedia")) {
        if (m_applyToVideoButton)
            m_applyToVideoButton->setToolTip(importMediaIsSubMedia()
                    ? QDialog::tr("The segments replace the chapters of this video's group")
                    : QDialog::tr("The segments become the chapters of this video"));
    } else if (key == QLatin1String("playTimeString")) {
        if (m_playTimeLabel)
            m_playTimeLabel->setText(playTimeString());
    } else if (key == QLatin1String("playPauseImage")) {
        // Announced on every player tick: only a changed state gets a new icon.
        const QString name = playPauseImageName();
        if (m_playPauseButton && m_playPauseButton->icon().name() != name)
            m_playPauseButton->setIcon(SlicedImage::namedIcon(name));
    } else if (key == QLatin1String("addMarkButtonEnable")) {
        if (m_addMarkButton)
            m_addMarkButton->setEnabled(addMarkButtonEnable());
    } else if (key == QLatin1String("selectedMarkerTime")) {
        if (m_timeField)
            m_timeField->setText(FFMovieTime2PlayTimeMsStringTransformer::timeText(selectedMarkerTime()));
    } else if (key == QLatin1String("selectedMarkTimeLabelEnable")) {
        if (m_timeField)
            m_timeField->setEnabled(selectedMarkTimeLabelEnable());
        // Shares this key because the delete command depends on the same condition as the time
        // field, a selected marker.
        if (m_deleteCommand)
            m_deleteCommand->setEnabled(validateMenuItem(m_deleteCommand));
    } else if (key == QLatin1String("preMarkerEnable")) {
        if (m_preMarkerButton)
            m_preMarkerButton->setEnabled(preMarkerEnable());
    } else if (key == QLatin1String("nextMarkerEnable")) {
        if (m_nextMarkerButton)
            m_nextMarkerButton->setEnabled(nextMarkerEnable());
    }
}

void ClipEditWindowController::showWindowWithMediaData(const std::shared_ptr<MediaData>& media)
{
    // Only a video entry with a range of its own: never a group or a photo slideshow.
    auto section = media ? media->sectionItem() : nullptr;
    auto resource = section ? section->superResource() : nullptr;
    if (!resource || media->hasSubMedia() || media->isImageData())
        return;
    QDialog* sheet = window();
    // A sheet already on screen keeps its entry and its markers; a second request does not replace
    // them.
    if (sheet->isVisible())
        return;

    setImportMedia(media);
    setDateResource(resource);
    // Announced by hand since the value is derived from the entry just set; the tooltip of the
    // video button follows it.
    CommonFunction::flushObject(this, QStringLiteral("importMediaIsSubMedia"));
    setTqMovie(SectionDataResource::createTqmovieWithSectionDataSource(resource));
    // The present entries are recorded before any editing, as applyMarkers later needs to know
    // which ones the new segments replace.
    updateOldMediaArrayWithResourse(resource);
    updateClipMarkerArrayWithResourse(resource);

    openOnMainWindow();
    if (m_playerProgressView) {
        // Not the last opening's video until the first frame comes.
        m_playerProgressView->setDuration(m_player->duration());
        m_playerProgressView->setCurrentTime(0);
        m_playerProgressView->update();
    }
    // Playback starts after the lists and the progress view are ready. The keys announced next
    // refresh the time text and the marker buttons for the new entry.
    playFromStart();
    flushPlayerProgressTimeStr();
    flushPreNextMarkerEnable();
}

bool ClipEditWindowController::importMediaIsSubMedia() const
{
    auto media = importMedia();
    return media && media->isSubMedia();
}

void ClipEditWindowController::updateOldMediaArrayWithResourse(const std::shared_ptr<SectionDataResource>& resource)
{
    m_oldMediaArray.clear();
    if (!resource)
        return;
    for (const auto& section : resource->mediaSectionArray()) {
        // A section without an entry is logged and left out instead of stopping the load;
        // applyMarkers clears such sections from the resource.
        if (auto media = section->associatedMedia())
            m_oldMediaArray.push_back(media);
        else
            qCWarning(lcClipEdit) << "error: found nil section associate media !";
    }
}

void ClipEditWindowController::updateClipMarkerArrayWithResourse(const std::shared_ptr<SectionDataResource>& resource)
{
    m_markerArray.clear();
    // Uses one marker for the start and one for the end of each section, so sections 0-10, 10-25
    // and 25-60 s give markers at 0, 10, 25 and 60. Section starts are not read: the sections are
    // expected in time order and adjoining. With no resource just the start marker remains, which
    // makes no segment.
    m_markerArray.push_back(std::make_shared<ClipMarker>(0));
    if (!resource)
        return;
    for (const auto& section : resource->mediaSectionArray())
        m_markerArray.push_back(std::make_shared<ClipMarker>(section->endTimeInMedia()));
}

void ClipEditWindowController::windowWillClose()
{
    pause();
    // The selection is cleared before the keys are announced, so the time field, the delete
    // command and the marker buttons read the empty state. Lists used after the window closes
    // would be empty, so applyMarkers closes it as its last step.
    setSelectedMarker(nullptr);
    flushSelectionKeys();
    m_oldMediaArray.clear();
    m_markerArray.clear();
}

void ClipEditWindowController::cancelButtonAction()
{
    // Closing is all it takes, because marker edits live in m_markerArray and have not touched the
    // project.
    if (m_window)
        m_window->close();
}

void ClipEditWindowController::applyToSubmenuAction()
{
    applyMarkers(true);
}

void ClipEditWindowController::applyToVideoAction()
{
    applyMarkers(false);
}

bool ClipEditWindowController::askApply(const QString& message)
{
    if (const auto& hook = applyQuestionHook())
        return hook(m_window, message);
    return runApplyQuestion(m_window, message);
}

void ClipEditWindowController::applyMarkers(bool toSubmenu)
{
    if (!askApply(QString::fromLatin1(toSubmenu ? kApplyToSubmenuMessage : kApplyToVideoMessage)))
        return;
    auto resource = dateResource();
    auto media = importMedia();
    if (!resource || !media || m_markerArray.empty())
        return;

    // Markers at 0, 10, 25 and 60 s give three segments. If they become new videos from a video,
    // or chapters from a chapter, the opened entry keeps 0-10 and two new entries take 10-25 and
    // 25-60. In the two other cases the entry turns into a group or goes away, so all three
    // segments need new entries. A single segment stays with the opened entry.
    const size_t segments = m_markerArray.size() - 1;
    const bool chapter = media->isSubMedia();
    const bool several = segments >= 2;
    // Whether the first segment goes to the opened entry; the others become new entries.
    const bool reuseFirst = segments >= 1 && (!several || toSubmenu != chapter);
    // For segment 1 of the markers 0, 10, 25 and 60 s this gives 10 and 25. The limit on the end
    // index keeps it inside the array.
    auto bounds = [this](size_t segment) {
        const size_t end = std::min(segment + 1, m_markerArray.size() - 1);
        return std::pair(m_markerArray[segment]->markTime(), m_markerArray[end]->markTime());
    };

    // Everything that can fail comes first, so that a source gone missing leaves the project
    // as it was.
    std::shared_ptr<TQMovie> freshMovie;
    if (reuseFirst) {
        freshMovie = SectionDataResource::createTqmovieWithSectionDataSource(resource);
        if (!freshMovie || !media->sectionItem()) {
            qCWarning(lcClipEdit) << "the video of" << media->name() << "can no longer be opened";
            return;
        }
    }
    MediaList produced;
    std::vector<std::shared_ptr<MediaSectionItem>> added;
    // Skips segment 0 if the opened entry takes it. The new sections join the resource before
    // their entries are made, which is why a failure has to take them out again.
    for (size_t segment = reuseFirst ? 1 : 0; segment < segments; ++segment) {
        auto item = std::make_shared<MediaSectionItem>();
        item->setSuperResource(resource);
        const auto [start, end] = bounds(segment);
        item->setStartTimeInMedia(start);
        item->setEndTimeInMedia(end);
        resource->appendMediaSectionItem(item);
        added.push_back(item);
        auto segmentMedia = item->createMediaData();
        if (!segmentMedia) {
            qCWarning(lcClipEdit) << "the video of" << media->name() << "can no longer be opened";
            // Covers the section that just failed as well, as it was noted in added before its
            // entry was requested.
            for (const auto& section : added)
                removeSection(resource, section);
            return;
        }
        resetMediaPreviewImage(segmentMedia);
        produced.push_back(segmentMedia);
    }

    // From here on the project is changed and there is no way back, so anything that may still
    // fail belongs above. The preview is renewed last, once the range and the movie are both new.
    if (reuseFirst) {
        const auto [start, end] = bounds(0);
        auto section = media->sectionItem();
        section->setStartTimeInMedia(start);
        section->setEndTimeInMedia(end);
        media->setTqmovie(freshMovie);
        resetMediaPreviewImage(media);
    }

    bool removeImportMedia = false;
    // With one segment there is nothing to insert: the opened entry covers the whole range and
    // just the other old entries are removed below.
    if (several) {
        if (!toSubmenu && chapter) {
            insertMediaArrayToListTable(produced);
        } else if (!toSubmenu) {
            // The video becomes the group of its segments; a group has no range of its own.
            removeSection(resource, media->sectionItem());
            media->setSectionItem(nullptr);
            mergeMediaArrayToListTable(produced);
        } else if (!chapter) {
            insertMediaArrayToListTable(produced);
        } else {
            // The segments follow the group in its title, and the whole group goes.
            if (auto* table = listTable()) {
                table->setInsertOrMerge(1);
                table->setInsertedType(3);
                table->setInsertUnderData(media);
                table->addMediaArrayToList(produced);
            }
            // Makes the opened chapter count as replaced below; in the other cases it survives,
            // either with the first segment or as the new group.
            removeImportMedia = true;
        }
    }

    // For a video of three chapters opened at its second one, this holds the first and the third,
    // plus the second if the whole group goes. The new entries are already in the list at this
    // point, as they were placed relative to the opened entry, which therefore could not be
    // removed earlier.
    MediaList removed = m_oldMediaArray;
    if (!removeImportMedia)
        std::erase(removed, media);
    for (const auto& old : removed)
        removeSection(resource, old->sectionItem());
    // A range whose entry is gone would overlap the new segments.
    const auto ownSection = media->sectionItem();
    // Spares sections that still have an entry, the opened entry's own section and the ones added
    // above, and removes the rest. After a video became a group ownSection is null and matches
    // nothing.
    for (const auto& section : resource->mediaSectionArray()) {
        if (!section->associatedMedia() && section != ownSection
            && std::find(added.begin(), added.end(), section) == added.end())
            removeSection(resource, section);
    }
    // The sections of these entries are already out of the resource. The view is reloaded once,
    // after all insertions and removals.
    removeMediaArrayInListTable(removed);

    listTableReloadView();
    if (auto main = ControllerFunction::mainController())
        main->setDocumentEdited(true);
    if (m_window)
        m_window->close();
}

void ClipEditWindowController::resetMediaPreviewImage(const std::shared_ptr<MediaData>& media)
{
    if (!media || media->isImageData())
        return;
    const auto segments = media->segmentMovies();
    // The picture comes from the first segment. An entry without segments, or one whose frame
    // cannot be read, gets the default image, so the list is not handed a null one. Photo entries
    // returned above and keep theirs.
    QImage preview = segments.empty() ? QImage() : MediaData::thumbnailForTqMovie(segments.front());
    if (preview.isNull())
        preview = SlicedImage::named(QStringLiteral("DefaultImage"));
    media->setPreviewImage(preview);
}

void ClipEditWindowController::resetMediaTrim(const std::shared_ptr<MediaData>& media)
{
    if (auto movie = media ? media->tqmovie() : nullptr)
        movie->setTrimArray({});
}

void ClipEditWindowController::insertMediaArrayToListTable(const MediaList& medias)
{
    auto* table = listTable();
    auto media = importMedia();
    if (!table || !media)
        return;
    // The table is told mode, type and anchor first, because addMediaArrayToList receives just the
    // new entries. applyMarkers sets these itself when chapters are to leave their group: it needs
    // type 3 there, while a chapter would get type 4 here.
    table->setInsertOrMerge(1);
    table->setInsertedType(media->isSubMedia() ? 4 : 3);
    table->setInsertUnderData(media);
    table->addMediaArrayToList(medias);
}

void ClipEditWindowController::mergeMediaArrayToListTable(const MediaList& medias)
{
    auto* table = listTable();
    auto media = importMedia();
    if (!table || !media)
        return;
    // Mode 2 takes the opened entry as the merge target instead of an insertion anchor, and it too
    // has to be set before the entries are handed over.
    table->setInsertOrMerge(2);
    table->setMergeMedia(media);
    table->clipEditControllerMergeMediaArrayToList(medias);
}

void ClipEditWindowController::removeMediaArrayInListTable(const MediaList& medias)
{
    auto* table = listTable();
    if (!table)
        return;
    // The flag stays on for the whole batch and is switched off after it, so later removals by the
    // user run without it.
    table->setIsOnlyMove(true);
    for (const auto& media : medias)
        table->removeSelectedMedia(media);
    table->setIsOnlyMove(false);
}

void ClipEditWindowController::listTableReloadView()
{
    if (auto* table = listTable())
        table->reloadView();
}

std::shared_ptr<LMFFMovieInterface> ClipEditWindowController::movie() const
{
    auto movie = tqMovie();
    return movie ? movie->movie() : nullptr;
}

void ClipEditWindowController::flushPreNextMarkerEnable()
{
    // Neither state is stored. Both are worked out from the selection and the marker list when
    // read, so a change to either has to be announced by hand or the buttons keep their old state.
    CommonFunction::flushObject(this, QStringLiteral("preMarkerEnable"));
    CommonFunction::flushObject(this, QStringLiteral("nextMarkerEnable"));
}

ClipEditWindowController::MarkerList ClipEditWindowController::markerArrayWithoutStartEnd() const
{
    // Fewer than three markers means there is nothing between start and end, and the iterators
    // below would cross. Markers at 0, 10, 25 and 60 s give 10 and 25.
    if (m_markerArray.size() < 3)
        return {};
    return { m_markerArray.begin() + 1, m_markerArray.end() - 1 };
}

std::ptrdiff_t ClipEditWindowController::indexOfSelectedInner() const
{
    const auto selected = selectedMarker();
    const auto inner = markerArrayWithoutStartEnd();
    const auto at = std::find(inner.begin(), inner.end(), selected);
    // Gives -1 both when nothing is selected and when the selection is the start or end marker, so
    // those disable the previous and next buttons alike.
    return selected && at != inner.end() ? at - inner.begin() : -1;
}

bool ClipEditWindowController::preMarkerEnable() const
{
    return indexOfSelectedInner() > 0;
}

bool ClipEditWindowController::nextMarkerEnable() const
{
    const auto index = indexOfSelectedInner();
    // The size is made signed before 1 is taken off, so an empty list gives -1 and not a huge
    // number. With two inner markers, index 0 has a next one and index 1 has none.
    return index >= 0 && index < std::ptrdiff_t(markerArrayWithoutStartEnd().size()) - 1;
}

void ClipEditWindowController::selectInnerMarker(std::ptrdiff_t step)
{
    const auto inner = markerArrayWithoutStartEnd();
    // Also protects the clamp below, whose upper bound would be -1 and lie under the lower one.
    if (inner.empty())
        return;
    // Without a selection the walk counts from the first inner marker; it stops at either end.
    const auto from = std::max<std::ptrdiff_t>(indexOfSelectedInner(), 0);
    // With inner markers at 10 and 25 s and 25 selected, next stays on 25 and previous goes to 10.
    // With nothing selected, previous gives 10 and next gives 25.
    const auto target = inner[size_t(std::clamp<std::ptrdiff_t>(from + step, 0, std::ptrdiff_t(inner.size()) - 1))];
    setSelectedMarker(target);
    seek(target->markTime());
    flushSelectionKeys();
}

void ClipEditWindowController::preMarkerAction()
{
    selectInnerMarker(-1);
}

void ClipEditWindowController::nextMarkerAction()
{
    selectInnerMarker(1);
}

void ClipEditWindowController::flushPlayerStatusImage()
{
    CommonFunction::flushObject(this, QStringLiteral("playPauseImage"));
}

QString ClipEditWindowController::playPauseImageName() const
{
    // The name is separate from the image so that updateControl can compare it with the icon on
    // show without loading a picture.
    return isPlaying() ? QStringLiteral("dvd-pause") : QStringLiteral("dvd-play");
}

QImage ClipEditWindowController::playPauseImage() const
{
    return SlicedImage::named(playPauseImageName());
}

void ClipEditWindowController::flushPlayerProgressTimeStr()
{
    CommonFunction::flushObject(this, QStringLiteral("playTimeString"));
}

QString ClipEditWindowController::playTimeString() const
{
    // Read from the progress view and not from the player, so the text agrees with the bar beside
    // it. A negative duration is shown as zero.
    const fftime current = m_playerProgressView ? m_playerProgressView->currentTime() : 0;
    const fftime duration = m_playerProgressView ? std::max<fftime>(m_playerProgressView->duration(), 0) : 0;
    return QStringLiteral("%1/%2").arg(FFMovieTime2PlayTimeMsStringTransformer::timeText(current),
        CommonFunction::timeStrFromSecond(float(lm_ff_time_to_double(duration))));
}

void ClipEditWindowController::flushPlayerProgress()
{
    if (!m_player)
        return;
    // The progress view is brought up to date first, since the time text and the state of the add
    // button are both computed from its current time.
    showPlayerTime(m_playerProgressView.data());
    flushPlayerProgressTimeStr();
    flushPlayerStatusImage();
    if (m_movieDisplayView)
        m_movieDisplayView->update();
    flushAddMarkButtonEnable();
}

void ClipEditWindowController::flushAddMarkButtonEnable()
{
    CommonFunction::flushObject(this, QStringLiteral("addMarkButtonEnable"));
}

bool ClipEditWindowController::addMarkButtonEnable() const
{
    const fftime current = m_playerProgressView ? m_playerProgressView->currentTime() : 0;
    const fftime second = oneSecond();
    // The limits themselves are allowed: a marker at 10 s blocks 9.5 and 10.5 but not 9 or 11. The
    // start and end markers count too, so in a 60 s video nothing can be added before 1 s or after
    // 59 s.
    return std::none_of(m_markerArray.begin(), m_markerArray.end(), [&](const auto& marker) {
        return marker->markTime() - second < current && current < marker->markTime() + second;
    });
}

void ClipEditWindowController::flushSelectedMarkTimeLabel()
{
    CommonFunction::flushObject(this, QStringLiteral("selectedMarkerTime"));
}

fftime ClipEditWindowController::selectedMarkerTime() const
{
    const auto marker = selectedMarker();
    return marker ? marker->markTime() : 0;
}

void ClipEditWindowController::setSelectedMarkerTime(fftime time)
{
    const auto marker = selectedMarker();
    const auto at = std::find(m_markerArray.begin(), m_markerArray.end(), marker);
    // Only a marker with a neighbour on each side moves: the start and end stay put.
    if (!marker || at == m_markerArray.end() || at == m_markerArray.begin() || at + 1 == m_markerArray.end())
        return;
    const QString key = QStringLiteral("selectedMarkerTime");
    willChangeValueForKey(key);
    // With neighbours at 10 and 25 s, a typed 30 becomes 24 and a typed 5 becomes 11, so the array
    // stays in time order without sorting. If the neighbours are less than two seconds apart the
    // limits cross; min and max stay defined then, which std::clamp would not, and the upper limit
    // wins.
    const fftime lower = (*(at - 1))->markTime() + oneSecond();
    const fftime upper = (*(at + 1))->markTime() - oneSecond();
    marker->setMarkTime(std::min(upper, std::max(lower, time)));
    // Tells the observers after the new time is stored, so the field shows the limited value and
    // not the typed one.
    didChangeValueForKey(key);
    if (m_playerProgressView)
        m_playerProgressView->update();
    flushAddMarkButtonEnable();
}

void ClipEditWindowController::controlTextDidEndEditing()
{
    flushSelectedMarkTimeLabel();
}

void ClipEditWindowController::flushSelectedMarkTimeLabelEnable()
{
    CommonFunction::flushObject(this, QStringLiteral("selectedMarkTimeLabelEnable"));
}

bool ClipEditWindowController::selectedMarkTimeLabelEnable() const
{
    return selectedMarker() != nullptr;
}

void ClipEditWindowController::stepPlayHead(fftime delta)
{
    if (!m_player)
        return;
    // A step left from 0.02 s stops at 0. The duration is raised to at least 0 because the clamp
    // needs its upper bound not to lie below the lower one.
    seek(std::clamp<fftime>(m_player->currentTime() + delta, 0, std::max<fftime>(m_player->duration(), 0)));
}

void ClipEditWindowController::moveLeft()
{
    stepPlayHead(-arrowStep());
}

void ClipEditWindowController::moveRight()
{
    stepPlayHead(arrowStep());
}

void ClipEditWindowController::addMarkButtonAction()
{
    // Never a marker on or within a second of another: the chapter between them would be
    // empty or too short, whatever state the button was left in.
    if (!addMarkButtonEnable())
        return;
    // Taken from the same view that addMarkButtonEnable just read, so the time that was checked is
    // the time that is stored.
    const fftime time = m_playerProgressView ? m_playerProgressView->currentTime() : 0;
    auto marker = std::make_shared<ClipMarker>(time);
    // Finds the first marker later than the new one, which keeps the array sorted: 15 s added to
    // 0, 10, 25 and 60 gets index 2 and lands between 10 and 25.
    size_t index = 0;
    while (index < m_markerArray.size() && m_markerArray[index]->markTime() <= time)
        ++index;
    m_markerArray.insert(m_markerArray.begin() + long(index), marker);
    // The new marker is selected at once, so the time field can fine-tune it. The keys are
    // announced after the insertion because previous and next depend on the marker's place in the
    // list.
    setSelectedMarker(marker);
    flushSelectionKeys();
    flushAddMarkButtonEnable();
    if (m_playerProgressView)
        m_playerProgressView->update();
}

void ClipEditWindowController::removeSelectedMarker()
{
    // Joins the two segments the marker divided: without 10, the markers 0, 10, 25 and 60 s leave
    // the segments 0-25 and 25-60. Time near the removed marker may be free again, so the add
    // button is refreshed as well.
    if (const auto marker = selectedMarker())
        std::erase(m_markerArray, marker);
    if (m_playerProgressView)
        m_playerProgressView->update();
    setSelectedMarker(nullptr);
    flushSelectionKeys();
    flushAddMarkButtonEnable();
}

void ClipEditWindowController::deleteAction()
{
    if (selectedMarker())
        removeSelectedMarker();
}

bool ClipEditWindowController::validateMenuItem(const QAction* item) const
{
    // Commands other than delete, and a null one, are reported as valid.
    if (item && item == m_deleteCommand)
        return selectedMarker() != nullptr;
    return true;
}

void ClipEditWindowController::flushSelectionKeys()
{
    // To be called once the selection and the marker list are both final, since the bound controls
    // read their new values during these announcements.
    flushSelectedMarkTimeLabel();
    flushSelectedMarkTimeLabelEnable();
    flushPreNextMarkerEnable();
}

ClipEditMovieDisplayView* ClipEditWindowController::movieDisplayView() const
{
    return m_movieDisplayView;
}

ClipEditPlayerProgressView* ClipEditWindowController::playerProgressView() const
{
    return m_playerProgressView;
}

QAction* ClipEditWindowController::deleteCommand() const
{
    return m_deleteCommand;
}
