// The translucent check box of the dark panels: a style for a QCheckBox, its box drawn from the
// "TransparentCheckbox" pictures and its title in white with a shadow. Interface files name it.
#pragma once

#include <QProxyStyle>

class CustomTransparentCheckboxCell : public QProxyStyle {
public:
    CustomTransparentCheckboxCell() = default;

    // The check box always has the small size; a size set on it is ignored.
    int controlSize() const { return 1; }
    void setControlSize(int) { }

    static QColor interiorColor(bool enabled);
    // The box picture's name; the mixed state counts as on.
    static QString boxImageName(bool highlighted, bool on);
    // Where the box of a picture of that size goes in the frame.
    static QRect boxRect(const QRect& frame, const QSize& imageSize);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    QRect subElementRect(
        SubElement element, const QStyleOption* option, const QWidget* widget = nullptr) const override;
    int pixelMetric(
        PixelMetric metric, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;
};
