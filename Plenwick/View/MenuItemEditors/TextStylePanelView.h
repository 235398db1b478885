// The text style panel's controls: the text, its font and size, its fill (colour, gradient or
// picture), its outline and its backdrop (colour or picture, rounded corners). The panel only
// lays them out; its host connects them and keeps them in step with the edited text.
#pragma once

#include <QWidget>

class ColorWell;
class FontPopUpButton;
class ImageWell;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;

class TextStylePanelView : public QWidget {
    Q_OBJECT

public:
    // Slider positions per unit of the float values they show.
    static constexpr int kFilletSteps = 100;

    explicit TextStylePanelView(QWidget* parent = nullptr);

    QPlainTextEdit* textStringField = nullptr;
    FontPopUpButton* fontButton = nullptr;
    QSlider* sizeSlider = nullptr;
    QComboBox* fillCategory = nullptr;
    ColorWell* fillColorWell = nullptr;
    ImageWell* fillImageView = nullptr;
    QPushButton* fillChooseImageButton = nullptr;
    QLabel* startColorLabel = nullptr;
    QLabel* endColorLabel = nullptr;
    ColorWell* fillGradientStartColorWell = nullptr;
    ColorWell* fillGradientEndColorWell = nullptr;
    QCheckBox* outlineCheckBox = nullptr;
    QSlider* outlineSlider = nullptr;
    ColorWell* outlineColorWell = nullptr;
    QCheckBox* backdropCheckBox = nullptr;
    QComboBox* backdropCategory = nullptr;
    ImageWell* backdropImageView = nullptr;
    ColorWell* backdropColorWell = nullptr;
    QPushButton* backdropChooseButton = nullptr;
    QSlider* backFilletSlider = nullptr;
};
