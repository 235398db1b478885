/*
 * Pads a photo to a 4:3 canvas, with an optional filled background and a border ring over the
 * photo's edge, and keeps the settings for it. The archived settings sit in one struct behind a
 * mutex; rendering, comparing, copying and archiving take a snapshot of the whole struct and then
 * work without the lock. The setters store values unchecked, and render() deals with invalid
 * colours and odd ratios. Changing a setting does not mark the record dirty: the caller follows it
 * with setBIsDirty(true), which also takes a new generation.
 */
#include "KZ/Model/Render/KZRenderEditSlideshow.h"

#include "KZ/Model/Render/KZEditGeneration.h"
#include "KZ/Model/Render/SlideshowEditCoding.h"

#include "AppExtention/Function/ColorHelper.h"
#include "AppExtention/Function/ImageHelper.h"

#include "Core/ClassRegistry.h"
#include "Core/GraphicsContext.h"
#include "Core/KeyedArchive.h"
#include "Core/LockedProperty.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace slideshowcoding {
Q_LOGGING_CATEGORY(lcEditRecord, "plenwick.slideshow.edit")
}

PF_REGISTER_CLASS(KZRenderEditSlideshow)

using slideshowcoding::lcEditRecord;

// Archive keys, used by both encodeWithCoder() and initWithCoder(). With one changed, values
// archived under the old text would no longer be found.
const QString KZRenderEditSlideshow::kNSCodingImageBorder = QStringLiteral("kNSCodingImageBorder");
const QString KZRenderEditSlideshow::kNSCodingBorderColor = QStringLiteral("kNSCodingBorderColor");
const QString KZRenderEditSlideshow::kNSCodingBorderRatio = QStringLiteral("kNSCodingBorderRatio");
const QString KZRenderEditSlideshow::kNSCodingImageBackground = QStringLiteral("kNSCodingImageBackground");
const QString KZRenderEditSlideshow::kNSCodingBackgroundColor = QStringLiteral("kNSCodingBackgroundColor");
const QString KZRenderEditSlideshow::kNSCodingBackgroundRatio = QStringLiteral("kNSCodingBackgroundRatio");

const pf::KeyTable& KZRenderEditSlideshow::staticKeyTable()
{
    using R = KZRenderEditSlideshow;
    // Built once, on the first call, on top of the parent's table. Access by name goes through the
    // public getters and setters, so it takes the lock, and a write to bIsDirty stamps the
    // generation too. The generation itself has no entry.
    static const pf::KeyTable table
        = pf::KeyTableBuilder<R>(Super::staticKeyTable())
              .property("bIsDirty", &R::bIsDirty, &R::setBIsDirty)
              .property("bImageBorder", &R::bImageBorder, &R::setBImageBorder)
              .property("clBorderColor", &R::clBorderColor, &R::setClBorderColor)
              .property("dBorderRatio", &R::dBorderRatio, &R::setDBorderRatio)
              .property("bImageBackground", &R::bImageBackground, &R::setBImageBackground)
              .property("clBackgroundColor", &R::clBackgroundColor, &R::setClBackgroundColor)
              .property("dBackgroundRatio", &R::dBackgroundRatio, &R::setDBackgroundRatio)
              .build();
    return table;
}

KZRenderEditSlideshow::KZRenderEditSlideshow() = default;
KZRenderEditSlideshow::~KZRenderEditSlideshow() = default;

std::shared_ptr<KZRenderEditSlideshow> KZRenderEditSlideshow::renderEdit()
{
    auto record = std::make_shared<KZRenderEditSlideshow>();
    record->reset();
    return record;
}

void KZRenderEditSlideshow::reset()
{
    keepTheSame(nullptr);
}

void KZRenderEditSlideshow::keepTheSame(const KZRenderEditSlideshow* other)
{
    // Taken before locking, so that two records copying each other cannot deadlock.
    const Fields taken = other ? other->fields() : Fields();
    // The two locks are not held together, which also lets a record be given itself: one thread
    // cannot lock a std::mutex twice.
    std::lock_guard lock(m_lock);
    m_fields = taken;
}

std::shared_ptr<KZRenderEditSlideshow> KZRenderEditSlideshow::copy() const
{
    auto record = std::make_shared<KZRenderEditSlideshow>();
    // Only the settings are taken over, so the copy keeps its initial state otherwise: not dirty,
    // generation 0.
    record->keepTheSame(this);
    return record;
}

