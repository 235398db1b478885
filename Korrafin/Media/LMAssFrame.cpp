/*
 * Gets the readable text out of an ASS event line: dialogString() skips the leading fields by
 * counting commas, then strips the markup from what is left.
 */
#include "Korrafin/Media/LMAssFrame.h"

#include <QRegularExpression>

namespace {
// Fields before Text in the events FFmpeg hands out.
constexpr int kFieldsBeforeText = 8;
} // namespace

QString LMAssFrame::findAssTextString(const QString& text, int index)
{
    return findAssTextString(text, 0, index);
}

QString LMAssFrame::findAssTextString(const QString& text, qsizetype from, int index)
{
    qsizetype position = from;
    for (int i = 0; i < index; ++i) {
        const qsizetype comma = text.indexOf(QLatin1Char(','), position);
        if (comma < 0)
            return QString();
        position = comma + 1;
    }
    // Only the first commas are counted, so those inside the text survive: "a,b,c,d" with index 2
    // gives "c,d".
    return text.mid(position);
}

QString LMAssFrame::removeBraceFromTextString(const QString& text)
{
    static const QRegularExpression overrides(QStringLiteral("\\{[^\\}]*\\}"));
    QString result = text;
    result.remove(overrides);
    result.replace(QStringLiteral("\\N"), QStringLiteral("\n"));
    return result;
}

QString LMAssFrame::dialogString() const
{
    QString text = findAssTextString(ass, kFieldsBeforeText);
    // A line with fewer fields falls back to what follows its last comma, or to the whole line.
    if (text.isEmpty()) {
        const qsizetype last = ass.lastIndexOf(QLatin1Char(','));
        text = last >= 0 ? ass.mid(last + 1) : ass;
    }
    return removeBraceFromTextString(text);
}
