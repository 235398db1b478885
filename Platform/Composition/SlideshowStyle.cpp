/*
 * Works out where the photos of a slideshow lie at a given time. Reading the parameters checks the
 * schedule first, then the layout's name, then that layout's own keys, and refuses the whole if a
 * key is left that nothing reads. For a time, the schedule gives a phase, the chosen layout turns
 * it into placements with older photos ahead of the incoming one, and placements that leave no
 * mark are removed. Layouts hold only their settings, so times can be asked for in any order.
 */
#include "Composition/SlideshowStyle.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace pf::composition {

SlideshowLayout::~SlideshowLayout() = default;

namespace {

// Entries start and end at rest.
double eased(double progress)
{
    const double p = std::clamp(progress, 0.0, 1.0);
    // The slope is 0 at both ends: 0.25 gives about 0.16, 0.5 gives 0.5 and 0.75 gives about 0.84.
    return p * p * (3 - 2 * p);
}

// Boxes are in fractions of the frame, with y growing downwards.
const QRectF kWholeFrame(0, 0, 1, 1);

// Reads a layout's parameters, remembering every key it was asked about so that keys no one
// reads (a misspelt one in a library file) can be refused.
class ParameterReader {
public:
    ParameterReader(const ValueDictionary& parameters, QString* error)
        : m_parameters(parameters)
        , m_error(error)
    {
        // The schedule's keys lie in the same dictionary but are read elsewhere; without this,
        // refuseUnknownKeys() would refuse them.
        for (const QString& key : SlideshowSchedule::parameterKeys())
            m_known.insert(key);
    }

    bool ok() const { return m_ok; }

    // With no fallback given, the key is required and its absence is a failure.
    QString choice(const QString& key, const QStringList& choices, const QString& fallback = {})
    {
        const Value* value = find(key);
        if (!value) {
            if (fallback.isEmpty())
                fail(QStringLiteral("\"%1\" is missing").arg(key));
            return fallback;
        }
        // A value that is not a string becomes an empty text, which is among none of the choices
        // the callers pass, so it is refused like a wrong word.
        const QString text = value->kind() == Value::Kind::String ? value->toString() : QString();
        if (!choices.contains(text)) {
            fail(QStringLiteral("\"%1\" is none of %2").arg(key, choices.join(QStringLiteral(", "))));
            // A valid choice is returned even on failure, so the caller can carry on to its ok()
            // check; the result must not be used without that check.
            return choices.first();
        }
        return text;
    }

    int integer(const QString& key, int low, int high, std::optional<int> fallback)
    {
        const Value* value = find(key);
        if (!value) {
            if (!fallback)
                fail(QStringLiteral("\"%1\" is missing").arg(key));
            return fallback.value_or(low);
        }
        const double number = numberOf(*value);
        // Written as a negated range so that NaN, which fails every comparison, is refused too.
        // The range test also keeps the later cast to int defined. A value of 3.0 passes as 3,
        // while 2.5 is refused.
        if (!(number >= low && number <= high) || std::floor(number) != number) {
            fail(QStringLiteral("\"%1\" is no whole number from %2 to %3").arg(key).arg(low).arg(high));
            return low;
        }
        return int(number);
    }

    double number(const QString& key, double low, double high, double fallback)
    {
        const Value* value = find(key);
        if (!value)
            return fallback;
        const double number = numberOf(*value);
        if (!(number >= low && number <= high)) {
            fail(QStringLiteral("\"%1\" is no number from %2 to %3").arg(key).arg(low).arg(high));
            return low;
        }
        return number;
    }

    // Refuses keys that no reader asked about.
    void refuseUnknownKeys()
    {
        // Must run after the chosen layout has asked for all its keys, or valid ones would be
        // refused. Only the first unknown key is reported.
        for (const auto& [key, value] : m_parameters) {
            if (!m_known.contains(key)) {
                fail(QStringLiteral("\"%1\" is no parameter of this layout").arg(key));
                return;
            }
        }
    }

private:
    const Value* find(const QString& key)
    {
        // Asking is what makes a key known, whether or not the dictionary holds it.
        m_known.insert(key);
        const auto found = m_parameters.find(key);
        return found == m_parameters.end() ? nullptr : &found->second;
    }

