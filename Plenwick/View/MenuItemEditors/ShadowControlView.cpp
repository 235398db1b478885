/*
 * Builds the panel once, in the constructor: a first row with the check box and colour well, then
 * four rows of label, slider and field made by one lambda. The public pointers are filled on the
 * way and stay owned by the panel through Qt's parent link. Nothing here ties a slider to its
 * field.
 */
#include "View/MenuItemEditors/ShadowControlView.h"

#include "View/MenuItemEditors/ColorWell.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

namespace {

// Returns the widget with its own type, so it can be named and assigned in one expression.
template <class T> T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLineEdit* field(QWidget* parent, const char* name)
{
    auto* edit = named(new QLineEdit(parent), name);
    edit->setFixedWidth(56);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

} // namespace

ShadowControlView::ShadowControlView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("shadowControlView"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setVerticalSpacing(4);
    int row = 0;
    shadowCheckBox = named(new QCheckBox(tr("Shadow"), this), "shadowCheckBox");
    shadowColorWell = named(new ColorWell(this), "shadowColorWell");
    grid->addWidget(shadowCheckBox, row, 0, 1, 2);
    grid->addWidget(shadowColorWell, row++, 2);

    // Slider and field come in as references to the member pointers, which are set here; row moves
    // on after the last cell.
    auto add = [&](const QString& title, QSlider*& slider, const char* sliderName, QLineEdit*& edit,
                   const char* fieldName, int minimum, int maximum) {
        slider = named(new QSlider(Qt::Horizontal, this), sliderName);
        slider->setRange(minimum, maximum);
        edit = field(this, fieldName);
        grid->addWidget(new QLabel(title, this), row, 0);
        grid->addWidget(slider, row, 1);
        grid->addWidget(edit, row++, 2);
    };
    add(tr("Angle:"), angleSlider, "angleSlider", shadowAngleField_, "shadowAngleField_", 0, 360);
    // Sliders hold whole numbers, so values are scaled: with 10 steps per unit, position 125
    // stands for a blur of 12.5.
    add(tr("Blur:"), blurSlider, "blurSlider", blurField, "blurField", 0, 100 * kBlurSteps);
    // This runs from -100 to 100, for offsets of -10 to 10.
    add(tr("Offset:"), offsetSlider, "offsetSlider", offsetField, "offsetField", -10 * kOffsetSteps, 10 * kOffsetSteps);
    add(tr("Opacity:"), opacitySlider, "opacitySlider", opacityField, "opacityField", 0, kOpacitySteps);
    grid->setColumnStretch(1, 1);
}
