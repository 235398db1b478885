#include "AppExtention/Convert/ProjectFolder.h"

#include "AppDelegate.h"
#include "AppExtention/Convert/CustomButtonImageResource.h"
#include "AppExtention/Convert/DVDFileSource.h"
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Convert/DataResource.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/MediaSectionItem.h"
#include "AppExtention/Convert/MenuBackVideoData.h"
#include "AppExtention/Convert/MusicData.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "AppExtention/Function/FileManagerExtention.h"
#include "KZ/Model/Resource/KZResourceItem.h"
#include "KZ/Model/Resource/KZResourcePool.h"
#include "KZ/Model/Section/KZSectionRenderItem.h"
#include "KZ/Model/Timeline/KZTimelineItem.h"

#include "Core/KeyedArchive.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace ProjectFolder {

namespace {

template <class T>
void append(std::vector<std::shared_ptr<ProjectSource>>& set, const std::shared_ptr<T>& source)
{
    if (source)
        set.push_back(std::shared_ptr<ProjectSource>(source, static_cast<ProjectSource*>(source.get())));
}

QString projectFilePath(const QString& folder)
{
    return folder + QLatin1Char('/') + kProjectFileName;
}

} // namespace

std::vector<std::shared_ptr<ProjectSource>> sourceSet(const Roots& roots)
{
    std::vector<std::shared_ptr<ProjectSource>> set;
    if (roots.dateResource) {
        for (const auto& resource : roots.dateResource->sectionDataResourceArray()) {
            if (!resource)
                continue;
            append(set, resource->fileSource());
            append(set, resource->imageSource());
        }
    }
    if (roots.dvd) {
        for (const auto& page : roots.dvd->pageArray()) {
            if (!page)
                continue;
            if (auto music = page->music())
                append(set, music->fileSource());
            if (auto video = page->videoBackData())
                append(set, video->fileSource());
        }
        for (const auto& button : roots.dvd->customButtonImageResourceArray()) {
            if (button)
                append(set, button->fileSource());
        }
    }
    return set;
}

SaveResult save(const QString& folder, const Roots& roots)
{
    SaveResult result;
    FileManagerExtention::createDirectoryAtPathIfCan(folder);
    const QString photos = folder + QLatin1Char('/') + kPhotoFolderName;
    QDir().mkpath(photos);
    KZResourcePool::update(photos, KZSourceMedi, KZResourceImage);
    const auto photoPool = KZResourcePool::resourcePoolOfSource(KZSourceMedi, KZResourceImage);

    for (const auto& source : sourceSet(roots)) {
        QString problem;
        if (!source->saveSourceAtPath(folder, &problem))
            result.problems.append(problem);
        // A slideshow's photos are copied into the folder and named by project IDs; one that
        // cannot be copied keeps its ID and is reported, since the next launch wipes it.
        const auto section = std::dynamic_pointer_cast<KZSectionRenderItem>(source);
        const auto timeline = section ? section->oTimeline() : nullptr;
        if (!timeline)
            continue;
        for (const auto& missing : timeline->duplicateResourcesTo(photoPool)) {
            if (missing)
                result.problems.append(QStringLiteral("The slideshow photo %1 could not be kept in the project.")
                                           .arg(missing->sourcePath().isEmpty() ? missing->strResourceID()
                                                                                : missing->sourcePath()));
        }
        timeline->makeResourcesPersistent(photoPool);
    }

    pf::ValueDictionary top;
    top[kDataResourceKey] = pf::Value(roots.dateResource);
    top[kDVDKey] = pf::Value(roots.dvd);
    QString error;
    const QByteArray data = pf::KeyedArchiver::archivedData(pf::Value(std::move(top)), &error);
    if (data.isEmpty()) {
        result.error = QStringLiteral("The project could not be archived: %1").arg(error);
        return result;
    }
    QSaveFile file(projectFilePath(folder));
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        result.error = QStringLiteral("The project could not be written: %1").arg(file.errorString());
        return result;
    }
    result.written = true;
    return result;
}

void loadFileSources(const QString& folder, const Roots& roots)
{
    for (const auto& source : sourceSet(roots))
        source->loadSourceAtPath(folder);
    KZResourcePool::update(folder + QLatin1Char('/') + kPhotoFolderName, KZSourceProj, KZResourceImage);
}

ReadResult read(const QString& folder)
{
    ReadResult result;
    QFile file(projectFilePath(folder));
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("The project file cannot be read: %1").arg(file.errorString());
        return result;
    }
    QString error;
    const pf::Value root = pf::KeyedUnarchiver::unarchivedValue(file.readAll(), &error);
    if (!error.isEmpty()) {
        result.error = QStringLiteral("The project file is damaged: %1").arg(error);
        return result;
    }
    bool isDictionary = false;
    const pf::ValueDictionary& top = root.toDictionary(&isDictionary);
    auto entry = [&](const QString& key) {
        auto it = top.find(key);
        return it == top.end() ? pf::Value() : it->second;
    };
    Roots roots { entry(kDataResourceKey).toObject<DataResource>(), entry(kDVDKey).toObject<DVDResource>() };
    if (!isDictionary || !roots.dateResource || !roots.dvd) {
        result.error = QStringLiteral("The project file does not hold a project.");
        return result;
    }
    result.roots = std::move(roots);
    return result;
}

LoadResult load(const QString& folder, AppDelegate& delegate)
{
    LoadResult result;
    ReadResult read = ProjectFolder::read(folder);
    if (!read.error.isEmpty()) {
        result.error = read.error;
        return result;
    }
    const Roots& roots = read.roots;
    delegate.setDvd(roots.dvd);
    delegate.setDateResource(roots.dateResource);
    loadFileSources(folder, roots);

    for (const auto& resource : roots.dateResource->sectionDataResourceArray()) {
        if (!resource)
            continue;
        for (const auto& item : resource->mediaSectionArray()) {
            if (auto media = item ? item->associatedMedia() : nullptr)
                media->loadTQMovieFromProject(&result.problems);
        }
    }
    for (const auto& page : roots.dvd->pageArray()) {
        if (!page)
            continue;
        for (const std::shared_ptr<FileMovieData>& movie : {std::static_pointer_cast<FileMovieData>(page->music()),
                 std::static_pointer_cast<FileMovieData>(page->videoBackData())}) {
            if (!movie)
                continue;
            movie->loadTQMovieFromProject();
            if (!movie->tqmovie()) {
                auto source = movie->fileSource();
                result.problems.append(QStringLiteral("%1: the menu's music or video cannot be opened")
                                           .arg(source ? source->originName() : QString()));
            }
        }
        // Restoring an item's keys one by one leaves its look half set: settle it now.
        for (const auto& item : page->itemArray()) {
            if (item)
                item->updateAllEditToItem();
        }
    }
    delegate.b_initMenuDrawerInDvd();
    result.loaded = true;
    return result;
}

} // namespace ProjectFolder
