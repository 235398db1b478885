/*
 * Builds the video edit sheet and keeps its controls, its player and the current edit record in
 * step. loadWindow makes the widgets, then the player, then the bindings; updateWindowWithMedia
 * fills the sheet for one media item and windowWillClose lets go of it. State travels by key: a
 * change is announced with flushObject, the observer set up by bindKey calls refreshKey, and the
 * refreshers registered for that key update the controls. The selected tab decides how the
 * previews are laid out and whether the rectangle editor changes the crop or the watermark.
 */
#include "Controller/VideoEditWindowController.h"

#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/MediaSectionItem.h"
#include "AppExtention/Convert/MovieTrimItem.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AppExtention/Convert/VideoEditPlayer.h"
#include "AppExtention/Function/CommonFunction.h"
#include "Controller/MainWindowController.h"
#include "Controller/VideoEdit/VideoEditTransformers.h"
#include "Controller/VideoEdit/WaterMarkTextViewController.h"
#include "ControllerFunction.h"
#include "View/ListEditView/ListRowViews.h"
#include "View/VideoEditView/MenuPictureShowView.h"
#include "View/VideoEditView/VEMoviePlayerDisplayView.h"
#include "View/VideoEditView/VEPlayerCropView.h"
#include "View/VideoEditView/VEPlayerProgressBarView.h"
#include "View/VideoEditView/VideoEditPaintedViews.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMFFMovieEffector.h"
#include "Korrafin/Movie/LMMovieImageInterface.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <cmath>

// Built once, on top of the base class's keys. The names must match the strings given to bindKey
// and flushObject, because a misspelt key is not found at compile time.
const pf::KeyTable& VideoEditWindowController::staticKeyTable()
{
    using C = VideoEditWindowController;
    static const pf::KeyTable table
        = pf::KeyTableBuilder<C>(Super::staticKeyTable())
              .readOnly("currentTimeStr", &C::currentTimeStr)
              .readOnly("currentLeftTimeStr", &C::currentLeftTimeStr)
              .readOnly("playPauseImage", &C::playPauseImage)
              .readOnly("playPreviewImage", &C::playPreviewImage)
              .property("volume", &C::volume, &C::setVolume)
              .readOnly("trimCountLessThanFive", &C::trimCountLessThanFive)
              .readOnly("deleteTrimButtonEnable", &C::deleteTrimButtonEnable)
              .readOnly("previewTrimEnable", &C::previewTrimEnable)
              .readOnly("addTrimEnable", &C::addTrimEnable)
              .property("selectedStartTime", &C::selectedStartTime, &C::setSelectedStartTime)
              .property("selectedEndTime", &C::selectedEndTime, &C::setSelectedEndTime)
              .property("cropRect", &C::cropRect, &C::setCropRect)
              .readOnly("maxCropRect", &C::maxCropRect)
              .property("zoomType", &C::zoomType, &C::setZoomType)
              .property("effectName", &C::effectName, &C::setEffectName)
              .property("rotate", &C::rotate, &C::setRotate)
              .property("saturation", &C::saturation, &C::setSaturation)
              .property("brightness", &C::brightness, &C::setBrightness)
              .property("contrast", &C::contrast, &C::setContrast)
              .property("hue", &C::hue, &C::setHue)
              .property("hflip", &C::hflip, &C::setHflip)
              .property("vflip", &C::vflip, &C::setVflip)
              .property("enableWatermark", &C::enableWatermark, &C::setEnableWatermark)
              .property("watermarkType", &C::watermarkType, &C::setWatermarkType)
              .property("watermarkText", &C::watermarkText, &C::setWatermarkText)
              .property("subtitlePath", &C::subtitlePath, &C::setSubtitlePath)
              .build();
    return table;
}

namespace {

// The order must match the titles and page builders in loadWindow, since one index picks the
// segment, the page and the identifier. The tab checks compare against these same words.
const char* const kTabIdentifiers[] = { "trim", "crop", "watermark", "subtitle", "audio" };

// The play and preview buttons' pictures, drawn in code.
QImage buttonImage(const QString& name)
{
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(230, 230, 230));
    // Matches both preview names, the plain one and the one ending in "stop", so both get the
    // ring.
    const bool preview = name.startsWith(QLatin1String("video_edit_preview"));
    if (preview) {
        painter.setPen(QPen(QColor(230, 230, 230), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(2, 2, 20, 20));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(230, 230, 230));
    }
    if (name.endsWith(QLatin1String("pause"))) {
        painter.drawRect(QRectF(6, 5, 4, 14));
        painter.drawRect(QRectF(14, 5, 4, 14));
    } else if (name.endsWith(QLatin1String("stop"))) {
        painter.drawRect(QRectF(8, 8, 8, 8));
    } else {
        QPainterPath triangle;
        // Shrinks the triangle to sit inside the ring: its corners go from (7,5), (19,12), (7,19)
        // to (10,8), (16,12), (10,16).
        const double inset = preview ? 3 : 0;
        triangle.moveTo(7 + inset, 5 + inset);
        triangle.lineTo(19 - inset, 12);
        triangle.lineTo(7 + inset, 19 - inset);
        triangle.closeSubpath();
        painter.drawPath(triangle);
    }
    return image;
}

// One hook shared by all controllers. A function's static is made on first use, so it can be set
// at any time; while it is empty, chooseFile opens the system dialog.
VideoEditWindowController::FileQuestion& fileQuestionHook()
{
    static VideoEditWindowController::FileQuestion hook;
    return hook;
}

double secondsOf(fftime time)
{
    return lm_ff_time_to_double(time);
}

} // namespace

void VideoEditWindowController::setFileQuestion(FileQuestion question)
{
    fileQuestionHook() = std::move(question);
}

