// The video sheet's edit settings: crop and zoom, colour effect, rotation and flips, and the
// watermark. Every key reads the live value of the edit record or its effector; every write
// goes straight there, refreshes the preview and re-announces the keys that follow from it.
#include "Controller/VideoEditWindowController.h"

#include "AppExtention/Convert/TQMovie.h"
#include "AppExtention/Convert/VideoEditPlayer.h"
#include "AppExtention/Function/CommonFunction.h"
#include "Controller/VideoEdit/WaterMarkTextViewController.h"
#include "View/VideoEditView/MenuPictureShowView.h"
#include "View/VideoEditView/VEPlayerProgressBarView.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Effect/EffectManager.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMFFMovieEffector.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QFontMetricsF>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace {

// Announces the keys one after another in the order given. A null object isn't checked for here,
// and the keys must be Latin-1 literals that match the names used in bindSettingControls, since a
// binding hangs on the exact spelling.
void flushKeys(pf::Object* object, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        CommonFunction::flushObject(object, QString::fromLatin1(key));
}

// The limits go out with the values because they depend on each other: the largest width is
// measured from the current X, and the largest X from the current width. Moving the watermark
// right by 20 therefore shrinks its width limit by 20.
void flushWatermarkRectKeys(pf::Object* object)
{
    flushKeys(object,
        { "watermarkPointX", "watermarkPointY", "watermarkImageDisplayWidth", "watermarkImageDisplayHeight",
            "maxWatermarkPointX", "maxWatermarkPointY", "maxWatermarkImageDisplayWidth",
            "maxWatermarkImageDisplayHeight" });
}

// The integer part of the rotation, as the rotate buttons count it.
int wholeDegrees(float rotate)
{
    // The added 0.1 absorbs float error just below a whole degree: 89.95 becomes 90.05 and counts
    // as 90, while 89.5 becomes 89.6 and still counts as 89.
    return int(std::trunc(rotate + 0.1f));
}

} // namespace

// Crop and zoom.

QRectF VideoEditWindowController::cropRect() const
{
    auto settings = effector();
    return settings ? settings->cropRect() : QRectF();
}

// The one way in for crop changes: the X, Y, width and height setters read the current rectangle,
// alter one part and come through here. Without an effector nothing is stored and nothing is
// refreshed.
void VideoEditWindowController::setCropRect(const QRectF& rect)
{
    auto settings = effector();
    if (!settings)
        return;
    settings->setCropRect(rect);
    flushPlayerImage();
    flushCropRectAttribute();
    // Comes last, so the crop view is placed from the rectangle the effector now holds.
    updatePlayCropViewPlace();
}

// The whole source picture, with its corner at the origin. In a QRectF right() is x plus width,
// without the off-by-one of QRect, so right() and bottom() here are exactly the source width and
// height.
QRectF VideoEditWindowController::maxCropRect() const
{
    return QRectF(QPointF(0, 0), validOriginVideoSize());
}

void VideoEditWindowController::setCropRectX(float value)
{
    QRectF rect = cropRect();
    // moveLeft slides the rectangle and keeps its width; setLeft would hold the right edge and
    // resize the crop instead.
    rect.moveLeft(value);
    setCropRect(rect);
}

void VideoEditWindowController::setCropRectY(float value)
{
    QRectF rect = cropRect();
    rect.moveTop(value);
    setCropRect(rect);
}

// The left edge stays where it is and the right edge moves. The value goes on as given;
// maxCropRectWidth is the matching limit.
void VideoEditWindowController::setCropRectWidth(float value)
{
    QRectF rect = cropRect();
    rect.setWidth(value);
    setCropRect(rect);
}

void VideoEditWindowController::setCropRectHeight(float value)
{
    QRectF rect = cropRect();
    rect.setHeight(value);
    setCropRect(rect);
}

// The furthest left edge that keeps the present width inside the picture. With a source 1920 wide
// and a crop 1280 wide it is 640.
float VideoEditWindowController::maxCropRectX() const
{
    return float(maxCropRect().right() - cropRectWidth());
}

float VideoEditWindowController::maxCropRectY() const
{
    return float(maxCropRect().bottom() - cropRectHeight());
}

// The room from the present left edge to the right side of the picture: with a source 1920 wide
// and X at 200 it is 1720. It depends on X just as maxCropRectX depends on the width, so a change
// of either must announce both.
float VideoEditWindowController::maxCropRectWidth() const
{
    return float(maxCropRect().right() - cropRectX());
}

float VideoEditWindowController::maxCropRectHeight() const
{
    return float(maxCropRect().bottom() - cropRectY());
}

// Gives 0 when there is no effector. The zoom list holds types 1 to 6, so 0 matches no entry and
// leaves the list without a selection.
int VideoEditWindowController::zoomType() const
{
    auto settings = effector();
    return settings ? settings->zoomType() : 0;
}

void VideoEditWindowController::setZoomType(int type)
{
    auto settings = effector();
    if (!settings)
        return;
    settings->setZoomType(type);
    flushPlayerImage();
    flushZoomTypeAttribute();
}

