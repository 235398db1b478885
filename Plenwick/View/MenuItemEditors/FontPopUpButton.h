// The font pop-up of the text style panel: its menu shows each font name in its own face, the
// button the chosen name in the normal face. It tells its owner when the menu opens and closes.
#pragma once

#include <QComboBox>

#include <functional>

class FontPopUpButton : public QComboBox {
    Q_OBJECT

public:
    explicit FontPopUpButton(QWidget* parent = nullptr);

    std::function<void()> menuWillOpen;
    std::function<void()> menuDidClose;

    void showPopup() override;
    void hidePopup() override;
};
