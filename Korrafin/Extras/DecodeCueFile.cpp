/*
 * Turns the text of a cue sheet into one dictionary per TRACK line, with times in microseconds.
 * Each line is split into tokens, and its first token, in any letter case, decides what is stored
 * in the track opened last. A second pass runs backwards over the tracks, because a track's stop
 * is the start of the one after it. Unknown commands and lines of the wrong shape are skipped, so
 * a faulty sheet yields fewer entries rather than an error.
 */
#include "Korrafin/Extras/DecodeCueFile.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace DecodeCueFile {

namespace {

// These strings are the keys of the returned dictionaries, so changing one breaks every reader
// that looks it up.
const QString kTitle = QStringLiteral("title");
const QString kPerformer = QStringLiteral("performer");
const QString kGapStart = QStringLiteral("gap_start");
const QString kTrackStart = QStringLiteral("track_start");
const QString kStart = QStringLiteral("start");
const QString kFile = QStringLiteral("file");
const QString kStop = QStringLiteral("stop");

constexpr double kFramesPerSecond = 75.0;
constexpr double kMicroseconds = 1000000.0;

// The leading integer of a text as sheets write numbers: blanks, an optional sign, digits;
// anything else ends it, and no digit at all reads as 0.
int64_t leadingInteger(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    constexpr int64_t limit = std::numeric_limits<int64_t>::max();
    int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const int digit = text[i].unicode() - u'0';
        // Checked before multiplying, because signed overflow is undefined. Too many digits hold
        // the value at the maximum, whose negative still fits.
        if (value > (limit - digit) / 10) {
            value = limit;
            break;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

// A missing key reads as 0, the same as a stored time of 0.
int64_t numberOf(const pf::ValueDictionary& track, const QString& key)
{
    const auto it = track.find(key);
    return it == track.end() ? 0 : it->second.toInt64();
}

} // namespace

fftime fftimeFromCueTime(const QString& time)
{
    // Empty parts are kept, so ":02:00" still has three and its minutes read as 0. Any other
    // number of parts gives time 0.
    const QStringList parts = time.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return 0;
    const double mm = double(leadingInteger(parts[0]));
    const double ss = double(leadingInteger(parts[1]));
    const double ff = double(leadingInteger(parts[2]));
    // 01:02:30 gives 60,000,000 + 2,000,000 + 400,000 = 62,400,000. Seconds and frames are not
    // range-checked, so 00:90:00 is simply 90 seconds.
    const double us = mm * 60.0 * kMicroseconds + ss * kMicroseconds + ff * kMicroseconds / kFramesPerSecond;
    // Absurd minute counts would not fit: hold them at the ends of the range.
    if (us >= 9.2e18)
        return std::numeric_limits<fftime>::max();
    if (us <= -9.2e18)
        return std::numeric_limits<fftime>::min();
    // The fraction is dropped: one frame is 13,333.33 microseconds and gives 13,333.
    return fftime(std::trunc(us));
}

QStringList componentsSeparatedByCueSpace(const QString& line)
{
    QStringList tokens;
    QString token;
    // Null means outside quotes; otherwise it holds the character that opened them.
    QChar quote;
    auto endToken = [&] {
        // Runs of blanks add no tokens, but an empty quoted name vanishes too, which lowers the
        // token count that the decoder checks.
        if (!token.isEmpty())
            tokens.append(token);
        token.clear();
    };
    for (const QChar c : line) {
        if (!quote.isNull()) {
            // Only the same kind of quote closes, so the apostrophe in "Don't Stop" stays part of
            // the name.
            if (c == quote) {
                endToken();
                quote = QChar();
            } else {
                token.append(c);
            }
        } else if (c == u' ' || c == u'\t') {
            endToken();
        } else if (c == u'"' || c == u'\'') {
            // What stood before the opening quote is not part of the quoted name.
            token.clear();
            quote = c;
        } else {
            token.append(c);
        }
    }
    // Stores the last token; a quote left open takes the rest of the line.
    endToken();
    return tokens;
}

std::vector<pf::ValueDictionary> decodeCueString(const QString& sheet)
{
    // The pair comes first in the pattern so that CR LF counts as one break.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\n\r\\x{0085}\\x{2028}\\x{2029}]"));

    std::vector<pf::ValueDictionary> tracks;
    std::optional<QString> file;
    pf::ValueDictionary* current = nullptr;
    for (const QString& line : sheet.split(lineBreak)) {
        const QStringList tokens = componentsSeparatedByCueSpace(line);
        if (tokens.isEmpty())
            continue;
        const QString command = tokens.front().toLower();
        if (command == QLatin1String("file")) {
            // Expects the command, a name and a type. A line of another shape leaves the earlier
            // name standing.
            if (tokens.size() == 3)
                file = tokens[1];
        } else if (command == QLatin1String("track")) {
            tracks.emplace_back();
            // Taken again after every emplace_back, since growing the vector can move the
            // dictionaries and leave the old pointer dangling.
            current = &tracks.back();
        } else if (command == QLatin1String("title") || command == QLatin1String("performer")) {
            // Disc-level lines come before any track; a bare command has no value to take.
            if (current && tokens.size() >= 2)
                (*current)[command == QLatin1String("title") ? kTitle : kPerformer] = tokens.back();
        } else if (command == QLatin1String("index")) {
            // Skips an INDEX before the first TRACK. Of the others, only numbers 0 and 1 are
            // stored.
            if (!current || tokens.size() != 3)
                continue;
            const int64_t number = leadingInteger(tokens[1]);
            const fftime time = fftimeFromCueTime(tokens.back());
            if (number == 1)
                (*current)[kTrackStart] = pf::Value(int64_t(time));
            else if (number == 0)
                (*current)[kGapStart] = pf::Value(int64_t(time));
        }
    }

    std::optional<fftime> next;
    // For starts 0 and 240,000,000 the last track gets no stop and the first gets 240,000,000.
    for (auto it = tracks.rbegin(); it != tracks.rend(); ++it) {
        // The later of the two indexes wins, normally INDEX 01, so a pregap falls to the preceding
        // track. A track with neither starts at 0.
        const fftime start = std::max(numberOf(*it, kGapStart), numberOf(*it, kTrackStart));
        (*it)[kStart] = pf::Value(int64_t(start));
        if (file)
            (*it)[kFile] = *file;
        // A stop is written only when it lies after the start, so equal or backward times leave
        // the key out.
        if (next && start < *next)
            (*it)[kStop] = pf::Value(int64_t(*next));
        next = start;
    }
    return tracks;
}

} // namespace DecodeCueFile
