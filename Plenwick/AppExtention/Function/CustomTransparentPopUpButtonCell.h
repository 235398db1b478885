// The translucent pop-up of the dark panels: a style for a QComboBox, or a QPushButton with a
// menu when it pulls down, drawn from the "TransparentPopUp" pictures. Interface files name it.
#pragma once

#include "AppExtention/Function/SlicedPopUpStyle.h"

class CustomTransparentPopUpButtonCell : public SlicedPopUpStyle {
public:
    CustomTransparentPopUpButtonCell() = default;

    // Kept for interface files; drawing does not read it.
    bool clipAlpha() const { return m_clipAlpha; }
    void setClipAlpha(bool clipAlpha) { m_clipAlpha = clipAlpha; }

    static QColor interiorColor(bool enabled);

    void drawBezel(QPainter* painter, const QRect& frame, bool pressed, bool pullsDown) const override;
    QRect imageRectForBounds(const QRect& platformRect, int imagePosition) const override;
    QRect titleRectForBounds(const QRect& platformRect, int controlSize, bool hasImage, int imagePosition,
        Qt::Alignment alignment) const override;
    QFont titleFont(int controlSize) const override;
    QColor titleColor(bool enabled) const override { return interiorColor(enabled); }

private:
    bool m_clipAlpha = false;
};
