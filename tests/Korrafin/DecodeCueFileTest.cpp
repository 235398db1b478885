#include "Korrafin/Extras/DecodeCueFile.h"

#include <gtest/gtest.h>

using namespace DecodeCueFile;

namespace {

QString text(const pf::ValueDictionary& track, const char* key)
{
    const auto it = track.find(QString::fromLatin1(key));
    return it == track.end() ? QStringLiteral("<absent>") : it->second.toString();
}

int64_t number(const pf::ValueDictionary& track, const char* key)
{
    const auto it = track.find(QString::fromLatin1(key));
    return it == track.end() ? -1 : it->second.toInt64();
}

} // namespace

TEST(DecodeCueFile, CueTimesCountFramesOfOneSeventyFifth)
{
    struct Case {
        const char* time;
        fftime us;
    } cases[] = {
        {"00:00:74", 986666},
        {"01:02:03", 62040000},
        {"00:00:00", 0},
        {"00:00:01", 13333},
        // Minutes are not limited to 99 and seconds above 59 stand as written.
        {"120:75:00", 120 * 60000000LL + 75000000},
        {"3:2:1", 182013333},
        // Not three parts: no time.
        {"01:02", 0},
        {"01:02:03:04", 0},
        {"", 0},
        {"garbage", 0},
        // Parts read as far as they are numbers.
        {"1x:2:0", 62000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fftimeFromCueTime(QString::fromLatin1(c.time)), c.us) << c.time;
}

TEST(DecodeCueFile, TokensSplitAtBlanksAndKeepQuotedSpaces)
{
    struct Case {
        const char* line;
        QStringList tokens;
    } cases[] = {
        {"FILE \"My Album.wav\" WAVE", {"FILE", "My Album.wav", "WAVE"}},
        {"  TITLE\t\t'It is \"so\"'  ", {"TITLE", "It is \"so\""}},
        {"FILE \"\" WAVE", {"FILE", "WAVE"}},
        // The part before an opening quote is dropped; what follows a closing quote is a token.
        {"abc\"def\"ghi", {"def", "ghi"}},
        // An unclosed quote runs to the end of the line.
        {"TITLE \"Open ended  ", {"TITLE", "Open ended  "}},
        {"", {}},
        {" \t ", {}},
        // Control characters belong to tokens.
        {"A\x01" "B C", {"A\x01" "B", "C"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(componentsSeparatedByCueSpace(QString::fromLatin1(c.line)), c.tokens) << c.line;
}

TEST(DecodeCueFile, TracksGetStartsStopsTitlesAndTheLastFile)
{
    const QString sheet = QStringLiteral(
        "REM GENRE Rock\r\n"
        "PERFORMER \"Disc Band\"\r\n"
        "TITLE \"Disc Title\"\r\n"
        "FILE \"First File.wav\" WAVE\r\n"
        "  TRACK 01 AUDIO\r\n"
        "    TITLE \"Opening Song\"\r\n"
        "    PERFORMER Solo\r\n"
        "    INDEX 01 00:00:00\r\n"
        "  TRACK 02 AUDIO\n"
        "    title \"Second\"\n"
        "    INDEX 00 03:00:00\n"
        "    INDEX 01 03:02:00\n"
        "FILE \"Other.flac\" WAVE\r"
        "  track 03 AUDIO\r"
        "    INDEX 01 03:02:00\r"
        "    INDEX 02 09:00:00\r"
        "  TRACK 04 AUDIO\r"
        "    PREGAP 00:02:00\r"
        "    INDEX 01 07:30:37\r"
        "FILE bad name WAVE\n"
        "TITLE\n");
    const auto tracks = decodeCueString(sheet);
    ASSERT_EQ(tracks.size(), 4u);

    EXPECT_EQ(text(tracks[0], "title"), QStringLiteral("Opening Song"));
    EXPECT_EQ(text(tracks[0], "performer"), QStringLiteral("Solo"));
    EXPECT_EQ(number(tracks[0], "track_start"), 0);
    EXPECT_EQ(number(tracks[0], "gap_start"), -1);
    EXPECT_EQ(number(tracks[0], "start"), 0);
    EXPECT_EQ(number(tracks[0], "stop"), 182000000);

    // The pre-gap comes first; the track starts at INDEX 01.
    EXPECT_EQ(text(tracks[1], "title"), QStringLiteral("Second"));
    EXPECT_EQ(text(tracks[1], "performer"), QStringLiteral("<absent>"));
    EXPECT_EQ(number(tracks[1], "gap_start"), 180000000);
    EXPECT_EQ(number(tracks[1], "track_start"), 182000000);
    EXPECT_EQ(number(tracks[1], "start"), 182000000);
    // The next track starts at the same time: no stop.
    EXPECT_EQ(number(tracks[1], "stop"), -1);

    // INDEX 02 is not stored; the next track starts earlier: no stop.
    EXPECT_EQ(number(tracks[2], "start"), 182000000);
    EXPECT_EQ(number(tracks[2], "stop"), 450493333);
    EXPECT_EQ(text(tracks[2], "title"), QStringLiteral("<absent>"));

    // The last track has no stop, and a bare TITLE line gives it no title.
    EXPECT_EQ(number(tracks[3], "start"), 450493333);
    EXPECT_EQ(number(tracks[3], "stop"), -1);
    EXPECT_EQ(text(tracks[3], "title"), QStringLiteral("<absent>"));

    // Every track names the last usable FILE line's file ("FILE bad name WAVE" has four tokens).
    for (const auto& track : tracks)
        EXPECT_EQ(text(track, "file"), QStringLiteral("Other.flac"));
}

TEST(DecodeCueFile, StopsFollowTheNextLaterStart)
{
    const auto tracks = decodeCueString(QStringLiteral("TRACK 1 AUDIO\nINDEX 1 00:10:00\n"
                                                       "TRACK 2 AUDIO\nINDEX 1 00:05:00\n"
                                                       "TRACK 3 AUDIO\nINDEX 1 00:20:00\n"));
    ASSERT_EQ(tracks.size(), 3u);
    // Track 2 starts before track 1 does: track 1 gets no stop.
    EXPECT_EQ(number(tracks[0], "stop"), -1);
    EXPECT_EQ(number(tracks[1], "stop"), 20000000);
    EXPECT_EQ(number(tracks[2], "stop"), -1);
}

TEST(DecodeCueFile, MalformedLinesAreSkipped)
{
    const auto tracks = decodeCueString(QStringLiteral(
        "INDEX 01 00:01:00\n"        // before any track
        "FILE \"\" WAVE\n"           // empty name: two tokens
        "TRACK 01 AUDIO\n"
        "INDEX 01\n"                 // two tokens
        "INDEX 01 00:02:00 extra\n"  // four tokens
        "INDEX 00 1:2\n"             // a time of two parts counts as 0
        "CATALOG 1234567890123\n"
        "\n"));
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(number(tracks[0], "gap_start"), 0);
    EXPECT_EQ(number(tracks[0], "track_start"), -1);
    EXPECT_EQ(number(tracks[0], "start"), 0);
    EXPECT_EQ(text(tracks[0], "file"), QStringLiteral("<absent>"));
    EXPECT_EQ(number(tracks[0], "stop"), -1);

    EXPECT_TRUE(decodeCueString(QString()).empty());
    EXPECT_TRUE(decodeCueString(QStringLiteral("FILE \"a.wav\" WAVE\nTITLE x\n")).empty());
}
