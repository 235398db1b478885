// The child-process runner of the authoring tools.
#include "DVDLibrary/DVDLibrary.h"

#include "DVDLibrary/DLToolPath.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

std::unique_ptr<QProcess> DVDLibrary::task(const QString& tool, const QString& current, const QStringList& arguments) const
{
    auto process = std::make_unique<QProcess>();
    // A tool found nowhere keeps the name beside the executable, so the launch fails there.
    QString program = dl::toolPath(tool);
    if (program.isEmpty())
        program = QDir(dl::executableFolder()).filePath(tool);
    process->setProgram(program);
    process->setArguments(arguments);
    process->setWorkingDirectory(current);
    // Nothing of ours: the tools see the video standard and nothing else, so the program is
    // started by its absolute path.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("VIDEO_FORMAT"), m_format == 1 ? QStringLiteral("PAL") : QStringLiteral("NTSC"));
    process->setProcessEnvironment(environment);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    return process;
}
