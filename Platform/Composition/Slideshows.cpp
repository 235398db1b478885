// The slideshow style renderers and the index renderers that answer which photos a style
// shows at a time. Both read the same style from their parameters and ask it for the same
// placements, so the index renderer names exactly the photos the style draws.
#include "Composition/Program.h"
#include "Composition/SlideshowStyle.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pf::composition {

namespace {

// Turns a set of style parameters into one of two programs: one paints the photos due at a time,
// the other only lists their indexes. Each program owns its style and asks it for placements on
// every render. The painting one then looks up the pictures, compares them with what it drew last,
// copies in a cached base and draws the placements over it from back to front. What it remembers
// for that comparison is written only after a full draw, so the order of steps in its render
// matters.
const QString kImagesKey = QStringLiteral("Images");
const QString kImageKey = QStringLiteral("Image");
const QString kBackgroundKey = QStringLiteral("BackgroundImage");
const QString kCountKey = QStringLiteral("Count");
const QString kIndexesKey = QStringLiteral("Indexs");

// More photos than any segment holds; bounds the schedule's walk for a wild "Count".
constexpr double kMostPhotos = 65536;

// Photos scaled once to the size they are drawn at, kept while they are drawn: most frames
// then only copy or blend them.
class ScaledPictures {
public:
    // The key is the source picture's, not the copy's, so one photo drawn at two sizes holds two
    // entries. A picture already at the wanted size is handed back without taking an entry.
    QImage scaled(const QImage& picture, const QSize& size)
    {
        if (picture.size() == size)
            return picture;
        const qint64 key = picture.cacheKey();
        for (Entry& entry : m_entries) {
            if (entry.key == key && entry.image.size() == size) {
                entry.used = true;
                return entry.image;
            }
        }
        // A new entry starts as used, otherwise the sweep at the end of this same frame would drop
        // it.
        m_entries.push_back(
            Entry{key, picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), true});
        return m_entries.back().image;
    }

    // Lets go of the copies no frame since the last sweep asked for.
    void sweep()
    {
        // Erasing comes before the marks are cleared; the other way round would empty the cache. A
        // copy drawn in frame 1 but not in frame 2 survives the first sweep unmarked and goes in
        // the second.
        std::erase_if(m_entries, [](const Entry& entry) { return !entry.used; });
        for (Entry& entry : m_entries)
            entry.used = false;
    }

private:
    struct Entry {
        qint64 key;
        QImage image;
        bool used;
    };
    std::vector<Entry> m_entries;
};

class SlideshowProgram : public Program {
public:
    explicit SlideshowProgram(SlideshowStyle style)
        : m_style(std::move(style))
    {
    }

    bool render(RenderPass& pass) override
    {
        QImage& frame = pass.frame();
        const QImage background = pass.picture(pass.image(kBackgroundKey));
        const QVariantList photos = pass.inputs().value(kImagesKey).toList();
        m_style.placementsAt(pass.time(), int(std::min<qsizetype>(photos.size(), qsizetype(kMostPhotos))),
                             m_placements);

        // Runs parallel to m_placements: an entry that is no map still adds a null image, so that
        // index k means the same photo in both vectors.
        m_pictures.clear();
        for (const SlideshowPlacement& placement : m_placements) {
            const QVariant photo = photos.at(placement.index);
            m_pictures.push_back(photo.canConvert<QVariantMap>()
                                     ? pass.picture(RenderPass::imageOf(photo.toMap().value(kImageKey)))
                                     : QImage());
        }

        // A frame that would come out as the last one drawn is left as it is.
        const qint64 backgroundKey = background.cacheKey();
        // This must come before anything writes to the frame, since writing changes its cache key.
        // Returning here also skips the sweep, so the scaled copies outlast a run of unchanged
        // frames.
        if (sameAsLastFrame(frame, backgroundKey))
            return true;

        paintBase(frame, background, backgroundKey);
        QPainter painter(&frame);
        for (size_t k = 0; k < m_placements.size(); ++k) {
            if (!m_pictures[k].isNull())
                draw(painter, m_pictures[k], m_placements[k], frame.size());
        }
        painter.end();
        m_scaled.sweep();

        m_lastPlacements = m_placements;
        m_lastPictureKeys.clear();
        for (const QImage& picture : m_pictures)
            m_lastPictureKeys.push_back(picture.cacheKey());
        m_lastBackgroundKey = backgroundKey;
        // Read after the painter has ended, so the key stands for the finished pixels. If anyone
        // else alters or replaces the frame, the key differs next time and the frame is drawn
        // again.
        m_lastFrameKey = frame.cacheKey();
        return true;
    }

private:
    bool sameAsLastFrame(const QImage& frame, qint64 backgroundKey) const
    {
        // Equal placements also mean equal counts, which keeps the index into m_lastPictureKeys
        // below in range.
        if (frame.cacheKey() != m_lastFrameKey || backgroundKey != m_lastBackgroundKey
            || m_placements != m_lastPlacements)
            return false;
        for (size_t k = 0; k < m_pictures.size(); ++k) {
            if (m_pictures[k].cacheKey() != m_lastPictureKeys[k])
                return false;
        }
        return true;
    }

    // Black with the background fitted over it, drawn once per background and copied in.
    void paintBase(QImage& frame, const QImage& background, qint64 backgroundKey)
    {
        if (m_base.size() != frame.size() || m_base.format() != frame.format() || m_baseKey != backgroundKey) {
            m_base = QImage(frame.size(), frame.format());
            fillBackground(m_base, background);
            m_baseKey = backgroundKey;
        }
        // One block copy works only when both images pad their rows alike; size and format already
        // match here.
        if (frame.bytesPerLine() == m_base.bytesPerLine()) {
            std::memcpy(frame.bits(), m_base.constBits(), size_t(m_base.sizeInBytes()));
        } else {
            QPainter painter(&frame);
            // Source mode overwrites the frame; blending would let the last frame show through a
            // base that is not opaque.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(0, 0, m_base);
        }
    }

