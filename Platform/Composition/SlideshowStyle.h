// A slideshow style as its parameters describe it: a schedule and a layout that places the
// photos for each moment. The style renderer draws the placements and its index renderer
// lists their photos, so both always agree on what is shown.
//
// Parameters (besides the six schedule lengths):
//   "Layout"    "Single" | "PanZoom" | "Grid" | "Stack" | "Filmstrip"
//   "Entry"     Single: "Dissolve" | "Slide" | "Push" | "Zoom" | "Spin" (required);
//               Grid: "Dissolve" | "Zoom" (default "Zoom")
//   "Direction" Single's Slide and Push: "Left" | "Right" | "Up" | "Down", the way the photos
//               move (default "Left"); Filmstrip: "Left" | "Right" (default "Left")
//   "ZoomFrom", "ZoomTo"  PanZoom: scale at the start and end of a photo, 1 … 4 (1, 1.2)
//   "Columns", "Rows"     Grid: cells across and down, 1 … 4 (required)
//   "Depth", "Angle"      Stack: photos kept on the stack 1 … 8 (4), largest turn 0 … 45° (12)
//   "Visible"             Filmstrip: cells across the frame, 1 … 7 (3)
#pragma once

#include "Composition/SlideshowSchedule.h"

#include <QPainter>
#include <QRectF>

#include <memory>
#include <optional>
#include <vector>

namespace pf::composition {

// One photo as drawn: fitted into its box (frame units, (0, 0) top left, (1, 1) bottom
// right), then zoomed and turned about the box's centre.
struct SlideshowPlacement {
    int index = 0;
    QRectF box;
    double opacity = 1;
    double zoom = 1;
    double rotation = 0; // degrees, clockwise

    bool operator==(const SlideshowPlacement&) const = default;
};

class SlideshowLayout {
public:
    virtual ~SlideshowLayout();
    // Appends, back to front, every photo the layout shows at the phase.
    virtual void place(const SlideshowSchedule& schedule, const SlideshowSchedule::Phase& phase, double time, int count,
                       std::vector<SlideshowPlacement>& placements) const = 0;
    // Where the photo goes inside its box in pixels, and what is drawn around it first.
    virtual QRectF photoRect(const QRectF& box) const { return box; }
    virtual void decorate(QPainter&, const QRectF&) const { }
    // Whether a photo keeps its drawn size from frame to frame (and is worth scaling once).
    virtual bool keepsPhotoSizes() const { return true; }
};

class SlideshowStyle {
public:
    // The style of a composition's parameters; empty, with the reason, when they do not suit.
    static std::optional<SlideshowStyle> fromParameters(const ValueDictionary& parameters, QString* error);

    const SlideshowSchedule& schedule() const { return m_schedule; }
    const SlideshowLayout& layout() const { return *m_layout; }

    // What is shown at a composition time (clamped to the schedule) with count photos:
    // placements that are fully clear, zoomed to nothing or wholly outside the frame are left
    // out. The vector is refilled, so a caller can keep one for every frame.
    void placementsAt(double time, int count, std::vector<SlideshowPlacement>& placements) const;

private:
    SlideshowStyle(SlideshowSchedule schedule, std::shared_ptr<const SlideshowLayout> layout);

    SlideshowSchedule m_schedule;
    std::shared_ptr<const SlideshowLayout> m_layout;
};

} // namespace pf::composition
