// What the two pop-up cells share: a style for a QComboBox (a pop-up) or a QPushButton with a
// menu (a pull-down) that draws a three-part bezel, the shown picture and the title. The cells
// say which pictures, where the title and picture go, and the title's font and colour.
#pragma once

#include <QIcon>
#include <QProxyStyle>

class SlicedPopUpStyle : public QProxyStyle {
public:
    // Where a cell shows its picture beside the title, as interface files number it.
    enum ImagePosition {
        NoImage = 0,
        ImageOnly = 1,
        ImageLeft = 2,
        ImageRight = 3,
        ImageBelow = 4,
        ImageAbove = 5,
        ImageOverlaps = 6
    };

    // The size a widget asks for with Qt::WA_MacSmallSize or WA_MacMiniSize: 0 regular, 1 small, 2 mini.
    static int controlSize(const QWidget* widget);
    // The title's horizontal nudge for a cell with a picture beside it.
    static QRect adjustTitleRectForImage(QRect rect, bool hasImage, int imagePosition, Qt::Alignment alignment);

    virtual void drawBezel(QPainter* painter, const QRect& frame, bool pressed, bool pullsDown) const = 0;
    // The platform's rectangles, adjusted by the cell.
    virtual QRect imageRectForBounds(const QRect& platformRect, int imagePosition) const;
    virtual QRect titleRectForBounds(const QRect& platformRect, int controlSize, bool hasImage, int imagePosition,
        Qt::Alignment alignment) const = 0;
    virtual QFont titleFont(int controlSize) const = 0;
    virtual QColor titleColor(bool enabled) const = 0;
    // The size the picture is shown at.
    virtual QSize imageSize(const QIcon& icon, const QSize& iconSize) const;
    virtual void drawImage(QPainter* painter, const QIcon& icon, const QRect& rect, bool enabled) const;

    // A pop-up wide enough for its longest title in the cell's own font, inside the caps.
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
        const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;

private:
    void drawContents(QPainter* painter, const QRect& frame, const QIcon& icon, const QSize& iconSize,
        const QString& text, bool enabled, const QWidget* widget) const;
};
