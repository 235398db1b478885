/*
 * Builds the whole panel in the constructor, row by row, through one lambda that puts a lead
 * widget in the first grid column and a box of controls in the second. Every control is a child of
 * the panel and is also kept in a public pointer, by which the host reaches it. The combo boxes
 * are left empty and no signals are connected here.
 */
#include "View/MenuItemEditors/TextStylePanelView.h"

#include "View/MenuItemEditors/ColorWell.h"
#include "View/MenuItemEditors/FontPopUpButton.h"
#include "View/MenuItemEditors/ImageWell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>

namespace {

// Sets the object name, by which findChild() or a style sheet can reach the widget, and hands back
// the same typed pointer.
template <class T> T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Right-aligned, so that the captions end next to the controls they belong to.
QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

TextStylePanelView::TextStylePanelView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("textEditView"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    // Shared by reference with addRow, so the order of the addRow calls is the order of the rows
    // from top to bottom.
    int row = 0;
    // Each row: a caption or check box, then its controls side by side.
    auto addRow = [&](QWidget* lead, std::initializer_list<QWidget*> controls, bool stretch = true) {
        auto* box = new QHBoxLayout;
        box->setContentsMargins(0, 0, 0, 0);
        for (QWidget* control : controls)
            box->addWidget(control);
        // With the stretch, the controls keep to the left and spare width goes to the end of the
        // row. Rows with a slider or the text field pass false, so that the control itself takes
        // that width.
        if (stretch)
            box->addStretch(1);
        grid->addWidget(lead, row, 0);
        // The box is made without a parent; adding it to the grid hands over its ownership.
        grid->addLayout(box, row++, 1);
    };

    textStringField = named(new QPlainTextEdit(this), "textStringField");
    // Return and Tab go into the text: a text may have several lines.
    textStringField->setTabChangesFocus(false);
    textStringField->setFixedHeight(54);
    addRow(caption(tr("Text:"), this), { textStringField }, false);

    fontButton = named(new FontPopUpButton(this), "fontButton");
    sizeSlider = named(new QSlider(Qt::Horizontal, this), "sizeSlider");
    sizeSlider->setRange(8, 200);
    addRow(caption(tr("Font:"), this), { fontButton, sizeSlider }, false);

    fillCategory = named(new QComboBox(this), "fillCategory");
    fillColorWell = named(new ColorWell(this), "fillColorWell");
    fillImageView = named(new ImageWell(this), "fillImageView");
    // The ImageWell constructor asks for at least 60 by 60, which is too tall for this row; the
    // fixed size brings it to 40 high.
    fillImageView->setMinimumSize(60, 40);
    fillImageView->setFixedSize(60, 40);
    fillChooseImageButton = named(new QPushButton(tr("Choose..."), this), "fillChooseImageButton");
    startColorLabel = named(new QLabel(tr("Start"), this), "startColorLabel");
    fillGradientStartColorWell = named(new ColorWell(this), "fillGradientStartColorWell");
    endColorLabel = named(new QLabel(tr("End"), this), "endColorLabel");
    fillGradientEndColorWell = named(new ColorWell(this), "fillGradientEndColorWell");
    // The controls for all kinds of fill share this row and none is hidden here, so it is for the
    // host to show the ones that suit the chosen kind.
    addRow(caption(tr("Fill:"), this),
        { fillCategory, fillColorWell, fillImageView, fillChooseImageButton, startColorLabel,
            fillGradientStartColorWell, endColorLabel, fillGradientEndColorWell });

    outlineCheckBox = named(new QCheckBox(tr("Outline"), this), "outlineCheckBox");
    outlineSlider = named(new QSlider(Qt::Horizontal, this), "outlineSlider");
    outlineSlider->setRange(0, 100);
    outlineColorWell = named(new ColorWell(this), "outlineColorWell");
    // The check box stands in the caption's place as the row's lead widget.
    addRow(outlineCheckBox, { outlineSlider, outlineColorWell }, false);

    backdropCheckBox = named(new QCheckBox(tr("Backdrop"), this), "backdropCheckBox");
    backdropCategory = named(new QComboBox(this), "backdropCategory");
    backdropColorWell = named(new ColorWell(this), "backdropColorWell");
    backdropImageView = named(new ImageWell(this), "backdropImageView");
    backdropImageView->setMinimumSize(60, 40);
    backdropImageView->setFixedSize(60, 40);
    backdropChooseButton = named(new QPushButton(tr("Choose..."), this), "backdropChooseButton");
    addRow(backdropCheckBox, { backdropCategory, backdropColorWell, backdropImageView, backdropChooseButton });
    // The picture controls show for a picture backdrop only.
    backdropImageView->hide();
    // A hidden widget takes no room in the layout, so the row closes up until the host shows it.
    backdropChooseButton->hide();

    backFilletSlider = named(new QSlider(Qt::Horizontal, this), "backFilletSlider");
    // With 100 steps per unit the slider covers 0 to 1; position 25 stands for 0.25.
    backFilletSlider->setRange(0, kFilletSteps);
    addRow(caption(tr("Corner:"), this), { backFilletSlider }, false);
    // Extra panel width goes to the controls' column; the lead column keeps its natural width.
    grid->setColumnStretch(1, 1);
}
