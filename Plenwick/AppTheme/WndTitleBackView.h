// The dark strip behind a themed window's title: a grey gradient, darker at the top, with the
// window's title light grey and shadowed, centred in its top 25 pixels.
#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QWidget>

class WndTitleBackView : public QWidget {
    Q_OBJECT

public:
    struct TitleAttributes {
        QColor foreground;
        QFont font;
        // In the design's lower-left space: a positive y moves the shadow up.
        QPointF shadowOffset;
        double shadowBlurRadius = 0;
        QColor shadowColor;
    };

    // The view keeps its height and follows its window's width.
    explicit WndTitleBackView(const QRect& frame = QRect(0, 0, 20, 20), QWidget* parent = nullptr);
    ~WndTitleBackView() override;

    const TitleAttributes& dicFont() const { return m_dicFont; }

    // Fills the strip and, when it should, draws the title.
    void drawRect(QPainter& painter);
    void drawTitle(QPainter& painter);
    bool windowBackgoundDrawWindowTitle() const;

    // Keeps the view as wide as the window.
    void followWindowWidth(QWidget* window);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TitleAttributes m_dicFont;
};
