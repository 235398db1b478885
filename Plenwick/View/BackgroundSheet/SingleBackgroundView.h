// One tile of the background-picture sheet's library: a background's thumbnail, marked when it
// is the sheet's chosen library background (and the sheet is not on a local picture); a click
// chooses it.
#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>

#include <memory>

class DVDMenuBackgroundResource;

class SingleBackgroundView : public QWidget {
    Q_OBJECT

public:
    explicit SingleBackgroundView(QWidget* parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    // Not retained: the library keeps its backgrounds for the life of the application.
    std::shared_ptr<DVDMenuBackgroundResource> backSource() const { return m_backSource.lock(); }
    void setBackSource(const std::shared_ptr<DVDMenuBackgroundResource>& source) { m_backSource = source; }

    // The bounds inset by 10 on every side.
    QRectF imageRect() const;
    // The sheet's chosen library background is this one and no local picture is in use.
    bool isChosen() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage m_image;
    std::weak_ptr<DVDMenuBackgroundResource> m_backSource;
};
