/*
 * Edits the font, size and colour of a text watermark and writes each choice straight into the
 * current edit record. The record is fetched from the open video sheet for each action, so nothing
 * is stored when there is no sheet or no record. Data runs both ways: updateTextMediaAttributes
 * fills the controls from the record, and the three actions store a choice and then ask the sheet
 * to redraw the watermark picture. The view has to be built before the menu and font handlers are
 * called, as they use its controls directly.
 */
#include "Controller/VideoEdit/WaterMarkTextViewController.h"

#include "AppExtention/Convert/TQMovie.h"
#include "Controller/VideoEditWindowController.h"
#include "ControllerFunction.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QPushButton>
#include <QWidget>

#include <cmath>

namespace {

// A combo box that says when its list opens and closes.
class FontPopUp : public QComboBox {
public:
    FontPopUp(WaterMarkTextViewController* owner, QWidget* parent)
        : QComboBox(parent)
        , m_owner(owner)
    {
    }

    void showPopup() override
    {
        // The faces are set before the list is shown and taken off after it has closed, so the
        // order against the base call differs in the two overrides.
        m_owner->menuWillOpen();
        QComboBox::showPopup();
    }

    void hidePopup() override
    {
        QComboBox::hidePopup();
        m_owner->menuDidClose();
    }

private:
    WaterMarkTextViewController* m_owner;
};

} // namespace

WaterMarkTextViewController::WaterMarkTextViewController() = default;

WaterMarkTextViewController::~WaterMarkTextViewController() = default;

QStringList WaterMarkTextViewController::sizeTitles()
{
    return { "15", "30", "40", "50", "60", "70", "80", "100", "120", "140", "160", "200" };
}

// Later calls return the same widget and ignore their parent argument. The guarded pointer turns
// null if the parent deletes the widget, and the next call then builds a new one.
QWidget* WaterMarkTextViewController::view(QWidget* parent)
{
    if (m_view)
        return m_view;
    m_view = new QWidget(parent);
    m_view->setObjectName(QStringLiteral("WaterMarkTextViewController"));
    auto* form = new QFormLayout(m_view);
    m_fontButton = new FontPopUp(this, m_view);
    m_fontButton->setObjectName(QStringLiteral("fontButton"));
    m_sizeButton = new QComboBox(m_view);
    m_sizeButton->setObjectName(QStringLiteral("sizeButton"));
    m_textColorWell = new QPushButton(m_view);
    m_textColorWell->setObjectName(QStringLiteral("textColorWell"));
    m_textColorWell->setFixedSize(44, 22);
    form->addRow(QWidget::tr("Font"), m_fontButton);
    form->addRow(QWidget::tr("Size"), m_sizeButton);
    form->addRow(QWidget::tr("Color"), m_textColorWell);
    // The activated signal comes from a user's choice and not from setCurrentIndex, so filling the
    // controls does not write back into the record.
    QObject::connect(m_fontButton, &QComboBox::activated, m_view, [this] { fontSelectAction(); });
    QObject::connect(m_sizeButton, &QComboBox::activated, m_view, [this] { sizeSelectAction(); });
    QObject::connect(m_textColorWell, &QPushButton::clicked, m_view, [this] {
        // Each click makes a new dialog that deletes itself on closing. It has no buttons: every
        // colour change is applied at once, so there is nothing to confirm or cancel.
        auto* panel = new QColorDialog(m_textColor, m_view);
        panel->setAttribute(Qt::WA_DeleteOnClose);
        panel->setOption(QColorDialog::NoButtons);
        QObject::connect(panel, &QColorDialog::currentColorChanged, m_view,
            [this](const QColor& color) { colorChangedAction(color); });
        panel->show();
    });
    awakeFromNib();
    return m_view;
}

// Sets defaults first, size 30 and white, so the controls show something usable when there is no
// record; a record's values then replace them.
void WaterMarkTextViewController::awakeFromNib()
{
    m_fontButton->clear();
    m_fontButton->addItems(QFontDatabase::families());
    m_fontButton->setCurrentIndex(0);
    m_sizeButton->clear();
    m_sizeButton->addItems(sizeTitles());
    m_sizeButton->setCurrentText(QStringLiteral("30"));
    setTextColor(Qt::white);
    updateTextMediaAttributes();
}