VideoEditWindowController::VideoEditWindowController()
{
    // The list starts with a command entry whose "object" is the load action's name instead of a
    // file path, so the first entry must not be opened as a file.
    m_subtitlePaths.push_back({ { QStringLiteral("object"), QString::fromLatin1(kLoadSubtitleAction) },
        { QStringLiteral("title"), QStringLiteral("Load Subtitle") } });
}

VideoEditWindowController::~VideoEditWindowController() = default;

// Runs in an order that later steps rely on: pages before bindControls, which finds controls by
// name, the player before the bindings, which run at once, and the button search last.
void VideoEditWindowController::loadWindow()
{
    auto self = std::static_pointer_cast<VideoEditWindowController>(shared_from_this());
    // The handlers capture this weak pointer. A strong one would let the sheet's widgets keep the
    // controller alive, which itself holds the sheet.
    std::weak_ptr<VideoEditWindowController> weak = self;
    auto* sheet = new PlayerSheetWindow(weak);
    adoptSheet(sheet, windowNibName(), QCoreApplication::applicationName(), QSize(900, 680), QColor(51, 51, 51),
        QColor(220, 220, 220));

    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    auto* background = new VideoEditBackgroundView(sheet);
    column->addWidget(background);
    auto* content = new QVBoxLayout(background);
    content->setContentsMargins(10, 8, 10, 8);
    content->setSpacing(6);

    // The five segments that pick the settings page.
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    segments->addStretch(1);
    const QString titles[] = { QDialog::tr("Trim"), QDialog::tr("Crop"), QDialog::tr("Watermark"),
        QDialog::tr("Subtitle"), QDialog::tr("Audio") };
    for (int index = 0; index < 5; ++index) {
        auto* segment = new QPushButton(titles[index], background);
        segment->setObjectName(QStringLiteral("editSegment%1").arg(index));
        segment->setCheckable(true);
        // Qt makes auto-exclusive buttons exclude each other within one parent, so all the
        // segments must be children of the same widget.
        segment->setAutoExclusive(true);
        segment->setFocusPolicy(Qt::NoFocus);
        QObject::connect(segment, &QPushButton::clicked, segment, [weak, index] {
            if (auto controller = weak.lock())
                controller->segmentSelectChanged(index);
        });
        m_editSegment.push_back(segment);
        segments->addWidget(segment);
    }
    segments->addStretch(1);
    content->addLayout(segments);

    // Both previews and the rectangle editor share one area, laid out by hand.
    auto* playerArea = new VEPlayerBackgroundView(background);
    playerArea->setObjectName(QStringLiteral("playerArea"));
    playerArea->setMinimumSize(560, 300);
    m_playerArea = playerArea;
    m_originPlayerView = new VEMoviePlayerDisplayView(playerArea);
    m_originPlayerView->setObjectName(QStringLiteral("originPlayerView"));
    m_effectPlayerView = new VEMoviePlayerDisplayView(playerArea);
    m_effectPlayerView->setObjectName(QStringLiteral("effectPlayerView"));
    m_playerCropView = new VEPlayerCropView(playerArea);
    m_playerCropView->setObjectName(QStringLiteral("playerCropView"));
    m_playerCropView->hide();
    m_playerCropView->setChangeHandler([weak] {
        if (auto controller = weak.lock())
            controller->playerCropDidChanged();
    });
    // The three views are placed by hand, so a new size of the area needs the whole placement
    // again.
    QObject::connect(playerArea, &VEPlayerBackgroundView::resized, playerArea, [weak] {
        if (auto controller = weak.lock())
            controller->updateForTabViewSelectedItem();
    });
    content->addWidget(playerArea, 1);

    auto button = [&](QWidget* parent, const char* name, const QString& title, std::function<void()> action) {
        auto* control = new QPushButton(title, parent);
        control->setObjectName(QString::fromLatin1(name));
        control->setFocusPolicy(Qt::NoFocus);
        QObject::connect(control, &QPushButton::clicked, control, [action] { action(); });
        return control;
    };
    auto act = [weak](void (VideoEditWindowController::*method)()) {
        return [weak, method] {
            if (auto controller = weak.lock())
                (controller.get()->*method)();
        };
    };

    auto* transport = new QHBoxLayout;
    auto* playPause
        = button(background, "playOrPausePlayer", QString(), act(&VideoEditWindowController::playOrPausePlayer));
    playPause->setFlat(true);
    playPause->setIconSize(QSize(24, 24));
    auto* currentTime = new QLabel(background);
    currentTime->setObjectName(QStringLiteral("currentTimeStr"));
    m_playerProgressBarView = new VEPlayerProgressBarView(background);
    m_playerProgressBarView->setObjectName(QStringLiteral("playerProgressBarView"));
    m_playerProgressBarView->setFixedHeight(44);
    m_playerProgressBarView->setController(self);
    auto* leftTime = new QLabel(background);
    leftTime->setObjectName(QStringLiteral("currentLeftTimeStr"));
    transport->addWidget(playPause);
    transport->addWidget(currentTime);
    transport->addWidget(m_playerProgressBarView, 1);
    transport->addWidget(leftTime);
    content->addLayout(transport);

    auto* strip = new VECenterBackgroundView(background);
    strip->setFixedHeight(6);
    content->addWidget(strip);

    m_tabview = new VideoEditTabView(background);
    m_tabview->setObjectName(QStringLiteral("tabview"));
    const std::function<void(QWidget*)> builders[] = {
        [this](QWidget* page) { buildTrimTab(page); },
        [this](QWidget* page) { buildCropTab(page); },
        [this](QWidget* page) { buildWatermarkTab(page); },
        [this](QWidget* page) { buildSubtitleTab(page); },
        [this](QWidget* page) { buildAudioTab(page); },
    };
    for (int index = 0; index < 5; ++index) {
        auto* page = new QWidget;
        page->setObjectName(QString::fromLatin1(kTabIdentifiers[index]));
        builders[index](page);
        m_tabview->addTab(page, titles[index]);
    }
    // Connected after the pages are in, because adding the first page already emits currentChanged
    // and would start a layout of a half-built sheet.
    QObject::connect(m_tabview, &QTabWidget::currentChanged, m_tabview, [weak] {
        if (auto controller = weak.lock())
            controller->tabViewDidSelectTabViewItem();
    });
    content->addWidget(m_tabview);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    auto* done
        = button(background, "doneVideoEdit", QDialog::tr("Done"), act(&VideoEditWindowController::doneVideoEdit));
    // A push button in a dialog may be pressed by Return. With both settings off, Return in a time
    // or size field ends the typing without closing the sheet through Done.
    done->setDefault(false);
    done->setAutoDefault(false);
    bottom->addWidget(done);
    content->addLayout(bottom);

    m_deleteCommand = new QAction(QDialog::tr("Delete"), sheet);
    m_deleteCommand->setObjectName(QStringLiteral("delete"));
    m_deleteCommand->setShortcuts({ QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace) });
    // Works while the sheet or any widget in it has the focus. A focused text field takes these
    // keys for its own editing first.
    m_deleteCommand->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(m_deleteCommand, &QAction::triggered, sheet, [weak] {
        auto controller = weak.lock();
        if (!controller)
            return;
        // A time still being typed is written before the piece goes. The enabling is then asked
        // afresh, as the action's own state dates from the last refresh.
        controller->commitTrimTimeFields();
        if (controller->validateMenuItem(controller->m_deleteCommand))
            controller->deleteAction();
    });
    sheet->addAction(m_deleteCommand);

    // Window set-up as the interface file would finish it.
    setUpPlayer(std::make_shared<VideoEditPlayer>());
    m_originPlayerView->setPlayer(m_player);
    m_originPlayerView->setShowOrigin(true);
    m_effectPlayerView->setPlayer(m_player);

    m_watermarkTextController = std::make_shared<WaterMarkTextViewController>();
    // A popup window, so Qt closes it on a click outside. The text controller's view becomes its
    // child and is deleted with it.
    m_textPopover = new QFrame(sheet, Qt::Popup);
    m_textPopover->setObjectName(QStringLiteral("textPopover"));
    auto* popoverLayout = new QVBoxLayout(m_textPopover);
    popoverLayout->addWidget(m_watermarkTextController->view(m_textPopover));

    // Every control must exist by now; a name that is not found would leave its refresher with
    // nothing to update.
    bindControls();
    m_tabview->setCurrentIndex(0);
    m_editSegment.front()->setChecked(true);

    // The buttons take no focus, so a trim time being typed would outlive their press: it is
    // written first, into the piece it was typed for.
    for (QAbstractButton* control : sheet->findChildren<QAbstractButton*>()) {
        QObject::connect(control, &QAbstractButton::pressed, control, [weak] {
            if (auto controller = weak.lock())
                controller->commitTrimTimeFields();
        });
    }
}

