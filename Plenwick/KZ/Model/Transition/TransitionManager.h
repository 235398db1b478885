// The process-wide list of transition compositions, the resources folder's "TransQuartzs.bundle".
#pragma once

#include "KZ/Model/Transition/QuartzRenderManager.h"

class TransitionManager : public QuartzRenderManager {
public:
    // The list of the resources folder's "TransQuartzs.bundle".
    TransitionManager();
    // The list of another bundle folder (tests use fixture bundles).
    explicit TransitionManager(const QString& bundlePath);
    ~TransitionManager() override;

    // The shared list, made on first use (from any thread).
    static std::shared_ptr<TransitionManager> manager();

    // "TransQuartzs".
    QString bundleResourceName() const override;
    static QString transitionBundleResourceName();
};