// Effect, colour and orientation.

#define VE_EFFECT_KEY(Type, getter, setter, fallback)                                                                  \
    Type VideoEditWindowController::getter() const                                                                     \
    {                                                                                                                  \
        auto settings = effector();                                                                                    \
        return settings ? settings->getter() : fallback;                                                               \
    }                                                                                                                  \
    void VideoEditWindowController::setter(Type value)                                                                 \
    {                                                                                                                  \
        auto settings = effector();                                                                                    \
        if (!settings)                                                                                                 \
            return;                                                                                                    \
        settings->setter(value);                                                                                       \
        flushPlayerImage();                                                                                            \
        flushEffectAttribute();                                                                                        \
    }

// Each line makes a getter and a setter on the effector. Without an effector the getter gives the
// last argument and the setter does nothing. A setter redraws the player image and then announces
// the whole effect group, not just its own key, so setting several values in a row redraws once
// for each.
VE_EFFECT_KEY(float, saturation, setSaturation, 0.0f)
VE_EFFECT_KEY(float, brightness, setBrightness, 0.0f)
VE_EFFECT_KEY(float, contrast, setContrast, 0.0f)
VE_EFFECT_KEY(float, hue, setHue, 0.0f)
VE_EFFECT_KEY(float, rotate, setRotate, 0.0f)
VE_EFFECT_KEY(bool, hflip, setHflip, false)
VE_EFFECT_KEY(bool, vflip, setVflip, false)

#undef VE_EFFECT_KEY

QString VideoEditWindowController::effectName() const
{
    auto settings = effector();
    return settings ? settings->effectName() : QString();
}

// Takes a name as listed by allFilterNames, or a null string for the None entry of the effect
// list.
void VideoEditWindowController::setEffectName(const QString& name)
{
    auto settings = effector();
    if (!settings)
        return;
    settings->setEffectName(name);
    flushPlayerImage();
    flushEffectAttribute();
}

QStringList VideoEditWindowController::allFilterNames() const
{
    return EffectManager::allFilterNames();
}

// Watermark.

bool VideoEditWindowController::enableWatermark() const
{
    // The watermark settings live in the edit record, not in the effector that holds crop, zoom
    // and colour, so they have their own null check. No record reads as switched off.
    auto record = tqMovie();
    return record && record->enableWatermark();
}

void VideoEditWindowController::setEnableWatermark(bool enable)
{
    if (auto record = tqMovie()) {
        record->setEnableWatermark(enable);
        // Announces the switch and also rebuilds the watermark picture, so the preview follows at
        // once.
        flushWatermarkType();
    }
}

// 0 is a picture and 1 a text, the same numbers as the positions in the type list. No record reads
// as 0.
int VideoEditWindowController::watermarkType() const
{
    auto record = tqMovie();
    return record ? record->watermarkType() : 0;
}

void VideoEditWindowController::setWatermarkType(int type)
{
    if (auto record = tqMovie()) {
        record->setWatermarkType(type);
        flushWatermarkType();
    }
}

float VideoEditWindowController::watermarkOpacity() const
{
    auto record = tqMovie();
    return record ? record->watermarkOpacity() : 0;
}

// Runs from 0 to 1; the slider works in hundredths, so its position 40 arrives as 0.4.
void VideoEditWindowController::setWatermarkOpacity(float opacity)
{
    if (auto record = tqMovie()) {
        record->setWatermarkOpacity(opacity);
        flushWatermarkType();
    }
}

QString VideoEditWindowController::watermarkText() const
{
    auto record = tqMovie();
    return record ? record->watermarkText() : QString();
}

void VideoEditWindowController::setWatermarkText(const QString& text)
{
    if (auto record = tqMovie()) {
        record->setWatermarkText(text);
        // A new text has a new extent, so it must be measured again before the picture is rebuilt;
        // updateWatermarkImage alone would keep the old size.
        updateWatermarkFontImage();
    }
}

QImage VideoEditWindowController::watermarkImage() const
{
    auto record = tqMovie();
    return record ? record->watermarkImage() : QImage();
}

// Stores the picture, rebuilds what the movie draws, then updates the small view. The
// watermarkImage key isn't announced here, so callers that need its bindings to run announce it
// themselves.
void VideoEditWindowController::setWatermarkImage(const QImage& image)
{
    auto record = tqMovie();
    if (!record)
        return;
    record->setWatermarkImage(image);
    updateWatermarkImage();
    // Shows the picture read back from the record rather than the argument, so the view matches
    // what the record holds. The view is null until the watermark page is built.
    if (m_watermarkShowView)
        m_watermarkShowView->setShowImage(record->watermarkImage());
}

QPointF VideoEditWindowController::watermarkPoint() const
{
    auto record = tqMovie();
    return record ? record->watermarkPoint() : QPointF();
}