// Runs the refresher once to show the present value, then stores it for later changes. One key may
// have several refreshers but is observed once; a second observation would run all of them twice
// per change.
void VideoEditWindowController::bindKey(const QString& key, std::function<void()> refresh)
{
    // Asked before the subscript below creates the entry, after which every key would look known.
    const bool first = m_refreshers.find(key) == m_refreshers.end();
    refresh();
    m_refreshers[key].push_back(std::move(refresh));
    if (!first)
        return;
    std::weak_ptr<pf::Object> weak = weak_from_this();
    // The controller stores this observation itself, so a strong capture would be a cycle and it
    // would not be released.
    m_observations.push_back(observe(key, [weak](pf::Object&, const QString& changed, pf::ChangePhase phase) {
        // The earlier phase is skipped because the getters would still return the old value.
        if (phase != pf::ChangePhase::DidChange)
            return;
        if (auto self = std::static_pointer_cast<VideoEditWindowController>(weak.lock()))
            self->refreshKey(changed);
    }));
}

// Refreshers run in the order they were bound; a key without any is ignored. A refresher must not
// bind the same key again, since the list is being walked.
void VideoEditWindowController::refreshKey(const QString& key)
{
    auto found = m_refreshers.find(key);
    if (found == m_refreshers.end())
        return;
    for (const auto& refresh : found->second)
        refresh();
}