std::shared_ptr<TQMovie> WaterMarkTextViewController::currentMovie() const
{
    auto sheet = ControllerFunction::videoEditController();
    return sheet ? sheet->tqMovie() : nullptr;
}

void WaterMarkTextViewController::setTextColor(const QColor& color)
{
    m_textColor = color;
    if (m_textColorWell)
        m_textColorWell->setStyleSheet(QStringLiteral("background-color: %1;").arg(color.name(QColor::HexArgb)));
}

void WaterMarkTextViewController::updateTextMediaAttributes()
{
    auto movie = currentMovie();
    if (!movie || !m_fontButton)
        return;
    const QFont font = movie->watermarkTextFont();
    // A family that is not installed gives -1, which leaves the list without a selection.
    const int fontIndex = m_fontButton->findText(font.family());
    m_fontButton->setCurrentIndex(fontIndex);
    // Without its own face the chosen row is drawn in the normal font. The lower limit of 0 gives
    // a valid row when the family was not found.
    m_fontButton->setItemData(std::max(fontIndex, 0), QVariant(), Qt::FontRole);
    setTextColor(movie->watermarkTextColor());
    // Qt reports a pixel size of -1 for a font set in points, and the point size is used then.
    const double size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    // 30 selects "30", while 33 matches no title and gives -1. 30.5 prints as "30" and would
    // match, so the check below takes the selection off again.
    m_sizeButton->setCurrentIndex(m_sizeButton->findText(QString::asprintf("%.0f", size)));
    // A size off the list shows no selection.
    if (std::abs(QString::asprintf("%.0f", size).toDouble() - size) > 1e-6)
        m_sizeButton->setCurrentIndex(-1);
}

// Gives each row its own face at 11 points. Rows that have one from an earlier opening are
// skipped, so the work for a long font list is done once.
void WaterMarkTextViewController::menuWillOpen()
{
    for (int index = 0; index < m_fontButton->count(); ++index) {
        if (m_fontButton->itemData(index, Qt::FontRole).isValid())
            continue;
        const QString name = m_fontButton->itemText(index);
        QFont face = QFontDatabase::hasFamily(name) ? QFont(name) : QFont();
        face.setPointSize(11);
        m_fontButton->setItemData(index, face, Qt::FontRole);
    }
}

// Only the current row loses its face, so the closed box reads in the normal font; the other rows
// keep theirs for the next opening.
void WaterMarkTextViewController::menuDidClose()
{
    const int index = m_fontButton->currentIndex();
    if (index >= 0)
        m_fontButton->setItemData(index, QVariant(), Qt::FontRole);
}

void WaterMarkTextViewController::fontSelectAction()
{
    auto movie = currentMovie();
    if (!movie)
        return;
    QFont font(m_fontButton->currentText());
    // 0 stands for no listed size. The record's own pixel size is then kept, or 80 is used if it
    // has none.
    const float size = m_sizeButton->currentIndex() >= 0 ? m_sizeButton->currentText().toFloat() : 0;
    // Watermark text is measured in output pixels.
    if (size > 0)
        font.setPixelSize(int(std::lround(size)));
    else
        font.setPixelSize(movie->watermarkTextFont().pixelSize() > 0 ? movie->watermarkTextFont().pixelSize() : 80);
    movie->setWatermarkTextFont(font);
    if (auto sheet = ControllerFunction::videoEditController())
        sheet->updateWatermarkFontImage();
}

void WaterMarkTextViewController::sizeSelectAction()
{
    // Font and size are stored together as one QFont, so a new size takes the same path.
    fontSelectAction();
}

void WaterMarkTextViewController::colorChangedAction(const QColor& color)
{
    // The button takes the colour even when there is no record to store it in.
    setTextColor(color);
    auto movie = currentMovie();
    if (!movie)
        return;
    movie->setWatermarkTextColor(color);
    if (auto sheet = ControllerFunction::videoEditController())
        sheet->updateWatermarkFontImage();
}