// Both coordinates are stored together; the X and Y setters fill in the other one from the record.
// The point isn't clamped here, unlike the display width and height.
void VideoEditWindowController::setWatermarkPoint(const QPointF& point)
{
    if (auto record = tqMovie()) {
        record->setWatermarkPoint(point);
        updateWatermarkRect();
    }
}

QSizeF VideoEditWindowController::watermarkImageDisplaySize() const
{
    auto record = tqMovie();
    return record ? record->watermarkImageDisplaySize() : QSizeF();
}

void VideoEditWindowController::setWatermarkImageDisplaySize(const QSizeF& size)
{
    if (auto record = tqMovie()) {
        record->setWatermarkImageDisplaySize(size);
        updateWatermarkRect();
    }
}

void VideoEditWindowController::setWatermarkPointX(float value)
{
    setWatermarkPoint(QPointF(value, watermarkPoint().y()));
}

void VideoEditWindowController::setWatermarkPointY(float value)
{
    setWatermarkPoint(QPointF(watermarkPoint().x(), value));
}

void VideoEditWindowController::setWatermarkImageDisplayWidth(float value)
{
    // The inner max keeps the upper bound at 0 or more, because std::clamp needs its low bound not
    // to exceed the high one. With the right limit at 720 and X at 700, an entry of 50 becomes 20;
    // with X at 750 the room is -30, the bound becomes 0 and so does the width.
    const float width = std::clamp(value, 0.0f, std::max(maxWatermarkImageDisplayWidth(), 0.0f));
    setWatermarkImageDisplaySize(QSizeF(width, watermarkImageDisplaySize().height()));
}

void VideoEditWindowController::setWatermarkImageDisplayHeight(float value)
{
    // The same clamp as for the width, measured from Y down to the bottom of the allowed
    // rectangle. The width is kept, so the two don't scale together.
    const float height = std::clamp(value, 0.0f, std::max(maxWatermarkImageDisplayHeight(), 0.0f));
    setWatermarkImageDisplaySize(QSizeF(watermarkImageDisplaySize().width(), height));
}

QRectF VideoEditWindowController::maxWatermarkRect() const
{
    auto record = tqMovie();
    return record ? record->maxWatermarkRect() : QRectF();
}

// The furthest X that keeps the watermark inside its allowed rectangle. It subtracts the width of
// the record's real watermark rectangle, not the display size that the width field edits. Gives 0
// without a record.
float VideoEditWindowController::maxWatermarkPointX() const
{
    auto record = tqMovie();
    return record ? float(maxWatermarkRect().right() - record->realWatermarkRect().width()) : 0;
}

float VideoEditWindowController::maxWatermarkPointY() const
{
    auto record = tqMovie();
    return record ? float(maxWatermarkRect().bottom() - record->realWatermarkRect().height()) : 0;
}

// The room from the present X to the right edge. It turns negative when X lies beyond that edge,
// so callers must floor it at 0 before using it as a bound. Without a record both terms are 0.
float VideoEditWindowController::maxWatermarkImageDisplayWidth() const
{
    return float(maxWatermarkRect().right() - watermarkPointX());
}

float VideoEditWindowController::maxWatermarkImageDisplayHeight() const
{
    return float(maxWatermarkRect().bottom() - watermarkPointY());
}

// Old trim keys.

fftime VideoEditWindowController::trimDuration() const
{
    auto record = tqMovie();
    return record ? record->trimDuration() : 0;
}

void VideoEditWindowController::setTrimStart(fftime)
{
    flushTrimAttribute();
}

void VideoEditWindowController::setTrimStop(fftime)
{
    flushTrimAttribute();
}

void VideoEditWindowController::leftTrim()
{
    setTrimStart(m_player ? m_player->currentTime() : 0);
}

void VideoEditWindowController::rightTrim()
{
    setTrimStop(m_player ? m_player->currentTime() : 0);
}

// Refresh groups.

void VideoEditWindowController::flushCropRectAttribute()
{
    // Values and limits go out together, because moving one edge changes how far the other may go.
    // The cropRect key is the one that refills the two size fields.
    flushKeys(this,
        { "cropRect", "cropRectX", "maxCropRectX", "cropRectY", "maxCropRectY", "cropRectWidth", "maxCropRectWidth",
            "cropRectHeight", "maxCropRectHeight" });
}

void VideoEditWindowController::flushZoomTypeAttribute()
{
    flushKeys(this, { "zoomType" });
}

void VideoEditWindowController::flushEffectAttribute()
{
    flushKeys(this, { "effectName", "hflip", "vflip", "rotate", "saturation", "brightness", "contrast", "hue" });
}

void VideoEditWindowController::flushTrimAttribute()
{
    flushKeys(this, { "trimStart", "trimStop", "trimDuration" });
    // The progress bar is repainted directly, besides the announced keys.
    if (m_playerProgressBarView)
        m_playerProgressBarView->update();
}