    static double numberOf(const Value& value)
    {
        switch (value.kind()) {
        case Value::Kind::Int:
        case Value::Kind::UInt:
        case Value::Kind::Float:
        case Value::Kind::Double: return value.toDouble();
        // NaN fails the range tests of both callers, so text and other kinds are refused there
        // without a separate check.
        default: return std::nan("");
        }
    }

    void fail(const QString& why)
    {
        // The first reason is kept, and later failures do not overwrite it.
        if (m_ok && m_error)
            *m_error = why;
        m_ok = false;
    }

    // Held by reference, so the dictionary must outlive the reader.
    const ValueDictionary& m_parameters;
    QString* m_error;
    QSet<QString> m_known;
    bool m_ok = true;
};

// A unit step in the direction of travel. Anything but the three names tested gives left, which is
// also the default of the "Direction" parameter.
QPointF directionVector(const QString& direction)
{
    if (direction == QLatin1String("Right"))
        return {1, 0};
    if (direction == QLatin1String("Up"))
        return {0, -1};
    if (direction == QLatin1String("Down"))
        return {0, 1};
    return {-1, 0};
}

// One photo at a time, filling the frame; the next one comes in over it.
class SingleLayout : public SlideshowLayout {
public:
    // The order must match the list of entry names in fromParameters(), which casts a name's
    // position in that list to this type.
    enum class Entry { Dissolve, Slide, Push, Zoom, Spin };

    SingleLayout(Entry entry, QPointF motion)
        : m_entry(entry)
        , m_motion(motion)
    {
    }

    void place(const SlideshowSchedule&, const SlideshowSchedule::Phase& phase, double, int,
               std::vector<SlideshowPlacement>& placements) const override
    {
        if (!phase.bringingIn) {
            placements.push_back({phase.index, kWholeFrame});
            return;
        }
        const double e = eased(phase.progress);
        SlideshowPlacement incoming{phase.index, kWholeFrame};
        // For the first photo this has index -1, and it is not added below.
        SlideshowPlacement outgoing{phase.index - 1, kWholeFrame};
        switch (m_entry) {
        case Entry::Dissolve: incoming.opacity = e; break;
        // The photo starts one whole frame back along its motion. Moving left with e at 0.25, its
        // left edge is at 0.75, and it reaches 0 when e is 1.
        case Entry::Slide: incoming.box.translate(-m_motion * (1 - e)); break;
        case Entry::Push:
            incoming.box.translate(-m_motion * (1 - e));
            // Both photos move by the same amount, so they stay edge to edge: moving left with e
            // at 0.25, the old one spans -0.25 to 0.75 and the new one starts at 0.75.
            outgoing.box.translate(m_motion * e);
            break;
        case Entry::Zoom: incoming.zoom = e; break;
        case Entry::Spin:
            incoming.zoom = e;
            // One full turn is unwound as the photo grows, so it ends upright and passes into the
            // standing phase without a jump.
            incoming.rotation = 360 * (1 - e);
            break;
        }
        // The photo before stays until the new one covers it.
        if (phase.index > 0 && e < 1)
            placements.push_back(outgoing);
        placements.push_back(incoming);
    }

private:
    Entry m_entry;
    QPointF m_motion;
};

// One photo at a time, slowly zooming and panning across its whole slot and on under the
// next photo's dissolve.
class PanZoomLayout : public SlideshowLayout {
public:
    PanZoomLayout(double zoomFrom, double zoomTo)
        : m_zoomFrom(zoomFrom)
        , m_zoomTo(zoomTo)
    {
    }

