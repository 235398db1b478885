// The translucent push button of the dark panels: a style for a QPushButton, drawn from the
// "TransparentButton" pictures, its title in white (grey when disabled). Interface files name it.
#pragma once

#include <QProxyStyle>

class CustomTransparentButtonCell : public QProxyStyle {
public:
    CustomTransparentButtonCell() = default;

    // The button always has the small size; a size set on it is ignored.
    int controlSize() const { return 1; }
    void setControlSize(int) { }

    static QColor interiorColor(bool enabled);

    // The bezel is as high as its fill picture and centred in the frame; pressed draws the P pictures.
    static void drawBezel(QPainter* painter, const QRect& frame, bool pressed);
    // The title's font: the application's system font at the size of the button's font.
    static QFont titleFont(const QFont& cellFont);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
};