// The last step of each watermark change in this section. Placing the crop view happens even
// without a record, so callers needn't do it themselves.
void VideoEditWindowController::updateWatermarkImage()
{
    if (auto record = tqMovie()) {
        // The cached picture is dropped before the record updates its own, so the update can't go
        // by a picture drawn from the old settings.
        record->setWatermarkCacheImage(QImage());
        record->updateMovieWatermarkImage();
    }
    updatePlayCropViewPlace();
}

void VideoEditWindowController::updateWatermarkFontImage()
{
    if (auto record = tqMovie()) {
        // With no flags set, line breaks in the text count: the size is as wide as the longest
        // line and as tall as all the lines together. It must be stored before
        // updateWatermarkImage runs, which rebuilds the picture.
        const QFontMetricsF metrics(record->watermarkTextFont());
        record->setWatermarkTextDisplaySize(metrics.size(0, record->watermarkText()));
    }
    updateWatermarkImage();
}

// Shared by the setters for the switch, the type and the opacity. None of them changes the
// measured size of the text, so it isn't measured again here.
void VideoEditWindowController::flushWatermarkType()
{
    flushKeys(this, { "enableWatermark", "watermarkType", "watermarkOpacity", "watermarkText" });
    updateWatermarkImage();
}

void VideoEditWindowController::updateWatermarkRect()
{
    flushWatermarkRectKeys(this);
    // Places the editor too.
    updateWatermarkImage();
}

// The full watermark refresh, used after a reset and when the whole movie is announced. The
// picture is rebuilt once, inside flushWatermarkType, and the watermarkImage key follows, so its
// binding reads the record after the rebuild.
void VideoEditWindowController::updateWatermark()
{
    flushWatermarkRectKeys(this);
    flushWatermarkType();
    flushKeys(this, { "watermarkImage" });
}

// Announces each group of keys in this section and the subtitles as well, so the controls reload
// from the record and the effector. It writes no setting of its own.
void VideoEditWindowController::flushMovieAttribute()
{
    flushCropRectAttribute();
    flushZoomTypeAttribute();
    flushEffectAttribute();
    flushTrimAttribute();
    updateWatermark();
    flushSubtitleAttribute();
}

// Actions.

void VideoEditWindowController::rotateLeft()
{
    // A left turn adds 90 degrees and wraps at a full circle: 270 goes to 360 and so to 0. The
    // fraction of a degree is dropped, so 45.5 becomes 135.
    setRotate(float((wholeDegrees(rotate()) + 90) % 360));
}

void VideoEditWindowController::rotateRight()
{
    // Adding 270 is a turn of 90 the other way that keeps the sum positive, as % in C++ would give
    // a negative result for a negative sum: 0 goes to 270, and 90 goes to 360 and so to 0.
    setRotate(float((wholeDegrees(rotate()) + 270) % 360));
}

// Flips the picture as the user sees it, after rotation. The whole division counts quarter turns:
// 90 gives 1 and 270 gives 3, both odd, so the other flip is toggled; 180 gives 2 and 45 gives 0,
// which leave the request as it is.
void VideoEditWindowController::hvFlip(bool vertical)
{
    // On a quarter turn the picture's axes swap.
    if ((wholeDegrees(rotate()) / 90) % 2 != 0)
        vertical = !vertical;
    if (vertical)
        setVflip(!vflip());
    else
        setHflip(!hflip());
}

void VideoEditWindowController::changeWatermarkImage()
{
    // The file patterns come from the formats Qt can read at run time, so the list follows the
    // installed image plugins. An empty path leaves the present watermark alone.
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    const QString path = chooseFile(QDialog::tr("Images"), patterns);
    if (!path.isEmpty())
        choosewatermarkImagePath(path);
}

void VideoEditWindowController::choosewatermarkImagePath(const QString& path)
{
    auto record = tqMovie();
    if (!record)
        return;
    record->setWatermarkImagePath(path);
    QImageReader reader(path);
    // Applies the orientation stored in the file, so a photo taken sideways comes in upright. It
    // must be set before read().
    reader.setAutoTransform(true);
    // A file that can't be read gives a null image, which is stored like any other; the path has
    // been recorded by then.
    setWatermarkImage(reader.read());
    CommonFunction::flushObject(this, QStringLiteral("watermarkImage"));
}

void VideoEditWindowController::changeWatermarkFont(QWidget* sender)
{
    // The font button takes no focus, so a text still being typed hasn't been stored yet. Moving
    // the focus to the window ends that edit and writes the text into the record before the
    // popover loads its settings.
    if (m_window)
        m_window->setFocus(Qt::OtherFocusReason);
    if (!m_textPopover || !m_watermarkTextController)
        return;
    m_watermarkTextController->updateTextMediaAttributes();
    // Sized after its contents are loaded and before it is shown. It then opens with its top left
    // corner at the top right corner of the sender, or where it last was if there is no sender.
    m_textPopover->adjustSize();
    if (sender)
        m_textPopover->move(sender->mapToGlobal(QPoint(sender->width(), 0)));
    m_textPopover->show();
}

