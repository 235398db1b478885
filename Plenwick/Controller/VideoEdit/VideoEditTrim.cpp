// The video sheet's trim list: add, delete, preview and reset, the enabling keys and the two
// time fields of the selected piece.
#include "Controller/VideoEditWindowController.h"

#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/MovieTrimItem.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AppExtention/Convert/VideoEditPlayer.h"
#include "Controller/VideoEdit/VideoEditTransformers.h"
#include "View/VideoEditView/VEPlayerProgressBarView.h"

#include "View/VideoEditView/MenuPictureShowView.h"

#include "Korrafin/Base/LMFunctions.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

double secondsOf(fftime time)
{
    return lm_ff_time_to_double(time);
}

} // namespace

// Each handler holds a weak reference, so the widgets do not keep the controller alive and a
// signal that comes after its release does nothing. The object names are part of the contract:
// bindControls finds addTrimAction, deleteTrimAction and playTrimAction by them.
void VideoEditWindowController::buildTrimTab(QWidget* page)
{
    std::weak_ptr<VideoEditWindowController> weak
        = std::static_pointer_cast<VideoEditWindowController>(shared_from_this());
    auto* row = new QHBoxLayout(page);
    auto button = [&](const char* name, const QString& title, void (VideoEditWindowController::*action)()) {
        auto* control = new QPushButton(title, page);
        control->setObjectName(QString::fromLatin1(name));
        control->setFocusPolicy(Qt::NoFocus);
        QObject::connect(control, &QPushButton::clicked, control, [weak, action] {
            if (auto controller = weak.lock())
                (controller.get()->*action)();
        });
        row->addWidget(control);
        return control;
    };
    button("addTrimAction", QDialog::tr("Add"), &VideoEditWindowController::addTrimAction);
    button("deleteTrimAction", QDialog::tr("Delete"), &VideoEditWindowController::deleteTrimAction);
    auto* preview = button("playTrimAction", QDialog::tr("Preview"), &VideoEditWindowController::playTrimAction);
    preview->setIconSize(QSize(20, 20));
    button("resetTrimAction", QDialog::tr("Reset"), &VideoEditWindowController::resetTrimAction);
    row->addSpacing(16);
    auto field = [&](const char* name, const QString& title) {
        row->addWidget(new QLabel(title, page));
        auto* edit = new QLineEdit(page);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setFixedWidth(90);
        edit->setAlignment(Qt::AlignCenter);
        row->addWidget(edit);
        // Typing belongs to the piece selected when it began, whatever is selected later.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [weak, edit] {
            auto controller = weak.lock();
            if (!controller)
                return;
            // The reference lets the first keystroke store the piece in the controller, and later
            // keystrokes find it set. With nothing selected the target holds an empty weak
            // pointer, which commitTrimTimeField takes for a piece that is gone, not for a missing
            // target.
            auto& target = controller->trimFieldTarget(edit);
            if (!target)
                target = controller->selectedTrimItem();
        });
        // Return and focus leaving the field.
        QObject::connect(edit, &QLineEdit::editingFinished, edit, [weak, edit] {
            auto controller = weak.lock();
            if (!controller)
                return;
            // Commit comes first: it writes the typed time and sets m_doSeek, which
            // controlTextDidEndEditing then uses to decide whether the play head follows.
            controller->commitTrimTimeField(edit);
            controller->controlTextDidEndEditing(edit);
        });
        return edit;
    };
    m_trimStartField = field("trimStartField", QDialog::tr("Start:"));
    m_trimEndFiled = field("trimEndFiled", QDialog::tr("End:"));
    row->addStretch(1);
}

// The index lives in the progress bar and the list in the record, so the two can disagree after
// pieces are removed. An index that is negative, over the limit or past the list gives null, and
// callers take that as no selection.
std::shared_ptr<MovieTrimItem> VideoEditWindowController::selectedTrimItem() const
{
    auto record = tqMovie();
    if (!record || !m_playerProgressBarView)
        return nullptr;
    const int index = m_playerProgressBarView->selectedTrimIndex();
    const auto trims = record->trimArray();
    if (index < 0 || index > kMaxTrimCount - 1 || size_t(index) >= trims.size())
        return nullptr;
    return trims[size_t(index)];
}

// True without a record, but Add stays disabled then because addTrimEnable is false.
bool VideoEditWindowController::trimCountLessThanFive() const
{
    auto record = tqMovie();
    return !record || record->trimArray().size() < size_t(kMaxTrimCount);
}

bool VideoEditWindowController::deleteTrimButtonEnable() const
{
    return m_playerProgressBarView && m_playerProgressBarView->selectedTrimIndex() >= 0
        && m_playerProgressBarView->selectedTrimIndex() < kMaxTrimCount && selectedTrimItem();
}

