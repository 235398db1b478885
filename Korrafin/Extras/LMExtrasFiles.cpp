#include "Korrafin/Extras/LMExtrasFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

} // namespace lmextras