// The refreshers may capture this directly: the controller holds them itself and they are reached
// through it. Each one looks for its control every time and does nothing when it is gone.
void VideoEditWindowController::bindControls()
{
    auto label = [this](const char* name) { return control<QLabel>(QString::fromLatin1(name)); };
    bindKey(QStringLiteral("currentTimeStr"), [this, label] {
        if (auto* field = label("currentTimeStr"))
            field->setText(currentTimeStr());
    });
    bindKey(QStringLiteral("currentLeftTimeStr"), [this, label] {
        if (auto* field = label("currentLeftTimeStr"))
            field->setText(currentLeftTimeStr());
    });
    bindKey(QStringLiteral("playPauseImage"), [this] {
        auto* play = control<QPushButton>(QStringLiteral("playOrPausePlayer"));
        const QString name = playPauseImageName();
        // Announced on every frame: only a changed state gets a new icon.
        if (play && play->property("imageName").toString() != name) {
            play->setIcon(QIcon(QPixmap::fromImage(buttonImage(name))));
            play->setProperty("imageName", name);
        }
    });
    bindKey(QStringLiteral("playPreviewImage"), [this] {
        auto* preview = control<QPushButton>(QStringLiteral("playTrimAction"));
        const QString name = playPreviewImageName();
        if (preview && preview->property("imageName").toString() != name) {
            preview->setIcon(QIcon(QPixmap::fromImage(buttonImage(name))));
            preview->setProperty("imageName", name);
            // The text can change along with the picture because both names come from
            // m_isPlayTrim, so a new name means a new text too.
            preview->setText(m_isPlayTrim ? QDialog::tr("Stop Preview") : QDialog::tr("Preview"));
        }
    });
    // Add needs both keys.
    const auto addEnabled = [this] {
        if (auto* add = control<QPushButton>(QStringLiteral("addTrimAction")))
            add->setEnabled(addTrimEnable() && trimCountLessThanFive());
    };
    bindKey(QStringLiteral("addTrimEnable"), addEnabled);
    bindKey(QStringLiteral("trimCountLessThanFive"), addEnabled);
    bindKey(QStringLiteral("deleteTrimButtonEnable"), [this] {
        // One answer for the button and the keyboard command, so that neither works while the
        // other is off.
        const bool on = deleteTrimButtonEnable();
        if (auto* remove = control<QPushButton>(QStringLiteral("deleteTrimAction")))
            remove->setEnabled(on);
        if (m_deleteCommand)
            m_deleteCommand->setEnabled(on);
    });
    bindKey(QStringLiteral("previewTrimEnable"), [this] {
        if (auto* preview = control<QPushButton>(QStringLiteral("playTrimAction")))
            preview->setEnabled(previewTrimEnable());
    });
    // A field keeps what is being typed into it; once written (or never typed) it shows the
    // selected piece again, also while it has the focus.
    bindKey(QStringLiteral("selectedStartTime"), [this] {
        if (m_trimStartField && !m_trimStartField->isModified()) {
            m_trimStartField->setText(FFMovieTime2PlayTimeStringTransformer::timeText(selectedStartTime()));
            // Enabled state follows the selection, but like the text it waits until typed input
            // has been written.
            m_trimStartField->setEnabled(bool(selectedTrimItem()));
        }
    });
    bindKey(QStringLiteral("selectedEndTime"), [this] {
        if (m_trimEndFiled && !m_trimEndFiled->isModified()) {
            m_trimEndFiled->setText(FFMovieTime2PlayTimeStringTransformer::timeText(selectedEndTime()));
            m_trimEndFiled->setEnabled(bool(selectedTrimItem()));
        }
    });
    bindKey(QStringLiteral("volume"), [this] {
        if (m_volumeSlider) {
            // Without the block, setValue would come back through valueChanged and store the
            // rounded slider value. A volume of 1.234 typed as 123.4 would turn into 1.23.
            const QSignalBlocker block(m_volumeSlider);
            m_volumeSlider->setValue(int(std::lround(m_volume * 100)));
        }
        if (m_volumeField)
            m_volumeField->setText(QString::asprintf("%.0f", double(m_volume) * 100));
    });
    bindSettingControls();
}

void VideoEditWindowController::buildAudioTab(QWidget* page)
{
    std::weak_ptr<VideoEditWindowController> weak
        = std::static_pointer_cast<VideoEditWindowController>(shared_from_this());
    auto* row = new QHBoxLayout(page);
    row->addWidget(new QLabel(QDialog::tr("Audio track:"), page));
    m_audioTrackPopBtn = new QComboBox(page);
    m_audioTrackPopBtn->setObjectName(QStringLiteral("audioTrackPopBtn"));
    QObject::connect(m_audioTrackPopBtn, &QComboBox::activated, m_audioTrackPopBtn, [weak](int index) {
        auto controller = weak.lock();
        // The row's data is used and not the row number, since the "All Tracks" row carries
        // kAllTracksTag.
        if (controller && controller->m_audioTrackPopBtn)
            controller->submenuStreamsItemAction(controller->m_audioTrackPopBtn->itemData(index).toInt());
    });
    row->addWidget(m_audioTrackPopBtn);
    row->addSpacing(20);
    row->addWidget(new QLabel(QDialog::tr("Volume:"), page));
    m_volumeSlider = new QSlider(Qt::Horizontal, page);
    m_volumeSlider->setObjectName(QStringLiteral("volumeSlider"));
    // Percent, so 300 is a factor of 3.0, the same upper limit that changeVolumeUseField applies
    // to typed values.
    m_volumeSlider->setRange(0, 300);
    QObject::connect(m_volumeSlider, &QSlider::valueChanged, m_volumeSlider, [weak](int value) {
        if (auto controller = weak.lock()) {
            // setVolume stores and announces the factor; the next call then hands the stored value
            // to the engine, so the two must stay in this order.
            controller->setVolume(float(value) / 100.0f);
            controller->changeVolumeUseSlider();
        }
    });
    row->addWidget(m_volumeSlider, 1);
    m_volumeField = new QLineEdit(page);
    m_volumeField->setObjectName(QStringLiteral("volumeField"));
    m_volumeField->setFixedWidth(60);
    QObject::connect(m_volumeField, &QLineEdit::editingFinished, m_volumeField, [weak] {
        auto controller = weak.lock();
        // Text that is not a number reads as 0 and so sets the volume to 0.
        if (controller && controller->m_volumeField)
            controller->changeVolumeUseField(controller->m_volumeField->text().toFloat());
    });
    row->addWidget(m_volumeField);
    row->addWidget(new QLabel(QStringLiteral("%"), page));
    row->addStretch(1);
}

// Opening and closing.

void VideoEditWindowController::updateWindowWithMedia(const std::shared_ptr<MediaData>& media)
{
    QDialog* sheet = window();
    if (!media || sheet->isVisible())
        return;
    m_media = media;
    auto movie = media->tqmovie();
    // A section's bounds become the record's trim range. This has to happen before setTqMovie,
    // which copies the range into the player.
    if (auto section = media->sectionItem(); movie && section) {
        movie->setTrimStart(section->startTimeInMedia());
        movie->setTrimStop(section->endTimeInMedia());
    }
    m_importMovieStart = movie ? movie->trimStart() : 0;
    m_importMovieStop = movie ? movie->trimStop() : 0;
    setTqMovie(movie);
    m_isPlayTrim = false;
    initCropFileds();

    m_editSegment.front()->setChecked(true);
    segmentSelectChanged(0);
    flushMovieAttribute();
    updateForTabViewSelectedItem();
    updateAudioTrackVolumePopBtn();
    // The volume is read from the engine for each item, so the value of the item edited before
    // does not carry over. Without an engine movie it is 1.0, shown as 100.
    auto engine = this->movie();
    m_volume = engine ? float(engine->volume()) : 1.0f;
    CommonFunction::flushObject(this, QStringLiteral("volume"));

    openOnMainWindow(Qt::Sheet);
    if (m_playerProgressBarView) {
        // The bar needs its duration before the labels are refreshed: the remaining time and
        // addTrimEnable are both worked out from the bar's values.
        m_playerProgressBarView->setDuration(m_player->duration());
        m_playerProgressBarView->setCurrentTime(0);
    }
    playFromStart();
    flushProgressTimeLabel();
    flushPlayerProgressTimeStr();
    flushPlayerStatusImage();
}

