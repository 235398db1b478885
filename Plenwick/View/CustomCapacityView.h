// The capacity bar at the bottom of the main window: a rounded groove filled from the left,
// yellow through orange to red, up to the share of the disc the project needs, with the
// projected size written at its right end.
#pragma once

#include <QGradient>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

class CustomCapacityView : public QWidget {
public:
    explicit CustomCapacityView(QWidget* parent = nullptr);
    ~CustomCapacityView() override;

    // The filled share of the bar; not clamped (above 1 the bar is simply full).
    float capacityValue() const { return m_capacityValue; }
    void setCapacityValue(float value);
    // Empty: no text.
    QString showString() const { return m_showString; }
    void setShowString(const QString& text);
    // The fill's colour stops from left (0) to right (1).
    QGradientStops gradient() const { return m_gradient; }
    void setGradient(const QGradientStops& stops);

    // The bounds inset by 5 horizontally and 4 vertically.
    QRectF contentRect() const;
    // The font and colour of the bar's text.
    static QFont textFont();
    static QColor textColor();
    // The text's drawn size in the font.
    static QSizeF textSize(const QString& text, const QFont& font);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    float m_capacityValue = 0;
    QString m_showString;
    QGradientStops m_gradient;
};
