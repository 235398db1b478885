// The list's insertion marker: a green outline of its bounds. One point high it reads as the
// line where a dragged entry would go; around a clip's card it marks the clip a drop merges into.
#pragma once

#include <QRectF>
#include <QWidget>

#include <cstdint>

class InsertLineView : public QWidget {
public:
    explicit InsertLineView(QWidget* parent = nullptr);

    QRectF contentRect() const { return QRectF(rect()); }
    // The kind of entry the list pane has selected.
    uint64_t dragType() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
