// A text shadow: a blurred copy of the text in one colour, offset from it (x right, y up).
#pragma once

#include <QColor>
#include <QSizeF>

struct LMShadow {
    QSizeF shadowOffset;
    double shadowBlurRadius = 0;
    QColor shadowColor = QColor(0, 0, 0, 85);

    bool operator==(const LMShadow&) const = default;
};
