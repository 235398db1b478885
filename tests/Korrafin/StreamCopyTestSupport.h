// ffprobe readings of the files the stream-copy writers make.
#pragma once

#include "support/TestSupport.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace streamcopytest {

struct ProbedPacket {
    double pts = 0;
    double dts = 0;
    double duration = 0;
    bool hasPts = false;
    bool hasDts = false;
};

// The packets of the stream chosen by the ffprobe selector ("v:0", "a:0", "s:0").
inline std::vector<ProbedPacket> probePackets(const QString& path, const QString& stream)
{
    QString out;
    std::vector<ProbedPacket> packets;
    if (testsupport::runTool(QStringLiteral("ffprobe"),
            { "-v", "error", "-select_streams", stream, "-show_entries", "packet=pts_time,dts_time,duration_time",
                "-of", "csv=p=0", path },
            &out)
        != 0)
        return packets;
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.trimmed().split(QLatin1Char(','));
        ProbedPacket p;
        if (fields.size() > 0 && fields[0] != QLatin1String("N/A") && !fields[0].isEmpty())
            p.pts = fields[0].toDouble(&p.hasPts);
        if (fields.size() > 1 && fields[1] != QLatin1String("N/A") && !fields[1].isEmpty())
            p.dts = fields[1].toDouble(&p.hasDts);
        if (fields.size() > 2)
            p.duration = fields[2].toDouble();
        packets.push_back(p);
    }
    return packets;
}

// One ffprobe entry per stream, such as "codec_type" or "codec_name" or "tags=language"
// (given as the -show_entries argument "stream=..." / "stream_tags=...").
inline QStringList probeStreams(const QString& path, const QString& entries)
{
    QString out;
    if (testsupport::runTool(
            QStringLiteral("ffprobe"), { "-v", "error", "-show_entries", entries, "-of", "csv=p=0", path }, &out)
        != 0)
        return {};
    QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& line : lines)
        line = line.trimmed();
    return lines;
}

} // namespace streamcopytest
