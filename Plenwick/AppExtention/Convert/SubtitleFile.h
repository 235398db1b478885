// A subtitle file as a project keeps it. The engine reads UTF-8 only, so a chosen file is read in
// its encoding (the chosen one, else a byte-order mark or UTF-8, else the first of the video
// sheet's table that reads it all) and its text kept as a UTF-8 copy: in the work folder while
// the project is unsaved, then in the project folder beside the clips, as a file source of its
// own. The video sheet, a reopened project and the menu pictures all open that copy.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class DVDFileSource;
class LMFFMovie;
class TQMovie;

namespace SubtitleFile {

// The archived encoding numbers the video sheet offers.
inline constexpr uint64_t kAutomatic = 0;
inline constexpr uint64_t kUTF8 = 4;
inline constexpr uint64_t kLatin1 = 5;
inline constexpr uint64_t kShiftJIS = 0x80000A01;
inline constexpr uint64_t kJapaneseEUC = 3;
inline constexpr uint64_t kMacKorean = 0x80000003;
inline constexpr uint64_t kGB18030 = 0x80000632;
inline constexpr uint64_t kBig5 = 0x80000A03;

struct Encoding {
    uint64_t number;
    QString name;
};
// The sheet's table, in order: "Automatic" first.
const std::vector<Encoding>& encodings();

struct Text {
    QString text;
    // The encoding that read it: one of the table's (never "Automatic").
    uint64_t encoding = kAutomatic;
};
// The file's text: in the encoding when it is not "Automatic", else by a byte-order mark or as
// UTF-8, else in the first encoding of the table that reads all of it ("test <name>" is logged
// for each entry tried). Nothing when the file cannot be read or no encoding reads it.
std::optional<Text> read(const QString& path, uint64_t encoding);

// The file read as `read` does, its text kept as a new UTF-8 copy in the work folder. The copy
// is a file source named after the original; nil when the file cannot be read.
struct Kept {
    std::shared_ptr<DVDFileSource> copy;
    uint64_t encoding = kAutomatic;
};
std::optional<Kept> keep(const QString& path, uint64_t encoding);

// Opens a kept UTF-8 copy in the engine movie, in place of its subtitle; an empty path only
// removes it. Answers whether the engine holds a subtitle now.
bool open(LMFFMovie& engine, const QString& copyPath);

// The user's choice of a subtitle file for the record: read in the record's encoding, kept and
// opened in its engine movie. The record takes the path in any case, and the copy with the
// encoding that read the file when the engine holds the subtitle. Answers whether it does; a
// file that does not open removes any subtitle.
bool choose(TQMovie& record, const QString& path);

} // namespace SubtitleFile