// The page being edited decides who gets the font: the subtitle, or the watermark text. On other
// pages the font is ignored.
void VideoEditWindowController::changeFont(const QFont& font)
{
    if (currentEditTypeIsString(QStringLiteral("subtitle"))) {
        setSubtitleFont(font);
    } else if (isEditWaterMark()) {
        if (auto record = tqMovie()) {
            record->setWatermarkTextFont(font);
            // A font changes the extent of the text, so it is measured again, whereas a new colour
            // only needs the picture redrawn.
            updateWatermarkFontImage();
        }
    }
}

void VideoEditWindowController::colorPanelColorDidChange(const QColor& color)
{
    if (currentEditTypeIsString(QStringLiteral("subtitle"))) {
        setSubtitleColor(color);
    } else if (isEditWaterMark()) {
        if (auto record = tqMovie()) {
            record->setWatermarkTextColor(color);
            updateWatermarkImage();
        }
    }
}

// Back to the whole source picture and zoom type 2, Keep Aspect. The two setters do nothing
// without an effector, so the placing and announcing are repeated here to bring the controls up to
// date in that case too.
void VideoEditWindowController::resetCrop()
{
    setCropRect(QRectF(QPointF(0, 0), validOriginVideoSize()));
    setZoomType(2);
    updatePlayCropViewPlace();
    flushCropRectAttribute();
    flushZoomTypeAttribute();
    initCropFileds();
}

// The resting values, which differ from the 0 that the getters give without an effector. On the
// sliders they stand at 500, 500, 250 and 500: contrast rests at a quarter, not in the middle.
void VideoEditWindowController::resetEffect()
{
    setEffectName(QString());
    setSaturation(0.5f);
    setBrightness(0.5f);
    setContrast(0.25f);
    setHue(0.5f);
    flushEffectAttribute();
}

void VideoEditWindowController::resetRotate()
{
    // The flips are cleared directly, not through hvFlip, which toggles and depends on the angle.
    setHflip(false);
    setVflip(false);
    setRotate(0);
    flushEffectAttribute();
}

void VideoEditWindowController::resetWatermark()
{
    if (auto record = tqMovie())
        record->resetWatermark();
    // The small view is updated even without a record; it then gets a null image.
    if (m_watermarkShowView)
        m_watermarkShowView->setShowImage(watermarkImage());
    updateWatermark();
}

void VideoEditWindowController::resetTrimEdit()
{
    flushTrimAttribute();
}

// The crop, effect and watermark pages.

namespace {

// A text field whose editing ends when it loses the focus.
class WatermarkTextField : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    // Takes the place of the editingFinished signal, which QLineEdit has and QPlainTextEdit lacks.
    // Setting a new function replaces the old one.
    void setEditingEnded(std::function<void()> ended) { m_ended = std::move(ended); }

protected:
    void focusOutEvent(QFocusEvent* event) override
    {
        // The base class finishes its own handling first, so the function runs on a field that has
        // already dealt with the loss of focus. That can happen without a change to the text, so
        // the function must check for one itself.
        QPlainTextEdit::focusOutEvent(event);
        if (m_ended)
            m_ended();
    }

private:
    std::function<void()> m_ended;
};

// Stands for a value from 0 to 1 in steps of a thousandth. The object name must be the key,
// because bindSettingControls looks the slider up by it.
QSlider* unitSlider(QWidget* parent, const char* name)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QString::fromLatin1(name));
    slider->setRange(0, 1000);
    return slider;
}

} // namespace