    void place(const SlideshowSchedule& schedule, const SlideshowSchedule::Phase& phase, double time, int count,
               std::vector<SlideshowPlacement>& placements) const override
    {
        const int i = phase.index;
        if (phase.bringingIn && i > 0) {
            const double e = eased(phase.progress);
            // The phase knows only its own slot's start, so the previous start is found by going
            // back one slot length. The earlier photo then continues the same motion instead of
            // starting again.
            const double previousStart = phase.slotStart - schedule.slotLength(i - 1, count);
            if (e < 1)
                placements.push_back(moving(schedule, i - 1, previousStart, time, count));
            SlideshowPlacement incoming = moving(schedule, i, phase.slotStart, time, count);
            incoming.opacity = e;
            placements.push_back(incoming);
            return;
        }
        SlideshowPlacement only = moving(schedule, i, phase.slotStart, time, count);
        // The first photo has none before it, so it fades in alone.
        if (phase.bringingIn)
            only.opacity = eased(phase.progress);
        placements.push_back(only);
    }

    // A photo's box can change size from one frame to the next, as moving() scales it with time.
    bool keepsPhotoSizes() const override { return false; }

private:
    SlideshowPlacement moving(const SlideshowSchedule& schedule, int index, double start, double time, int count) const
    {
        // The photo moves from its slot's start until the next photo has come in over it.
        double length = schedule.slotLength(index, count);
        if (index + 1 < count)
            length += schedule.bringIn(index + 1, count);
        // With a slot of 4 and a next bring-in of 1, the motion lasts 5, so 2.5 after the start u
        // is 0.5. A length of 0 would divide by zero and is taken as finished.
        const double u = length > 0 ? std::clamp((time - start) / length, 0.0, 1.0) : 1.0;
        const double scale = m_zoomFrom + (m_zoomTo - m_zoomFrom) * u;
        // Pan no further than the zoom keeps the frame covered; every other photo the other way.
        const double reach = (scale - 1) * 0.45 * (2 * u - 1);
        // A box of scale s overhangs the frame by 0.5 * (s - 1) on each side, while reach is at
        // most 0.45 * (s - 1). At scale 1.2 that is 0.09 against 0.1, so no edge comes into view.
        const double across = index % 2 == 0 ? reach : -reach;
        // The factor runs through -1, 0 and 1 from photo to photo; together with the alternating
        // sideways pan, the pattern repeats after six photos.
        const double down = (index % 3 - 1) * reach * 0.5;
        return {index, QRectF(0.5 + across - scale / 2, 0.5 + down - scale / 2, scale, scale)};
    }

    double m_zoomFrom;
    double m_zoomTo;
};

// Pages of columns × rows photos filling in cell by cell; a full page dissolves away as the
// first photo of the next comes in.
class GridLayout : public SlideshowLayout {
public:
    GridLayout(int columns, int rows, bool zoomIn)
        : m_columns(columns)
        , m_rows(rows)
        , m_zoomIn(zoomIn)
    {
    }

    void place(const SlideshowSchedule&, const SlideshowSchedule::Phase& phase, double, int,
               std::vector<SlideshowPlacement>& placements) const override
    {
        const int i = phase.index;
        const int perPage = m_columns * m_rows;
        // With 3 columns and 2 rows, photo 8 is on the page that starts at photo 6 and takes cell
        // 2.
        const int pageStart = i - i % perPage;
        if (!phase.bringingIn) {
            for (int j = pageStart; j <= i; ++j)
                placements.push_back({j, cell(j % perPage)});
            return;
        }
        const double e = eased(phase.progress);
        if (i == pageStart && i > 0) {
            if (e < 1) {
                // A new page starts only after a full one, so the photos leaving are exactly the
                // perPage before i. They fade together as the new photo enters.
                for (int j = i - perPage; j < i; ++j)
                    placements.push_back({j, cell(j % perPage), 1 - e});
            }
        } else {
            for (int j = pageStart; j < i; ++j)
                placements.push_back({j, cell(j % perPage)});
        }
        SlideshowPlacement incoming{i, cell(i % perPage)};
        if (m_zoomIn)
            incoming.zoom = e;
        else
            incoming.opacity = e;
        placements.push_back(incoming);
    }

private:
    QRectF cell(int slot) const
    {
        const double width = 1.0 / m_columns;
        const double height = 1.0 / m_rows;
        // Cells run along a row before going down: with 3 columns and 2 rows, slot 4 is the middle
        // of the lower row.
        const QRectF whole((slot % m_columns) * width, (slot / m_columns) * height, width, height);
        // A margin of 4% on each side leaves 92% of the cell's width and height, which keeps
        // neighbours apart.
        return whole.adjusted(width * 0.04, height * 0.04, -width * 0.04, -height * 0.04);
    }

