// The library of transition compositions that a menu background slideshow draws its changes
// of picture with. A composition takes two pictures and a progress from 0 to 1 and makes one
// frame of the given size. The slideshow engine brings its own compositions later; until then
// the library holds one, a crossfade.
#pragma once

#include "ImageFilter/Image.h"

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class TransitionComposition {
public:
    virtual ~TransitionComposition();
    // One frame over (0, 0, size): a null input counts as clear.
    virtual pf::image::Image render(
        const pf::image::Image& imageA, const pf::image::Image& imageB, float time, const QSizeF& size) const = 0;
};

// Each picture fitted into the frame and mixed linearly: A × (1 − time) + B × time.
class CrossfadeComposition : public TransitionComposition {
public:
    pf::image::Image render(
        const pf::image::Image& imageA, const pf::image::Image& imageB, float time, const QSizeF& size) const override;
};

class TransitionManager {
public:
    // The process-wide library, made on first use.
    static std::shared_ptr<TransitionManager> manager();

    TransitionManager();

    // Nil for a name the library does not hold.
    std::shared_ptr<TransitionComposition> compositionForName(const QString& name) const;
    // The names in the order the pickers show them; the first is the default transition.
    QStringList allCompositionNamesResort() const;

private:
    mutable std::mutex m_lock;
    std::vector<std::pair<QString, std::shared_ptr<TransitionComposition>>> m_compositions;
};
