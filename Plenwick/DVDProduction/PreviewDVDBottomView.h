// The disc preview's bottom bar: grey 0.17 at the top fading to 0.13, with a near-black line
// one and a half points below its top edge.
#pragma once

#include <QWidget>

class PreviewDVDBottomView : public QWidget {
    Q_OBJECT

public:
    explicit PreviewDVDBottomView(QWidget* parent = nullptr);
    ~PreviewDVDBottomView() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