    int m_columns;
    int m_rows;
    bool m_zoomIn;
};

// Photos dropped one on another, each turned a little; the oldest fades from the bottom
// when the stack is full.
class StackLayout : public SlideshowLayout {
public:
    StackLayout(int depth, double angle)
        : m_depth(depth)
        , m_angle(angle)
    {
    }

    void place(const SlideshowSchedule&, const SlideshowSchedule::Phase& phase, double, int,
               std::vector<SlideshowPlacement>& placements) const override
    {
        const int i = phase.index;
        // With a depth of 4 and photo 6 coming in, photos 3 to 5 lie still and photo 2 fades out.
        // Early on, max() keeps the range from starting below 0.
        const int oldest = std::max(0, i - m_depth + 1);
        if (!phase.bringingIn) {
            for (int j = oldest; j <= i; ++j)
                placements.push_back(resting(j));
            return;
        }
        const double e = eased(phase.progress);
        // Added before the others so that the leaving photo stays at the bottom of the pile.
        if (i - m_depth >= 0 && e < 1) {
            SlideshowPlacement leaving = resting(i - m_depth);
            leaving.opacity = 1 - e;
            placements.push_back(leaving);
        }
        for (int j = oldest; j < i; ++j)
            placements.push_back(resting(j));
        // At 0 the photo is still 1.2 frame heights above its resting place. shows() keeps turned
        // photos wherever they lie, so this one is left out here.
        if (e > 0) {
            SlideshowPlacement falling = resting(i);
            falling.box.translate(0, -(1 - e) * 1.2);
            // The extra turn shrinks from 25 degrees to 0, so the photo lands exactly in the pose
            // that resting() gives it in later frames.
            falling.rotation += (1 - e) * 25;
            placements.push_back(falling);
        }
    }

private:
    SlideshowPlacement resting(int index) const
    {
        // Fixed, irregular poses: the same photo always lies the same way.
        const double x = 0.5 + 0.07 * std::sin(index * 1.7 + 0.3);
        const double y = 0.5 + 0.05 * std::cos(index * 2.9 + 1.1);
        const double size = 0.64;
        // The centre strays at most 0.07 across and 0.05 down from the middle, so before turning
        // the box stays between 0.11 and 0.89 across and between 0.13 and 0.87 down.
        SlideshowPlacement placement{index, QRectF(x - size / 2, y - size / 2, size, size)};
        // The sine keeps the turn between -m_angle and m_angle, so an angle of 0 gives a straight
        // pile.
        placement.rotation = m_angle * std::sin(index * 2.399 + 0.5);
        return placement;
    }

    int m_depth;
    double m_angle;
};

// A strip of film moving across the frame, the standing photo in the middle.
class FilmstripLayout : public SlideshowLayout {
public:
    FilmstripLayout(int visible, bool towardsLeft)
        : m_visible(visible)
        , m_towardsLeft(towardsLeft)
    {
    }

