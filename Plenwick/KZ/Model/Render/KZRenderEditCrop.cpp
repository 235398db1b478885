/*
 * Keeps a photo's crop as four fractions and applies it to images of any size. The setters hold
 * the rectangle inside the photo, which ties x to the width and y to the height, so the order of
 * calls matters: set the width and height before x and y. Copying and decoding write the fields
 * directly, without those setters.
 */
#include "KZ/Model/Render/KZRenderEditCrop.h"

#include "KZ/Model/Render/KZRenderEditValues.h"

#include "Core/ClassRegistry.h"
#include "Core/KeyedArchive.h"

PF_REGISTER_CLASS(KZRenderEditCrop)

namespace {
const QString kNSCodingRatioX = QStringLiteral("kNSCodingRatioX");
const QString kNSCodingRatioY = QStringLiteral("kNSCodingRatioY");
const QString kNSCodingRatioW = QStringLiteral("kNSCodingRatioW");
const QString kNSCodingRatioH = QStringLiteral("kNSCodingRatioH");
} // namespace

std::shared_ptr<KZRenderEditCrop> KZRenderEditCrop::editCrop()
{
    auto crop = std::make_shared<KZRenderEditCrop>();
    crop->reset();
    return crop;
}

void KZRenderEditCrop::reset()
{
    keepTheSame(nullptr);
}

void KZRenderEditCrop::keepTheSame(const std::shared_ptr<const KZRenderEditCrop>& other)
{
    if (other) {
        m_dRatioX = other->m_dRatioX;
        m_dRatioY = other->m_dRatioY;
        m_dRatioW = other->m_dRatioW;
        m_dRatioH = other->m_dRatioH;
    } else {
        m_dRatioX = 0;
        m_dRatioY = 0;
        m_dRatioW = 1;
        m_dRatioH = 1;
    }
}

std::shared_ptr<KZRenderEditCrop> KZRenderEditCrop::copy() const
{
    auto crop = std::make_shared<KZRenderEditCrop>();
    // shared_from_this needs this record to be owned by a shared_ptr already.
    crop->keepTheSame(std::static_pointer_cast<const KZRenderEditCrop>(shared_from_this()));
    return crop;
}

bool KZRenderEditCrop::isEqual(const pf::ObjectRef& other) const
{
    if (other.get() == this)
        return true;
    const auto* crop = dynamic_cast<const KZRenderEditCrop*>(other.get());
    // Exact, where isEdited allows a tolerance: records with x at 0 and at 0.005 are unequal
    // although both count as unedited.
    return crop && m_dRatioX == crop->m_dRatioX && m_dRatioY == crop->m_dRatioY && m_dRatioW == crop->m_dRatioW
        && m_dRatioH == crop->m_dRatioH;
}

bool KZRenderEditCrop::isEdited() const
{
    using KZRenderEditValues::differs;
    return differs(m_dRatioX, 0) || differs(m_dRatioY, 0) || differs(m_dRatioW, 1) || differs(m_dRatioH, 1);
}

void KZRenderEditCrop::setDRatioX(float value)
{
    // The limit follows the present width: at width 0.6 an x of 0.7 becomes 0.4, and at the
    // default width 1 any x becomes 0.
    m_dRatioX = KZRenderEditValues::clamp(value, 0, 1 - m_dRatioW);
}

void KZRenderEditCrop::setDRatioY(float value)
{
    m_dRatioY = KZRenderEditValues::clamp(value, 0, 1 - m_dRatioH);
}

void KZRenderEditCrop::setDRatioW(float value)
{
    const float width = KZRenderEditValues::clamp(value, 0, 1);
    if (width == m_dRatioW)
        return;
    m_dRatioW = width;
    // Holds x against the new width. With x at 0.5, widening from 0.4 to 0.8 moves x down to 0.2.
    setDRatioX(m_dRatioX);
}

void KZRenderEditCrop::setDRatioH(float value)
{
    const float height = KZRenderEditValues::clamp(value, 0, 1);
    if (height == m_dRatioH)
        return;
    m_dRatioH = height;
    // The same for y: a taller rectangle may push it down towards 0.
    setDRatioY(m_dRatioY);
}

pf::image::Image KZRenderEditCrop::render(const pf::image::Image& image) const
{
    if (image.isNull() || !isEdited())
        return image;
    const QSizeF size = image.extent().size();
    // For a 4000 x 3000 image, fractions 0.25, 0.5, 0.5, 0.25 give a rectangle at (1000, 1500) of
    // 2000 x 750.
    return image.cropped(QRectF(
        m_dRatioX * size.width(), m_dRatioY * size.height(), m_dRatioW * size.width(), m_dRatioH * size.height()));
}

void KZRenderEditCrop::encodeWithCoder(pf::KeyedArchiver& coder) const
{
    coder.encodeValue(m_dRatioX, kNSCodingRatioX);
    coder.encodeValue(m_dRatioY, kNSCodingRatioY);
    coder.encodeValue(m_dRatioW, kNSCodingRatioW);
    coder.encodeValue(m_dRatioH, kNSCodingRatioH);
}

bool KZRenderEditCrop::initWithCoder(pf::KeyedUnarchiver& coder)
{
    using KZRenderEditValues::decodeFloat;
    // Written straight to the fields: on a new record setDRatioX would hold x against a width of 1
    // and turn it into 0 before the real width is read.
    m_dRatioX = decodeFloat(coder, kNSCodingRatioX, 0);
    m_dRatioY = decodeFloat(coder, kNSCodingRatioY, 0);
    m_dRatioW = decodeFloat(coder, kNSCodingRatioW, 1);
    m_dRatioH = decodeFloat(coder, kNSCodingRatioH, 1);
    return true;
}
