// File handling shared by the converters that write one output file.
#pragma once

#include <QString>

namespace lmextras {

// Makes the folder that will hold the file and removes a file or link already at the path.
// A folder or a device at the path stays: the output then fails to open instead.
void prepareOutputPath(const QString& path);

// Removes the file or link at the path; anything else is left alone. Answers whether nothing
// is left there.
bool removeOutputFile(const QString& path);

// A path in the folder, the prefix followed by "-" and a random number, that no file has yet.
QString unusedPath(const QString& folder, const QString& prefix);

} // namespace lmextras
