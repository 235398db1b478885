// The painted grounds of the video sheet and its tab view. A press on the sheet's ground or
// on the tab view takes the focus, which ends editing in the sheet's text fields.
#pragma once

#include "View/FocusGroundView.h"

#include <QTabWidget>
#include <QWidget>

// The ground under the previews: grey 0.2.
class VEPlayerBackgroundView : public QWidget {
    Q_OBJECT

public:
    explicit VEPlayerBackgroundView(QWidget* parent = nullptr);

signals:
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// The sheet's ground: grey 0.2.
class VideoEditBackgroundView : public FocusGroundView {
    Q_OBJECT

public:
    explicit VideoEditBackgroundView(QWidget* parent = nullptr);
};

// The strip between the previews and the settings: a grey 0.3 to 0.2 gradient from top to
// bottom, a light line under the top edge and black lines on both edges.
class VECenterBackgroundView : public QWidget {
    Q_OBJECT

public:
    explicit VECenterBackgroundView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The settings' pages; each page's object name is its identifier. The sheet's segments pick
// the page, so the tab bar is hidden.
class VideoEditTabView : public QTabWidget {
    Q_OBJECT

public:
    explicit VideoEditTabView(QWidget* parent = nullptr);
    // The identifier of the selected page; empty without pages.
    QString selectedIdentifier() const;
    bool selectIdentifier(const QString& identifier);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