    void draw(QPainter& painter, const QImage& picture, const SlideshowPlacement& placement, const QSize& frameSize)
    {
        // Frame units become pixels: a box at (0.5, 0) sized 0.5 by 1 on a 1920 by 1080 frame
        // becomes x 960, y 0, 960 wide and 1080 high.
        const QRectF box(placement.box.x() * frameSize.width(), placement.box.y() * frameSize.height(),
                         placement.box.width() * frameSize.width(), placement.box.height() * frameSize.height());
        const SlideshowLayout& layout = m_style.layout();
        const QRectF target = fittedRect(QSizeF(picture.size()), layout.photoRect(box));
        if (target.isEmpty())
            return;
        painter.setOpacity(placement.opacity);
        const bool moved = placement.zoom != 1 || placement.rotation != 0;
        if (moved) {
            const QPointF centre = box.center();
            QTransform transform;
            // The calls apply to a point in reverse: centre to the origin, zoom, turn, then back.
            // With the centre at (960, 540), zoom 2 and no turn, (1060, 540) lands on (1160, 540).
            transform.translate(centre.x(), centre.y());
            transform.rotate(placement.rotation);
            transform.scale(placement.zoom, placement.zoom);
            transform.translate(-centre.x(), -centre.y());
            painter.setTransform(transform);
        } else {
            // The painter is shared by all placements, so the transform of the one before must be
            // cleared.
            painter.resetTransform();
        }
        layout.decorate(painter, box);

        if (!moved && layout.keepsPhotoSizes()) {
            // Whole pixels: a plain copy or blend of the photo scaled once.
            const QRect pixels(qRound(target.x()), qRound(target.y()), qRound(target.width()),
                               qRound(target.height()));
            if (!pixels.isEmpty())
                painter.drawImage(pixels.topLeft(), m_scaled.scaled(picture, pixels.size()));
            return;
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.setRenderHint(QPainter::Antialiasing, placement.rotation != 0);
        // The copy has the unzoomed size, so a changing zoom up to 1 reuses it. Above 1 the
        // original is drawn, as enlarging the copy would lose detail.
        if (layout.keepsPhotoSizes() && placement.zoom <= 1) {
            const QSize size(std::max(1, qRound(target.width())), std::max(1, qRound(target.height())));
            painter.drawImage(target, m_scaled.scaled(picture, size));
        } else {
            painter.drawImage(target, picture);
        }
    }

    SlideshowStyle m_style;
    std::vector<SlideshowPlacement> m_placements;
    std::vector<QImage> m_pictures;
    ScaledPictures m_scaled;
    QImage m_base;
    qint64 m_baseKey = -1;
    std::vector<SlideshowPlacement> m_lastPlacements;
    std::vector<qint64> m_lastPictureKeys;
    qint64 m_lastBackgroundKey = -1;
    qint64 m_lastFrameKey = -1;
};

class SlideshowIndexesProgram : public Program {
public:
    explicit SlideshowIndexesProgram(SlideshowStyle style)
        : m_style(std::move(style))
    {
    }

    bool render(RenderPass& pass) override
    {
        // Clamped while still a double, because converting one beyond int's range is undefined:
        // 7.9 gives 7, -3 gives 0 and 1e9 gives 65536.
        const double count = std::clamp(std::floor(pass.number(kCountKey, 0)), 0.0, kMostPhotos);
        m_style.placementsAt(pass.time(), int(count), m_placements);
        m_indexes.clear();
        for (const SlideshowPlacement& placement : m_placements)
            m_indexes.push_back(placement.index);
        // A photo may be placed more than once, and unique drops only neighbouring repeats, hence
        // the sort: 2, 0, 2 becomes 0, 2. The answer is therefore in ascending order, not drawing
        // order.
        std::sort(m_indexes.begin(), m_indexes.end());
        m_indexes.erase(std::unique(m_indexes.begin(), m_indexes.end()), m_indexes.end());
        QVariantList answer;
        answer.reserve(qsizetype(m_indexes.size()));
        for (int index : m_indexes)
            answer.append(index);
        pass.outputs().insert(kIndexesKey, answer);
        return true;
    }

    bool drawsFrame() const override { return false; }

private:
    SlideshowStyle m_style;
    std::vector<SlideshowPlacement> m_placements;
    std::vector<int> m_indexes;
};

// Builds the whole style just to see whether it can be built, so a check passes under the same
// rules the factories below apply when they parse the parameters again.
bool acceptsStyle(const ValueDictionary& parameters, QString* error)
{
    return SlideshowStyle::fromParameters(parameters, error).has_value();
}

} // namespace

void addSlideshowRenderers(std::vector<RendererKind>& kinds)
{
    kinds.push_back(RendererKind{
        QStringLiteral("Slideshow"),
        acceptsStyle,
        [](const Composition& composition, const QSize&) -> std::unique_ptr<Program> {
            std::optional<SlideshowStyle> style = SlideshowStyle::fromParameters(composition.parameters(), nullptr);
            return style ? std::make_unique<SlideshowProgram>(std::move(*style)) : nullptr;
        },
    });
    kinds.push_back(RendererKind{
        QStringLiteral("SlideshowIndexes"),
        acceptsStyle,
        [](const Composition& composition, const QSize&) -> std::unique_ptr<Program> {
            std::optional<SlideshowStyle> style = SlideshowStyle::fromParameters(composition.parameters(), nullptr);
            return style ? std::make_unique<SlideshowIndexesProgram>(std::move(*style)) : nullptr;
        },
    });
}

} // namespace pf::composition