    void place(const SlideshowSchedule&, const SlideshowSchedule::Phase& phase, double, int count,
               std::vector<SlideshowPlacement>& placements) const override
    {
        const int i = phase.index;
        // Strip position in photos: photo f stands in the middle. The first photo brings
        // the strip in from beyond the edge.
        double f = i;
        if (phase.bringingIn) {
            const double e = eased(phase.progress);
            // With 3 visible, the first photo starts from position -2. Its centre is then two
            // cells from the middle, at about 1.17 when moving left, and its near edge just
            // touches the frame at 1.
            const double from = i > 0 ? i - 1 : -(m_visible + 1) / 2.0;
            f = from + (i - from) * e;
        }
        const double width = 1.0 / m_visible;
        // Half the visible cells plus one on either side also covers positions between two photos.
        // The range may take in cells beyond the edge, which shows() later removes.
        const int reach = m_visible / 2 + 1;
        const int first = std::max(0, int(std::floor(f)) - reach);
        const int last = std::min(count - 1, int(std::ceil(f)) + reach);
        for (int j = first; j <= last; ++j) {
            const double offset = (j - f) * width;
            // As f grows, each offset falls. Later photos therefore wait on the right and move
            // left, or the whole strip is mirrored.
            const double centre = 0.5 + (m_towardsLeft ? offset : -offset);
            placements.push_back({j, QRectF(centre - width / 2, 0.2, width, 0.6)});
        }
    }

    QRectF photoRect(const QRectF& box) const override
    {
        // Keeps the photo clear of the bands at top and bottom where decorate() draws the holes,
        // so both must use the same kHoleBand.
        const double band = box.height() * kHoleBand;
        return box.adjusted(box.width() * 0.04, band, -box.width() * 0.04, -band);
    }

