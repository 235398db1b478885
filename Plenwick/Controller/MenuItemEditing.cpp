/*
 * Turns slider positions into item frames and keeps the look radios, the zoom fields and the
 * window in step for the editors derived from it. window() builds the dialog through the derived
 * editor's buildWindow() and awakeFromNib(). updateSelfZoomSlider() fixes the limits and the start
 * frame; a slider move then sets m_zoomValue, and zoomChangedAction() scales the start frame into
 * the item. That start frame is empty at first, so the zoom has to be started on an item before
 * the slider is used. Values set from code travel the other way, through showZoom(), without
 * touching the item.
 */
#include "Controller/MenuItemEditing.h"

#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Function/CommonFunction.h"
#include "Controller/MainWindowController.h"
#include "Controller/MenuEditViewController.h"
#include "ControllerFunction.h"
#include "HelperExtention.h"
#include "View/MenuEditView/TitleTextWndBgView.h"
#include "View/MenuEditView/VideoEditTextView/EffectTextImage.h"

#include <QButtonGroup>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A slider holds whole numbers, so the zoom range is cut into 1000 parts: from 0.5 to 2.5 one part
// is 0.002.
constexpr int kZoomSteps = 1000;

} // namespace

MenuItemEditing::MenuItemEditing() = default;

// The window has no parent to delete it. The pointer turns null if the dialog was destroyed
// earlier, and deleting null does nothing.
MenuItemEditing::~MenuItemEditing()
{
    delete m_window.data();
}

// m_window is set before awakeFromNib() runs, so a set-up that asks for window() gets this dialog
// and does not build a second one. If the dialog is destroyed from outside, the next call builds
// it anew.
QDialog* MenuItemEditing::window()
{
    if (!m_window) {
        m_window = buildWindow();
        awakeFromNib();
        HelperExtention::centreOnScreen(m_window);
    }
    return m_window;
}

// The dialog is made without a parent, so whoever receives it owns it. Its finished signal calls
// back through a plain this, which means the controller has to outlive the dialog; the connection
// itself ends with the dialog.
QDialog* MenuItemEditing::makeEditorWindow(const QString& name, const QString& title)
{
    auto* window = new QDialog;
    window->setObjectName(name);
    window->setWindowTitle(title);
    window->setWindowModality(Qt::ApplicationModal);
    QPalette palette = window->palette();
    palette.setColor(QPalette::WindowText, QColor(220, 220, 220));
    window->setPalette(palette);
    QObject::connect(window, &QDialog::finished, window, [this] { windowWillClose(); });
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* ground = new TitleTextWndBgView(window);
    ground->setObjectName(QStringLiteral("titleTextWndBgView"));
    outer->addWidget(ground);
    auto* column = new QVBoxLayout(ground);
    column->setContentsMargins(12, 12, 12, 12);
    return window;
}

// The cast relies on makeEditorWindow() having given the ground a QVBoxLayout. A null window, or
// one without such a ground, yields null.
QVBoxLayout* MenuItemEditing::editorColumn(QDialog* window)
{
    auto* ground = window ? window->findChild<TitleTextWndBgView*>() : nullptr;
    return ground ? static_cast<QVBoxLayout*>(ground->layout()) : nullptr;
}

// Runs however the dialog finished, accepted or rejected, and does not check whether anything was
// changed.
void MenuItemEditing::windowWillClose()
{
    if (auto main = ControllerFunction::mainController())
        main->setDocumentEdited(true);
}

// The look.

void MenuItemEditing::setLookIndex(int64_t index)
{
    // Checking a radio from code does not emit idClicked, so lookChosen() does not run here. Any
    // index other than 1 shows the picture look.
    m_lookIndex = index;
    if (m_pictureRadio && m_textRadio)
        (index == 1 ? m_textRadio : m_pictureRadio)->setChecked(true);
}

