// The child-process runner of the authoring tools.
#include "DVDLibrary/DVDLibrary.h"

#include "DVDLibrary/DLToolPath.h"

#include <QProcess>
#include <QProcessEnvironment>

std::unique_ptr<QProcess> DVDLibrary::task(const QString& tool, const QString& current, const QStringList& arguments) const
{
    std::unique_ptr<QProcess> process = dl::toolProcess(tool, current, arguments);
    // Nothing of ours: the tools see the video standard and nothing else, so the program is
    // started by its absolute path.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("VIDEO_FORMAT"), m_format == 1 ? QStringLiteral("PAL") : QStringLiteral("NTSC"));
    process->setProcessEnvironment(environment);
    return process;
}