void VideoEditWindowController::doneVideoEdit()
{
    if (m_window)
        m_window->close();
}

// Takes the sheet apart while the record and the media are still set. Field commits, the labels
// and the list rows all read them, so they are released near the end.
void VideoEditWindowController::windowWillClose()
{
    if (!m_window)
        return;
    // Ends field editing, which stores the field's value.
    if (QWidget* focus = m_window->focusWidget(); focus && focus != m_window)
        focus->clearFocus();
    m_window->setFocus(Qt::OtherFocusReason);
    pause();
    // The selection goes after the focus has left, because ending a time field still works on the
    // selected piece.
    if (m_playerProgressBarView)
        m_playerProgressBarView->setSelectedTrimIndex(kNoTrimSelection);
    endTrimPreview();
    seek(0);
    flushPlayerStatusImage();
    flushProgressTimeLabel();

    auto main = ControllerFunction::mainController();
    if (main)
        main->changeCapacityValue();
    if (m_media) {
        if (auto row = m_media->mediaDataView())
            row->updateMediaTimeAfterVideoEdit();
        // An item inside a group also changes the group's total, so the group's row is refreshed
        // as well. Either row may be missing.
        if (m_media->isSubMedia()) {
            auto group = m_media->superMediaData();
            if (auto groupRow = group ? group->mediaDataView() : nullptr)
                groupRow->updateMediaTimeAfterVideoEdit();
        }
    }
    if (m_textPopover)
        m_textPopover->hide();
    // From here on the getters see no record and answer with their empty values.
    setTqMovie(nullptr);
    m_media = nullptr;
    if (main)
        main->setDocumentEdited(true);
}

// Tabs and layout.

void VideoEditWindowController::segmentSelectChanged(int segment)
{
    if (!m_tabview)
        return;
    const int index = segment >= 0 && segment < 4 ? segment : 4;
    if (size_t(index) < m_editSegment.size() && m_editSegment[size_t(index)])
        m_editSegment[size_t(index)]->setChecked(true);
    // The tab widget emits currentChanged for a real change. When the tab is already current, the
    // handler is called by hand so that the layout is still renewed.
    if (m_tabview->currentIndex() == index)
        tabViewDidSelectTabViewItem();
    else
        m_tabview->selectIdentifier(QString::fromLatin1(kTabIdentifiers[index]));
}

void VideoEditWindowController::tabViewDidSelectTabViewItem()
{
    if (m_playerProgressBarView)
        m_playerProgressBarView->update();
    updateForTabViewSelectedItem();
}

// Without a tab widget the identifier is empty and matches none of the tabs, so the layout code
// takes the plain preview path.
QString VideoEditWindowController::currentEditType() const
{
    return m_tabview ? m_tabview->selectedIdentifier() : QString();
}

bool VideoEditWindowController::currentEditTypeIsString(const QString& identifier) const
{
    return currentEditType() == identifier;
}

bool VideoEditWindowController::isEditWaterMark() const
{
    return currentEditTypeIsString(QStringLiteral("watermark"));
}

// Lays out the previews for the current tab: original and result side by side for cropping, the
// result alone otherwise. It runs on tab changes and on each resize, and does nothing until the
// views exist.
void VideoEditWindowController::updateForTabViewSelectedItem()
{
    if (!m_playerArea || !m_originPlayerView || !m_effectPlayerView)
        return;
    const QRectF area = m_playerArea->rect();
    const auto frame = m_player ? m_player->currentMovieImage() : nullptr;
    QRectF output(QPointF(0, 0), frame ? frame->outputSize() : QSizeF());
    const QRectF origin(QPointF(0, 0), frame ? frame->originSize() : QSizeF());
    // Before a frame has been delivered there is no size. The output falls back to the original
    // size, then to 160 by 90, so that the fitting has a proportion to work with.
    if (output.isEmpty())
        output = origin;
    if (output.isEmpty())
        output = QRectF(0, 0, 160, 90);
    if (currentEditTypeIsString(QStringLiteral("crop"))) {
        // Each half loses 6 at every side and is moved 2 towards the middle. An area 600 wide
        // gives the left box 8 to 296 and the right box 304 to 592, which is 8 at both edges and 8
        // between them.
        const QRectF left
            = QRectF(area.x(), area.y(), area.width() / 2, area.height()).adjusted(6, 6, -6, -6).translated(2, 0);
        const QRectF right = QRectF(area.x() + area.width() / 2, area.y(), area.width() / 2, area.height())
                                 .adjusted(6, 6, -6, -6)
                                 .translated(-2, 0);
        m_originPlayerView->setGeometry(CommonFunction::scaleRectIn(origin.isEmpty() ? output : origin, left).toRect());
        m_effectPlayerView->setGeometry(CommonFunction::scaleRectIn(output, right).toRect());
        m_originPlayerView->show();
    } else {
        m_originPlayerView->hide();
        m_effectPlayerView->setGeometry(CommonFunction::scaleRectIn(output, area).toRect());
    }
    m_originPlayerView->update();
    m_effectPlayerView->update();
    // Last, because the editor is placed from the geometry the previews have just been given.
    updatePlayCropViewPlace();
}