void VideoEditWindowController::buildCropTab(QWidget* page)
{
    // The handlers hold a weak pointer, so they don't keep the controller alive and do nothing
    // once it is gone. shared_from_this needs a controller already owned by a shared_ptr, so this
    // can't run from the constructor.
    std::weak_ptr<VideoEditWindowController> weak
        = std::static_pointer_cast<VideoEditWindowController>(shared_from_this());
    // Wraps a method without arguments into a handler that calls it only while the controller
    // lives.
    auto act = [weak](auto method) {
        return [weak, method] {
            if (auto controller = weak.lock())
                (controller.get()->*method)();
        };
    };
    auto* grid = new QGridLayout(page);
    auto button = [&](const char* name, const QString& title, std::function<void()> action, int row, int column) {
        auto* control = new QPushButton(title, page);
        control->setObjectName(QString::fromLatin1(name));
        // A click leaves the focus where it was, so pressing a button doesn't by itself end an
        // edit in a crop field.
        control->setFocusPolicy(Qt::NoFocus);
        QObject::connect(control, &QPushButton::clicked, control, [action] { action(); });
        grid->addWidget(control, row, column);
        return control;
    };

    // Crop and zoom.
    grid->addWidget(new QLabel(QDialog::tr("Crop size:"), page), 0, 0);
    m_cropWidthField = new QLineEdit(page);
    m_cropWidthField->setObjectName(QStringLiteral("cropWidthField"));
    m_cropHeightField = new QLineEdit(page);
    m_cropHeightField->setObjectName(QStringLiteral("cropHeightField"));
    for (QLineEdit* field : { m_cropWidthField.data(), m_cropHeightField.data() }) {
        field->setFixedWidth(64);
        QObject::connect(field, &QLineEdit::editingFinished, field, [weak, field] {
            auto controller = weak.lock();
            // editingFinished comes on Return and again when the focus leaves, even if nothing was
            // typed. Only a changed field is applied, and the flag is cleared before the call, so
            // a second signal for the same edit does nothing.
            if (!controller || !field->isModified())
                return;
            field->setModified(false);
            if (field == controller->m_cropWidthField)
                controller->cropWidthChanged(field->text().toFloat());
            else
                controller->cropHeightChanged(field->text().toFloat());
        });
    }
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(m_cropWidthField);
    sizeRow->addWidget(new QLabel(QStringLiteral("x"), page));
    sizeRow->addWidget(m_cropHeightField);
    grid->addLayout(sizeRow, 0, 1);
    auto* zoom = new QComboBox(page);
    zoom->setObjectName(QStringLiteral("zoomType"));
    // The type number travels as item data, so the order and the titles may change without
    // touching stored settings. Position and type differ: the entry at index 0 is type 1.
    const std::pair<int, QString> zooms[]
        = { { 1, QDialog::tr("Full Screen") }, { 2, QDialog::tr("Keep Aspect") }, { 3, QDialog::tr("16:9") },
              { 4, QDialog::tr("4:3") }, { 5, QDialog::tr("Original") }, { 6, QDialog::tr("Pan and Scan") } };
    for (const auto& [type, title] : zooms)
        zoom->addItem(title, type);
    // activated is sent for a user's choice and not for setCurrentIndex, so a refresh from the
    // zoomType binding doesn't write the setting back.
    QObject::connect(zoom, &QComboBox::activated, zoom, [weak, zoom](int index) {
        if (auto controller = weak.lock())
            controller->setZoomType(zoom->itemData(index).toInt());
    });
    grid->addWidget(zoom, 0, 2);
    button("resetCrop", QDialog::tr("Reset Crop"), act(&VideoEditWindowController::resetCrop), 0, 3);

    // Orientation.
    button("rotateLeft", QDialog::tr("Rotate Left"), act(&VideoEditWindowController::rotateLeft), 1, 0);
    button("rotateRight", QDialog::tr("Rotate Right"), act(&VideoEditWindowController::rotateRight), 1, 1);
    button("horizontalFlip", QDialog::tr("Flip Horizontal"), act(&VideoEditWindowController::horizontalFlip), 1, 2);
    button("verticalFlip", QDialog::tr("Flip Vertical"), act(&VideoEditWindowController::verticalFlip), 1, 3);
    button("resetRotate", QDialog::tr("Reset"), act(&VideoEditWindowController::resetRotate), 1, 4);

    // Effect and colour.
    auto* effect = new QComboBox(page);
    effect->setObjectName(QStringLiteral("effectName"));
    effect->addItem(QDialog::tr("None"), QString());
    // A filter's name serves as both title and data, so it is shown untranslated and goes to the
    // effector exactly as listed.
    for (const QString& name : allFilterNames())
        effect->addItem(name, name);
    QObject::connect(effect, &QComboBox::activated, effect, [weak, effect](int index) {
        if (auto controller = weak.lock())
            controller->setEffectName(effect->itemData(index).toString());
    });
    grid->addWidget(new QLabel(QDialog::tr("Effect:"), page), 2, 0);
    grid->addWidget(effect, 2, 1);
    button("resetEffect", QDialog::tr("Reset Effect"), act(&VideoEditWindowController::resetEffect), 2, 3);
    using Setter = void (VideoEditWindowController::*)(float);
    const std::tuple<const char*, QString, Setter> colours[]
        = { { "saturation", QDialog::tr("Saturation"), &VideoEditWindowController::setSaturation },
              { "brightness", QDialog::tr("Brightness"), &VideoEditWindowController::setBrightness },
              { "contrast", QDialog::tr("Contrast"), &VideoEditWindowController::setContrast },
              { "hue", QDialog::tr("Hue"), &VideoEditWindowController::setHue } };
    int index = 0;
    for (const auto& [name, title, setter] : colours) {
        auto* slider = unitSlider(page, name);
        // Every road to a new value (drag, click, wheel, keys) ends here, once; the refresher
        // below blocks this signal.
        QObject::connect(slider, &QSlider::valueChanged, slider, [weak, setter](int value) {
            // Position 250 becomes 0.25; the binding multiplies by the same 1000 on the way back.
            if (auto controller = weak.lock())
                (controller.get()->*setter)(float(value) / 1000.0f);
        });
        // Two sliders to a row, each with its label on the left: index 0 takes columns 0 and 1 of
        // row 3, index 1 columns 2 and 3, and index 2 starts row 4.
        grid->addWidget(new QLabel(title, page), 3 + index / 2, (index % 2) * 2);
        grid->addWidget(slider, 3 + index / 2, (index % 2) * 2 + 1);
        ++index;
    }
}

