// The text-watermark popover's content: a font list with each name in its own face while the
// list is open, the point sizes and the colour, for the sheet's current edit record.
#pragma once

#include <QColor>
#include <QPointer>
#include <QStringList>

#include <memory>

class QComboBox;
class QPushButton;
class QWidget;
class TQMovie;

class WaterMarkTextViewController {
public:
    WaterMarkTextViewController();
    ~WaterMarkTextViewController();

    static QStringList sizeTitles();
    // Made on first use; owned by the caller's parent.
    QWidget* view(QWidget* parent = nullptr);
    void awakeFromNib();
    std::shared_ptr<TQMovie> currentMovie() const;
    // Shows the record's font, size and colour.
    void updateTextMediaAttributes();
    // The font list opened and closed.
    void menuWillOpen();
    void menuDidClose();
    void fontSelectAction();
    void sizeSelectAction();
    // The colour button's colour changed.
    void colorChangedAction(const QColor& color);

    QComboBox* fontButton() const { return m_fontButton; }
    QComboBox* sizeButton() const { return m_sizeButton; }
    QPushButton* textColorWell() const { return m_textColorWell; }
    QColor textColor() const { return m_textColor; }

private:
    void setTextColor(const QColor& color);

    QPointer<QWidget> m_view;
    QPointer<QComboBox> m_fontButton;
    QPointer<QComboBox> m_sizeButton;
    QPointer<QPushButton> m_textColorWell;
    QColor m_textColor = Qt::white;
};
