/*
 * Draws one element of a menu page and keeps the state it is drawn from. imageAtTime() tries text
 * first, then a button picture, then a picture frame, whose content comes from the jump target: a
 * still image if there is one, otherwise a title drawn live. The target is held weakly, so an
 * item's validity can change when the target goes away. Decoding and copying must also link a text
 * source back to its item, because the text source serves one item at a time.
 */
#include "DVDLibrary/DVDMenuItem.h"

#include "Core/GeometryText.h"
#include "Core/GraphicsContext.h"
#include "DVDLibrary/DLBitmapImage.h"
#include "DVDLibrary/DLInterfaceCast.h"
#include "DVDLibrary/DLLog.h"
#include "DVDLibrary/DVDLibraryButtonResource.h"
#include "DVDLibrary/DVDLibraryFrameResource.h"
#include "DVDLibrary/DVDMenu.h"
#include "DVDLibrary/DVDMenuTextResource.h"
#include "DVDLibrary/DVDTitleResource.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

PF_REGISTER_CLASS(DVDMenuItem)

DVDMenuItem::DVDMenuItem() = default;
DVDMenuItem::~DVDMenuItem() = default;

const pf::KeyTable& DVDMenuItem::staticKeyTable()
{
    static const pf::KeyTable table = pf::KeyTableBuilder<DVDMenuItem>(Super::staticKeyTable())
                                          .property("frameObject", &DVDMenuItem::frameObject, &DVDMenuItem::setFrameObject)
                                          .property("jump", &DVDMenuItem::jump, &DVDMenuItem::setJump)
                                          .property("disabled", &DVDMenuItem::disabled, &DVDMenuItem::setDisabled)
                                          .property("rotation", &DVDMenuItem::rotation, &DVDMenuItem::setRotation)
                                          .property("level", &DVDMenuItem::level, &DVDMenuItem::setLevel)
                                          .property("is_text_item", &DVDMenuItem::is_text_item, &DVDMenuItem::setIs_text_item)
                                          .property("frameResource", &DVDMenuItem::frameResource, &DVDMenuItem::setFrameResource)
                                          .property("buttonResource", &DVDMenuItem::buttonResource, &DVDMenuItem::setButtonResource)
                                          .property("textSource", &DVDMenuItem::textSource, &DVDMenuItem::setTextSource)
                                          .property("useFrame", &DVDMenuItem::useFrame, &DVDMenuItem::setUseFrame)
                                          .property("useStaticImage", &DVDMenuItem::useStaticImage, &DVDMenuItem::setUseStaticImage)
                                          .property("menuStaticImage", &DVDMenuItem::menuStaticImage, &DVDMenuItem::setMenuStaticImage)
                                          .property("frame", &DVDMenuItem::frame, &DVDMenuItem::setFrame)
                                          .property("roundValue", &DVDMenuItem::roundValue, &DVDMenuItem::setRoundValue)
                                          .build();
    return table;
}

QStringList DVDMenuItem::allCoderKeys() const
{
    // The frame is coded as text under "frameObject"; the "frame" key in the table above gives the
    // same value as a rectangle and is not listed here.
    return {QStringLiteral("frameObject"), QStringLiteral("jump"), QStringLiteral("disabled"),
            QStringLiteral("rotation"), QStringLiteral("level"), QStringLiteral("is_text_item"),
            QStringLiteral("frameResource"), QStringLiteral("buttonResource"), QStringLiteral("textSource"),
            QStringLiteral("useFrame"), QStringLiteral("useStaticImage"), QStringLiteral("menuStaticImage")};
}

bool DVDMenuItem::initWithCoder(pf::KeyedUnarchiver& coder)
{
    if (!DLCodingObject::initWithCoder(coder))
        return false;
    // The older form of the level: applied last, so it wins over "level".
    if (coder.containsValueForKey(QStringLiteral("itemBehind")) && coder.decodeBool(QStringLiteral("itemBehind")))
        m_level = -100;
    // Possible only now, after the base class has decoded the text source.
    if (auto* text = dl::as<DVDMenuTextResource>(m_textSource))
        text->setMenuItem(dl::self(this));
    // Asked last, so that a failure while reading the older key counts too.
    return !coder.failed();
}

