// What a project folder holds and the order in which it is written and read:
//   project.data      keyed archive of {"DataResourceData": source list, "DVDData": disc}
//   dvd-file/         a copy (hard link) of every imported file, named by its import path
//   slideshow-photo/  the photos of the slideshows
// The media copies go in before the archive that refers to them. The application shell shows
// the progress and picks the folder; this does the work, on whatever thread calls it.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class AppDelegate;
class DataResource;
class DVDResource;
class ProjectSource;

namespace ProjectFolder {

inline const QString kProjectFileName = QStringLiteral("project.data");
// The project's image pool: one folder per slideshow photo, named by its hash ID.
inline const QString kPhotoFolderName = QStringLiteral("slideshow-photo");
inline const QString kDataResourceKey = QStringLiteral("DataResourceData");
inline const QString kDVDKey = QStringLiteral("DVDData");

struct Roots {
    std::shared_ptr<DataResource> dateResource;
    std::shared_ptr<DVDResource> dvd;
};

// Every file reference of the project, in save order: each source's file or slideshow, each
// menu page's music and background video, each custom button picture.
std::vector<std::shared_ptr<ProjectSource>> sourceSet(const Roots& roots);

struct SaveResult {
    bool written = false;
    // Why project.data could not be written.
    QString error;
    // Sources that could not be kept in the folder (missing or uncopyable files), one line
    // each; the project is written all the same.
    QStringList problems;
};
SaveResult save(const QString& folder, const Roots& roots);

// Points every file reference into the folder.
void loadFileSources(const QString& folder, const Roots& roots);

struct ReadResult {
    Roots roots;
    // Set when there is no project: the archive's reason.
    QString error;
};
// Only unarchives project.data.
ReadResult read(const QString& folder);

struct LoadResult {
    bool loaded = false;
    QString error;
    // What could not be restored (media that no longer open, lost subtitles), one line each.
    QStringList problems;
};
// Reads the folder; only when that succeeds are the delegate's roots replaced, the file
// references pointed into the folder, every movie rebuilt with its edits, every menu item's
// look settled and the pages without a background slideshow given the default one.
LoadResult load(const QString& folder, AppDelegate& delegate);

} // namespace ProjectFolder
