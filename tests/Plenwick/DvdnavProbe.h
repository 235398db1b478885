// Running tests/tools/dvdnav_probe on an authored disc in a child process, and its run in short.
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace dvdnavprobe {

// The probe's output lines for the arguments (the disc first); `raw` gets them joined. On a
// probe that does not finish or fails, answers one line saying so.
inline QStringList run(const QStringList& arguments, QString* raw)
{
    QProcess process;
    process.start(QStringLiteral(DVDNAV_PROBE_PATH), arguments);
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000))
        return { QStringLiteral("probe did not finish") };
    const QStringList lines
        = QString::fromLocal8Bit(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    *raw = lines.join(QLatin1Char('\n'));
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return { QStringLiteral("probe failed") };
    return lines;
}

// The run in short: each menu with its button count, the buttons pressed, the titles played
// and how it ended.
inline QStringList walk(const QString& disc, const QString& script, QString* raw)
{
    const QStringList lines = run({ disc, script }, raw);
    static const QRegularExpression menu(QStringLiteral("^MENU domain=\\w+ buttons=(\\d+) "));
    static const QRegularExpression cell(QStringLiteral("^CELL domain=VTS title=(\\d+) "));
    QStringList path;
    for (const QString& line : lines) {
        if (const auto m = menu.match(line); m.hasMatch()) {
            path << QStringLiteral("menu buttons ") + m.captured(1);
        } else if (const auto c = cell.match(line); c.hasMatch()) {
            const QString played = QStringLiteral("title ") + c.captured(1);
            if (path.isEmpty() || path.last() != played)
                path << played;
        } else if (line.startsWith(QLatin1String("ACTIVATE "))) {
            path << QStringLiteral("press ") + line.mid(9);
        } else if (line == QLatin1String("DONE") || line == QLatin1String("STOP") || line == QLatin1String("LIMIT")
            || line.startsWith(QLatin1String("probe "))) {
            path << line;
        }
    }
    return path;
}

} // namespace dvdnavprobe