// The text source is copied as well, because setMenuItem() on a shared one would point the
// original's text at the new item.
std::shared_ptr<DLCodingObject> DVDMenuItem::copy() const
{
    auto other = std::dynamic_pointer_cast<DVDMenuItem>(copyByKeys());
    if (!other)
        return {};
    if (auto* text = dl::as<DVDMenuTextResource>(m_textSource)) {
        pf::ObjectRef textCopy = text->copyTextSource();
        other->setTextSource(textCopy);
        if (auto* copied = dl::as<DVDMenuTextResource>(textCopy))
            copied->setMenuItem(other);
    }
    return other;
}

QString DVDMenuItem::frameObject() const
{
    return pf::stringFromRect(m_frame);
}

// A refused frame leaves the previous one in place. The position is checked as well as the size,
// since NaN or infinity there would spoil later arithmetic.
void DVDMenuItem::setFrameObject(const QString& text)
{
    // The text comes from archives and templates: a damaged one must not ask for a huge bitmap.
    const QRectF frame = pf::rectFromString(text);
    if (!std::isfinite(frame.x()) || !std::isfinite(frame.y()) || !DLBitmapImage::isAcceptableSize(frame.size())) {
        qCWarning(lcSelvedan) << "refused the item frame" << text << "beyond" << DLBitmapImage::kMaxSide << "on a side or"
                              << qint64(DLBitmapImage::kMaxPixels) << "pixels";
        return;
    }
    m_frame = frame;
}

bool DVDMenuItem::isButtonItem() const
{
    return m_buttonResource != nullptr;
}

bool DVDMenuItem::isVideoItem() const
{
    return m_frameResource != nullptr;
}

// A text without a button or frame resource counts as static too.
bool DVDMenuItem::isStaticItem() const
{
    return !isButtonItem() && !isVideoItem();
}

bool DVDMenuItem::isTextItem() const
{
    // Both are needed: useTextSource(false) hides the text without dropping its source.
    return m_textSource && m_isTextItem;
}

bool DVDMenuItem::isValid() const
{
    if (m_disabled)
        return false;
    // Buttons and frames need a living target, and jump() turns nil when the target is destroyed;
    // a static item is valid without one.
    return isStaticItem() || jump() != nullptr;
}

bool DVDMenuItem::highlightModeEmptyInDVD() const
{
    // Does not look at the frame resource, so a static item that is not text also counts as
    // framed.
    return !isTextItem() && !isButtonItem();
}

// A target that can provide a still picture decides alone: even its null answer is returned, and
// this item's own picture is not tried.
QImage DVDMenuItem::validStaticImage() const
{
    // Items that lead to each other (or to themselves) must not ask round in a circle.
    thread_local int depth = 0;
    pf::ObjectRef target = jump();
    // If A leads to B and B back to A, the calls alternate until depth reaches 8; the ninth call,
    // on A again, then falls through to A's own picture. The counter is per thread, so concurrent
    // drawing does not use up another thread's allowance.
    if (auto* provider = dl::as<DVDStaticImageProvider>(target); provider && target.get() != this && depth < 8) {
        ++depth;
        QImage image = provider->validStaticImage();
        --depth;
        return image;
    }
    return m_useStaticImage ? m_menuStaticImage : QImage();
}

QRectF DVDMenuItem::scaleRectIn(const QRectF& source, const QRectF& target)
{
    return DVDMenu::scaleRectIn(source, target);
}

