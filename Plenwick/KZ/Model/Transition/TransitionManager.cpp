/*
 * Points the composition list at the transition bundle, whose folder the base class scans during
 * construction.
 */
#include "KZ/Model/Transition/TransitionManager.h"

// The name comes from the static function because the virtual one can't be used before the base
// class is constructed.
TransitionManager::TransitionManager()
    : QuartzRenderManager(quartzRenderResourceBundlePathFor(transitionBundleResourceName()))
{
}

TransitionManager::TransitionManager(const QString& bundlePath)
    : QuartzRenderManager(bundlePath)
{
}

TransitionManager::~TransitionManager() = default;

std::shared_ptr<TransitionManager> TransitionManager::manager()
{
    static const std::shared_ptr<TransitionManager> shared = std::make_shared<TransitionManager>();
    return shared;
}

QString TransitionManager::transitionBundleResourceName()
{
    return QStringLiteral("TransQuartzs");
}

QString TransitionManager::bundleResourceName() const
{
    return transitionBundleResourceName();
}
