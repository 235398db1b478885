#include "DVDLibrary/DLToolPath.h"

#include "Core/Application.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace dl {

QString executableFolder()
{
    return pf::Application::executableFolder();
}

namespace {

QString findOne(const QString& name)
{
    const QFileInfo beside(QDir(executableFolder()).filePath(name));
    if (beside.isFile() && beside.isExecutable())
        return beside.absoluteFilePath();
    // Read at every call, so a changed PATH counts.
    return QStandardPaths::findExecutable(name);
}

} // namespace

QString toolPath(const QString& tool)
{
    if (tool.isEmpty() || tool.contains(QLatin1Char('/')))
        return {};
    QString path = findOne(tool);
    if (path.isEmpty() && tool == QLatin1String("mkisofs"))
        path = findOne(QStringLiteral("genisoimage"));
    return path;
}

std::unique_ptr<QProcess> toolProcess(const QString& tool, const QString& current, const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    // A tool found nowhere keeps the name beside the executable, so the launch fails there.
    QString program = toolPath(tool);
    if (program.isEmpty())
        program = QDir(executableFolder()).filePath(tool);
    process->setProgram(program);
    process->setArguments(arguments);
    process->setWorkingDirectory(current);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    return process;
}

} // namespace dl
