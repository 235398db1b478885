#include "Korrafin/Extras/LMExtrasFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace lmextras {

bool removeOutputFile(const QString& path)
{
    if (path.isEmpty())
        return true;
    const QFileInfo info(path);
    // isFile follows links; a link to a folder is still only a link to unlink.
    if (info.isSymLink() || info.isFile())
        return QFile::remove(path);
    return !info.exists();
}

void prepareOutputPath(const QString& path)
{
    if (path.isEmpty())
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    removeOutputFile(path);
}

QString unusedPath(const QString& folder, const QString& prefix)
{
    for (;;) {
        const QString path
            = QStringLiteral("%1/%2-%3").arg(folder, prefix).arg(QRandomGenerator::global()->generate(), 0, 16);
        if (!QFile::exists(path))
            return path;
    }
}

} // namespace lmextras