void VideoEditWindowController::buildWatermarkTab(QWidget* page)
{
    std::weak_ptr<VideoEditWindowController> weak
        = std::static_pointer_cast<VideoEditWindowController>(shared_from_this());
    auto* row = new QHBoxLayout(page);
    auto* grid = new QGridLayout;
    row->addLayout(grid, 1);

    auto* enable = new QCheckBox(QDialog::tr("Watermark"), page);
    enable->setObjectName(QStringLiteral("enableWatermark"));
    // clicked, unlike toggled, isn't sent by setChecked, so the binding can set the box without
    // writing the setting again.
    QObject::connect(enable, &QCheckBox::clicked, enable, [weak](bool on) {
        if (auto controller = weak.lock())
            controller->setEnableWatermark(on);
    });
    grid->addWidget(enable, 0, 0);
    auto* type = new QComboBox(page);
    type->setObjectName(QStringLiteral("watermarkType"));
    // The position is stored as the type, so the order of these two entries must not change.
    type->addItems({ QDialog::tr("Picture"), QDialog::tr("Text") });
    QObject::connect(type, &QComboBox::activated, type, [weak](int index) {
        if (auto controller = weak.lock())
            controller->setWatermarkType(index);
    });
    grid->addWidget(type, 0, 1);
    auto* opacity = new QSlider(Qt::Horizontal, page);
    opacity->setObjectName(QStringLiteral("watermarkOpacity"));
    opacity->setRange(0, 100);
    QObject::connect(opacity, &QSlider::valueChanged, opacity, [weak](int value) {
        if (auto controller = weak.lock())
            controller->setWatermarkOpacity(float(value) / 100.0f);
    });
    grid->addWidget(new QLabel(QDialog::tr("Opacity:"), page), 0, 2);
    grid->addWidget(opacity, 0, 3);

    // Return and Tab go into the text: a watermark may have several lines.
    auto* text = new WatermarkTextField(page);
    text->setObjectName(QStringLiteral("watermarkText"));
    text->setFixedHeight(46);
    text->setEditingEnded([weak, text] {
        auto controller = weak.lock();
        // Stores the text only if it was edited since it was last loaded or stored, so simply
        // passing through the field doesn't rebuild the watermark.
        if (controller && text->document()->isModified()) {
            text->document()->setModified(false);
            controller->setWatermarkText(text->toPlainText());
        }
    });
    grid->addWidget(new QLabel(QDialog::tr("Text:"), page), 1, 0);
    grid->addWidget(text, 1, 1, 1, 2);
    auto* font = new QPushButton(QDialog::tr("Font..."), page);
    font->setObjectName(QStringLiteral("changeWatermarkFont"));
    // Keeps the focus in the text field on a click; changeWatermarkFont then ends the edit itself
    // before it reads the record.
    font->setFocusPolicy(Qt::NoFocus);
    QObject::connect(font, &QPushButton::clicked, font, [weak, font] {
        if (auto controller = weak.lock())
            controller->changeWatermarkFont(font);
    });
    grid->addWidget(font, 1, 3);

    using Setter = void (VideoEditWindowController::*)(float);
    // Each name is both the field's object name and the key its binding listens to, so the two
    // must stay the same.
    const std::tuple<const char*, QString, Setter> fields[]
        = { { "watermarkPointX", QStringLiteral("X:"), &VideoEditWindowController::setWatermarkPointX },
              { "watermarkPointY", QStringLiteral("Y:"), &VideoEditWindowController::setWatermarkPointY },
              { "watermarkImageDisplayWidth", QDialog::tr("Width:"),
                  &VideoEditWindowController::setWatermarkImageDisplayWidth },
              { "watermarkImageDisplayHeight", QDialog::tr("Height:"),
                  &VideoEditWindowController::setWatermarkImageDisplayHeight } };
    int column = 0;
    for (const auto& [name, title, setter] : fields) {
        auto* field = new QLineEdit(page);
        field->setObjectName(QString::fromLatin1(name));
        field->setFixedWidth(64);
        QObject::connect(field, &QLineEdit::editingFinished, field, [weak, field, setter] {
            auto controller = weak.lock();
            // Only an edited field is applied, so leaving one untouched can't replace the record's
            // fractional value with the rounded number on show. Text that isn't a number reads as
            // 0.
            if (!controller || !field->isModified())
                return;
            field->setModified(false);
            (controller.get()->*setter)(field->text().toFloat());
        });
        auto* pair = new QHBoxLayout;
        pair->addWidget(new QLabel(title, page));
        pair->addWidget(field);
        grid->addLayout(pair, 2, column++);
    }
    auto* choose = new QPushButton(QDialog::tr("Choose Picture..."), page);
    choose->setObjectName(QStringLiteral("changeWatermarkImage"));
    choose->setFocusPolicy(Qt::NoFocus);
    QObject::connect(choose, &QPushButton::clicked, choose, [weak] {
        if (auto controller = weak.lock())
            controller->changeWatermarkImage();
    });
    grid->addWidget(choose, 3, 0);
    auto* reset = new QPushButton(QDialog::tr("Reset"), page);
    reset->setObjectName(QStringLiteral("resetWatermark"));
    reset->setFocusPolicy(Qt::NoFocus);
    QObject::connect(reset, &QPushButton::clicked, reset, [weak] {
        if (auto controller = weak.lock())
            controller->resetWatermark();
    });
    grid->addWidget(reset, 3, 3);

    m_watermarkShowView = new MenuPictureShowView(page);
    m_watermarkShowView->setObjectName(QStringLiteral("watermarkShowView"));
    m_watermarkShowView->setFixedSize(120, 90);
    row->addWidget(m_watermarkShowView);
}

