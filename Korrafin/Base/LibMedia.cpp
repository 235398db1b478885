#include "Korrafin/Base/LibMedia.h"

#include "Korrafin/Base/LMLog.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace {

// The name of a language code as the current locale writes it, or an empty text when the
// code names no language.
QString localeNameOfLanguage(const QString& code)
{
    if (code.isEmpty())
        return {};
    const QLocale::Language language = QLocale::codeToLanguage(code, QLocale::AnyLanguageCode);
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return {};
    return QLocale::languageToString(language);
}

} // namespace

QString LibMedia::displayStringForLanguage(const QString& code)
{
    QString name = localeNameOfLanguage(code);
    if (name.isEmpty() && code.size() >= 3)
        name = localeNameOfLanguage(code.left(2));
    if (name.isEmpty())
        name = localeNameOfLanguage(QStringLiteral("en"));
    return name.isNull() ? code : name;
}

void LibMedia::timeProfileBlock(const std::function<void()>& block)
{
    static int count = 0;
    static double total = 0;
    static double lastReport = 0;
    auto now = [] { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; };
    const double start = now();
    if (block)
        block();
    const double end = now();
    count += 1;
    total += end - start;
    const double sinceReport = end - lastReport;
    if (sinceReport > 5.0) {
        qCInfo(lcLMMedia, "%f %f %f %d", total / std::max(count, 1), count / sinceReport, sinceReport, count);
        lastReport = end;
        count = 0;
        total = 0;
    }
}
