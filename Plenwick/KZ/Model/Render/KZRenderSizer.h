// The render size of a timeline renderer and the preview limit that caps its longer side.
// Archived under "kNSCodingRenderSize" and "kNSCodingPreviewLimit"; the type is not archived.
#pragma once

#include "Core/Object.h"

#include <QSizeF>

#include <cstdint>
#include <memory>
#include <mutex>

class KZRenderSizer : public pf::Object {
    PF_OBJECT_NO_KEYS(KZRenderSizer, pf::Object)

public:
    KZRenderSizer() = default;

    // Null unless the width, the height and the limit are all above 0.
    static std::shared_ptr<KZRenderSizer> renderSizerOf(const QSizeF& size, float previewLimit);

    QSizeF szRender() const;
    // Ignores a size whose width or height is not above 0, and the size already held.
    void setSzRender(const QSizeF& size);
    float dPreviewLimit() const;
    // Ignores a limit not above 0.
    void setDPreviewLimit(float limit);
    // 0: the preview limit applies; any other value: the full size.
    int64_t enType() const;
    void setEnType(int64_t type);

    // The size to render at: with type 0 and a longer side above the limit, the size scaled so
    // that its longer side is the limit, in single precision and unrounded; else szRender.
    QSizeF typedRenderSize() const;
    // Width / height of szRender, or 1 when either is not above 0.
    double renderRatio() const;

    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    // Takes the stored values as they are, without the setters' checks.
    bool initWithCoder(pf::KeyedUnarchiver& coder) override;

private:
    mutable std::mutex m_lock;
    QSizeF m_szRender = QSizeF(0, 0);
    float m_dPreviewLimit = 0;
    int64_t m_enType = 0;
};