bool KZRenderEditSlideshow::isEqual(const pf::Object* other) const
{
    if (other == this)
        return true;
    const auto* record = dynamic_cast<const KZRenderEditSlideshow*>(other);
    if (!record)
        return false;
    // The snapshots are taken one after the other, so this thread does not hold both locks at
    // once. Ratios compare exactly: a NaN ratio makes a record differ from its own copy, though
    // not from itself, which the pointer test above settles.
    const Fields a = fields();
    const Fields b = record->fields();
    return a.bImageBorder == b.bImageBorder && a.bImageBackground == b.bImageBackground
        && slideshowcoding::colorsEqual(a.clBorderColor, b.clBorderColor) && a.dBorderRatio == b.dBorderRatio
        && slideshowcoding::colorsEqual(a.clBackgroundColor, b.clBackgroundColor)
        && a.dBackgroundRatio == b.dBackgroundRatio;
}

bool KZRenderEditSlideshow::isEdited() const
{
    const Fields f = fields();
    // A freshly reset record already counts as edited, since its background is on by default.
    // Colours and ratios play no part: a background of ratio 0 still counts.
    return f.bImageBorder || f.bImageBackground;
}

PF_LOCKED_GETTER(KZRenderEditSlideshow, KZRenderEditSlideshow::Fields, fields, m_fields)
PF_LOCKED_GETTER(KZRenderEditSlideshow, bool, bIsDirty, m_bIsDirty)

void KZRenderEditSlideshow::setBIsDirty(bool dirty)
{
    std::lock_guard lock(m_lock);
    m_bIsDirty = dirty;
    // Marking a record that is already dirty takes a fresh generation again, while clearing the
    // flag keeps the last one.
    if (dirty)
        m_editGeneration = KZEditGeneration::next();
}

PF_LOCKED_GETTER(KZRenderEditSlideshow, uint64_t, editGeneration, m_editGeneration)

bool KZRenderEditSlideshow::bImageBorder() const
{
    std::lock_guard lock(m_lock);
    return m_fields.bImageBorder;
}

void KZRenderEditSlideshow::setBImageBorder(bool border)
{
    std::lock_guard lock(m_lock);
    m_fields.bImageBorder = border;
}

QColor KZRenderEditSlideshow::clBorderColor() const
{
    std::lock_guard lock(m_lock);
    return m_fields.clBorderColor;
}

void KZRenderEditSlideshow::setClBorderColor(QColor color)
{
    std::lock_guard lock(m_lock);
    m_fields.clBorderColor = color;
}

float KZRenderEditSlideshow::dBorderRatio() const
{
    std::lock_guard lock(m_lock);
    return m_fields.dBorderRatio;
}

void KZRenderEditSlideshow::setDBorderRatio(float ratio)
{
    std::lock_guard lock(m_lock);
    m_fields.dBorderRatio = ratio;
}

bool KZRenderEditSlideshow::bImageBackground() const
{
    std::lock_guard lock(m_lock);
    return m_fields.bImageBackground;
}

void KZRenderEditSlideshow::setBImageBackground(bool background)
{
    std::lock_guard lock(m_lock);
    m_fields.bImageBackground = background;
}

QColor KZRenderEditSlideshow::clBackgroundColor() const
{
    std::lock_guard lock(m_lock);
    return m_fields.clBackgroundColor;
}

void KZRenderEditSlideshow::setClBackgroundColor(QColor color)
{
    std::lock_guard lock(m_lock);
    m_fields.clBackgroundColor = color;
}

float KZRenderEditSlideshow::dBackgroundRatio() const
{
    std::lock_guard lock(m_lock);
    return m_fields.dBackgroundRatio;
}

void KZRenderEditSlideshow::setDBackgroundRatio(float ratio)
{
    std::lock_guard lock(m_lock);
    m_fields.dBackgroundRatio = ratio;
}

