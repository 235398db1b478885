// The video sheet's trim timeline: a bar over the whole edited clip with the play head and
// every kept piece (trim) of the clip. A press on the bar seeks and selects the piece under
// it (or clears the selection between pieces); the handles under the selected piece's ends
// drag them, kept a second apart unless a neighbour or the bar's end stops them first, never
// overlapping. Pieces live in the media's edit record and are written straight there.
//
// Follows the seek bar it extends for the time mapping and the play head; the length is set
// by the sheet after every frame instead of being read from the source.
#pragma once

#include "View/MenuSheets/TrimProgressView.h"

#include <memory>

class MediaData;
class MovieTrimItem;
class VideoEditWindowController;

class VEPlayerProgressBarView : public TrimProgressView {
    Q_OBJECT

public:
    // What a press hit.
    enum Kind { KindBar = 0, KindTrimStart = 1, KindTrimStop = 2, KindNone = 3 };

    explicit VEPlayerProgressBarView(QWidget* parent = nullptr);
    ~VEPlayerProgressBarView() override;

    // The sheet: also the delegate that hears seeks.
    std::shared_ptr<VideoEditWindowController> controller() const { return m_controller.lock(); }
    void setController(const std::shared_ptr<VideoEditWindowController>& controller);
    // Not a file record: the sheet's media is a list entry.
    std::shared_ptr<FileMovieData> currentMedia() const override { return nullptr; }
    std::shared_ptr<MediaData> currentMediaData() const;
    std::shared_ptr<TQMovie> trimItem() const override;
    std::vector<std::shared_ptr<MovieTrimItem>> trims() const;

    fftime duration() const override { return m_duration; }
    void setDuration(fftime duration) { m_duration = duration; }
    int selectedTrimIndex() const { return m_selectedTrimIndex; }
    void setSelectedTrimIndex(int index) { m_selectedTrimIndex = index; }

    void pause();
    // The width of one second, or the whole width for a clip shorter than that.
    float minTrimWidth() const;
    QRectF leftTrimButtonRect(float x) const;
    QRectF rightTrimButtonRect(float x) const;
    QRectF centerTrimRect(float x1, float x2) const;
    // Also updates the selection.
    Kind drayTypeAtPoint(const QPointF& point);
    // One handle-drag step of the selected piece, from the press and the piece's ends then.
    void actionForType(Kind kind, const QPointF& last, const QPointF& mouse, float originStartX, float originEndX);
    std::shared_ptr<MovieTrimItem> createTrim() const;
    void addTrimAction();
    void deleteSelectedTrimAction();

protected:
    void drawTrim(QPainter& painter, const MovieTrimItem& trim, bool selected);
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    float barHeight() const;
    float xOfSeconds(double seconds) const;
    void tellSelectionChanged();

    std::weak_ptr<VideoEditWindowController> m_controller;
    fftime m_duration = 100;
    int m_selectedTrimIndex = 10000;

    bool m_tracking = false;
    Kind m_pressKind = KindNone;
    QPointF m_pressPoint;
    float m_originStartX = 0;
    float m_originEndX = 0;
};
