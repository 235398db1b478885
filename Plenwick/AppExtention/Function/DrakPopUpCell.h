// The dark pop-up: a style for a QComboBox, or a QPushButton with a menu when it pulls down,
// drawn from the "DrakPopUp" pictures. The action picture shows at 10 x 10. Interface files name it.
#pragma once

#include "AppExtention/Function/SlicedPopUpStyle.h"

class DrakPopUpCell : public SlicedPopUpStyle {
public:
    DrakPopUpCell() = default;

    // Always the small size.
    int controlSize() const { return 1; }

    static QColor foregroundColor(bool enabled);
    // The bezel pictures, left, fill and right, for the state.
    static QStringList bezelImageNames(bool pressed, bool pullsDown);

    void drawBezel(QPainter* painter, const QRect& frame, bool pressed, bool pullsDown) const override;
    QRect titleRectForBounds(const QRect& platformRect, int controlSize, bool hasImage, int imagePosition,
        Qt::Alignment alignment) const override;
    QFont titleFont(int controlSize) const override;
    QColor titleColor(bool enabled) const override { return foregroundColor(enabled); }
    QSize imageSize(const QIcon& icon, const QSize& iconSize) const override;
    void drawImage(QPainter* painter, const QIcon& icon, const QRect& rect, bool enabled) const override;
};
