// What every fuzz target shares: the two entry points libFuzzer calls (the replay driver calls
// them the same way), the application the readers need (offscreen, a work folder of the
// process's own) and the input written to a file, as the readers take paths.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzzsupport {

// Starts the Qt application on the offscreen platform with sound off, once; the work folder is
// the process's own and removed at exit.
void startApplication(int* argc, char*** argv);

// A folder of the process's own for the target's files, removed at exit.
QString scratchFolder();

// Writes the bytes to the path, replacing what is there; false when it cannot.
bool writeBytes(const QString& path, const uint8_t* data, size_t size);
bool writeBytes(const QString& path, const QByteArray& bytes);

} // namespace fuzzsupport