    void decorate(QPainter& painter, const QRectF& box) const override
    {
        painter.fillRect(box, QColor(22, 22, 22));
        const double band = box.height() * kHoleBand;
        const double step = box.width() / kHoles;
        const QColor hole(214, 214, 205);
        for (int k = 0; k < kHoles; ++k) {
            // Each hole takes the middle 0.4 of its step, with 0.3 free on either side. The gap
            // across the border of two cells is then the same as within one, and the strip looks
            // continuous.
            const double x = box.left() + step * (k + 0.3);
            painter.fillRect(QRectF(x, box.top() + band * 0.3, step * 0.4, band * 0.4), hole);
            painter.fillRect(QRectF(x, box.bottom() - band * 0.7, step * 0.4, band * 0.4), hole);
        }
    }

private:
    static constexpr double kHoleBand = 0.12;
    static constexpr int kHoles = 5;
    int m_visible;
    bool m_towardsLeft;
};

// Whether a placement leaves any mark: not clear, not zoomed to nothing, and (unless turned,
// when its reach depends on the frame's shape) not wholly outside the frame.
bool shows(const SlideshowPlacement& placement)
{
    // The negated comparisons also drop an opacity or zoom that is NaN.
    if (!(placement.opacity > 0) || !(placement.zoom > 0) || placement.box.isEmpty())
        return false;
    if (placement.rotation != 0)
        return true;
    // Zoom shrinks a photo about its centre, so the test uses the box as zoomed: a photo partly
    // over the edge may lie wholly outside while it is still small.
    const QPointF centre = placement.box.center();
    const QSizeF size = placement.box.size() * placement.zoom;
    const QRectF zoomed(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
    // Boxes that only touch an edge (a filmstrip's next cell) stay out, whatever the rounding.
    constexpr double kTouch = 1e-9;
    return zoomed.left() < 1 - kTouch && zoomed.right() > kTouch && zoomed.top() < 1 - kTouch
           && zoomed.bottom() > kTouch;
}

} // namespace

SlideshowStyle::SlideshowStyle(SlideshowSchedule schedule, std::shared_ptr<const SlideshowLayout> layout)
    : m_schedule(schedule)
    , m_layout(std::move(layout))
{
}

std::optional<SlideshowStyle> SlideshowStyle::fromParameters(const ValueDictionary& parameters, QString* error)
{
    // On failure the schedule has already put its reason in error.
    const std::optional<SlideshowSchedule> schedule = SlideshowSchedule::fromParameters(parameters, error);
    if (!schedule)
        return std::nullopt;
    ParameterReader reader(parameters, error);
    const QString layoutName = reader.choice(
        QStringLiteral("Layout"),
        {QStringLiteral("Single"), QStringLiteral("PanZoom"), QStringLiteral("Grid"), QStringLiteral("Stack"),
         QStringLiteral("Filmstrip")});
    // The layout's name decides which other keys are valid, so nothing more can be judged without
    // it.
    if (!reader.ok())
        return std::nullopt;

    std::shared_ptr<const SlideshowLayout> layout;
    const QString directionKey = QStringLiteral("Direction");
    const QString left = QStringLiteral("Left");
    if (layoutName == QLatin1String("Single")) {
        const QStringList entries{QStringLiteral("Dissolve"), QStringLiteral("Slide"), QStringLiteral("Push"),
                                  QStringLiteral("Zoom"), QStringLiteral("Spin")};
        const QString entry = reader.choice(QStringLiteral("Entry"), entries);
        // Read whatever the entry is, so a "Direction" beside "Dissolve" is accepted although a
        // dissolve does not move.
        const QString direction = reader.choice(
            directionKey, {left, QStringLiteral("Right"), QStringLiteral("Up"), QStringLiteral("Down")}, left);
        layout = std::make_shared<SingleLayout>(SingleLayout::Entry(entries.indexOf(entry)), directionVector(direction));
    } else if (layoutName == QLatin1String("PanZoom")) {
        // The lower limit of 1 keeps the box at least as large as the frame, which the pan in
        // moving() relies on.
        const double from = reader.number(QStringLiteral("ZoomFrom"), 1, 4, 1);
        const double to = reader.number(QStringLiteral("ZoomTo"), 1, 4, 1.2);
        layout = std::make_shared<PanZoomLayout>(from, to);
    } else if (layoutName == QLatin1String("Grid")) {
        // Passing no fallback makes the columns, like the rows, a required key.
        const int columns = reader.integer(QStringLiteral("Columns"), 1, 4, std::nullopt);
        const int rows = reader.integer(QStringLiteral("Rows"), 1, 4, std::nullopt);
        const QString zoom = QStringLiteral("Zoom");
        const QString entry = reader.choice(QStringLiteral("Entry"), {QStringLiteral("Dissolve"), zoom}, zoom);
        layout = std::make_shared<GridLayout>(columns, rows, entry == zoom);
    } else if (layoutName == QLatin1String("Stack")) {
        const int depth = reader.integer(QStringLiteral("Depth"), 1, 8, 4);
        const double angle = reader.number(QStringLiteral("Angle"), 0, 45, 12);
        layout = std::make_shared<StackLayout>(depth, angle);
    } else {
        // The name was checked against the list above, so only "Filmstrip" can arrive here.
        const int visible = reader.integer(QStringLiteral("Visible"), 1, 7, 3);
        const QString direction = reader.choice(directionKey, {left, QStringLiteral("Right")}, left);
        layout = std::make_shared<FilmstripLayout>(visible, direction == left);
    }
    reader.refuseUnknownKeys();
    if (!reader.ok())
        return std::nullopt;
    return SlideshowStyle(*schedule, std::move(layout));
}

void SlideshowStyle::placementsAt(double time, int count, std::vector<SlideshowPlacement>& placements) const
{
    // Emptied before the count is checked, so a reused vector keeps nothing from an earlier frame.
    // Without photos the phase has index -1, which the layouts are not written for.
    placements.clear();
    if (count <= 0)
        return;
    // phaseAt() limits the time by itself, but the pan and zoom layout also uses the time
    // directly, so both must be given the same limited value.
    const double at = std::clamp(std::isfinite(time) ? time : 0.0, 0.0, m_schedule.total(count));
    const SlideshowSchedule::Phase phase = m_schedule.phaseAt(at, count);
    m_layout->place(m_schedule, phase, at, count, placements);
    // remove_if keeps the remaining placements in order, so the layering chosen by the layout is
    // preserved.
    placements.erase(std::remove_if(placements.begin(), placements.end(),
                                    [count](const SlideshowPlacement& placement) {
                                        return placement.index < 0 || placement.index >= count || !shows(placement);
                                    }),
                     placements.end());
}

} // namespace pf::composition