// Puts the rectangle editor over the picture it edits: the original on the crop tab, the result on
// the watermark tab while the watermark is on. On other tabs, or without a record, it is hidden.
void VideoEditWindowController::updatePlayCropViewPlace()
{
    if (!m_playerCropView)
        return;
    // Hidden unless placed below; it is hidden only at the end, so that an editor placed again
    // in the middle of its own drag or nudge keeps the mouse and the keyboard.
    bool shown = false;
    // Reset on each pass, so a lock set for a watermark does not stay on when the crop tab is
    // opened.
    m_playerCropView->setOnlyMove(false);
    CommonFunction::flushObject(this, QStringLiteral("playerCropView"));
    auto record = tqMovie();
    if (!record) {
        m_playerCropView->hide();
        return;
    }
    if (currentEditTypeIsString(QStringLiteral("crop"))) {
        // The picture is fitted inside the preview's own rectangle and then moved by the preview's
        // position, because the editor is a sibling of the preview and needs coordinates of the
        // shared area.
        const QRectF fitted = CommonFunction::scaleRectIn(
            QRectF(QPointF(0, 0), validOriginVideoSize()), QRectF(m_originPlayerView->rect()));
        m_playerCropView->setGeometry(fitted.translated(m_originPlayerView->pos()).toRect());
        // Must follow setGeometry: the conversion divides by the video size and multiplies by the
        // editor's current size.
        m_playerCropView->setCropRect(mediaCropToCropViewWithFrame(cropRect(), false));
        shown = true;
    } else if (isEditWaterMark()) {
        if (record->enableWatermark()) {
            const QRectF fitted = CommonFunction::scaleRectIn(
                QRectF(QPointF(0, 0), validVideoOutputSize()), QRectF(m_effectPlayerView->rect()));
            m_playerCropView->setGeometry(fitted.translated(m_effectPlayerView->pos()).toRect());
            // Watermark rectangles are in output pixels, hence the other size in the fitting and
            // the true flag here.
            m_playerCropView->setCropRect(mediaCropToCropViewWithFrame(record->realWatermarkRect(), true));
            m_playerCropView->setOnlyMove(record->watermarkType() == 1);
            shown = true;
        }
        if (m_player && !m_player->isPlay()) {
            // A player that is not playing is asked to renew its picture, from the event loop and
            // not inside this layout pass. The weak pointer covers a player released before the
            // timer fires.
            std::weak_ptr<MoviePlayer> player = m_player;
            QTimer::singleShot(1, m_playerCropView, [player] {
                if (auto live = player.lock())
                    live->updateCurrentImage();
            });
        }
    }
    if (shown) {
        m_playerCropView->show();
        // The editor shares its area with both previews and has to lie on top to be seen and to
        // get the mouse.
        m_playerCropView->raise();
        // The drawing style follows the tab.
        m_playerCropView->update();
    } else {
        m_playerCropView->hide();
    }
}

// The rectangle editor.

QRectF VideoEditWindowController::mediaCropToCropViewWithFrame(const QRectF& rect, bool forWaterMark) const
{
    const QSizeF z = forWaterMark ? validVideoOutputSize() : validOriginVideoSize();
    const QSizeF b = m_playerCropView ? QSizeF(m_playerCropView->size()) : QSizeF();
    // At least 1, since the size is empty without a movie and the division below would fail.
    const double zw = std::max(z.width(), 1.0);
    const double zh = std::max(z.height(), 1.0);
    return QRectF(rect.x() / zw * b.width(), rect.y() / zh * b.height(), rect.width() / zw * b.width(),
        rect.height() / zh * b.height());
}

// The way back from the editor to video pixels; in the same setting (48, 27, 240, 135) gives (192,
// 108, 960, 540). An empty video size gives an empty rectangle.
QRectF VideoEditWindowController::cropViewRectToMediaCrop(const QRectF& rect, bool forWaterMark) const
{
    const QSizeF z = forWaterMark ? validVideoOutputSize() : validOriginVideoSize();
    const QSizeF b = m_playerCropView ? QSizeF(m_playerCropView->size()) : QSizeF();
    // Guards against an editor that has no size yet.
    const double bw = std::max(b.width(), 1.0);
    const double bh = std::max(b.height(), 1.0);
    return QRectF(rect.x() / bw * z.width(), rect.y() / bh * z.height(), rect.width() / bw * z.width(),
        rect.height() / bh * z.height());
}

// Stores what the user has dragged. The flag must agree with the tab, because the crop is measured
// in original pixels and the watermark in output pixels.
void VideoEditWindowController::playerCropDidChanged()
{
    if (!m_playerCropView)
        return;
    if (currentEditTypeIsString(QStringLiteral("crop"))) {
        setCropRect(cropViewRectToMediaCrop(m_playerCropView->cropRect(), false));
    } else if (isEditWaterMark()) {
        if (auto record = tqMovie()) {
            record->setRealWatermarkRect(cropViewRectToMediaCrop(m_playerCropView->cropRect(), true));
            updateWatermarkRect();
        }
    }
}

// Player and display.

void VideoEditWindowController::flushPlayerProgress()
{
    showPlayerTime(m_playerProgressBarView.data());
    flushPlayerProgressTimeStr();
    flushPlayerStatusImage();
    if (m_originPlayerView)
        m_originPlayerView->update();
    if (m_effectPlayerView)
        m_effectPlayerView->update();
}

// Announces every key whose answer depends on the play head or on the list of pieces.
// addTrimEnable belongs here because it changes as the play head passes over pieces.
void VideoEditWindowController::flushPlayerProgressTimeStr()
{
    for (const char* key : { "currentTimeStr", "currentLeftTimeStr", "previewTrimEnable", "deleteTrimButtonEnable",
             "trimCountLessThanFive", "addTrimEnable" })
        CommonFunction::flushObject(this, QString::fromLatin1(key));
}