bool VideoEditWindowController::previewTrimEnable() const
{
    auto record = tqMovie();
    return record && !record->trimArray().empty();
}

// A new piece needs a free second from the play head on. At 10 s both 10 and 11 are tested against
// each piece, ends included, so a piece from 11 to 15 already forbids it, and so does a duration
// of 10.5 s.
bool VideoEditWindowController::addTrimEnable() const
{
    auto record = tqMovie();
    if (!record)
        return false;
    const double t = secondsOf(timelineCurrentTime());
    const double t1 = t + 1;
    for (const auto& trim : record->trimArray()) {
        if ((trim->start() <= t && t <= trim->stop()) || (trim->start() <= t1 && t1 <= trim->stop()))
            return false;
    }
    return t1 <= secondsOf(timelineDuration());
}

fftime VideoEditWindowController::selectedStartTime() const
{
    auto trim = selectedTrimItem();
    return trim ? trim->startTime() : 0;
}

fftime VideoEditWindowController::selectedEndTime() const
{
    auto trim = selectedTrimItem();
    return trim ? trim->stopTime() : 0;
}

void VideoEditWindowController::setSelectedStartTime(fftime time)
{
    setStartTimeOfTrim(selectedTrimItem(), time);
}

void VideoEditWindowController::setSelectedEndTime(fftime time)
{
    setEndTimeOfTrim(selectedTrimItem(), time);
}

// Moves the start and keeps the end. Neighbours are taken by position, so the list must be in time
// order. With the previous piece ending at 4 and this one running from 6 to 10, a typed 2 becomes
// 4 and a typed 12 becomes 9.
void VideoEditWindowController::setStartTimeOfTrim(const std::shared_ptr<MovieTrimItem>& trim, fftime time)
{
    auto record = tqMovie();
    const auto trims = record ? record->trimArray() : TQMovie::TrimList {};
    // A null piece, or one no longer in the record's list, is left alone; this also protects a
    // late commit for a deleted piece.
    const auto at = std::find(trims.begin(), trims.end(), trim);
    if (!trim || at == trims.end())
        return;
    const double seconds = secondsOf(time);
    // Compares the requested time before it is limited, so a request that gets pushed back to the
    // old start still asks for a seek.
    m_doSeek = std::abs(seconds - trim->start()) > 0.001;
    const double lower = at == trims.begin() ? 0 : (*(at - 1))->stop();
    const double stop = trim->stop();
    // The upper limit wins, so the piece keeps its second even after a neighbour moved.
    const double start = std::min(std::max(seconds, lower), stop - 1);
    trim->setStart(start);
    // The stop was read before setStart, so the end stays in place: a start moved from 6 to 4 with
    // the stop at 10 gives a duration of 6.
    trim->setDuration(stop - start);
    if (m_playerProgressBarView)
        m_playerProgressBarView->update();
}

// Moves the end by changing the duration alone. For a piece from 6 to 10 with the next one
// starting at 15, a typed 3 becomes 7 (one second at least) and a typed 20 becomes 15.
void VideoEditWindowController::setEndTimeOfTrim(const std::shared_ptr<MovieTrimItem>& trim, fftime time)
{
    auto record = tqMovie();
    const auto trims = record ? record->trimArray() : TQMovie::TrimList {};
    const auto at = std::find(trims.begin(), trims.end(), trim);
    if (!trim || at == trims.end())
        return;
    const double seconds = secondsOf(time);
    m_doSeek = std::abs(seconds - trim->stop()) > 0.001;
    // The last piece is limited by the player's duration, so a player must be set by then.
    const double upper = at + 1 != trims.end() ? (*(at + 1))->start() : secondsOf(m_player->duration());
    const double stop = std::min(std::max(seconds, trim->start() + 1), upper);
    trim->setDuration(stop - trim->start());
    if (m_playerProgressBarView)
        m_playerProgressBarView->update();
}

// Everything but the start field maps to the end target, so callers must check the field first, as
// commitTrimTimeField does.
std::optional<std::weak_ptr<MovieTrimItem>>& VideoEditWindowController::trimFieldTarget(const QLineEdit* field)
{
    return field == m_trimStartField ? m_trimStartFieldTarget : m_trimEndFieldTarget;
}

