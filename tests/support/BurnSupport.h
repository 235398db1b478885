// Helpers for the burning tests: small ISO images made by genisoimage from generated files and
// cached in the build tree, and plain file reads for comparing what a burn wrote.
#pragma once

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>

namespace burnsupport {

// An ISO 9660 image of `files` files of `bytesPerFile` varied bytes each, made once per tree.
inline QString isoFixture(const QString& name, int files, int bytesPerFile)
{
    const QString path = testsupport::fixtureDirectory() + QLatin1Char('/') + name;
    if (QFileInfo::exists(path))
        return path;
    QTemporaryDir content(testsupport::fixtureDirectory() + QStringLiteral("/.partial-iso-XXXXXX"));
    uint32_t seed = 0x2545F491u;
    for (int i = 0; i < files; ++i) {
        QByteArray bytes(bytesPerFile, Qt::Uninitialized);
        for (char& byte : bytes) {
            seed = seed * 1664525u + 1013904223u;
            byte = char(seed >> 24);
        }
        testsupport::writeFile(content, QStringLiteral("file%1.bin").arg(i), bytes);
    }
    const QString partial = path + QStringLiteral(".partial-%1").arg(QCoreApplication::applicationPid());
    QString err;
    if (testsupport::runTool(QStringLiteral("genisoimage"),
            { QStringLiteral("-quiet"), QStringLiteral("-V"), QStringLiteral("BURNTEST"), QStringLiteral("-o"), partial,
                content.path() },
            nullptr, &err)
        != 0) {
        ADD_FAILURE() << "genisoimage failed: " << err.toStdString();
        QFile::remove(partial);
        return {};
    }
    // Several test processes may ask at once: the first rename wins.
    if (!QFile::rename(partial, path))
        QFile::remove(partial);
    return QFileInfo::exists(path) ? path : QString();
}

// About 1 MB: quick to burn and to compare.
inline QString smallImage()
{
    return isoFixture(QStringLiteral("burn-small.iso"), 3, 300 * 1024);
}

// About 24 MB: at 4x DVD speed it takes seconds, long enough to cancel midway.
inline QString slowImage()
{
    return isoFixture(QStringLiteral("burn-slow.iso"), 3, 8 * 1024 * 1024);
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace burnsupport