void VideoEditWindowController::flushPlayerStatusImage()
{
    CommonFunction::flushObject(this, QStringLiteral("playPreviewImage"));
    CommonFunction::flushObject(this, QStringLiteral("playPauseImage"));
}

// Renews both time fields, then makes the selection valid: index 2 with two pieces left is past
// the end and becomes kNoTrimSelection.
void VideoEditWindowController::flushProgressTimeLabel()
{
    CommonFunction::flushObject(this, QStringLiteral("selectedStartTime"));
    CommonFunction::flushObject(this, QStringLiteral("selectedEndTime"));
    if (m_playerProgressBarView) {
        auto record = tqMovie();
        const size_t count = record ? record->trimArray().size() : 0;
        if (m_playerProgressBarView->selectedTrimIndex() < 0
            || size_t(m_playerProgressBarView->selectedTrimIndex()) >= count)
            m_playerProgressBarView->setSelectedTrimIndex(kNoTrimSelection);
        m_playerProgressBarView->update();
    }
}

// Taken from the bar and not from the player, so the labels agree with the position that is drawn.
fftime VideoEditWindowController::timelineCurrentTime() const
{
    return m_playerProgressBarView ? m_playerProgressBarView->currentTime() : 0;
}

fftime VideoEditWindowController::timelineDuration() const
{
    return m_playerProgressBarView ? m_playerProgressBarView->duration() : 0;
}

QString VideoEditWindowController::currentTimeStr() const
{
    return CommonFunction::timeStrFromSecond(float(secondsOf(timelineCurrentTime())));
}

QString VideoEditWindowController::currentLeftTimeStr() const
{
    // Held at 0, so a play head slightly past the end does not put a second minus sign after the
    // fixed one.
    const double left = std::max(secondsOf(timelineDuration() - timelineCurrentTime()), 0.0);
    return QStringLiteral("-%1").arg(CommonFunction::timeStrFromSecond(float(left)));
}

// The name stands for the state: the refresher compares names to see whether a new picture is
// needed, and buttonImage picks the shape from the ending.
QString VideoEditWindowController::playPauseImageName() const
{
    return isPlaying() ? QStringLiteral("video_edit_pause") : QStringLiteral("video_edit_play");
}

QImage VideoEditWindowController::playPauseImage() const
{
    return buttonImage(playPauseImageName());
}

QString VideoEditWindowController::playPreviewImageName() const
{
    return m_isPlayTrim ? QStringLiteral("video_edit_preview_stop") : QStringLiteral("video_edit_preview");
}

QImage VideoEditWindowController::playPreviewImage() const
{
    return buttonImage(playPreviewImageName());
}

// Crop size fields.

void VideoEditWindowController::initCropFileds()
{
    if (m_cropWidthField)
        m_cropWidthField->setText(QString::asprintf("%.0f", double(cropRectWidth())));
    if (m_cropHeightField)
        m_cropHeightField->setText(QString::asprintf("%.0f", double(cropRectHeight())));
}

// The editor's smallest frame in video pixels. With a minimum of 20, an editor 480 wide and a
// video 1920 wide it is 20 * 1920 / 480 = 80. typedCropSide uses this width-based value for both
// sides.
float VideoEditWindowController::minLengthOfCropToVideo() const
{
    const double viewWidth = m_playerCropView ? std::max(m_playerCropView->width(), 1) : 1;
    const float length = m_playerCropView ? m_playerCropView->minFrameLength() : 20;
    return float(length * validOriginVideoSize().width() / viewWidth);
}

void VideoEditWindowController::cropWidthChanged(float width)
{
    typedCropSide(width, true);
}

void VideoEditWindowController::cropHeightChanged(float height)
{
    typedCropSide(height, false);
}

// Applies one typed side and keeps the top left corner. The value is limited first, then the other
// side follows if the proportion is kept, and last the fields are rewritten.
void VideoEditWindowController::typedCropSide(float side, bool isWidth)
{
    if (!tqMovie())
        return;
    const QRectF crop = cropRect();
    const QRectF frame = maxCropRect();
    // The room runs from the crop's own corner to the edge of the frame: a crop starting at 480 in
    // a frame 1920 wide may be 1440 wide.
    const double roomWidth = frame.width() - crop.x();
    const double roomHeight = frame.height() - crop.y();
    const auto limited = [this](float value, double room) {
        // The minimum is tested first, so a typed 0 or a negative number becomes the smallest
        // allowed side.
        if (value < minLengthOfCropToVideo())
            return double(minLengthOfCropToVideo());
        return value > room ? room : double(value);
    };
    QSizeF size = crop.size();
    if (isWidth)
        size.setWidth(limited(side, roomWidth));
    else
        size.setHeight(limited(side, roomHeight));
    // Keep Aspect keeps the crop's proportion: the other side follows, and both shrink
    // together where the other side has no room.
    if (zoomType() == kKeepAspectZoomType && !crop.isEmpty()) {
        const double ratio = crop.height() / crop.width();
        if (isWidth)
            size.setHeight(size.width() * ratio);
        else
            size.setWidth(size.height() / ratio);
        // Take a crop of 960 by 540 at (0, 540) in a 1920 by 1080 frame. A typed width of 1200
        // asks for a height of 675 where 540 is free, so both sides shrink by 0.8 to 960 by 540.
        // The 1.0 keeps this step from enlarging anything.
        size *= std::min({ 1.0, roomWidth / size.width(), roomHeight / size.height() });
    }
    setCropRect(QRectF(crop.topLeft(), size));
    // Shows what was really stored, which may differ from what was typed.
    initCropFileds();
}

// Audio.