void MenuItemEditing::addLookRadios(QBoxLayout* row, QWidget* parent, const char* pictureName, const char* textName)
{
    auto* picture = new QRadioButton(QStringLiteral("Picture"), parent);
    picture->setObjectName(QString::fromLatin1(pictureName));
    auto* text = new QRadioButton(QStringLiteral("Text"), parent);
    text->setObjectName(QString::fromLatin1(textName));
    // The button ids are the look indexes themselves, which lets the click handler compare and
    // store them directly.
    auto* looks = new QButtonGroup(parent);
    looks->addButton(picture, 0);
    looks->addButton(text, 1);
    m_pictureRadio = picture;
    m_textRadio = text;
    // A click on the look already shown changes nothing: only a new look is applied.
    QObject::connect(looks, &QButtonGroup::idClicked, parent, [this](int id) {
        if (id == m_lookIndex)
            return;
        // Stored before the call so that lookChosen() already reads the new look from lookIndex().
        m_lookIndex = id;
        lookChosen();
    });
    row->addWidget(picture);
    row->addWidget(text);
}

// The zoom.

QWidget* MenuItemEditing::makeZoomRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Zoom:"), row));
    m_zoomSlider = new QSlider(Qt::Horizontal, row);
    m_zoomSlider->setObjectName(QStringLiteral("zoomSlider"));
    m_zoomSlider->setRange(0, kZoomSteps);
    QObject::connect(m_zoomSlider, &QSlider::valueChanged, m_zoomSlider, [this](int position) {
        // Linear between the limits: from 0.5 to 2.5, position 250 gives 0.5 + 2 * 0.25 = 1.
        m_zoomValue = m_minZoom + (m_maxZoom - m_minZoom) * float(position) / kZoomSteps;
        zoomChangedAction();
    });
    layout->addWidget(m_zoomSlider, 1);
    return row;
}

QSlider* MenuItemEditing::zoomSlider() const
{
    return m_zoomSlider;
}

// Moves the slider but does not rescale the item. The value is kept as given, even outside the
// limits; only the slider's position is clamped.
void MenuItemEditing::setZoomValue(float value)
{
    m_zoomValue = value;
    showZoom();
}

void MenuItemEditing::resetZoom(float minimum, float maximum, float value)
{
    m_minZoom = minimum;
    m_maxZoom = maximum;
    m_zoomValue = value;
    showZoom();
}

void MenuItemEditing::showZoom()
{
    if (!m_zoomSlider)
        return;
    // Without the blocker setValue() would come back through valueChanged, replace m_zoomValue
    // with its rounded slider step and resize the item.
    const QSignalBlocker block(m_zoomSlider);
    const float span = m_maxZoom - m_minZoom;
    // The inverse of the slider's mapping: with limits 0.5 and 2.5 a zoom of 1 lands on 250. An
    // empty or negative range puts the slider at 0 and disables it.
    const float position = span > 0 ? (m_zoomValue - m_minZoom) / span * kZoomSteps : 0;
    m_zoomSlider->setValue(int(std::lround(std::clamp(position, 0.0f, float(kZoomSteps)))));
    m_zoomSlider->setEnabled(span > 0);
}

void MenuItemEditing::updateSelfZoomSlider()
{
    auto item = currentMedia();
    if (!item)
        return;
    const float maximum = maxZoomForItem(item);
    const float minimum = minZoomForItem(item);
    // An editor that keeps its start frame goes on scaling from the earlier one, while the limits
    // are still taken from the item's present frame.
    if (!keepsZoomStartFrame())
        m_oldFrame = item->frame();
    resetZoom(minimum, maximum, 1.0f);
}

void MenuItemEditing::zoomChangedAction()
{
    auto item = currentMedia();
    if (!item)
        return;
    // Scaling begins from the start frame each time, so successive slider moves do not compound.
    // The size is cut to whole points first: a width of 120.7 at zoom 1.5 gives 120 * 1.5 = 180.
    const float w = float(std::trunc(m_oldFrame.width())) * m_zoomValue;
    const float h = float(std::trunc(m_oldFrame.height())) * m_zoomValue;
    item->setFrame(CommonFunction::rectForCenter(m_oldFrame.center(), QSizeF(w, h)));
    if (auto pane = ControllerFunction::menuEditController())
        pane->updateItemControlViewFrame();
    displayCanvasView();
}

