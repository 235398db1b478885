// Process-wide facts the other layers need: the application identifier and the private
// per-user work folder under the temporary directory.
#pragma once

#include <QString>

namespace pf::Application {

// The bundle identifier's stand-in, kIdentifier unless a test sets another.
inline constexpr char kIdentifier[] = "org.plenwick.Plenwick";
QString identifier();
void setIdentifier(const QString& identifier);

// The extension of a project folder's name; the desktop entry's MIME type matches it.
inline constexpr char kDocumentExtension[] = "plenwick";
inline QString documentExtension()
{
    return QString::fromLatin1(kDocumentExtension);
}

// <temp>/<identifier>-<uid>
QString workFolderPath();

// Creates the folder with mode 0700 when missing (parents as needed). Refuses, with a
// reason, a folder that is a symbolic link, not a folder, not owned by us or open to others.
bool ensurePrivateFolder(const QString& path, QString* error = nullptr);

// The folder of the running executable, also before a QCoreApplication exists.
QString executableFolder();

// The user's private runtime folder; the temporary folder when there is none.
QString runtimeFolderPath();

// Where the application's resources are, found from the executable's folder: <build>/Resources,
// or share/plenwick when installed; empty when there are none. PLENWICK_RESOURCES overrides it.
QString resourcesPath();
void setResourcesPath(const QString& path);

} // namespace pf::Application