QImage DVDMenuItem::imageAtTime(int64_t time)
{
    // The thumbnail is drawn for invalid items too, so a template whose frames lead nowhere yet
    // still shows them.
    const bool thumbnail = time == kThumbnailTime;
    if (!isValid() && !thumbnail)
        return {};
    if (isTextItem()) {
        auto* text = dl::as<DVDMenuTextResource>(m_textSource);
        return text ? text->textSourceImage() : QImage();
    }
    if (isButtonItem()) {
        if (m_useStaticImage && !m_menuStaticImage.isNull())
            return m_menuStaticImage;
        return m_buttonResource->image();
    }
    if (!m_frameResource)
        return {};

    // Rounded up to whole pixels: a frame of 120.2 by 80 gets a canvas of 121 by 80.
    const QSizeF canvas(std::ceil(m_frame.width()), std::ceil(m_frame.height()));
    auto bitmap = DLBitmapImage::imageWithSize(canvas);
    if (!bitmap)
        return {};
    bitmap->lockFocus();
    QPainter* p = pf::GraphicsContext::current();
    const QRectF bounds(QPointF(0, 0), bitmap->size());
    p->save();
    if (m_roundValue > 0.9) {
        // Capped at half the shorter side: a value of 50 on a 160 by 60 canvas gives min(50, 30,
        // 80) = 30. The clip stays in force for the content, mask and frame alike.
        const double radius = std::min({m_roundValue, bounds.height() / 2, bounds.width() / 2});
        QPainterPath path;
        path.addRoundedRect(bounds, radius, radius);
        p->setClipPath(path);
    }
    // An item behind the background shows its content alone, without mask or frame picture, even
    // for the thumbnail time.
    if (itemBehind()) {
        fillImageAtTime(time, p);
    } else {
        if (!thumbnail) {
            p->save();
            if (useVideoFrame()) {
                // The content is kept 5 pixels inside the edge when a frame is used, so 100 by 80
                // leaves 90 by 70, on black in case the content does not fill it. IntersectClip
                // keeps the rounded clip set above, which the default ReplaceClip would discard.
                const QRectF inner = bounds.adjusted(5, 5, -5, -5);
                p->fillRect(inner, Qt::black);
                p->setClipRect(inner, Qt::IntersectClip);
            }
            fillImageAtTime(time, p);
            // Drops the inner clip, so that the mask below reaches the full canvas.
            p->restore();
            if (useVideoFrame()) {
                // The mask is opaque where the picture is cut away.
                p->setCompositionMode(QPainter::CompositionMode_DestinationOut);
                p->drawImage(bounds, m_frameResource->maskImage());
                // Back to normal blending before the frame picture; under DestinationOut it would
                // erase instead of draw.
                p->setCompositionMode(QPainter::CompositionMode_SourceOver);
            }
        }
        // The thumbnail shows the frame picture even when useFrame is off, as it has no content to
        // show.
        if (useVideoFrame() || thumbnail)
            p->drawImage(bounds, m_frameResource->frameImage());
    }
    p->restore();
    bitmap->unlockFocus();
    return bitmap->nsimage();
}

void DVDMenuItem::fillImageAtTime(int64_t time, QPainter* context)
{
    // A still picture takes precedence over live content. Without one, only a title resource
    // draws; any other target leaves the canvas as it is.
    const QImage still = validStaticImage();
    if (!still.isNull()) {
        drawImage(still, context);
        return;
    }
    pf::ObjectRef target = jump();
    if (auto* resource = dl::as<DVDTitleResource>(target))
        resource->item(dl::self(this), time, context);
}

void DVDMenuItem::drawImage(const QImage& image, QPainter* context) const
{
    if (!context || !context->device() || image.isNull())
        return;
    // Measured from the device, not the current clip or transform, so the context should belong to
    // a canvas of the item's own size.
    const QRectF bounds(0, 0, context->device()->width(), context->device()->height());
    // The picture is cropped, not distorted: for a 160 by 90 canvas and a 400 by 300 picture, the
    // part used is 400 by 225, starting 37.5 down.
    const QRectF source = scaleRectIn(bounds, QRectF(QPointF(0, 0), QSizeF(image.size())));
    context->save();
    context->setCompositionMode(QPainter::CompositionMode_SourceOver);
    context->setOpacity(1.0);
    context->drawImage(bounds, image, source);
    context->restore();
}
