// The renderer of a style's index composition (type 1, always 120 × 90): given the segment's
// time and photo count, it answers which photos the style shows then.
#pragma once

#include "KZ/Model/Render/KZRender.h"

#include <cstdint>
#include <set>

class KZIndexesRender : public KZRender {
public:
    KZIndexesRender(Passkey, Setup setup);
    ~KZIndexesRender() override;

    static std::shared_ptr<KZIndexesRender> initWithSize(
        const QSizeF& size, int64_t type, const QString& name, CompositionRef composition);
    static std::shared_ptr<KZIndexesRender> initWithSize(
        const QSizeF& size, const QString& name, CompositionRef composition);
    static std::shared_ptr<KZIndexesRender> initPreviewlyWithType(
        int64_t type, const QString& name, CompositionRef composition);
    static std::shared_ptr<KZIndexesRender> initPreviewlyWithName(const QString& name, CompositionRef composition);

    // Sets "Time" and "Count", renders once and reads "Indexs": the photo indexes shown at
    // that time. Empty when the output is missing or the render fails.
    std::set<uint64_t> indexSetAt(float metaTime, uint64_t count);
    // The values of an "Indexs" output (a QVariantMap, QVariantHash or QVariantList) that are
    // whole numbers in [0, count); anything else would index past the photos and is dropped,
    // which sets *dropped.
    static std::set<uint64_t> indexSetOf(const QVariant& indexes, uint64_t count, bool* dropped = nullptr);
    // "Count" removed.
    void clear();

private:
    bool m_warned = false;
};