// Writes a typed time into its piece and returns whether a living piece was found for it. The
// setters may still limit the value.
bool VideoEditWindowController::commitTrimTimeField(QLineEdit* field)
{
    // Only a typed value is written: the shown text is rounded to whole seconds.
    if (!field || (field != m_trimStartField && field != m_trimEndFiled) || !field->isModified())
        return false;
    // Clearing the mark makes a second commit do nothing, as when a button press is followed by
    // editingFinished. It also lets the key's refresher replace the text again.
    field->setModified(false);
    // A piece deleted since gets nothing; a value set without typing goes to the selection.
    auto& target = trimFieldTarget(field);
    const auto trim = target ? target->lock() : selectedTrimItem();
    // Emptied so that the next typing notes its own piece; the local pointer keeps this one alive
    // for the write below.
    target.reset();
    const fftime time = FFMovieTime2PlayTimeStringTransformer::timeOfText(field->text());
    if (field == m_trimStartField)
        setStartTimeOfTrim(trim, time);
    else
        setEndTimeOfTrim(trim, time);
    return bool(trim);
}

void VideoEditWindowController::commitTrimTimeFields()
{
    // Two separate calls, since joining them with || would skip the end field whenever the start
    // field was written.
    const bool start = commitTrimTimeField(m_trimStartField);
    const bool end = commitTrimTimeField(m_trimEndFiled);
    if (!start && !end)
        return;
    // What comes next (a press, a command) decides where the play head goes.
    m_doSeek = false;
    flushProgressTimeLabel();
}

// Clears both marks of the preview together: m_isPlayTrim picks the button's picture and text, the
// other one belongs to the player. Callers refresh the picture afterwards.
void VideoEditWindowController::endTrimPreview()
{
    m_isPlayTrim = false;
    if (m_player)
        m_player->setIsPreview(false);
}

void VideoEditWindowController::addTrimAction()
{
    if (m_playerProgressBarView)
        m_playerProgressBarView->addTrimAction();
    flushProgressTimeLabel();
    flushPlayerProgressTimeStr();
}

// The label refresh drops an index now past the list before the enabling keys are announced. The
// preview ends because the pieces it was started with have changed.
void VideoEditWindowController::deleteTrimAction()
{
    if (m_playerProgressBarView)
        m_playerProgressBarView->deleteSelectedTrimAction();
    endTrimPreview();
    flushPlayerStatusImage();
    flushProgressTimeLabel();
    flushPlayerProgressTimeStr();
}

// Any other item, and null, counts as enabled.
bool VideoEditWindowController::validateMenuItem(const QAction* item) const
{
    if (item && item == m_deleteCommand)
        return deleteTrimButtonEnable();
    return true;
}

// Toggles on the player's own mark. Turning the preview on starts from the first piece, or from 0
// with none; turning it off changes the marks and leaves the play head where it is.
void VideoEditWindowController::playTrimAction()
{
    if (!m_player)
        return;
    const bool preview = !m_player->isPreview();
    m_player->setIsPreview(preview);
    m_isPlayTrim = preview;
    if (preview) {
        auto record = tqMovie();
        const auto trims = record ? record->trimArray() : TQMovie::TrimList {};
        seek(trims.empty() ? 0 : trims.front()->startTime());
        m_player->play();
    }
    flushPlayerStatusImage();
}

// The list is emptied before the keys are announced, so every refresher already sees no pieces.
// The last call also renews the enabling keys.
void VideoEditWindowController::resetTrimAction()
{
    if (auto record = tqMovie())
        record->setTrimArray({});
    if (m_playerProgressBarView) {
        m_playerProgressBarView->setSelectedTrimIndex(kNoTrimSelection);
        m_playerProgressBarView->update();
    }
    endTrimPreview();
    flushPlayerStatusImage();
    flushProgressTimeLabel();
    flushPlayerProgress();
}

void VideoEditWindowController::controlTextDidEndEditing(QLineEdit* field)
{
    if (!field || (field != m_trimStartField && field != m_trimEndFiled))
        return;
    // Remembered so that flushSelectedTrimStartStop knows whether to seek to the piece's start or
    // to its end.
    m_lastTimeField = field;
    flushSelectedTrimStartStop();
}

void VideoEditWindowController::flushSelectedTrimStartStop()
{
    // Saved first, because the two setters below work out m_doSeek anew from the piece's present
    // times and would overwrite the answer.
    const bool seekNow = m_doSeek;
    // Writing the piece's own times back runs them through the limits again. Without a selection
    // the setters get a null piece and return.
    setSelectedStartTime(selectedStartTime());
    setSelectedEndTime(selectedEndTime());
    if (auto trim = selectedTrimItem(); trim && seekNow) {
        if (m_lastTimeField == m_trimStartField)
            seek(trim->startTime());
        else if (m_lastTimeField == m_trimEndFiled)
            seek(trim->stopTime());
    }
    // Both are spent here, so leaving a field later without typing does not move the play head
    // again.
    m_doSeek = false;
    m_lastTimeField = nullptr;
    if (m_playerProgressBarView)
        m_playerProgressBarView->update();
    flushProgressTimeLabel();
}