// Ties each key to the step that brings its control up to date. The controls are looked up by name
// at each refresh and checked for null, so a key may be announced while its page doesn't exist.
void VideoEditWindowController::bindSettingControls()
{
    // Keeps the bare key pointer in the binding, so it must be given string literals, which last
    // as long as the program. The value is read afresh at each refresh.
    auto number = [this](const char* key, std::function<float()> value) {
        bindKey(QString::fromLatin1(key), [this, key, value] {
            auto* field = control<QLineEdit>(QString::fromLatin1(key));
            // A field with the focus is left alone so a refresh can't overwrite what is being
            // typed. The number is shown rounded, 12.7 as 13, while the record keeps the fraction.
            if (field && !field->hasFocus())
                field->setText(QString::asprintf("%.0f", double(value())));
        });
    };
    number("watermarkPointX", [this] { return watermarkPointX(); });
    number("watermarkPointY", [this] { return watermarkPointY(); });
    number("watermarkImageDisplayWidth", [this] { return watermarkImageDisplayWidth(); });
    number("watermarkImageDisplayHeight", [this] { return watermarkImageDisplayHeight(); });
    bindKey(QStringLiteral("cropRect"), [this] {
        if ((m_cropWidthField && !m_cropWidthField->hasFocus())
            || (m_cropHeightField && !m_cropHeightField->hasFocus()))
            initCropFileds();
    });
    bindKey(QStringLiteral("zoomType"), [this] {
        if (auto* zoom = control<QComboBox>(QStringLiteral("zoomType")))
            zoom->setCurrentIndex(zoom->findData(zoomType()));
    });
    bindKey(QStringLiteral("effectName"), [this] {
        // A name missing from the list gives -1, which is raised to 0 so that None is shown rather
        // than an empty box.
        if (auto* effect = control<QComboBox>(QStringLiteral("effectName")))
            effect->setCurrentIndex(std::max(effect->findData(effectName()), 0));
    });
    for (const char* key : { "saturation", "brightness", "contrast", "hue" }) {
        bindKey(QString::fromLatin1(key), [this, key] {
            auto* slider = control<QSlider>(QString::fromLatin1(key));
            // A slider being dragged is the source of the change; setting it from here would pull
            // the handle against the user's hand.
            if (!slider || slider->isSliderDown())
                return;
            // Without the block setValue would send valueChanged, which calls the setter, which
            // announces the keys and comes back here. Rounding matters too: 0.29 as a float times
            // 1000 falls just short of 290 and would be cut to 289.
            const QSignalBlocker block(slider);
            slider->setValue(int(std::lround(valueForKey(QString::fromLatin1(key)).toDouble() * 1000)));
        });
    }
    bindKey(QStringLiteral("enableWatermark"), [this] {
        if (auto* box = control<QCheckBox>(QStringLiteral("enableWatermark")))
            box->setChecked(enableWatermark());
    });
    bindKey(QStringLiteral("watermarkType"), [this] {
        // The clamp makes a stored type outside the list show as the nearest entry instead of
        // clearing the box.
        if (auto* type = control<QComboBox>(QStringLiteral("watermarkType")))
            type->setCurrentIndex(std::clamp(watermarkType(), 0, 1));
    });
    bindKey(QStringLiteral("watermarkOpacity"), [this] {
        auto* slider = control<QSlider>(QStringLiteral("watermarkOpacity"));
        if (slider && !slider->isSliderDown()) {
            const QSignalBlocker block(slider);
            slider->setValue(int(std::lround(watermarkOpacity() * 100)));
        }
    });
    bindKey(QStringLiteral("watermarkText"), [this] {
        auto* text = control<QPlainTextEdit>(QStringLiteral("watermarkText"));
        // Text that hasn't changed isn't set again, because setPlainText also resets the cursor
        // and the undo history.
        if (text && !text->hasFocus() && text->toPlainText() != watermarkText()) {
            text->setPlainText(watermarkText());
            // Loaded text isn't an edit; a set flag would make the next loss of focus store it
            // again.
            text->document()->setModified(false);
        }
    });
    bindKey(QStringLiteral("watermarkImage"), [this] {
        if (m_watermarkShowView)
            m_watermarkShowView->setShowImage(watermarkImage());
    });
    bindSubtitleControls();
}
