// What a project folder holds and the order in which it is written and read:
//   project.data      keyed archive of {"DataResourceData": source list, "DVDData": disc}
//   dvd-file/         a copy (hard link) of every imported file, named by its import path, and
//                     the UTF-8 copy of every chosen subtitle
//   slideshow-photo/  the photos of the slideshows
// The media copies go in before the archive that refers to them. The application shell shows
// the progress and picks the folder; this does the work, on whatever thread calls it.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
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

// Every file reference of the project, in save order: each source's file or slideshow and the
// kept subtitles of its entries, each menu page's music and background video, each custom
// button picture.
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
// Saving a project in place of whatever is at `path`, so that a failure loses nothing: the
// folder is written beside it (".<name>.saving" in the same parent; the media are linked while
// the archive is written and synced), read back, and only then swapped in (an atomic exchange where the file system has one, else old -> ".<name>.backup",
// new -> place, backup deleted last). The model is left as it was until the swap has been
// made; then the slideshows' photos take their project IDs and every file reference points
// into the folder. The first step that fails stops the save and leaves the old folder as it
// was.
struct ReplaceResult {
    bool saved = false;
    // The step that failed ("folder", "link", "photo copy", "archive", "read back", "swap"),
    // the path it failed at and why.
    QString step;
    QString path;
    QString reason;
    // Media that were missing and so are not in the folder; the save went on without them.
    QStringList problems;
};
ReplaceResult saveReplacing(const QString& path, const Roots& roots);
// An alert's text for a failed save.
QString failureText(const ReplaceResult& result);

// Where a save writes before the swap, and where the old folder waits during a swap without
// the exchange.
QString stagingPathFor(const QString& path);
QString backupPathFor(const QString& path);
// Puts back a folder that a save interrupted between its two renames left as the backup, and
// clears what such a save left over. Answers whether a backup was put back.
bool restoreLeftoverBackup(const QString& path);

// For tests: a step whose name the hook answers true for fails as if the file system had
// refused it; the exchange can be turned off to take the road of the two renames.
using SaveFaultHook = std::function<bool(const QString& step)>;
void setSaveFaultHook(SaveFaultHook hook);
void setExchangeAllowed(bool allowed);

// The work of opening that needs no main thread: the archive read, the file references
// pointed into the folder and the movies rebuilt, all in roots of its own.
struct PreparedProject {
    Roots roots;
    QString error;
    QStringList problems;
};
PreparedProject prepare(const QString& folder);
// Makes prepared roots the delegate's: registers the folder's photo pool, settles every menu
// item's look and gives pages without a background slideshow the default one.
void install(const QString& folder, const Roots& roots, AppDelegate& delegate);

// Reads the folder; only when that succeeds are the delegate's roots replaced, the file
// references pointed into the folder, every movie rebuilt with its edits, every menu item's
// look settled and the pages without a background slideshow given the default one.
LoadResult load(const QString& folder, AppDelegate& delegate);

} // namespace ProjectFolder
