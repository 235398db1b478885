// Where the outside authoring tools are found: beside our executable first (where an
// installation puts them), then on PATH (where Debian puts them). "mkisofs" is also looked
// up as "genisoimage", Debian's name for it.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

namespace dl {

// The absolute path of the tool; empty when it is found nowhere.
__attribute__((visibility("default"))) QString toolPath(const QString& tool);

// The folder of the running executable.
__attribute__((visibility("default"))) QString executableFolder();

// A tool's process, configured but not launched: program, arguments, working folder, and no
// standard input or output. The environment is left to the caller.
__attribute__((visibility("default"))) std::unique_ptr<QProcess>
toolProcess(const QString& tool, const QString& current, const QStringList& arguments);

} // namespace dl
