// The application's fixed places on disk: the private temporary work folder and uniquely
// named files in its sub-folders, the default output folders in the user's home, and the
// per-user settings folder. Paths are derived on every call; failures are ignored, except
// that a temporary file is never handed out inside a work folder that is not our own.
#pragma once

#include <QString>

namespace FileManagerExtention {

// Creates the folder with its parents when nothing is at the path; errors are ignored.
void createDirectoryAtPathIfCan(const QString& path);

// <temp>/<application id>-<uid>; not created.
QString tempUsedFileDirectory();
// The work folder plus the name; not created.
QString tempFileDirectory(const QString& name);
// A new empty file "XXXXXXXX.<extension>" (owner-only) in the sub-folder, made with its
// folders; the name is reserved for the caller. Empty when the work folder is not a private
// folder of ours or the file cannot be made.
QString tempFilePath(const QString& name, const QString& extension);
// Removes the whole work folder (at launch, before it is made again).
void removeTempFiles();
// Removes one sub-folder of the work folder.
void removeTempFile(const QString& name);
// Removes whatever is at the path (a link itself, never its target) and makes the parent.
void prepareForCreateFilePath(const QString& path);

// Output folders, created, with symbolic links resolved.
QString defaultOutputPath();
QString defaultOutputVideoPath();
QString defaultOutputMusicPath();
QString defaultOutputScreenshotPath();
QString defaultRecordPath();
QString defaultSaveDocumentPath();
QString projectPath();
QString libraryPath();
// Not created: its users make it themselves.
QString applicationSupportPath();

// The path, or the first of "<name>1.<ext>", "<name>2.<ext>"... beside it that is free;
// a path without extension gets ".mov".
QString fullPathWithNumberIncreaseIfExist(const QString& path);

// Whether a symbolic link is followed to what it points at. A user's own file is theirs to link
// from anywhere; a file inside a project folder someone sent is refused when it is a link.
enum class Links { Follow, Refuse };

// Puts the file at the destination as a hard link, or, across file systems, as a copy made under
// a temporary name and renamed into place, so that a copy cut short never stands under the
// destination's name. Links::Follow puts the file a symbolic link points at; Links::Refuse puts
// only a plain file and never opens what a link points at. Answers false, with a reason, when
// neither works or something is already at the destination.
bool linkOrCopyFile(
    const QString& source, const QString& destination, QString* error = nullptr, Links links = Links::Follow);

bool isDirectoryAtPath(const QString& path);
// The item itself, not what it points to.
bool isSymbolicLinkFileAtPath(const QString& path);
// Copies what is left to read of one open file into another open file; false on any error.
bool copyOpenFile(int from, int to);
// The first item on the way from the folder down to the path, the path included, that is a
// symbolic link; the path itself when it is not below the folder; null when there is none. The
// folder is trusted: the user chose it.
QString symbolicLinkBelow(const QString& folder, const QString& path);
// The line that reports a file of a project folder reached through a symbolic link, naming the
// file as the user knows it; null when there is no link on its way (or no folder).
QString symbolicLinkProblem(const QString& name, const QString& folder, const QString& path);

} // namespace FileManagerExtention
