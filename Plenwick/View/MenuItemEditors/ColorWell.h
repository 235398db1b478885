// A colour well: a swatch button that opens the colour picker and tells of the colour picked.
#pragma once

#include <QColor>
#include <QPushButton>

class ColorWell : public QPushButton {
    Q_OBJECT

public:
    explicit ColorWell(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    // Shows the colour; tells no one.
    void setColor(const QColor& color);
    // Whether the picker offers the opacity too.
    void setShowsAlpha(bool shows) { m_showsAlpha = shows; }

signals:
    // The user picked a colour; color() already answers it.
    void colorPicked(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void choose();

    QColor m_color = Qt::white;
    bool m_showsAlpha = true;
};
