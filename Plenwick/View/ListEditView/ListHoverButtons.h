// The two small buttons of a clip row: "Chapter edit" and "Video edit". They grow under the
// pointer and a press on one selects its clip's row without starting a row drag; a click
// opens the clip's chapter-marker sheet or its editor.
#pragma once

#include <QWidget>

#include <memory>

class MediaData;

class ListHoverButton : public QWidget {
public:
    // Not owned: the row that shows the button owns both.
    std::shared_ptr<MediaData> media() const { return m_media.lock(); }
    void setMedia(const std::shared_ptr<MediaData>& media) { m_media = media; }

    bool isMouseEntered() const { return m_isMouseEntered; }
    bool selfMouseDown() const { return m_selfMouseDown; }

protected:
    ListHoverButton(const QString& toolTip, QWidget* parent);

    // The glyph inside the button's face (top-down widget coordinates).
    virtual void drawGlyph(QPainter& painter, const QRectF& face) const = 0;
    // What a completed click opens for the button's clip.
    virtual void openEditor() = 0;

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::weak_ptr<MediaData> m_media;
    bool m_isMouseEntered = false;
    bool m_selfMouseDown = false;
};

class ClipMarkEditView : public ListHoverButton {
public:
    explicit ClipMarkEditView(QWidget* parent = nullptr);

protected:
    void drawGlyph(QPainter& painter, const QRectF& face) const override;
    // The chapter-marker sheet, attached to the main window; returns at once.
    void openEditor() override;
};

class VideoEditBtnView : public ListHoverButton {
public:
    explicit VideoEditBtnView(QWidget* parent = nullptr);

protected:
    void drawGlyph(QPainter& painter, const QRectF& face) const override;
    // The slideshow editor for photos, else the video editing sheet.
    void openEditor() override;
};
