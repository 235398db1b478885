#include "DVDLibrary/DLToolPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace dl {

QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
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

} // namespace dl