void VideoEditWindowController::updateAudioTrackVolumePopBtn()
{
    if (!m_media || !m_audioTrackPopBtn)
        return;
    const QSignalBlocker block(m_audioTrackPopBtn);
    m_audioTrackPopBtn->clear();
    auto engine = movie();
    const QStringList streams = engine ? engine->audioStreams() : QStringList();
    for (int index = 0; index < streams.size(); ++index)
        m_audioTrackPopBtn->addItem(QStringLiteral("Audio Track %1").arg(index + 1), index);
    m_audioTrackPopBtn->addItem(QStringLiteral("All Tracks"), kAllTracksTag);
    // A stored tag that matches no row gives -1, and the box then shows no selection.
    m_audioTrackPopBtn->setCurrentIndex(m_audioTrackPopBtn->findData(int(m_media->audioTreamTag())));
    m_audioTrackPopBtn->setToolTip(QStringLiteral("Track"));
}

void VideoEditWindowController::submenuStreamsItemAction(int tag)
{
    // Choosing the current track again is ignored, which avoids a needless seek.
    if (!m_media || tag == m_media->audioTreamTag())
        return;
    if (auto engine = movie()) {
        if (tag == kAllTracksTag) {
            if (!engine->audioStreams().isEmpty())
                engine->setSelectAudioStreams(LMIndexSet(std::set<int64_t> { 0 }));
        } else {
            engine->setSelectAudioStreams(LMIndexSet(std::set<int64_t> { tag }));
        }
    }
    // Seeks to where the play head already is, once the engine has its new selection, so the
    // position does not change for the user.
    seek(timelineCurrentTime());
    m_media->setAudioTreamTag(tag);
}

// Stores and announces the factor without touching the engine or limiting the value. Code that
// sets it through the key has to call changeVolumeUseSlider for it to reach the engine.
void VideoEditWindowController::setVolume(float volume)
{
    m_volume = volume;
    CommonFunction::flushObject(this, QStringLiteral("volume"));
}

void VideoEditWindowController::changeVolumeUseSlider()
{
    if (auto engine = movie())
        engine->setVolume(m_volume);
}

void VideoEditWindowController::changeVolumeUseField(float percent)
{
    // Percent to factor: 250 gives 2.5, 500 is held at 3.0 and -5 at 0.
    m_volume = std::clamp(percent / 100.0f, 0.0f, 3.0f);
    // Comparisons with NaN are false, so std::clamp lets it through; Qt also reads the text "nan"
    // as a number. It has to be caught separately.
    if (std::isnan(m_volume))
        m_volume = 0;
    if (auto engine = movie())
        engine->setVolume(m_volume);
    // Writes the limited value back into the field and the slider, so a typed 500 is shown as 300.
    CommonFunction::flushObject(this, QStringLiteral("volume"));
}

// Model facade.

std::shared_ptr<VideoEditPlayer> VideoEditWindowController::player() const
{
    return std::static_pointer_cast<VideoEditPlayer>(m_player);
}

// Gives the player the record's trim range before the base class takes the record. On null, as
// when the sheet closes, the player keeps its last range.
void VideoEditWindowController::setTqMovie(const std::shared_ptr<TQMovie>& movie)
{
    if (const auto edit = player(); edit && movie) {
        edit->setOldMovieTrimStart(movie->trimStart());
        edit->setOldMovieTrimStop(movie->trimStop());
    }
    PlayerSheetController::setTqMovie(movie);
}

// Null without a record and also for a movie of another kind, so callers have to test the result.
std::shared_ptr<LMFFMovie> VideoEditWindowController::movie() const
{
    auto record = tqMovie();
    return record ? std::dynamic_pointer_cast<LMFFMovie>(record->movie()) : nullptr;
}

std::shared_ptr<LMFFMovieEffector> VideoEditWindowController::effector() const
{
    auto record = tqMovie();
    return record ? record->movie_effector() : nullptr;
}

// Empty without an engine movie. The rectangle conversions and the minimum crop length build on
// this size.
QSizeF VideoEditWindowController::validOriginVideoSize() const
{
    auto engine = movie();
    return engine ? engine->videoSize() : QSizeF();
}

QSizeF VideoEditWindowController::validVideoOutputSize() const
{
    auto settings = effector();
    return settings ? settings->outputVideoSize() : QSizeF();
}

// Asks the hook if one is set, otherwise the system dialog. The title also names the filter:
// "Subtitle" with *.srt and *.ass gives "Subtitle (*.srt *.ass)". Qt returns an empty string when
// the user cancels.
QString VideoEditWindowController::chooseFile(const QString& title, const QStringList& patterns)
{
    if (const auto& hook = fileQuestionHook())
        return hook(m_window, title, patterns);
    return QFileDialog::getOpenFileName(
        m_window, title, QString(), QStringLiteral("%1 (%2)").arg(title, patterns.join(QLatin1Char(' '))));
}

// Views.

VEPlayerProgressBarView* VideoEditWindowController::playerProgressBarView() const
{
    return m_playerProgressBarView;
}

VEMoviePlayerDisplayView* VideoEditWindowController::originPlayerView() const
{
    return m_originPlayerView;
}

VEMoviePlayerDisplayView* VideoEditWindowController::effectPlayerView() const
{
    return m_effectPlayerView;
}

VEPlayerCropView* VideoEditWindowController::playerCropView() const
{
    return m_playerCropView;
}

VideoEditTabView* VideoEditWindowController::tabview() const
{
    return m_tabview;
}

MenuPictureShowView* VideoEditWindowController::watermarkShowView() const
{
    return m_watermarkShowView;
}

// The frame around the text controller's view. windowWillClose hides it, since it is a window of
// its own.
QFrame* VideoEditWindowController::textPopover() const
{
    return m_textPopover;
}

// Its modified mark tells whether typed text still waits to be written; Qt clears the mark on
// setText, so replacing the text from code drops that input.
QLineEdit* VideoEditWindowController::trimStartField() const
{
    return m_trimStartField;
}

QLineEdit* VideoEditWindowController::trimEndFiled() const
{
    return m_trimEndFiled;
}

// Its enabled state follows the deleteTrimButtonEnable key, and the handler in loadWindow checks
// again before it deletes.
QAction* VideoEditWindowController::deleteCommand() const
{
    return m_deleteCommand;
}
