// Running tests/tools/dvdnav_probe on an authored disc in a child process, and its run in short.
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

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

// The probe's lines in short: the titles played (once each time play enters one), the buttons
// pressed, how it ended, and each menu line as `menuWords` words it, from the lines at its
// index (a menu it gives no words is left out).
inline QStringList shortened(const QStringList& lines,
    const std::function<std::optional<QString>(const QStringList& lines, qsizetype menu)>& menuWords)
{
    static const QRegularExpression cell(QStringLiteral("^CELL domain=VTS title=(\\d+) "));
    QStringList path;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.startsWith(QLatin1String("MENU "))) {
            if (const auto words = menuWords(lines, i))
                path << *words;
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

// The run in short, each menu with its button count.
inline QStringList walk(const QString& disc, const QString& script, QString* raw)
{
    static const QRegularExpression menu(QStringLiteral("^MENU domain=\\w+ buttons=(\\d+) "));
    return shortened(run({ disc, script }, raw), [](const QStringList& lines, qsizetype at) -> std::optional<QString> {
        if (const auto m = menu.match(lines[at]); m.hasMatch())
            return QStringLiteral("menu buttons ") + m.captured(1);
        return std::nullopt;
    });
}

} // namespace dvdnavprobe
