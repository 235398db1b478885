// A photo's quarter turns and mirror flags.
#pragma once

#include "Core/Object.h"
#include "ImageFilter/Image.h"

#include <cstdint>
#include <memory>

class KZRenderEditRotate : public pf::Object {
    PF_OBJECT_NO_KEYS(KZRenderEditRotate, pf::Object)

public:
    KZRenderEditRotate() = default;

    // A record that leaves the photo as it is.
    static std::shared_ptr<KZRenderEditRotate> editRotate();

    void reset();
    // Takes every field of the other record; none gives the defaults.
    void keepTheSame(const std::shared_ptr<const KZRenderEditRotate>& other);
    std::shared_ptr<KZRenderEditRotate> copy() const;
    // Same object, or a rotate record with the same turn and flags.
    bool isEqual(const pf::ObjectRef& other) const;
    // Turned or flipped.
    bool isEdited() const;
    // The turned photo keeps its width and height (0 or 180 degrees).
    bool isNormal() const;

    // A quarter turn counter-clockwise, and one the other way.
    void rotateL();
    void rotateR();
    void flipH();
    void flipV();

    int32_t iRotation() const { return m_iRotation; }
    bool bFlipH() const { return m_bFlipH; }
    bool bFlipV() const { return m_bFlipV; }
    void setIRotation(int32_t degrees) { m_iRotation = degrees; }
    void setBFlipH(bool flip) { m_bFlipH = flip; }
    void setBFlipV(bool flip) { m_bFlipV = flip; }

    // The image flipped, turned counter-clockwise by iRotation degrees and moved so that its
    // extent starts at (0, 0). Unedited, the very image given.
    pf::image::Image render(const pf::image::Image& image) const;

    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    bool initWithCoder(pf::KeyedUnarchiver& coder) override;

private:
    int32_t m_iRotation = 0;
    bool m_bFlipH = false;
    bool m_bFlipV = false;
};
