/*
 * Keeps a photo's turn and mirror flags and applies them to an image. The turn and flip methods
 * only change the record; render() reads it, mirroring first and turning second, so a flip refers
 * to the unturned photo. Resetting and copying both run through keepTheSame(), so a new field has
 * to be added there as well as in isEqual() and the two archive methods.
 */
#include "KZ/Model/Render/KZRenderEditRotate.h"

#include "AppExtention/Function/ImageExtention.h"

#include "Core/ClassRegistry.h"
#include "Core/KeyedArchive.h"

#include <QtMath>

PF_REGISTER_CLASS(KZRenderEditRotate)

namespace {
const QString kNSCodingRotation = QStringLiteral("kNSCodingRotation");
const QString kNSCodingFlipH = QStringLiteral("kNSCodingFlipH");
const QString kNSCodingFlipV = QStringLiteral("kNSCodingFlipV");
} // namespace

std::shared_ptr<KZRenderEditRotate> KZRenderEditRotate::editRotate()
{
    auto rotate = std::make_shared<KZRenderEditRotate>();
    rotate->reset();
    return rotate;
}

void KZRenderEditRotate::reset()
{
    keepTheSame(nullptr);
}

void KZRenderEditRotate::keepTheSame(const std::shared_ptr<const KZRenderEditRotate>& other)
{
    m_iRotation = other ? other->m_iRotation : 0;
    m_bFlipH = other ? other->m_bFlipH : false;
    m_bFlipV = other ? other->m_bFlipV : false;
}

std::shared_ptr<KZRenderEditRotate> KZRenderEditRotate::copy() const
{
    auto rotate = std::make_shared<KZRenderEditRotate>();
    // shared_from_this() needs this record to be held by a shared_ptr already.
    rotate->keepTheSame(std::static_pointer_cast<const KZRenderEditRotate>(shared_from_this()));
    return rotate;
}

bool KZRenderEditRotate::isEqual(const pf::ObjectRef& other) const
{
    if (other.get() == this)
        return true;
    const auto* rotate = dynamic_cast<const KZRenderEditRotate*>(other.get());
    return rotate && m_iRotation == rotate->m_iRotation && m_bFlipH == rotate->m_bFlipH && m_bFlipV == rotate->m_bFlipV;
}

bool KZRenderEditRotate::isEdited() const
{
    return m_iRotation != 0 || m_bFlipH || m_bFlipV;
}

bool KZRenderEditRotate::isNormal() const
{
    return m_iRotation % 180 == 0;
}

void KZRenderEditRotate::rotateL()
{
    m_iRotation = int32_t((int64_t(m_iRotation) + 90) % 360); // an archived turn may be any number
}

void KZRenderEditRotate::rotateR()
{
    // 270 forward is 90 back, without going below 0 from an ordinary turn: 0 becomes 270, and 270
    // becomes 540 % 360 = 180.
    m_iRotation = int32_t((int64_t(m_iRotation) + 270) % 360);
}

void KZRenderEditRotate::flipH()
{
    m_bFlipH = !m_bFlipH;
}

void KZRenderEditRotate::flipV()
{
    m_bFlipV = !m_bFlipV;
}

pf::image::Image KZRenderEditRotate::render(const pf::image::Image& image) const
{
    if (image.isNull() || !isEdited())
        return image;
    pf::image::Image result = image;
    if (m_bFlipH || m_bFlipV)
        result = ImageExtention::scaleImageWithSize(result, QSizeF(m_bFlipH ? -1 : 1, m_bFlipV ? -1 : 1));
    const QSizeF size = result.extent().size();
    result = ImageExtention::translateImageWithSize(result, QSizeF(-0.5 * size.width(), -0.5 * size.height()));
    result = ImageExtention::rotateImageWithAngle(result, float(m_iRotation / 180.0 * M_PI));
    // Read after the turn, so the last shift is right wherever the earlier steps left the picture.
    // A 400 x 300 image centred on the origin and turned by 90 degrees spans -150 to 150 and -200
    // to 200; moving it by (150, 200) gives 300 x 400 at (0, 0).
    const QPointF origin = result.extent().topLeft(); // the lowest x and y in this y-up space
    return ImageExtention::translateImageWithSize(result, QSizeF(-origin.x(), -origin.y()));
}

void KZRenderEditRotate::encodeWithCoder(pf::KeyedArchiver& coder) const
{
    coder.encodeValue(pf::Value::integer(m_iRotation, 32), kNSCodingRotation);
    coder.encodeBool(m_bFlipH, kNSCodingFlipH);
    coder.encodeBool(m_bFlipV, kNSCodingFlipV);
}

bool KZRenderEditRotate::initWithCoder(pf::KeyedUnarchiver& coder)
{
    // Kept as read, even outside 0 to 359; the next rotateL() or rotateR() brings it within one
    // full turn.
    m_iRotation = int32_t(coder.decodeInt64(kNSCodingRotation));
    m_bFlipH = coder.decodeBool(kNSCodingFlipH);
    m_bFlipV = coder.decodeBool(kNSCodingFlipV);
    return true;
}
