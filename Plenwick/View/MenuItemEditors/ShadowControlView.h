// The shadow panel's controls: on or off, angle, blur, offset, colour and opacity, each value
// with a slider and a field. The panel only lays them out; its host connects them.
#pragma once

#include <QWidget>

class ColorWell;
class QCheckBox;
class QLineEdit;
class QSlider;

class ShadowControlView : public QWidget {
    Q_OBJECT

public:
    // Slider positions per unit of the float values they show.
    static constexpr int kBlurSteps = 10;
    static constexpr int kOffsetSteps = 10;
    static constexpr int kOpacitySteps = 100;

    explicit ShadowControlView(QWidget* parent = nullptr);

    QCheckBox* shadowCheckBox = nullptr;
    QSlider* angleSlider = nullptr;
    QLineEdit* shadowAngleField_ = nullptr;
    QSlider* blurSlider = nullptr;
    QLineEdit* blurField = nullptr;
    QSlider* offsetSlider = nullptr;
    QLineEdit* offsetField = nullptr;
    ColorWell* shadowColorWell = nullptr;
    QSlider* opacitySlider = nullptr;
    QLineEdit* opacityField = nullptr;
};
