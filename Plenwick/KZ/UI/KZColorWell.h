// A colour well: a button showing its colour; a click opens a colour dialog on the button's
// window and a colour chosen there becomes the well's and is reported.
#pragma once

#include <QColor>
#include <QPushButton>

#include <functional>

class KZColorWell : public QPushButton {
public:
    explicit KZColorWell(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    // Shows the colour; reports nothing.
    void setColor(const QColor& color);
    // Called after the user picked a colour.
    void setOnChange(std::function<void(const QColor&)> onChange) { m_onChange = std::move(onChange); }
    // What the dialog does when the user picks a colour.
    void choose(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openPanel();

    QColor m_color = Qt::white;
    std::function<void(const QColor&)> m_onChange;
};