pf::image::Image KZRenderEditSlideshow::render(const pf::image::Image& image) const
{
    if (image.isNull())
        return {};
    const QRectF extent = image.extent();
    if (pf::image::isInfinite(extent)) {
        qCWarning(lcEditRecord) << "wrong para";
        return {};
    }
    // Single precision throughout: the canvas sides are floors of float quotients.
    const float w = std::round(float(extent.width()));
    const float h = std::round(float(extent.height()));
    // Written as a negation so that a NaN side fails it too. An extent 0.4 wide rounds to 0 and
    // ends here.
    if (!(w >= 1 && h >= 1 && std::isfinite(w) && std::isfinite(h)))
        return {};
    const float kFourThirds = 1.3333334f;
    const float r = w / h;
    float canvasWidth = 0;
    float canvasHeight = 0;
    // One side keeps the photo's size and the other grows, so the photo itself is not scaled. 1920
    // x 1080 has r = 1.78 and gets 1920 x 1440; 1080 x 1920 gets 2560 x 1920. 1600 x 1200 takes
    // the second branch and stays as it is.
    if (r > kFourThirds) {
        canvasWidth = w;
        canvasHeight = std::floor(w / kFourThirds);
    } else {
        canvasWidth = std::floor(kFourThirds * h);
        canvasHeight = h;
    }
    if (!(canvasWidth >= 1 && canvasHeight >= 1))
        return {};

    const Fields f = fields();
    // Lower-left placement, not rounded.
    const QRectF photo((canvasWidth - w) * 0.5f, (canvasHeight - h) * 0.5f, w, h);
    // The border scales with the canvas: 10 for a width of 400, times the ratio. A canvas 1920
    // wide at the default 0.7 gives 48 * 0.7, about 33.6 pixels.
    const float t = (canvasWidth / 400.0f * 10.0f) * f.dBorderRatio;
    // The colour layer takes alphas in 0...1 only.
    const float alpha = std::clamp(std::isnan(f.dBackgroundRatio) ? 0.0f : f.dBackgroundRatio, 0.0f, 1.0f);
    // An absent colour stays invalid, which skips the fill below.
    const QColor fill
        = f.clBackgroundColor.isValid() ? ColorHelper::kzAlphaColor(f.clBackgroundColor, alpha) : QColor();

    // The rounded size is read from the extent's own corner, so an image that does not start at
    // (0, 0) loses its offset here.
    const QImage picture = image.render(QRectF(extent.x(), extent.y(), w, h));
    if (picture.isNull())
        return {};
    const QImage canvas = ImageHelper::kzImageOf(QSizeF(canvasWidth, canvasHeight), [&](const QRectF& whole) {
        QPainter* painter = pf::GraphicsContext::current();
        const double deviceHeight = canvasHeight;
        // The layout counts y upwards from the lower edge, while QPainter counts it downwards from
        // the top, so a rectangle's upper edge in the layout becomes its device y.
        const auto toDevice = [deviceHeight](const QRectF& rect) {
            return QRectF(rect.x(), deviceHeight - rect.y() - rect.height(), rect.width(), rect.height());
        };
        // The fill comes first so that the photo is drawn over it; it shows in the margins and
        // through transparent parts of the photo.
        if (f.bImageBackground && fill.isValid())
            painter->fillRect(toDevice(whole), fill);
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter->setOpacity(1.0);
        painter->drawImage(toDevice(photo), picture);
        if (f.bImageBorder && f.clBorderColor.isValid() && std::isfinite(t)) {
            // With the odd-even rule the area between the two rectangles lies in one of them and
            // is painted, while the inner one lies in both and stays open. For a positive t the
            // ring runs inwards from the photo's edge, so it covers part of the photo and not the
            // margins.
            QPainterPath ring;
            ring.setFillRule(Qt::OddEvenFill);
            ring.addRect(toDevice(photo));
            ring.addRect(toDevice(photo.adjusted(t, t, -t, -t)));
            painter->fillPath(ring, f.clBorderColor);
        }
    });
    if (canvas.isNull())
        return {};
    return pf::image::Image::fromQImage(canvas);
}

void KZRenderEditSlideshow::encodeWithCoder(pf::KeyedArchiver& coder) const
{
    // The dirty flag and the generation are left out. Widening a float ratio to a double is exact,
    // so nothing is rounded here.
    const Fields f = fields();
    coder.encodeBool(f.bImageBorder, kNSCodingImageBorder);
    coder.encodeValue(slideshowcoding::colorValue(f.clBorderColor), kNSCodingBorderColor);
    coder.encodeDouble(f.dBorderRatio, kNSCodingBorderRatio);
    coder.encodeBool(f.bImageBackground, kNSCodingImageBackground);
    coder.encodeValue(slideshowcoding::colorValue(f.clBackgroundColor), kNSCodingBackgroundColor);
    coder.encodeDouble(f.dBackgroundRatio, kNSCodingBackgroundRatio);
}

bool KZRenderEditSlideshow::initWithCoder(pf::KeyedUnarchiver& coder)
{
    using namespace slideshowcoding;
    const QString owner = className();
    // Decoded into a local first: when a field fails, the method returns with the record
    // unchanged.
    Fields f;
    if (!decodeBool(coder, owner, kNSCodingImageBorder, f.bImageBorder)
        || !decodeColor(coder, owner, kNSCodingBorderColor, f.clBorderColor)
        || !decodeFloat(coder, owner, kNSCodingBorderRatio, f.dBorderRatio)
        || !decodeBool(coder, owner, kNSCodingImageBackground, f.bImageBackground)
        || !decodeColor(coder, owner, kNSCodingBackgroundColor, f.clBackgroundColor)
        || !decodeFloat(coder, owner, kNSCodingBackgroundRatio, f.dBackgroundRatio))
        return false;
    // Taken only once decoding is over, and held for the settings and the flag together. The
    // generation is not touched.
    std::lock_guard lock(m_lock);
    m_fields = f;
    m_bIsDirty = false;
    return true;
}
