// A slideshow style's renderer (type 0): the segment's photos and the background go in, a frame
// of the style at a time comes out. It counts its filter-image snapshots, so that its owner can
// replace it after a number of them.
#pragma once

#include "KZ/Model/Render/KZRender.h"

#include <QVariantList>

#include <optional>

class KZSlideshowRender : public KZRender {
public:
    KZSlideshowRender(Passkey, Setup setup);
    ~KZSlideshowRender() override;

    static std::shared_ptr<KZSlideshowRender> initWithSize(
        const QSizeF& size, int64_t type, const QString& name, CompositionRef composition);
    static std::shared_ptr<KZSlideshowRender> initWithSize(
        const QSizeF& size, const QString& name, CompositionRef composition);
    static std::shared_ptr<KZSlideshowRender> initPreviewlyWithType(
        int64_t type, const QString& name, CompositionRef composition);
    static std::shared_ptr<KZSlideshowRender> initPreviewlyWithName(const QString& name, CompositionRef composition);

    // Filter-image snapshots (snapshotCIImageAt) taken so far.
    int64_t iRepeat() const { return m_repeat; }
    bool repeatOver(int64_t count) const { return m_repeat >= count; }
    pf::image::Image snapshotCIImageAt(float time) override;

    // One QVariantMap per photo of the segment, in order, whose "Image" holds the photo as a
    // pf::image::Image, or QVariant::fromValue(nullptr) for a photo not shown now. Nullopt
    // removes the input.
    void updateImages(const std::optional<QVariantList>& images);
    // A null picture removes the input.
    void updateBackground(const pf::image::Image& background);
    bool hasBackground() const;
    // Background and photos removed.
    void clear();

private:
    int64_t m_repeat = 0;
};