// An item 200 wide may shrink to 30 / 200 = 0.15. One already narrower than 30 gets a minimum
// above 1, for example 1.5 at a width of 20.
float MenuItemEditing::minZoomForItem(const std::shared_ptr<DVDPageItem>& item)
{
    return item ? 30.0f / float(item->frame().width()) : 0.0f;
}

float MenuItemEditing::maxZoomForItem(const std::shared_ptr<DVDPageItem>& item)
{
    auto p = ControllerFunction::menuEditController();
    if (!item || !p)
        return std::numeric_limits<float>::max();
    // Page y grows upwards, so QRectF's bottom() is the upper edge here. On a 720 x 540 page
    // starting at (0, 0), an item at (100, 100) sized 200 x 100 gets 7.8 at the top, 3 at the
    // bottom, 5.2 at the right and 2 at the left; the smallest, 2, is the limit.
    const QRectF f = item->frame();
    const QRectF c = p->menuCanvasRect();
    const double halfW = f.width() / 2, halfH = f.height() / 2;
    // Distance from the centre to each page edge over the half size; fmin skips a NaN from an
    // item without width or height.
    const float top = float((c.bottom() - f.bottom() + halfH) / halfH);
    const float bottom = float((f.top() - c.top() + halfH) / halfH);
    const float right = float((c.right() - f.right() + halfW) / halfW);
    const float left = float((f.left() - c.left() + halfW) / halfW);
    float r = std::fmin(top, bottom);
    r = std::fmin(r, right);
    r = std::fmin(r, left);

    const float fw = float(f.width()), fh = float(f.height());
    for (const auto& other : p->sourceArray()) {
        if (other->type() == DVDPageItem::StaticText)
            continue;
        const QRectF o = other->frame();
        const float ow = float(o.width()), oh = float(o.height());
        const QRectF u = unionInSinglePrecision(f, o);
        const float uw = float(u.width()), uh = float(u.height());
        // Two spans are apart, or just touch, when their lengths together do not exceed their
        // union. An item with a size is not apart from itself, so meeting itself in the list sets
        // no limit; nor does an item it already overlaps on both axes.
        const bool apartX = fw + ow <= uw;
        const bool apartY = fh + oh <= uh;
        // The scale at which the item, growing about its centre, closes the gap on that axis.
        const float zx = float((double(uw) - fw - ow + halfW) / halfW);
        // With a height of 100 and another item 40 high across a gap of 25, the union is 165 and
        // the result is (165 - 100 - 40 + 50) / 50 = 1.5: half the height grows from 50 to 75 and
        // just meets it.
        const float zy = float((double(uh) - fh - oh + halfH) / halfH);
        // A diagonal neighbour is reached only when both gaps have closed, so the larger scale
        // counts.
        if (apartX && apartY)
            r = std::fmin(r, std::fmax(zx, zy));
        else if (apartX)
            r = std::fmin(r, zx);
        else if (apartY)
            r = std::fmin(r, zy);
    }
    return r;
}

QRectF MenuItemEditing::getValidBigRectWithRect(const QRectF& rect) const
{
    auto item = currentMedia();
    return item ? unionInSinglePrecision(item->frame(), rect) : rect;
}

QRectF MenuItemEditing::unionInSinglePrecision(const QRectF& f, const QRectF& rect)
{
    // Unlike QRectF::united(), this does not skip a null rectangle: (0, 0, 0, 0) with (100, 100,
    // 50, 50) gives (0, 0, 150, 150).
    const float left = std::min(float(f.left()), float(rect.left()));
    const float bottom = std::min(float(f.top()), float(rect.top()));
    const float right = std::max(float(f.right()), float(rect.right()));
    const float top = std::max(float(f.bottom()), float(rect.bottom()));
    return QRectF(left, bottom, right - left, top - bottom);
}

// A first text.

std::shared_ptr<EffectTextImage> MenuItemEditing::newItemText(
    const std::shared_ptr<DVDPageItem>& item, const QString& string, uint64_t backgroundType)
{
    auto text = std::make_shared<EffectTextImage>();
    text->setTextString(string);
    text->setMedia(item);
    text->setBackgroundType(backgroundType);
    text->setBackgroundColor(QColor::fromRgbF(0.5, 0, 0.5));
    return text;
}
