// A filter registered as "VEAlphaFilter" that multiplies every pixel, all four premultiplied
// components, by `alpha` (set under the key "alpha").
#pragma once

#include "ImageFilter/Filter.h"

#include <memory>

class VEAlphaFilter : public pf::image::Filter {
public:
    VEAlphaFilter();
    ~VEAlphaFilter() override;

    // Registers the name once; later calls do nothing. Safe from any thread.
    static void initialize();
    // The registry's constructor (the name is not looked at).
    static std::shared_ptr<VEAlphaFilter> filterWithName(const QString& name = QStringLiteral("VEAlphaFilter"));

    float alpha() const { return m_alpha; }
    void setAlpha(float alpha) { m_alpha = alpha; }

    void setValue(const QString& key, const QVariant& value) override;
    QVariant value(const QString& key) const override;
    pf::image::Image outputImage() const override;
    std::shared_ptr<pf::image::Filter> copy() const override;

private:
    float m_alpha = 1.f;
};
