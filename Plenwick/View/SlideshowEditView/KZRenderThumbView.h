// One cell of the slideshow editor's photo strip: a photo's thumbnail fitted inside a 10-point
// margin with a soft shadow, framed while it is the chosen photo. A click on the picture (not on
// the margin) is reported to the owner through the click callback.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>

class KZRenderThumbView : public QWidget {
    Q_OBJECT

public:
    using ClickBlock = std::function<void(KZRenderThumbView*)>;

    // The shadow under the picture: black, blurred over 4 points, not offset.
    struct Shadow {
        QColor color = Qt::black;
        double blurRadius = 4.0;
        QPointF offset;
    };

    explicit KZRenderThumbView(QWidget* parent = nullptr);

    // A new cell without a parent and with an empty frame; nil for a null image.
    static KZRenderThumbView* thumbViewOf(const QString& hashID, const QImage& thumb);

    void setupClick(ClickBlock block) { m_blkClick = std::move(block); }

    QString strID() const { return m_strID; }
    void setStrID(const QString& id) { m_strID = id; }
    QImage imgThumb() const { return m_imgThumb; }
    void setImgThumb(const QImage& image);
    QColor clColor() const { return m_clColor; }
    void setClColor(const QColor& color);
    const Shadow& oShadow() const { return m_oShadow; }
    void setOShadow(const Shadow& shadow);
    const ClickBlock& blkClick() const { return m_blkClick; }
    bool bIsChosen() const { return m_bIsChosen; }
    // Only a different value repaints.
    void setBIsChosen(bool chosen);

    // The picture's rectangle: the thumbnail's proportions fitted and centred in the bounds
    // inset by 10 points; empty without a thumbnail.
    QRectF p_displayFrame() const;
    void p_feedback();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_strID;
    QImage m_imgThumb;
    QColor m_clColor = Qt::yellow;
    Shadow m_oShadow;
    ClickBlock m_blkClick;
    bool m_bIsChosen = false;
};
