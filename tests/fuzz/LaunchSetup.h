// What the application sets up at launch before a project is made or opened: picture
// resources, the work folder's photo pool and the slideshow and transition libraries.
#pragma once

#include "KZ/Model/Render/KZQuartzPool.h"
#include "KZ/Model/Resource/KZResourceItem.h"
#include "KZ/Model/Resource/KZResourcePool.h"

#include "Core/Application.h"

#include <QDir>

namespace fuzzsupport {

inline void setUpLikeLaunch()
{
    KZResourceItem::configureForImage();
    const QString photos = pf::Application::workFolderPath() + QStringLiteral("/slideshow-photo");
    QDir().mkpath(photos);
    KZResourcePool::update(photos, KZSourceTemp, KZResourceImage);
    const QString resources = pf::Application::resourcesPath();
    KZQuartzPool::setupOf(resources + QStringLiteral("/Slideshows.plugin"), KZQuartzPool::kTypeSlideshow);
    KZQuartzPool::setupOf(resources + QStringLiteral("/TransQuartzs.bundle"), KZQuartzPool::kTypeTransition);
}

} // namespace fuzzsupport
