// An offscreen renderer of one transition composition: two pictures go in, a frame at a
// progress comes out. Snapshots are sharpened (luminance, 0.4) for every type but 3; type 1
// is the small preview renderer and always 120 × 90.
#pragma once

#include "ImageFilter/Image.h"

#include <QSizeF>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>

class TransitionComposition;

class KZTransitionRender {
public:
    KZTransitionRender(
        const QSizeF& size, int64_t type, const QString& name, std::shared_ptr<TransitionComposition> composition);
    ~KZTransitionRender();
    KZTransitionRender(const KZTransitionRender&) = delete;
    KZTransitionRender& operator=(const KZTransitionRender&) = delete;

    QSizeF size() const { return m_size; }
    int64_t type() const { return m_type; }
    QString name() const { return m_name; }
    std::shared_ptr<TransitionComposition> composition() const { return m_composition; }

    void updateImageA(const pf::image::Image& image);
    void updateImageB(const pf::image::Image& image);
    bool hasImageA() const;
    bool hasImageB() const;

    // The frame at the progress, over (0, 0, size); null without a composition or a size.
    pf::image::Image snapshotCIImageAt(float time) const;

private:
    const QSizeF m_size;
    const int64_t m_type;
    const QString m_name;
    const std::shared_ptr<TransitionComposition> m_composition;
    mutable std::mutex m_lock;
    pf::image::Image m_imageA;
    pf::image::Image m_imageB;
};
